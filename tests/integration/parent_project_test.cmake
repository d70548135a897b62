# cmake -D USES=way -D BUILD=dir -P parent_project_test.cmake
#
# The context gives CTEST, CXX, GENERATOR, MAKE_PROGRAM (empty where the
# generator needs none), CONFIG and the sources, whose tests/consumer is
# SOURCE. Builds the parent project at SOURCE (tests/consumer, which takes this
# repository's sources the way USES names: subdirectory or fetchcontent)
# afresh in BUILD with CXX, GENERATOR and MAKE_PROGRAM, in configuration
# CONFIG, with LISTPRIORITYQUEUE_DEVELOPER_MODE on (a parent never gets it),
# with `ctest --build-and-test`. Then checks what the parent got: only the
# queue library, named liblistpriorityqueue.a, and its own program were built
# (as CMake's file API reports the files of each target, wherever the
# generator puts them), and the program runs; its ctest knows only its own
# test; its install installs nothing. Only this check's own findings reach
# the log: no nested test summary.
cmake_minimum_required(VERSION 3.25)

include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/listpriorityqueue_script_arguments.cmake")
listpriorityqueue_require_arguments(BUILD USES)
listpriorityqueue_from_context(CTEST ctest sources source CXX cxx_compiler GENERATOR generator
                               MAKE_PROGRAM make_program CONFIG config)
set(SOURCE "${sources}/tests/consumer")
set(make_program "")
if(MAKE_PROGRAM)
  set(make_program --build-makeprogram "${MAKE_PROGRAM}")
endif()

# A query made before the first configure gets a reply from it.
set(api "${BUILD}/.cmake/api/v1")
file(REMOVE_RECURSE "${BUILD}")
file(WRITE "${api}/query/codemodel-v2" "")

execute_process(
  COMMAND
    "${CTEST}" --build-and-test "${SOURCE}" "${BUILD}" --build-generator
    "${GENERATOR}" ${make_program} --build-config "${CONFIG}" --build-options
    "-DCONSUMER_USES=${USES}" "-DCMAKE_CXX_COMPILER=${CXX}"
    -DLISTPRIORITYQUEUE_DEVELOPER_MODE=ON
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the parent project did not build")
endif()

# The text of the reply's JSON file NAME, in `out`.
function(read_reply name out)
  file(READ "${api}/reply/${name}" json)
  set(${out} "${json}" PARENT_SCOPE)
endfunction()

file(GLOB indexes RELATIVE "${api}/reply" "${api}/reply/index-*.json")
list(SORT indexes)
list(POP_BACK indexes index_name)
read_reply("${index_name}" index)
string(JSON object_count LENGTH "${index}" objects)
math(EXPR last "${object_count} - 1")
foreach(i RANGE ${last})
  string(JSON kind GET "${index}" objects ${i} kind)
  if(kind STREQUAL "codemodel")
    string(JSON codemodel_name GET "${index}" objects ${i} jsonFile)
  endif()
endforeach()
read_reply("${codemodel_name}" codemodel)

# Every target whose files exist in BUILD, and the files.
set(built_targets "")
string(JSON configuration_count LENGTH "${codemodel}" configurations)
math(EXPR last_configuration "${configuration_count} - 1")
foreach(c RANGE ${last_configuration})
  string(JSON target_count LENGTH "${codemodel}" configurations ${c} targets)
  math(EXPR last_target "${target_count} - 1")
  foreach(t RANGE ${last_target})
    string(JSON target_name GET "${codemodel}" configurations ${c} targets ${t}
           name)
    string(JSON target_file GET "${codemodel}" configurations ${c} targets ${t}
           jsonFile)
    read_reply("${target_file}" target)
    string(JSON artifact_count ERROR_VARIABLE no_artifacts LENGTH "${target}"
           artifacts)
    if(no_artifacts)
      continue()
    endif()
    math(EXPR last_artifact "${artifact_count} - 1")
    foreach(a RANGE ${last_artifact})
      string(JSON path GET "${target}" artifacts ${a} path)
      cmake_path(ABSOLUTE_PATH path BASE_DIRECTORY "${BUILD}")
      if(EXISTS "${path}")
        list(APPEND built_targets "${target_name}")
        set(artifacts_of_${target_name} "${artifacts_of_${target_name}};${path}")
      endif()
    endforeach()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES built_targets)
list(SORT built_targets)
if(NOT built_targets STREQUAL "ListPriorityQueue_queue;your_program")
  message(FATAL_ERROR "the parent built more than the queue library and its "
                      "own program: ${built_targets}")
endif()
list(FILTER artifacts_of_ListPriorityQueue_queue EXCLUDE REGEX "^$")
cmake_path(GET artifacts_of_ListPriorityQueue_queue FILENAME library)
if(NOT library STREQUAL "liblistpriorityqueue.a")
  message(FATAL_ERROR "the queue library is ${artifacts_of_ListPriorityQueue_queue}")
endif()
list(FILTER artifacts_of_your_program EXCLUDE REGEX "^$")
execute_process(COMMAND ${artifacts_of_your_program} OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the parent's program, the README's example, failed: ${status}")
endif()

execute_process(
  COMMAND "${CTEST}" -C "${CONFIG}" --show-only=json-v1
  WORKING_DIRECTORY "${BUILD}"
  OUTPUT_VARIABLE tests_json COMMAND_ERROR_IS_FATAL ANY)
string(JSON test_count LENGTH "${tests_json}" tests)
set(tests "")
if(test_count GREATER 0)
  math(EXPR last_test "${test_count} - 1")
  foreach(i RANGE ${last_test})
    string(JSON test_name GET "${tests_json}" tests ${i} name)
    list(APPEND tests "${test_name}")
  endforeach()
endif()
if(NOT tests STREQUAL "consumer.runs")
  message(FATAL_ERROR "the parent's tests are not its own: ${tests}")
endif()

set(prefix "${BUILD}/installed")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --config
                        "${CONFIG}" --prefix "${prefix}" COMMAND_ERROR_IS_FATAL ANY)
if(EXISTS "${prefix}")
  file(GLOB_RECURSE installed "${prefix}/*")
  message(FATAL_ERROR "the parent installs files of ours: ${installed}")
endif()
