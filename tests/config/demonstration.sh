#!/usr/bin/env bash
# The README's demonstration command, run as written in a copy of the sources
# (it builds in their build/default), with CMake's default generator, for
# which the README names the program's path: it needs no GoogleTest, and what
# it prints ends with the golden transcript.
# Usage: demonstration.sh SOURCE COPY GOLDEN
set -euo pipefail
source=$1 copy=$2 golden=$3
command=$(awk '/^Build and run the demonstration:$/ { found = 1 }
  found && /^```sh$/ { getline; print; exit }' "$source/README.md")
[ -n "$command" ] || { echo "README.md shows no demonstration command" >&2; exit 1; }
echo "the README's demonstration command: $command"
rm -rf "$copy" && mkdir -p "$copy"
tar -C "$source" --exclude=./build --exclude='./obj-*' --exclude=./.git -cf - . |
  tar -C "$copy" -xf -
(cd "$copy" && env -u CMAKE_GENERATOR bash -c "$command") >"$copy/demonstration.out"
tail -c "$(stat -c %s "$golden")" "$copy/demonstration.out" | cmp - "$golden"
# GoogleTest was never looked for.
if grep '^GTest_DIR' "$copy/build/default/CMakeCache.txt"; then exit 1; fi
