# Cross build for 64-bit Windows with Debian's mingw-w64. The posix thread model is the one with
# std::jthread and std::stop_token; the runtime is linked in so that the programs need no DLLs
# beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_movra_target x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_movra_target}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_movra_target}-g++-posix)
set(CMAKE_RC_COMPILER ${_movra_target}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${_movra_target})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
