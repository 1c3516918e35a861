# The encoder as an installed C library: libquillo.so.1 and libquillo.a, made
# of the objects the program links (quillo_encoder, compiled once), with
# quillo.h, quillo.pc for pkg-config and the CMake package quillo, whose
# targets are quillo::quillo (the shared library) and quillo::quillo_static.
#
# The objects are position-independent, for the shared library, and every
# symbol in them is hidden but the calls quillo.h marks with QUILLO_API: the
# shared library exports those alone, and the program's code stays as it was
# (hidden symbols are reached as directly as those of a program).
#
# All of it is installed in the component "library", which the Debian
# package leaves out: the package holds the program alone (Packaging.cmake).
# Windows builds make no DLL and install no library: the zip holds the
# program alone, too.
if(WIN32)
  return()
endif()
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set_target_properties(quillo_encoder PROPERTIES
  POSITION_INDEPENDENT_CODE ON
  C_VISIBILITY_PRESET hidden
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)

# The soname is libquillo.so.MAJOR: the major version changes when, and only
# when, a caller would have to change.
add_library(quillo_shared SHARED $<TARGET_OBJECTS:quillo_encoder>)
set_target_properties(quillo_shared PROPERTIES
  OUTPUT_NAME quillo EXPORT_NAME quillo
  VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})

install(TARGETS quillo_shared quillo_static EXPORT quilloTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library NAMELINK_COMPONENT library
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES encoder/quillo.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT library)

# quillo.pc finds the prefix from where it lies (${pcfiledir}), so that the
# installed tree works from any prefix and wherever it is moved to.
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(QUILLO_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(QUILLO_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
file(RELATIVE_PATH QUILLO_PC_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" QUILLO_PC_PREFIX "\${pcfiledir}/${QUILLO_PC_PREFIX}")
# A static link also needs the C++ run-time that the library's code calls:
# what the C++ compiler links beyond what the C compiler does (-lstdc++ -lm
# with GCC, -lc++ with Apple's clang).
set(runtime ${CMAKE_CXX_IMPLICIT_LINK_LIBRARIES})
list(REMOVE_ITEM runtime ${CMAKE_C_IMPLICIT_LINK_LIBRARIES})
list(REMOVE_DUPLICATES runtime)
list(TRANSFORM runtime PREPEND -l REGEX "^[^-/]")
list(JOIN runtime " " QUILLO_PC_LIBS_PRIVATE)
# A program linked by the C compiler gets them from quillo::quillo_static
# (the C++ compiler links them anyway).
target_link_libraries(quillo_static INTERFACE "$<$<NOT:$<LINK_LANGUAGE:CXX>>:${runtime}>")
configure_file(${CMAKE_CURRENT_LIST_DIR}/library/quillo.pc.in ${CMAKE_CURRENT_BINARY_DIR}/quillo.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/quillo.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT library)

# find_package(quillo): the targets, and a version that takes any 1.x.
set(cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/quillo)
install(EXPORT quilloTargets NAMESPACE quillo:: DESTINATION ${cmake_dir} COMPONENT library)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/library/quilloConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/quilloConfig.cmake INSTALL_DESTINATION ${cmake_dir})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/quilloConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/quilloConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/quilloConfigVersion.cmake
  DESTINATION ${cmake_dir} COMPONENT library)
