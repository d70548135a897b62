# The program, run (by EMULATOR when cross-compiled) with its standard output
# on a full device, exits with the status the manual page PAGE gives for a
# failed write and writes the one line the page quotes to standard error,
# its line break LF or CRLF: the page is the one statement of both.
cmake_minimum_required(VERSION 3.18)
foreach(variable IN ITEMS PROGRAM PAGE FULL_DEVICE)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "transcript_write_error.cmake needs -D${variable}=")
  endif()
endforeach()
file(READ "${PAGE}" page)
if(NOT page MATCHES "\n\\.TP\n\\.B ([0-9]+)\nA write to standard output failed\\.")
  message(FATAL_ERROR "${PAGE}: EXIT STATUS gives no status for a failed write")
endif()
set(expected_status "${CMAKE_MATCH_1}")
if(NOT page MATCHES "\"(ListPriorityQueue: write error: [^\"]*)\"")
  message(FATAL_ERROR "${PAGE}: EXIT STATUS quotes no write error's line")
endif()
set(expected_line "${CMAKE_MATCH_1}")
execute_process(
  COMMAND ${EMULATOR} "${PROGRAM}"
  OUTPUT_FILE "${FULL_DEVICE}"
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
if(NOT status STREQUAL expected_status)
  message(FATAL_ERROR "${PROGRAM}, its output on ${FULL_DEVICE}, exited with ${status}; "
                      "${PAGE} says ${expected_status}")
endif()
string(REGEX REPLACE "\r?\n$" "" line "${errors}")
if(NOT line STREQUAL expected_line OR line MATCHES "\n")
  message(FATAL_ERROR "${PROGRAM}, its output on ${FULL_DEVICE}, wrote to standard error "
                      "[${errors}]; ${PAGE} quotes [${expected_line}]")
endif()
