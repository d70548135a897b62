#!/usr/bin/env bash
# The installed version file, as a later 1.x release would install it (each
# quoted VERSION in it made 1.7.0, all else as installed), answers each request
# of version_requests.txt as that table says: found when accepted; when
# refused, not found, the package's version 1.7.0 considered and turned down.
# Usage: version_file_test.sh CMAKE DIRECTORY VERSION SCRATCH
#   DIRECTORY holds (at any depth) the version file of the installed VERSION.
set -euo pipefail
cmake=$1 directory=$2 version=$3 scratch=$4
cases=$(dirname "$0")/version_requests.txt
installed=$(find "$directory" -name ListPriorityQueueConfigVersion.cmake)
[ -n "$installed" ] || { echo "no ListPriorityQueueConfigVersion.cmake under $directory" >&2; exit 1; }
# shellcheck source=tests/support/scratch.sh
source "$(dirname "$(realpath "$0")")/../support/scratch.sh"
remove_scratch "$scratch" && mkdir -p "$scratch/package"
sed "s/\"${version//./\\.}\"/\"1.7.0\"/g" "$installed" \
  >"$scratch/package/ListPriorityQueueConfigVersion.cmake"
grep -q '^set(PACKAGE_VERSION "1.7.0")$' "$scratch/package/ListPriorityQueueConfigVersion.cmake" ||
  { echo "$installed does not set PACKAGE_VERSION to \"$version\"" >&2; exit 1; }
echo 'set(ListPriorityQueue_STAND_IN TRUE)' >"$scratch/package/ListPriorityQueueConfig.cmake"
cat >"$scratch/find.cmake" <<'SCRIPT'
find_package(ListPriorityQueue ${REQUEST} CONFIG QUIET PATHS "${PACKAGE}" NO_DEFAULT_PATH)
if(ListPriorityQueue_FOUND AND ListPriorityQueue_STAND_IN)
  message("accepted")
elseif(NOT ListPriorityQueue_FOUND AND ListPriorityQueue_CONSIDERED_VERSIONS STREQUAL "1.7.0")
  message("refused")
else()
  message("found ${ListPriorityQueue_FOUND}, versions considered: ${ListPriorityQueue_CONSIDERED_VERSIONS}")
endif()
SCRIPT
status=0 requests=0
while read -r request expected; do
  got=$("$cmake" -DREQUEST="$request" -DPACKAGE="$scratch/package" -P "$scratch/find.cmake" 2>&1)
  [ "$got" = "$expected" ] || { echo "a request for $request is $got, expected $expected" >&2; status=1; }
  requests=$((requests + 1))
done < <(grep -v '^#' "$cases")
[ "$requests" -gt 0 ] || { echo "$cases holds no requests" >&2; exit 1; }
exit "$status"
