# Windows x86-64 by MinGW-w64's gcc and g++ from a Linux host (Debian's
# g++-mingw-w64-x86-64-posix; the C compiler builds GoogleTest for the
# target), the programs a build runs (the tests) run by Wine. The flags are
# the `windows` presets' (CMakePresets.json).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
# Libraries, headers and packages of the target alone; the host's programs.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Wine fails an occasional start ("failed to map the shared user data") where
# address-space randomization has put a mapping at the address Windows keeps
# for it; setarch -R turns that off for the one program.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR setarch -R wine)
endif()
