# Developer mode and the scopes of what a tree needs (included by
# CMakeLists.txt after project()): which tools and packages to require, and
# the formatting target.
# Developer mode, beside the tests: the benchmark and every developer check
# (installs, parent projects, valgrind, hardening, lint, documents), each tool
# found at configure time (the option is declared in CMakeLists.txt, as it
# turns the tests on). Off, a tree holds at most the unit and end-to-end
# tests; a parent project never gets it.
set(listpriorityqueue_developer_mode OFF)
if(PROJECT_IS_TOP_LEVEL AND LISTPRIORITYQUEUE_DEVELOPER_MODE)
  set(listpriorityqueue_developer_mode ON)
  if(NOT LISTPRIORITYQUEUE_BUILD_TESTS)
    message(FATAL_ERROR "LISTPRIORITYQUEUE_DEVELOPER_MODE needs "
                        "LISTPRIORITYQUEUE_BUILD_TESTS, which registers checks")
  endif()
endif()

# The developer checks need Linux: valgrind, seccomp, preloading, Debian's
# tools.
if(listpriorityqueue_developer_mode AND NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  message(FATAL_ERROR "LISTPRIORITYQUEUE_DEVELOPER_MODE needs Linux; for "
                      "${CMAKE_SYSTEM_NAME}, configure with "
                      "LISTPRIORITYQUEUE_BUILD_TESTS alone (the unit and e2e tests)")
endif()

set(listpriorityqueue_scopes "")
if(LISTPRIORITYQUEUE_BUILD_TESTS)
  list(APPEND listpriorityqueue_scopes tests)
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    list(APPEND listpriorityqueue_scopes linux-tests)
  endif()
  # Each word of the emulator's command is a scope: `setarch -R wine` needs
  # setarch and wine.
  list(APPEND listpriorityqueue_scopes ${CMAKE_CROSSCOMPILING_EMULATOR})
endif()
if(LISTPRIORITYQUEUE_BUILD_BENCHMARKS OR listpriorityqueue_developer_mode)
  list(APPEND listpriorityqueue_scopes benchmarks)
endif()
if(listpriorityqueue_developer_mode)
  list(APPEND listpriorityqueue_scopes developer)
endif()
listpriorityqueue_find_requirements(${listpriorityqueue_scopes})

# The C++ sources .clang-format rules: the program's two files and every C++
# file under tests/ and bench/. The `format` target of a developer
# tree rewrites them; the check lint.format fails on any it would change.
if(listpriorityqueue_developer_mode)
  set(listpriorityqueue_cxx_sources ListPriorityQueue.h ListPriorityQueue.cpp)
  foreach(folder IN ITEMS tests bench)
    file(
      GLOB_RECURSE sources CONFIGURE_DEPENDS
      RELATIVE "${PROJECT_SOURCE_DIR}"
      "${PROJECT_SOURCE_DIR}/${folder}/*.h" "${PROJECT_SOURCE_DIR}/${folder}/*.cpp")
    list(APPEND listpriorityqueue_cxx_sources ${sources})
  endforeach()
  # clang-format was found with the developer requirements.
  add_custom_target(
    format
    COMMAND "${LISTPRIORITYQUEUE_TOOL_clang_format}" -i
            ${listpriorityqueue_cxx_sources}
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    VERBATIM)
endif()

