# cmake -D BUILD=dir -P check_name_test.cmake
#
# The context gives SOURCE.
# listpriorityqueue_add_check registers a check whose name begins with one of
# its labels, and stops configuring, saying so, for one whose name does not.
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/listpriorityqueue_script_arguments.cmake")
listpriorityqueue_require_arguments(BUILD)
listpriorityqueue_from_context(SOURCE source)
file(REMOVE_RECURSE "${BUILD}")

# Configures a project that registers the check NAME with the label e2e;
# `refused` says whether configuring must stop.
function(expect name refused)
  set(project "${BUILD}/${name}")
  file(WRITE "${project}/CMakeLists.txt"
       "cmake_minimum_required(VERSION 3.25)\n"
       "project(CheckNames NONE)\n"
       "set(listpriorityqueue_check_timeout 10)\n"
       "include(\"${SOURCE}/cmake/listpriorityqueue_add_check.cmake\")\n"
       "enable_testing()\n"
       "listpriorityqueue_add_check(${name} LABELS e2e COMMAND true)\n")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${project}" -B "${project}/build"
    OUTPUT_QUIET
    ERROR_VARIABLE errors
    RESULT_VARIABLE status)
  if(refused AND (status EQUAL 0 OR NOT errors MATCHES "begins with none of its"))
    message(FATAL_ERROR "the check ${name} was not refused: ${errors}")
  elseif(NOT refused AND NOT status EQUAL 0)
    message(FATAL_ERROR "the check ${name} was refused: ${errors}")
  endif()
endfunction()

expect(e2e.named-for-its-label FALSE)
expect(transcript.named-for-no-label TRUE)
expect(e2efix.a-label-as-a-prefix-alone TRUE)
