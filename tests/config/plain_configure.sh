#!/usr/bin/env bash
# A plain configure at the top level, no preset and no option: it looks for
# nothing beyond the compiler and its tools (no GoogleTest, no Google
# Benchmark, no tool of the requirements list), registers no check and says
# how to turn the tests on, builds a Release program and library unless told
# another build type, and the program writes the golden transcript.
# Usage: plain_configure.sh BUILD
#   BUILD is the scratch tree configured; the sources, CMake, the compiler,
#   the generator, its make program and the golden are the context's.
set -u
build=${1:?usage: plain_configure.sh BUILD}
# shellcheck source=tests/support/check_context.sh
source "$(dirname "$(realpath "$0")")/../support/check_context.sh"
{ cmake=$(context cmake) && source=$(context source) && cxx=$(context cxx_compiler) &&
  make_program=$(context make_program) && generator=$(context generator) &&
  golden=$(context golden); } || exit 2
# A new tree: an earlier run's cache or tests/ would pass for this one's.
# shellcheck source=tests/support/scratch.sh
source "$(dirname "$(realpath "$0")")/../support/scratch.sh"
remove_scratch "$build"
configured=$("$cmake" -S "$source" -B "$build" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_MAKE_PROGRAM="$make_program") ||
  { echo "a plain configure failed: the tests and the developer checks must be off by default" >&2; exit 1; }
"$cmake" --build "$build" -j 8 >/dev/null ||
  { echo "a plain configure's build failed" >&2; exit 1; }
status=0
grep -qx -- '-- ListPriorityQueue: no tests in this tree; configure with -DLISTPRIORITYQUEUE_BUILD_TESTS=ON .*' \
  <<<"$configured" || { echo "a plain configure does not say how to turn the tests on" >&2; status=1; }
# shellcheck source=tests/support/cmake_cache.sh
. "$(dirname "$0")/../support/cmake_cache.sh"
# Release where the user names no build type; a multi-configuration
# generator takes the build type at build time instead.
built_as=$(cache_entry "$build" CMAKE_BUILD_TYPE) || built_as=
case $generator in
*Multi-Config*) wanted= ;;
*) wanted=Release ;;
esac
[ "$built_as" = "$wanted" ] ||
  { echo "a plain configure with $generator has the build type '$built_as', not '$wanted'" >&2; status=1; }
if [ -n "$wanted" ]; then
  if ! { "$cmake" -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Debug && "$cmake" -S "$source" -B "$build"; } >/dev/null; then
    echo "a plain configure does not configure again" >&2
    exit 1
  fi
  built_as=$(cache_entry "$build" CMAKE_BUILD_TYPE) || built_as=
  [ "$built_as" = Debug ] ||
    { echo "a plain configure told -DCMAKE_BUILD_TYPE=Debug has the build type '$built_as' once configured again" >&2; status=1; }
fi
# A parent that names no build type keeps none: the default is the top
# level's alone.
if [ -n "$wanted" ]; then
  parent=$build-parent
  rm -rf "$parent" && mkdir -p "$parent/sources"
  printf '%s\n' 'cmake_minimum_required(VERSION 3.18)' 'project(Parent LANGUAGES CXX)' \
    "add_subdirectory(\"$source\" ListPriorityQueue)" >"$parent/sources/CMakeLists.txt"
  "$cmake" -S "$parent/sources" -B "$parent/build" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_MAKE_PROGRAM="$make_program" >/dev/null || { echo "a parent project does not configure" >&2; exit 1; }
  built_as=$(cache_entry "$parent/build" CMAKE_BUILD_TYPE) || built_as=
  [ -z "$built_as" ] ||
    { echo "a parent project that names no build type has the build type '$built_as' from the queue" >&2; status=1; }
fi
looked_for=$(grep -E '^(LISTPRIORITYQUEUE_TOOL_[^:]*|GTest_DIR|benchmark_DIR):' "$build/CMakeCache.txt")
if [ -n "$looked_for" ]; then
  echo "a plain configure looked for what only the tests and developer mode need:" >&2
  echo "$looked_for" >&2
  status=1
fi
if [ -f "$build/CTestTestfile.cmake" ] || [ -d "$build/tests" ]; then
  echo "a plain configure registered checks; LISTPRIORITYQUEUE_BUILD_TESTS must default to OFF" >&2
  status=1
fi
program=$(find "$build" -name ListPriorityQueue -type f -perm -u+x -print -quit)
library=$(find "$build" -name liblistpriorityqueue.a -print -quit)
[ -n "$library" ] || { echo "a plain configure built no liblistpriorityqueue.a" >&2; status=1; }
if [ -z "$program" ] || ! "$program" | cmp - "$golden"; then
  echo "a plain configure's program does not write $golden" >&2
  status=1
fi
exit "$status"
