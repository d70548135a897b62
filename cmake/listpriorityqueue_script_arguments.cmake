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
