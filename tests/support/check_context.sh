# shellcheck shell=bash
# Sourced by the shell checks that take this tree's facts from its context
# file, which ctest names in LISTPRIORITYQUEUE_CONTEXT (check_context.py
# reads it; HACKING.md shows a check run by hand).

# context KEY prints the context's value of KEY; it fails, naming the fix,
# where the variable, the file or the key is missing. A script reads a fact as
#   source=$(context source) || exit 2
context() { # KEY
  /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/check_context.py" "$1"
}
