# Cross-build quillo.exe, the 32-bit Windows console program, with mingw-w64.
# Programs built for the target (the tests) run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(QUILLO_MINGW_TRIPLET i686-w64-mingw32)
# Every processor that runs a supported Windows has SSE2; with it the program
# takes the same vector scan as on Linux instead of the compiler's default
# Pentium Pro code. With SSE on, this compiler also realigns the stack where a
# function keeps vectors on it, since 32-bit Windows promises only 4 bytes.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
