#!/usr/bin/env bash
# Builds tests/consumer (the README's example) in BUILD as a project of its
# own that finds the queue installed under PREFIX with find_package, with the
# tree's GENERATOR, CONFIG and compiler, and runs its test, with
# `ctest --build-and-test`; then checks that the package found is the one
# under PREFIX and no other copy. The nested build's and test's output is
# indented, so that its summary is not read as this tree's.
# Usage: find_package_test.sh BUILD
#   PREFIX is the context's installed_prefix; the rest is the context's too.
set -euo pipefail
build=${1:?usage: find_package_test.sh BUILD}
# shellcheck source=tests/support/cmake_cache.sh
. "$(dirname "$0")/../support/cmake_cache.sh"
# shellcheck source=tests/support/check_context.sh
source "$(dirname "$(realpath "$0")")/../support/check_context.sh"
{ source=$(context source) && prefix=$(context installed_prefix) && generator=$(context generator) &&
  config=$(context config) && cxx=$(context cxx_compiler); } || exit 2
# shellcheck source=tests/support/scratch.sh
source "$(dirname "$(realpath "$0")")/../support/scratch.sh"
remove_scratch "$build"
ctest --build-and-test "$source/tests/consumer" "$build" --build-generator "$generator" \
  --build-config "$config" \
  --build-options -DCONSUMER_USES=package "-DCMAKE_PREFIX_PATH=$prefix" "-DCMAKE_CXX_COMPILER=$cxx" \
  --test-command ctest -C "$config" --no-tests=error --output-on-failure 2>&1 | sed 's/^/    /'
found=$(realpath "$(cache_entry "$build" ListPriorityQueue_DIR)")
[[ $found == "$(realpath "$prefix")"/* ]] ||
  { echo "find_package found the queue in $found, not under $prefix" >&2; exit 1; }
