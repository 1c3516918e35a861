# Run by cpack on the packages it made (CPACK_POST_BUILD_SCRIPTS).
#
# CPack's zip takes its members in the order the file system lists them and
# records the owner of each file: both differ from one build to the next. The
# zip is written again from the same staged files, members sorted by name,
# without owners, all stamped with SOURCE_DATE_EPOCH.
if(CPACK_GENERATOR STREQUAL "ZIP")
  foreach(package IN LISTS CPACK_PACKAGE_FILES)
    execute_process(COMMAND ${QUILLO_PYTHON} ${QUILLO_PACKAGING_DIR}/reproducible_zip.py ${package}
                            ${CPACK_TEMPORARY_DIRECTORY} $ENV{SOURCE_DATE_EPOCH}
                    COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
endif()
