# The queue built with exceptions off: an empty queue's min() and removeMin()
# each end PROGRAM (run by EMULATOR when cross-compiled) abnormally, having
# written the message the exception would carry as a line of standard error
# (a C library's abort, or an emulator starting, may add words of its own).
# The line must name the call, as the unit tests require of the exception;
# its exact words are compared once, by the README example's check.
cmake_minimum_required(VERSION 3.18)
foreach(variable IN ITEMS PROGRAM)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "exceptions_off_test.cmake needs -D${variable}=")
  endif()
endforeach()
set(failures "")
foreach(operation IN ITEMS min removeMin)
  execute_process(
    COMMAND ${EMULATOR} "${PROGRAM}" ${operation}
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    RESULT_VARIABLE status)
  string(REPLACE "\r\n" "\n" errors "${errors}")
  set(expected "ListPriorityQueue::${operation}")
  string(FIND "\n${errors}" "\n${expected}" at)
  if(status STREQUAL "0" OR status EQUAL 2)
    string(APPEND failures "\n${operation}: exited with ${status}, expected an abnormal end")
  endif()
  if(at EQUAL -1)
    string(APPEND failures "\n${operation}: standard error was '${errors}', with no line that begins '${expected}'")
  endif()
  if(NOT output STREQUAL "")
    string(APPEND failures "\n${operation}: wrote '${output}' to standard output")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "With exceptions off, an empty queue must write its message "
                      "and std::abort (ListPriorityQueue.cpp, emptyQueue):${failures}")
endif()
