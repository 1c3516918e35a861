# What users install and the packages made of it.
#
# `cmake --install` puts the program, its manual page, completions for bash,
# zsh and fish, README and LICENSE in the usual places (GNUInstallDirs), and
# beside them the C library (cmake/Library.cmake). CPack turns the program's
# files of that install into a Debian package on Linux (`cpack -G DEB`) and
# into a zip for Windows (`cpack -G ZIP` in a mingw-w64 build), whose text
# files carry CR LF and whose manual is rendered from the same roff source as
# the manual page.
#
# Both packages are reproducible: every time stamp in them is the last
# commit's time, members are in a fixed order with fixed modes and owners.
include(GNUInstallDirs)
# The program's files are the install component "program"; the library's
# are the component "library", which no package takes.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME program)

set(QUILLO_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR}/packaging)

include(${CMAKE_CURRENT_LIST_DIR}/SourceDate.cmake)

if(WIN32)
  # The linker would otherwise stamp the build time into the PE header. A
  # release quillo.exe is linked without its symbol table (less than half the
  # size), so the zip takes it as it was built and tested: stripping it there
  # would stamp a time into it again.
  target_link_options(quillo PRIVATE -Wl,--no-insert-timestamp $<$<CONFIG:Release,MinSizeRel>:-s>)

  # One flat folder for Windows users: quillo.exe beside its manual, README
  # and LICENSE as text files with CR LF.
  find_program(QUILLO_GROFF groff REQUIRED)
  set(windows_texts ${CMAKE_CURRENT_BINARY_DIR}/quillo.txt ${CMAKE_CURRENT_BINARY_DIR}/README.txt
                    ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt)
  add_custom_command(
    OUTPUT ${windows_texts}
    COMMAND ${CMAKE_COMMAND} -DGROFF=${QUILLO_GROFF} -DMANUAL=${PROJECT_SOURCE_DIR}/doc/quillo.1
            -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/quillo.txt -P ${QUILLO_PACKAGING_DIR}/WindowsText.cmake
    COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/README.md -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/README.txt
            -P ${QUILLO_PACKAGING_DIR}/WindowsText.cmake
    COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/LICENSE -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt
            -P ${QUILLO_PACKAGING_DIR}/WindowsText.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/doc/quillo.1 ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
            ${QUILLO_PACKAGING_DIR}/WindowsText.cmake
    COMMENT "Windows text files: the manual, README and LICENSE with CR LF"
    VERBATIM)
  add_custom_target(quillo_windows_texts ALL DEPENDS ${windows_texts})
  install(TARGETS quillo RUNTIME DESTINATION .)
  install(FILES ${windows_texts} DESTINATION .)
else()
  # Manual pages are installed compressed, the way man-db and Debian want
  # them; -n keeps the name and time out of the gzip header.
  find_program(QUILLO_GZIP gzip REQUIRED)
  set(manual_gz ${CMAKE_CURRENT_BINARY_DIR}/quillo.1.gz)
  add_custom_command(
    OUTPUT ${manual_gz}
    COMMAND ${QUILLO_GZIP} -9n -c ${PROJECT_SOURCE_DIR}/doc/quillo.1 > ${manual_gz}
    DEPENDS ${PROJECT_SOURCE_DIR}/doc/quillo.1
    COMMENT "Compressing the manual page")
  add_custom_target(quillo_manual ALL DEPENDS ${manual_gz})
  install(TARGETS quillo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${manual_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES completion/quillo.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          RENAME quillo)
  install(FILES completion/quillo.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
  # zsh finds completion functions in $fpath: a distribution's own packages
  # put them in share/zsh/vendor-completions, whatever is installed elsewhere
  # (/usr/local, a home folder) goes in share/zsh/site-functions. Chosen as the
  # files are installed, since only then is the prefix sure (cmake --install
  # --prefix; the Debian package is installed under /usr).
  install(CODE "set(quillo_zsh_completion [[${PROJECT_SOURCE_DIR}/completion/quillo.zsh]])
                set(quillo_datadir [[${CMAKE_INSTALL_DATADIR}]])")
  install(CODE [[
    if(CMAKE_INSTALL_PREFIX MATCHES "^/usr/?$")
      set(zsh_completions zsh/vendor-completions)
    else()
      set(zsh_completions zsh/site-functions)
    endif()
    file(INSTALL "${quillo_zsh_completion}" DESTINATION "${CMAKE_INSTALL_PREFIX}/${quillo_datadir}/${zsh_completions}"
         RENAME _quillo)
  ]])
  install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME quillo)
set(CPACK_PACKAGE_VENDOR "The quillo developers")
set(CPACK_PACKAGE_CONTACT "The quillo developers <quillo@example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL ${PROJECT_HOMEPAGE_URL})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "write Unicode code point escapes as UTF-8 bytes")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  # The name other scripts rely on: quillo-1.0.0-win32.zip, every member in
  # quillo-1.0.0-win32/ (win64 for the x86-64 build).
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_PACKAGE_FILE_NAME quillo-${PROJECT_VERSION}-win64)
  else()
    set(CPACK_PACKAGE_FILE_NAME quillo-${PROJECT_VERSION}-win32)
  endif()
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_STRIP_FILES OFF)
  # The zip is written again in a fixed order (cmake/packaging/Repack.cmake).
  find_program(QUILLO_PYTHON python3 REQUIRED)
  set(CPACK_POST_BUILD_SCRIPTS ${QUILLO_PACKAGING_DIR}/Repack.cmake)
else()
  set(CPACK_GENERATOR DEB)
  # The program alone, whatever else `cmake --install` puts beside it.
  set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};program;/")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  # CPack takes the architecture from dpkg on the building machine; a cross
  # build's package is for the processor its program was built for.
  if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  elseif(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR MATCHES "^i[3-6]86$")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE i386)
  endif()
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The program is linked statically: it needs no library at run time.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_STRIP_FILES ON)
  # CPack puts the summary in front as the synopsis line and indents the rest.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "quillo turns a text with Unicode escapes (\\\\u263A, U+{1F600}, \\\\x[5D0],
&#x5408;, &#21512;) into the exact UTF-8 bytes they stand for, and writes
them raw or as hex pairs. Every other byte passes on: bytes below 0x80 as
they are, bytes 0x80-0xFF as ISO-8859-1 characters. The text comes from
the command line or from a file.")
endif()

# Read by cpack at packaging time: the time stamp and the paths that the
# scripts below need, which add the Debian files, fix the modes and write the
# zip again.
set(QUILLO_CPACK_SOURCE_DIR ${PROJECT_SOURCE_DIR})
configure_file(${QUILLO_PACKAGING_DIR}/CPackOptions.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/CPackOptions.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/CPackOptions.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${QUILLO_PACKAGING_DIR}/Stage.cmake)

include(CPack)
