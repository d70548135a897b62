#!/usr/bin/env bash
# Runs a check that needs tools the machine may lack.
# Usage: require.sh TOOL... -- COMMAND [ARG...]
# Each TOOL is a program looked up on PATH. When one is missing, the check is
# skipped (status 77), or fails (status 1) where LISTPRIORITYQUEUE_NO_SKIP is
# set, as CI sets it: a machine CI has set up lacks nothing.
set -u
missing=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  command -v "$1" >/dev/null || missing+=("$1")
  shift
done
[ $# -gt 0 ] || { echo "usage: require.sh TOOL... -- COMMAND [ARG...]" >&2; exit 2; }
shift
if [ ${#missing[@]} -gt 0 ]; then
  if [ -n "${LISTPRIORITYQUEUE_NO_SKIP:-}" ]; then
    echo "not installed: ${missing[*]} (LISTPRIORITYQUEUE_NO_SKIP is set: a failure)" >&2
    exit 1
  fi
  echo "skipped: not installed: ${missing[*]}"
  exit 77
fi
exec "$@"
