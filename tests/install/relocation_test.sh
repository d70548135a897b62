#!/usr/bin/env bash
# Checks that no file installed under PREFIX, the context's installed_prefix,
# names any of the paths of this tree (its checks' folder, where the default
# build was built and first installed; the sources; the build, the dev tree)
# or any PATH given (the prefix the build would install to by default), so
# that the moved tree finds its parts only by relative paths.
# Usage: relocation_test.sh [PATH...]
set -uo pipefail
# shellcheck source=tests/support/check_context.sh
source "$(dirname "$(realpath "$0")")/../support/check_context.sh"
{ prefix=$(context installed_prefix) && checks=$(context checks) && source=$(context source) &&
  build=$(context build); } || exit 2
set -- "$checks" "$source" "$build" "$@"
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
