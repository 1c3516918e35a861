# The time every packaged file is stamped with: SOURCE_DATE_EPOCH when the
# caller sets it, else the last commit's time, else (a source tree without
# git) the time of CMakeLists.txt, which an unpacked release keeps.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(QUILLO_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE QUILLO_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE git_result ERROR_QUIET)
  if(NOT git_result EQUAL 0 OR NOT QUILLO_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    file(TIMESTAMP ${PROJECT_SOURCE_DIR}/CMakeLists.txt QUILLO_SOURCE_DATE_EPOCH "%s" UTC)
  endif()
endif()
