#!/usr/bin/env bash
# The README's demonstration, from the default preset in a tree of its own
# with GoogleTest unfindable: it configures, builds the program alone, and the
# program writes the golden transcript. The program is taken from an install,
# which finds it under any generator, multi-configuration ones included.
# Usage: demonstration.sh CMAKE SOURCE BUILD GOLDEN
set -eu
cmake=$1 source=$2 build=$3 golden=$4
rm -rf "$build" # no program of an earlier build may stand in
"$cmake" -S "$source" --preset default -B "$build" --fresh \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
"$cmake" --build "$build" --config Release --target ListPriorityQueue
"$cmake" --install "$build" --config Release --component Runtime --prefix "$build/prefix"
"$build/prefix/bin/ListPriorityQueue" >"$build/transcript.out"
cmp "$golden" "$build/transcript.out"
