# For the checks' CMake scripts (cmake -D NAME=value ... -P script.cmake).
#
# listpriorityqueue_require_arguments(NAME...)
# Stops the script, naming the first of NAMEs that was not given with -D.
function(listpriorityqueue_require_arguments)
  foreach(variable IN LISTS ARGN)
    if(NOT DEFINED ${variable})
      message(FATAL_ERROR "${variable} is not set")
    endif()
  endforeach()
endfunction()

# listpriorityqueue_from_context(VARIABLE KEY...)
# Sets each VARIABLE to the value of KEY in this tree's context file, which
# ctest names in LISTPRIORITYQUEUE_CONTEXT, by the one reader of it,
# tests/support/check_context.py; stops the script with its message, which
# names the fix, where the variable, the file or the key is missing.
function(listpriorityqueue_from_context)
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs variable key)
    execute_process(
      COMMAND /usr/bin/python3 "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../tests/support/check_context.py" "${key}"
      OUTPUT_VARIABLE value
      ERROR_VARIABLE error
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${error}")
    endif()
    string(REGEX REPLACE "\n$" "" value "${value}")
    set(${variable} "${value}" PARENT_SCOPE)
  endwhile()
endfunction()
