# Writes a text file for Windows users, with CR LF line ends:
#   cmake -DINPUT=<text file> -DOUTPUT=<file> -P WindowsText.cmake
#   cmake -DGROFF=<groff> -DMANUAL=<page.1> -DOUTPUT=<file> -P WindowsText.cmake
# The second form renders the manual page as plain text first, so the manual
# in the zip and the manual page have one source.
if(DEFINED MANUAL)
  # -P-c: no escape sequences; -P-b, -P-u: no overstruck bold or underline.
  execute_process(COMMAND ${GROFF} -man -Tascii -P-c -P-b -P-u ${MANUAL}
                  OUTPUT_VARIABLE text RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${GROFF} could not render ${MANUAL}")
  endif()
else()
  file(READ ${INPUT} text)
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
