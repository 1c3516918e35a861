# quillo for 64-bit ARM Linux (aarch64), cross-built with clang over Debian's
# arm64 C and C++ libraries (libc6-dev-arm64-cross, libstdc++-12-dev-arm64-cross),
# linked by lld, and run under user-mode emulation (qemu-aarch64-static).
# Clang rather than Debian's g++-aarch64-linux-gnu: that compiler and
# g++-multilib exclude each other, and clang is installed beside either. The
# build is what users of arm64 machines get: the Linux program with its real
# platform half, and its Debian package.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET aarch64-linux-gnu)
set(CMAKE_CXX_COMPILER_TARGET aarch64-linux-gnu)

# Where Debian's arm64 cross packages put the headers and libraries; clang
# finds them (and libgcc's start files) from the target name alone.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The host's binutils know no aarch64 code: LLVM's tools read and strip it
# (the Debian package strips quillo with CMAKE_STRIP).
set(CMAKE_STRIP llvm-strip CACHE FILEPATH "")
set(CMAKE_OBJDUMP llvm-objdump CACHE FILEPATH "")

# lld, since there is no aarch64 GNU linker beside clang here, for programs
# and libquillo.so alike. Static programs, as the x86-64 one is: the emulator
# starts them without an arm64 loader or libraries on the machine, and the
# package needs no library.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-fuse-ld=lld")
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-aarch64-static)
