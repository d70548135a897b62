# listpriorityqueue_add_check(NAME LABELS label... [FIXTURES_SETUP f...]
#                             [FIXTURES_REQUIRED f...]
#                             [PROPERTIES prop value...] COMMAND command...)
#
# Registers one check with CTest. NAME begins with one of its labels and a
# dot, so that `ctest -R '^label\.'` selects much as `ctest -L label` does. Every check has the
# timeout listpriorityqueue_check_timeout unless PROPERTIES sets one, so that
# a hang fails. A check passes or fails: properties that
# would skip it, disable it or invert it are refused. Every check finds this
# tree's context file by LISTPRIORITYQUEUE_CONTEXT in its environment. Outside developer mode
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
  set_property(TEST "${name}" APPEND PROPERTY ENVIRONMENT
                                             "LISTPRIORITYQUEUE_CONTEXT=${listpriorityqueue_check_context}")
endfunction()

# The context file every check reads, one for each configuration: this
# tree's paths, programs, golden transcript, compiler and tools, which a
# check's script takes from it rather than from its arguments
# (tests/support/check_context.py reads it). A new fact a check needs is one
# line here.
set(listpriorityqueue_check_context "${listpriorityqueue_checks_dir}/context-$<CONFIG>.json")

# listpriorityqueue_write_check_context(KEY VALUE...)
# Writes the context of the facts below and of each KEY VALUE pair. A VALUE
# may hold generator expressions; none may hold a double quote or a
# backslash, which JSON would need escaped.
function(listpriorityqueue_write_check_context)
  set(facts
      source "${PROJECT_SOURCE_DIR}"
      build "${PROJECT_BINARY_DIR}"
      checks "${listpriorityqueue_checks_dir}"
      config "$<CONFIG>"
      cmake "${CMAKE_COMMAND}"
      ctest "${CMAKE_CTEST_COMMAND}"
      cmake_version "${CMAKE_VERSION}"
      generator "${CMAKE_GENERATOR}"
      make_program "${CMAKE_MAKE_PROGRAM}"
      cxx_compiler "${CMAKE_CXX_COMPILER}"
      cxx_compiler_id "${CMAKE_CXX_COMPILER_ID}"
      cxx_compiler_version "${CMAKE_CXX_COMPILER_VERSION}"
      cxx_standard "${LISTPRIORITYQUEUE_CXX_STANDARD}"
      version "${PROJECT_VERSION}"
      program "$<TARGET_FILE:ListPriorityQueue>")
  # Quoted, so that an empty VALUE keeps its place.
  if(ARGC GREATER 0)
    list(APPEND facts "${ARGN}")
  endif()
  set(json "{}")
  while(facts)
    list(POP_FRONT facts key value)
    if(value MATCHES "[\"\\\\]")
      message(FATAL_ERROR "the check context's ${key} holds a double quote or a backslash: ${value}")
    endif()
    string(JSON json SET "${json}" "${key}" "\"${value}\"")
  endwhile()
  file(GENERATE OUTPUT "${listpriorityqueue_check_context}" CONTENT "${json}\n")
endfunction()
