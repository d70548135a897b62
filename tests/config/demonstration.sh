#!/usr/bin/env bash
# The README's demonstration, from the default preset in a tree of its own
# with GoogleTest unfindable: it configures, builds the program alone, and the
# program writes the golden transcript.
# Usage: demonstration.sh CMAKE SOURCE BUILD GOLDEN
set -eu
cmake=$1 source=$2 build=$3 golden=$4
"$cmake" -S "$source" --preset default -B "$build" --fresh \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
"$cmake" --build "$build" --target ListPriorityQueue
"$build/ListPriorityQueue" >"$build/transcript.out"
cmp "$golden" "$build/transcript.out"
