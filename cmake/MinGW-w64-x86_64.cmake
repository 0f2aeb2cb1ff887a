# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (posix threads,
# so std::thread works). The libraries built for Windows by
# tools/build-windows.sh live in the folders listed in COSTUME_MINGW_PREFIXES.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${COSTUME_MINGW_PREFIXES})
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES COSTUME_MINGW_PREFIXES)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs run under Wine here (ctest, GoogleTest's discovery).
find_program(COSTUME_WINE wine)
if(COSTUME_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${COSTUME_WINE})
endif()

# Everything static: the .exe files need nothing but Windows' own DLLs
# (with -static the linker takes libz.a, libpng.a... never an import library).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
