#!/usr/bin/env bash
# A sanitized build checks nothing unless its programs load the sanitizers'
# runtimes: each PROGRAM must link every LIBRARY (a name such as libasan).
# Usage: sanitizer_runtimes.sh LIBRARY... -- PROGRAM...
set -u
libraries=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  libraries+=("$1")
  shift
done
[ $# -gt 1 ] || { echo "usage: sanitizer_runtimes.sh LIBRARY... -- PROGRAM..." >&2; exit 2; }
shift
status=0
for program in "$@"; do
  linked=$(ldd "$program") || { echo "ldd cannot read $program" >&2; exit 1; }
  for library in "${libraries[@]}"; do
    grep -q "^[[:space:]]*$library\.so" <<<"$linked" ||
      { echo "$program does not link $library" >&2; status=1; }
  done
done
exit "$status"
