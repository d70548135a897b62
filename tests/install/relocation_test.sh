#!/usr/bin/env bash
# Checks that no file installed under PREFIX names any of the given paths
# (where it was built or first installed, the sources, the default prefix), so
# that the moved tree finds its parts only by relative paths.
# Usage: relocation_test.sh PREFIX PATH...
set -uo pipefail
prefix=$1
shift
[ -n "$(find "$prefix" -type f)" ] || { echo "nothing installed under $prefix" >&2; exit 1; }
patterns=()
for path in "$@"; do
  patterns+=(-e "$path")
done
grep -rlF "${patterns[@]}" "$prefix"
case $? in
0) echo "these installed files name a path of this machine: $*" >&2; exit 1 ;;
1) exit 0 ;;
*) exit 1 ;;
esac
