# cmake -D BUILD=dir -P cxx_standard_test.cmake
#
# The context gives SOURCE, CXX, GENERATOR, MAKE_PROGRAM (empty where the
# generator needs none) and STANDARD. Configures the project at SOURCE afresh under BUILD (no tests, so quick),
# with the C++ standard chosen each way a user or a parent can choose it, and
# checks the standard that each compile command of ListPriorityQueue.cpp (the
# queue library's and the program's) spells out: a newer choice is kept, an
# older one or none gives STANDARD, the least the sources need.
cmake_minimum_required(VERSION 3.25)

include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/listpriorityqueue_script_arguments.cmake")
listpriorityqueue_require_arguments(BUILD)
listpriorityqueue_from_context(SOURCE source CXX cxx_compiler GENERATOR generator MAKE_PROGRAM
                               make_program STANDARD cxx_standard)
# The standards three years either side of the least one.
math(EXPR older "${STANDARD} - 3")
math(EXPR newer "${STANDARD} + 3")
set(make_program "")
if(MAKE_PROGRAM)
  set(make_program "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}")
endif()
file(REMOVE_RECURSE "${BUILD}")

# Configures `source` in BUILD/`name` with the options that follow and checks
# that the compile commands of ListPriorityQueue.cpp, the library's and the
# program's, carry `expected` as their only -std option.
function(expect_standard name expected source)
  set(tree "${BUILD}/${name}")
  # A compiler older than a standard spells it by its draft's name.
  set(draft_11 c++0x)
  set(draft_14 c++1y)
  set(draft_17 c++1z)
  set(draft_20 c++2a)
  set(draft_23 c++2b)
  set(draft_26 c++2c)
  string(REGEX REPLACE "^c\\+\\+" "" number "${expected}")
  set(draft "${draft_${number}}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${source}" -B "${tree}" -G "${GENERATOR}"
            ${make_program} "-DCMAKE_CXX_COMPILER=${CXX}"
            -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DLISTPRIORITYQUEUE_BUILD_TESTS=OFF
            ${ARGN}
    OUTPUT_QUIET
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${name}: configuring ${source} failed")
  endif()
  file(READ "${tree}/compile_commands.json" commands)
  string(JSON count LENGTH "${commands}")
  set(library 0)
  set(program 0)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON file GET "${commands}" ${i} file)
    if(NOT file MATCHES "/ListPriorityQueue\\.cpp$")
      continue()
    endif()
    string(JSON command GET "${commands}" ${i} command)
    if(command MATCHES "-DLISTPRIORITYQUEUE_NO_MAIN")
      math(EXPR library "${library} + 1")
    else()
      math(EXPR program "${program} + 1")
    endif()
    string(REGEX MATCHALL "-std=[^ ]*" standards "${command}")
    if(NOT standards STREQUAL "-std=${expected}" AND NOT standards STREQUAL "-std=${draft}")
      message(FATAL_ERROR "${name}: expected -std=${expected} alone, "
                          "the command has '${standards}': ${command}")
    endif()
  endforeach()
  # A multi-configuration generator has one of each for every configuration.
  if(library EQUAL 0 OR NOT program EQUAL library)
    message(FATAL_ERROR "${name}: ${library} compile commands of the library's "
                        "ListPriorityQueue.cpp, ${program} of the program's")
  endif()
  message(STATUS "${name}: -std=${expected}")
endfunction()

expect_standard(default c++${STANDARD} "${SOURCE}")
expect_standard(user-older c++${STANDARD} "${SOURCE}" -DCMAKE_CXX_STANDARD=${older})
expect_standard(user-newer c++${newer} "${SOURCE}" -DCMAKE_CXX_STANDARD=${newer})

# A parent that sets its own standard as a plain variable before it adds the
# project.
set(parent "${BUILD}/parent sources")
file(
  WRITE "${parent}/CMakeLists.txt"
  "cmake_minimum_required(VERSION 3.25)\n"
  "project(NewerStandardParent LANGUAGES CXX)\n"
  "set(CMAKE_CXX_STANDARD ${newer})\n"
  "add_subdirectory(\"${SOURCE}\" ListPriorityQueue)\n")
expect_standard(parent-newer c++${newer} "${parent}")
