# The same program as a 64-bit Windows executable. It exists for one reason:
# a Linux kernel without 32-bit support runs no 32-bit Wine, and there the
# Windows half is tested through this build (tests/suites/windows.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QUILLO_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
