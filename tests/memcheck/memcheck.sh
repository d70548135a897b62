#!/usr/bin/env bash
# Runs a program under valgrind's memcheck: any error valgrind finds, and any
# block left allocated at exit, of whatever kind, fails the check. What the
# program itself does (its output, its status) is the unit and e2e checks'
# to judge, so that a wrong result fails those and not this one too.
# Usage: memcheck.sh PROGRAM [ARG...]
# The valgrind run is the one the tree found, the context's.
# The resources test replaces operator new and delete itself, so valgrind
# watches the malloc and free beneath them instead of replacing them again.
set -u
[ $# -gt 0 ] || { echo "usage: memcheck.sh PROGRAM [ARG...]" >&2; exit 2; }
# shellcheck source=tests/support/check_context.sh
source "$(dirname "$(realpath "$0")")/../support/check_context.sh"
valgrind=$(context valgrind) || exit 2
# A status no program here exits with: valgrind's findings alone.
found=86
"$valgrind" --quiet --error-exitcode=$found --leak-check=full --show-leak-kinds=all \
  --errors-for-leak-kinds=all --soname-synonyms=somalloc=nouserintercepts \
  "$@" >/dev/null </dev/null
status=$?
if [ "$status" -eq $found ]; then
  echo "memcheck: valgrind found errors or leaks in $1 (above)" >&2
  exit 1
fi
echo "memcheck: no error and no block left in $1 (its status $status is the other checks' to judge)"
