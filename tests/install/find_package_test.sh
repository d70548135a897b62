#!/usr/bin/env bash
# Builds tests/consumer (the README's example) as a project of its own that
# finds the installed queue under PREFIX with find_package, in configuration
# CONFIG, and runs its test, with `ctest --build-and-test`; then checks that
# the package found is the one under PREFIX and no other copy. OPTIONS go to
# the consumer's configure step. The nested build's and test's output is
# indented, so that its summary is not read as this tree's.
# Usage: find_package_test.sh CONSUMER BUILD PREFIX GENERATOR CONFIG [OPTION...]
set -euo pipefail
# shellcheck source=tests/support/cmake_cache.sh
. "$(dirname "$0")/../support/cmake_cache.sh"
consumer=$1 build=$2 prefix=$3 generator=$4 config=$5
shift 5
# shellcheck source=tests/support/scratch.sh
source "$(dirname "$(realpath "$0")")/../support/scratch.sh"
remove_scratch "$build"
ctest --build-and-test "$consumer" "$build" --build-generator "$generator" \
  --build-config "$config" \
  --build-options -DCONSUMER_USES=package "-DCMAKE_PREFIX_PATH=$prefix" "$@" \
  --test-command ctest -C "$config" --no-tests=error --output-on-failure 2>&1 | sed 's/^/    /'
found=$(realpath "$(cache_entry "$build" ListPriorityQueue_DIR)")
[[ $found == "$(realpath "$prefix")"/* ]] ||
  { echo "find_package found the queue in $found, not under $prefix" >&2; exit 1; }
