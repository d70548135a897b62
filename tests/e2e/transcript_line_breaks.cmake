# The program's standard output, run (by EMULATOR when cross-compiled), is
# GOLDEN with its line breaks LF or CRLF, and nothing goes to standard error
# but Wine's own lines (`wine: ...`, at a new prefix's first start).
# The golden is the one copy: CRLF is derived from it here.
cmake_minimum_required(VERSION 3.18)
foreach(variable IN ITEMS PROGRAM GOLDEN LINE_BREAK SCRATCH)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "transcript_line_breaks.cmake needs -D${variable}=")
  endif()
endforeach()
file(MAKE_DIRECTORY "${SCRATCH}")
file(READ "${GOLDEN}" expected)
if(LINE_BREAK STREQUAL "CRLF")
  string(REPLACE "\n" "\r\n" expected "${expected}")
elseif(NOT LINE_BREAK STREQUAL "LF")
  message(FATAL_ERROR "LINE_BREAK is ${LINE_BREAK}, not LF or CRLF")
endif()
file(WRITE "${SCRATCH}/expected" "${expected}")
execute_process(
  COMMAND ${EMULATOR} "${PROGRAM}"
  OUTPUT_FILE "${SCRATCH}/stdout"
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} exited with ${status}, expected 0: ${errors}")
endif()
string(REGEX REPLACE "(^|\n)wine: [^\n]*" "" errors "${errors}")
string(REGEX REPLACE "^\n+" "" errors "${errors}")
if(NOT errors STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} wrote to standard error: ${errors}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${SCRATCH}/expected"
                        "${SCRATCH}/stdout" RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  file(SIZE "${SCRATCH}/stdout" size)
  message(FATAL_ERROR "${PROGRAM}'s standard output (${size} bytes, in ${SCRATCH}/stdout) "
                      "is not ${GOLDEN} with ${LINE_BREAK} line breaks")
endif()
