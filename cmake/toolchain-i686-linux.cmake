# The portable core and its tests for 32-bit x86 Linux, cross-built with
# Debian's i686 compiler (g++-i686-linux-gnu) and run under user-mode
# emulation (qemu-i386-static), on a kernel that starts no 32-bit program
# itself. What this build is for: a 32-bit size_t and pointer in the scan,
# the closer search and the size checks.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# SSE2, as on every 32-bit x86 processor still in use, so the vector scan is
# the one compiled; QUILLO_I686_SSE2=OFF builds the portable scalar path.
option(QUILLO_I686_SSE2 "Compile for SSE2" ON)
if(QUILLO_I686_SSE2)
  set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
endif()

# Static programs: the emulator starts them without a 32-bit loader or
# libraries on the machine.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# "max": every instruction set extension the emulator knows, AVX2 among them,
# so the run-time choice of scan takes each path it has.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-i386-static -cpu max)
