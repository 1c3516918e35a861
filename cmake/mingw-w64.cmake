# What both mingw-w64 toolchain files share; they set QUILLO_MINGW_TRIPLET.
# The -posix compilers (POSIX thread model) are named in full.
set(CMAKE_C_COMPILER ${QUILLO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUILLO_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QUILLO_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUILLO_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained .exe: without these it needs libstdc++, libgcc and
# winpthread DLLs that sit beside no installed copy.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs built here run under the "wine" found in PATH at test time.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
