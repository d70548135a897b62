#!/usr/bin/env bash
# The installed version file, as a later 1.x release would install it (each
# quoted VERSION in it made 1.7.0, all else as installed), answers find_package as semantic
# versioning asks: any 1.x up to 1.7 accepted, a later minor, another major
# or an older major refused.
# Usage: version_file_test.sh CMAKE PREFIX VERSION SCRATCH
set -euo pipefail
cmake=$1 prefix=$2 version=$3 scratch=$4
installed=$(find "$prefix" -name ListPriorityQueueConfigVersion.cmake)
[ -n "$installed" ] || { echo "no ListPriorityQueueConfigVersion.cmake under $prefix" >&2; exit 1; }
rm -rf "$scratch" && mkdir -p "$scratch/package"
sed "s/\"${version//./\\.}\"/\"1.7.0\"/g" "$installed" \
  >"$scratch/package/ListPriorityQueueConfigVersion.cmake"
grep -q '^set(PACKAGE_VERSION "1.7.0")$' "$scratch/package/ListPriorityQueueConfigVersion.cmake" ||
  { echo "$installed does not set PACKAGE_VERSION to \"$version\"" >&2; exit 1; }
echo 'set(ListPriorityQueue_STAND_IN TRUE)' >"$scratch/package/ListPriorityQueueConfig.cmake"
cat >"$scratch/find.cmake" <<'SCRIPT'
find_package(ListPriorityQueue ${REQUEST} CONFIG QUIET PATHS "${PACKAGE}" NO_DEFAULT_PATH)
message("${ListPriorityQueue_FOUND}")
SCRIPT
status=0
while read -r request expected; do
  found=$("$cmake" -DREQUEST="$request" -DPACKAGE="$scratch/package" -P "$scratch/find.cmake" 2>&1)
  [ "$found" = 1 ] && got=accepted || got=refused
  [ "$got" = "$expected" ] || { echo "a request for $request is $got, expected $expected" >&2; status=1; }
done <<'CASES'
1 accepted
1.0 accepted
1.0.0 accepted
1.7 accepted
1.7.0 accepted
1.8 refused
2 refused
2.0 refused
0.9 refused
CASES
exit "$status"
