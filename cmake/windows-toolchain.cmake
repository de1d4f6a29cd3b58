# Cross build for 64-bit Windows with Debian's mingw-w64 compiler (package
# g++-mingw-w64-x86-64-posix). Programs built with it run on this machine
# under Wine (package wine64), which CTest uses to run them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VANTORELL_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VANTORELL_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VANTORELL_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${VANTORELL_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VANTORELL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian installs the program in Wine's library folder, not on PATH.
find_program(VANTORELL_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(VANTORELL_WINE NAMES wine64 wine)
if(VANTORELL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VANTORELL_WINE})
endif()
