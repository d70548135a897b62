#!/usr/bin/env bash
# Hardening must cost the demonstration under 1 % more instructions than a
# Release build of the same sources without it, counted by callgrind (exact
# from run to run, the loader's start-up included, which immediate binding
# makes dearer).
# Usage: hardening_cost.sh CMAKE SOURCE BUILD HARDENED_PROGRAM
# BUILD is a scratch tree for the unhardened build.
set -eu
cmake=$1 source=$2 build=$3 hardened=$4
rm -rf "$build" # no program of an earlier build may stand in
"$cmake" -S "$source" -B "$build" --fresh -DCMAKE_BUILD_TYPE=Release \
  -DLISTPRIORITYQUEUE_BUILD_TESTS=OFF -DLISTPRIORITYQUEUE_BUILD_BENCHMARKS=OFF >/dev/null
"$cmake" --build "$build" --config Release --target ListPriorityQueue >/dev/null
# Installed, so that it is found under any generator.
"$cmake" --install "$build" --config Release --component Runtime --prefix "$build/prefix" >/dev/null
valgrind=$(command -v valgrind)

instructions() { # PROGRAM: the instructions of one run, in an empty environment
  env -i "$valgrind" --quiet --tool=callgrind \
    --callgrind-out-file="$build/callgrind.out" "$1" >/dev/null
  sed -n 's/^summary: //p' "$build/callgrind.out"
}
plain=$(instructions "$build/prefix/bin/ListPriorityQueue")
cost=$(instructions "$hardened")
echo "instructions: $plain unhardened, $cost hardened"
if [ -z "$plain" ] || [ -z "$cost" ] || [ $((cost * 100)) -gt $((plain * 101)) ]; then
  echo "hardening costs the demonstration 1 % or more" >&2
  exit 1
fi
