# Run by cpack on the staged files before it packs them (CPACK_PRE_BUILD_SCRIPTS).
#
# The .deb gets what Debian wants beside the program: the licence as a
# machine-readable copyright file (in place of LICENSE) and a changelog, both
# in /usr/share/doc/quillo, and the program without the compiler's notes.
# Every package gets fixed modes, so that two builds of one commit pack the
# same bytes whatever the umask was (the time stamps are SOURCE_DATE_EPOCH's,
# which CPackOptions.cmake sets).
set(stage ${CPACK_TEMPORARY_DIRECTORY})

if(CPACK_GENERATOR STREQUAL "DEB")
  set(docdir ${stage}${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/quillo)
  # copyright: the MIT licence of LICENSE, each line indented, blank lines as " ."
  file(READ ${QUILLO_SOURCE_DIR}/LICENSE licence)
  string(REGEX REPLACE "^MIT License\n\nCopyright \\(c\\) [^\n]*\n\n" "" licence "${licence}")
  string(REGEX REPLACE "\n+$" "" licence "${licence}")
  string(REPLACE "\n\n" "\n.\n" licence "${licence}")
  string(REPLACE "\n" "\n " licence " ${licence}")
  file(READ ${QUILLO_PACKAGING_DIR}/copyright.in copyright)
  string(REPLACE "@LICENSE_TEXT@" "${licence}" copyright "${copyright}")
  file(WRITE ${docdir}/copyright "${copyright}")
  file(REMOVE ${docdir}/LICENSE)

  set(overrides ${stage}${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides)
  file(MAKE_DIRECTORY ${overrides})
  file(WRITE ${overrides}/quillo
       "# Linked statically on purpose: a run is short, and loading the C++ run-time\n"
       "# libraries would be a good part of it.\n"
       "quillo: statically-linked-binary [usr/bin/quillo]\n")
  # What strip without options leaves: the compiler's notes.
  execute_process(COMMAND ${QUILLO_STRIP} --remove-section=.comment --remove-section=.note
                          ${stage}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/quillo COMMAND_ERROR_IS_FATAL ANY)

  # changelog.gz of a native package, dated by SOURCE_DATE_EPOCH.
  string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  configure_file(${QUILLO_PACKAGING_DIR}/changelog.in ${CPACK_TOPLEVEL_DIRECTORY}/changelog @ONLY)
  execute_process(COMMAND gzip -9n -c ${CPACK_TOPLEVEL_DIRECTORY}/changelog
                  OUTPUT_FILE ${docdir}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
endif()

# Fixed modes: programs 0755, everything else 0644, folders 0755, whatever
# the umask of the build was.
file(GLOB_RECURSE staged LIST_DIRECTORIES true ${stage}/*)
foreach(path IN LISTS staged)
  if(IS_DIRECTORY ${path} OR path MATCHES "/bin/[^/]*$|\\.exe$")
    file(CHMOD ${path} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                   WORLD_READ WORLD_EXECUTE)
  else()
    file(CHMOD ${path} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
endforeach()
