# The program, run (by EMULATOR when cross-compiled) with its standard output
# on a full device (OUTPUT full-device) or a pipe whose reader has gone
# (OUTPUT closed-pipe, made by bash), exits with the status the manual page
# PAGE gives for a failed write, and writes one line to standard error: the
# one the page quotes for a full device, a write error's for a closed pipe.
# Lines of Wine's own (`wine: ...`, at a new prefix's first start) are not
# the program's.
cmake_minimum_required(VERSION 3.18)
foreach(variable IN ITEMS PROGRAM PAGE OUTPUT)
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
if(OUTPUT STREQUAL "full-device")
  execute_process(
    COMMAND ${EMULATOR} "${PROGRAM}"
    OUTPUT_FILE /dev/full
    ERROR_VARIABLE errors
    RESULT_VARIABLE status)
elseif(OUTPUT STREQUAL "closed-pipe")
  # The reader is waited for before the program starts, so that no write of
  # the program's can reach it.
  execute_process(
    COMMAND bash -c [[exec 3> >(exec 0<&-; :); wait $!; exec "$@" >&3]] closed-pipe
            ${EMULATOR} "${PROGRAM}"
    ERROR_VARIABLE errors
    RESULT_VARIABLE status)
  string(REGEX REPLACE ":[^:]*$" ": " expected_line "${expected_line}")
else()
  message(FATAL_ERROR "OUTPUT is ${OUTPUT}, not full-device or closed-pipe")
endif()
string(REGEX REPLACE "(^|\n)wine: [^\n]*" "" errors "${errors}")
string(REGEX REPLACE "^\n+" "" errors "${errors}")
string(REGEX REPLACE "\r?\n$" "" line "${errors}")
if(NOT status STREQUAL expected_status)
  message(FATAL_ERROR "${PROGRAM}, its output on a ${OUTPUT}, exited with ${status}; "
                      "${PAGE} says ${expected_status}")
endif()
if(line MATCHES "\n" OR (OUTPUT STREQUAL "full-device" AND NOT line STREQUAL expected_line)
   OR (OUTPUT STREQUAL "closed-pipe" AND NOT line MATCHES "^${expected_line}[^\r\n]+$"))
  message(FATAL_ERROR "${PROGRAM}, its output on a ${OUTPUT}, wrote to standard error "
                      "[${errors}]; ${PAGE} quotes [${expected_line}]")
endif()
