# The encoder as a C library: libquillo.so.1 beside libquillo.a, both made
# of the objects the program links (quillo_encoder, compiled once).
#
# The objects are position-independent, for the shared library, and every
# symbol in them is hidden but the calls quillo.h marks with QUILLO_API: the
# shared library exports those alone, and the program's code stays as it was
# (hidden symbols are reached as directly as those of a program).
#
# Windows builds have no shared library.
if(WIN32)
  return()
endif()

set_target_properties(quillo_encoder PROPERTIES
  POSITION_INDEPENDENT_CODE ON
  C_VISIBILITY_PRESET hidden
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)

# The soname is libquillo.so.MAJOR: the major version changes when, and only
# when, a caller would have to change.
add_library(quillo_shared SHARED $<TARGET_OBJECTS:quillo_encoder>)
set_target_properties(quillo_shared PROPERTIES
  OUTPUT_NAME quillo
  VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
