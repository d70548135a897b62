# listpriorityqueue_add_check(NAME LABELS label... [REQUIRES tool...]
#                             [FIXTURES_SETUP f...] [FIXTURES_REQUIRED f...]
#                             [PROPERTIES prop value...] COMMAND command...)
#
# Registers one check with CTest under `NAME`, with its labels, so that
# `ctest -L label` or `ctest -R NAME` runs it alone. With REQUIRES, the check
# runs only where every tool is on PATH and skips otherwise (a failure where
# LISTPRIORITYQUEUE_NO_SKIP is set: see tests/require.sh). A command may also
# skip by exiting with 77, for what the machine cannot do.
function(listpriorityqueue_add_check name)
  cmake_parse_arguments(
    PARSE_ARGV 1 check "" ""
    "LABELS;REQUIRES;FIXTURES_SETUP;FIXTURES_REQUIRED;PROPERTIES;COMMAND")
  if(NOT check_LABELS OR NOT check_COMMAND)
    message(FATAL_ERROR "check ${name}: LABELS and COMMAND are required")
  endif()
  set(command ${check_COMMAND})
  if(check_REQUIRES)
    set(command bash "${PROJECT_SOURCE_DIR}/tests/require.sh" ${check_REQUIRES}
                -- ${command})
  endif()
  add_test(NAME "${name}" COMMAND ${command})
  set_tests_properties("${name}" PROPERTIES LABELS "${check_LABELS}"
                                            SKIP_RETURN_CODE 77)
  foreach(kind IN ITEMS FIXTURES_SETUP FIXTURES_REQUIRED)
    if(check_${kind})
      set_tests_properties("${name}" PROPERTIES ${kind} "${check_${kind}}")
    endif()
  endforeach()
  if(check_PROPERTIES)
    set_tests_properties("${name}" PROPERTIES ${check_PROPERTIES})
  endif()
endfunction()
