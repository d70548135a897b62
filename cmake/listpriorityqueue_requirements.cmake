# Everything a tree needs beyond a compiler and CMake, found at configure time:
# whatever is missing stops configuring once, with the one apt-get line that
# installs all of it. A check or tool that needs something more adds its line
# here, and nowhere else.
#
# Each line: SCOPE KIND NAME DEBIAN-PACKAGE...
#   SCOPE  tests (the unit and end-to-end tests, LISTPRIORITYQUEUE_BUILD_TESTS),
#          linux-tests (what the tests need more on Linux, where the program
#          is run every way), benchmarks (bench/), developer
#          (LISTPRIORITYQUEUE_DEVELOPER_MODE), a compiler or clang-tidy by the
#          name a preset gives it (CMAKE_CXX_COMPILER, CMAKE_CXX_CLANG_TIDY),
#          looked for before project() would stop on a missing one with
#          CMake's own message, or a word of the emulator's command that the
#          tests of a cross build run by (CMAKE_CROSSCOMPILING_EMULATOR)
#   KIND   program (looked up as find_program looks, or an absolute path),
#          package (find_package), python-module (of /usr/bin/python3) or
#          file (an absolute path, such as a locale's sources)
set(listpriorityqueue_requirements
    "clang++ program clang++ clang"
    "clang-tidy program clang-tidy clang-tidy"
    "tests package GTest libgtest-dev libgmock-dev"
    "linux-tests program bash bash"
    "linux-tests program localedef libc-bin"
    "linux-tests file /usr/share/i18n/locales/de_DE locales"
    "linux-tests file /usr/share/locale/de/LC_MESSAGES/libc.mo libc-l10n"
    "linux-tests program /usr/bin/python3 python3"
    "setarch program setarch util-linux"
    "wine program wine wine"
    "benchmarks package benchmark libbenchmark-dev"
    "benchmarks program /usr/bin/python3 python3"
    "developer program /usr/bin/python3 python3"
    "developer python-module matplotlib python3-matplotlib"
    "developer python-module markdown_it python3-markdown-it"
    "developer python-module debian python3-debian"
    "developer program valgrind valgrind"
    "developer program hardening-check devscripts"
    "developer program dpkg-parsechangelog dpkg-dev"
    "developer program nm binutils"
    "developer program g++ g++"
    "developer program groff groff-base"
    "developer program pkg-config pkg-config"
    "developer program clang-format clang-format"
    "developer program shellcheck shellcheck"
    "developer program pyflakes3 pyflakes3")

# listpriorityqueue_find_requirements(SCOPE...)
# Finds what the SCOPEs need; fails once, naming every missing package.
function(listpriorityqueue_find_requirements)
  set(missing "")
  set(missing_names "")
  set(seen "")
  foreach(requirement IN LISTS listpriorityqueue_requirements)
    separate_arguments(requirement)
    list(POP_FRONT requirement scope kind name)
    if(NOT scope IN_LIST ARGN OR "${kind} ${name}" IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${kind} ${name}")
    string(MAKE_C_IDENTIFIER "${name}" id)
    if(kind STREQUAL "program")
      find_program(LISTPRIORITYQUEUE_TOOL_${id} NAMES "${name}")
      set(found "${LISTPRIORITYQUEUE_TOOL_${id}}")
    elseif(kind STREQUAL "package")
      find_package(${name} QUIET)
      set(found "${${name}_FOUND}")
    elseif(kind STREQUAL "file")
      set(found FALSE)
      if(EXISTS "${name}")
        set(found TRUE)
      endif()
    elseif(kind STREQUAL "python-module")
      set(found FALSE)
      if(EXISTS /usr/bin/python3)
        execute_process(
          COMMAND /usr/bin/python3 -c
                  "import importlib.util, sys; sys.exit(not importlib.util.find_spec('${name}'))"
          RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
        if(status EQUAL 0)
          set(found TRUE)
        endif()
      endif()
    else()
      message(FATAL_ERROR "requirement of unknown kind: ${kind} ${name}")
    endif()
    if(NOT found)
      list(APPEND missing ${requirement})
      list(APPEND missing_names "${name}")
    endif()
  endforeach()
  if(missing)
    list(REMOVE_DUPLICATES missing)
    list(JOIN missing " " packages)
    set(instead "")
    if(NOT ARGN MATCHES "^(clang\\+\\+|clang-tidy)$")
      set(instead
          "or configure with LISTPRIORITYQUEUE_BUILD_TESTS, "
          "LISTPRIORITYQUEUE_BUILD_BENCHMARKS and LISTPRIORITYQUEUE_DEVELOPER_MODE "
          "off for the program alone.")
    endif()
    if(CMAKE_CROSSCOMPILING AND "GTest" IN_LIST missing_names)
      # The host's GoogleTest cannot link into the target's programs.
      list(APPEND instead " A cross build needs GoogleTest built for its "
           "target, from the googletest package's /usr/src/googletest, and "
           "GTest_DIR naming it (BUILDING.md, Windows).")
    endif()
    message(
      FATAL_ERROR
        "This tree needs Debian packages that are missing; install them with\n"
        "  apt-get install -y ${packages}\n" ${instead})
  endif()
endfunction()

# listpriorityqueue_find_named_tools()
# Before project(): the compiler and the clang-tidy a preset names, when it
# names one by a name the list above knows, must be there.
function(listpriorityqueue_find_named_tools)
  foreach(variable IN ITEMS CMAKE_CXX_COMPILER CMAKE_CXX_CLANG_TIDY)
    if(DEFINED ${variable})
      list(GET ${variable} 0 tool)
      listpriorityqueue_find_requirements("${tool}")
    endif()
  endforeach()
endfunction()
