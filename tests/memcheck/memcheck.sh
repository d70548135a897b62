#!/usr/bin/env bash
# Runs a program under valgrind's memcheck: any error, and any block left
# allocated at exit, of whatever kind, fails the check.
# Usage: memcheck.sh VALGRIND [--stdout-is FILE] PROGRAM [ARG...]
# VALGRIND is the valgrind the tree found. With --stdout-is, the program's
# standard output must be FILE's bytes.
# The resources test replaces operator new and delete itself, so valgrind
# watches the malloc and free beneath them instead of replacing them again.
set -u
valgrind=${1:?usage: memcheck.sh VALGRIND [--stdout-is FILE] PROGRAM [ARG...]}
shift
golden=
if [ "${1:-}" = --stdout-is ]; then
  golden=$2
  shift 2
fi
[ $# -gt 0 ] || { echo "usage: memcheck.sh VALGRIND [--stdout-is FILE] PROGRAM [ARG...]" >&2; exit 2; }
out=$(mktemp) || exit 1
trap 'rm -f "$out"' EXIT
"$valgrind" --quiet --error-exitcode=1 --leak-check=full --show-leak-kinds=all \
  --errors-for-leak-kinds=all --soname-synonyms=somalloc=nouserintercepts \
  "$@" >"$out" </dev/null
status=$?
[ "$status" -eq 0 ] || { cat "$out"; echo "memcheck: exit status $status" >&2; exit 1; }
if [ -z "$golden" ]; then
  cat "$out"
elif ! cmp "$golden" "$out"; then
  echo "memcheck: the output under valgrind differs from $golden" >&2
  exit 1
fi
