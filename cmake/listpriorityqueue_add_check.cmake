# listpriorityqueue_add_check(NAME LABELS label... [FIXTURES_SETUP f...]
#                             [FIXTURES_REQUIRED f...]
#                             [PROPERTIES prop value...] COMMAND command...)
#
# Registers one check with CTest. NAME begins with one of its labels and a
# dot, so that `ctest -R '^label\.'` selects much as `ctest -L label` does. Every check has the
# timeout listpriorityqueue_check_timeout unless PROPERTIES sets one, so that
# a hang fails. A check passes or fails: properties that
# would skip it, disable it or invert it are refused. Outside developer mode
# only the unit and e2e checks are registered.
function(listpriorityqueue_add_check name)
  cmake_parse_arguments(
    PARSE_ARGV 1 check "" "" "LABELS;FIXTURES_SETUP;FIXTURES_REQUIRED;PROPERTIES;COMMAND")
  if(NOT check_LABELS OR NOT check_COMMAND)
    message(FATAL_ERROR "check ${name}: LABELS and COMMAND are required")
  endif()
  string(REGEX REPLACE "\\..*" "" first "${name}")
  if(NOT first IN_LIST check_LABELS)
    message(FATAL_ERROR "check ${name}: its name begins with none of its labels (${check_LABELS})")
  endif()
  foreach(property IN ITEMS SKIP_RETURN_CODE SKIP_REGULAR_EXPRESSION DISABLED WILL_FAIL)
    if(property IN_LIST check_PROPERTIES)
      message(FATAL_ERROR "check ${name}: a check passes or fails; ${property} is refused")
    endif()
  endforeach()
  set(developer_labels ${check_LABELS})
  list(REMOVE_ITEM developer_labels unit e2e)
  if(developer_labels AND NOT listpriorityqueue_developer_mode)
    return()
  endif()
  add_test(NAME "${name}" COMMAND ${check_COMMAND})
  set_tests_properties("${name}" PROPERTIES LABELS "${check_LABELS}" TIMEOUT
                                            ${listpriorityqueue_check_timeout})
  foreach(kind IN ITEMS FIXTURES_SETUP FIXTURES_REQUIRED)
    if(check_${kind})
      set_tests_properties("${name}" PROPERTIES ${kind} "${check_${kind}}")
    endif()
  endforeach()
  if(check_PROPERTIES)
    set_tests_properties("${name}" PROPERTIES ${check_PROPERTIES})
  endif()
endfunction()
