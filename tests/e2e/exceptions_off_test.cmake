# The queue built with exceptions off: an empty queue's min() and removeMin()
# each end PROGRAM (run by EMULATOR when cross-compiled) by std::abort, its
# status matching ABORTED, having written the message the exception would
# carry as a line of standard error (a C library's abort, or an emulator
# starting, may add words of its own).
# The line must name the call, as the unit tests require of the exception;
# its exact words are compared once, by the README example's check.
cmake_minimum_required(VERSION 3.18)
foreach(variable IN ITEMS PROGRAM ABORTED)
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
  if(NOT status MATCHES "${ABORTED}")
    string(APPEND failures "\n${operation}: exited with '${status}', expected std::abort's end ('${ABORTED}')")
  endif()
  if(NOT "\n${errors}" MATCHES "\n${expected}[^\n]*\n")
    string(APPEND failures "\n${operation}: standard error was '${errors}', with no whole line that begins '${expected}'")
  endif()
  if(NOT output STREQUAL "")
    string(APPEND failures "\n${operation}: wrote '${output}' to standard output")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "With exceptions off, an empty queue must write its message "
                      "and std::abort (ListPriorityQueue.cpp, failEmptyQueue):${failures}")
endif()
