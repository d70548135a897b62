#!/usr/bin/env bash
# The README's demonstration command (the one under the quick-start: build
# marker), run as written in a copy of the sources, with CMake's default
# generator, for which the README names the program's path. It must be the
# default preset's build: build/default configured as that preset configures
# (Release, hardened, no tests, so GoogleTest never looked for), its program
# printing the golden transcript, and that program the one the command runs:
# run again with a stand-in program in its place, newer than its sources so
# that nothing rebuilds it, the command prints the stand-in's words.
# Usage: demonstration.sh COPY
#   COPY is the scratch folder the sources are copied to; the sources and the
#   golden are the context's.
set -euo pipefail
copy=${1:?usage: demonstration.sh COPY}
# shellcheck source=tests/support/check_context.sh
source "$(dirname "$(realpath "$0")")/../support/check_context.sh"
source=$(context source) && golden=$(context golden) || exit 2
command=$(/usr/bin/python3 "$source/tests/support/markdown_parts.py" block "$source/README.md" \
  "<!-- quick-start: build -->" sh)
# shellcheck source=tests/support/cmake_cache.sh
. "$source/tests/support/cmake_cache.sh"
echo "the README's demonstration command: $command"
# shellcheck source=tests/support/scratch.sh
source "$(dirname "$(realpath "$0")")/../support/scratch.sh"
remove_scratch "$copy" && mkdir -p "$copy"
tar -C "$source" --exclude=./build --exclude='./obj-*' --exclude=./.git -cf - . |
  tar -C "$copy" -xf -
run() { (cd "$copy" && env -u CMAKE_GENERATOR bash -c "$command") >"$copy/demonstration.out"; }
run
tail -c "$(stat -c %s "$golden")" "$copy/demonstration.out" | cmp - "$golden"

tree=$copy/build/default
[ -f "$tree/CMakeCache.txt" ] || { echo "the command configured no build/default" >&2; exit 1; }
status=0
entry() { cache_entry "$tree" "$1" || true; }
expect() { # NAME PATTERN: the cache entry NAME matches the extended regular expression PATTERN
  grep -qE -- "$2" <<<"$(entry "$1")" ||
    { echo "build/default: $1 is '$(entry "$1")', not matching $2" >&2; status=1; }
}
expect CMAKE_BUILD_TYPE '^Release$'
for flag in -D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection; do
  expect CMAKE_CXX_FLAGS "(^| )$flag( |$)"
done
expect CMAKE_EXE_LINKER_FLAGS '(^| )-Wl,-z,relro,-z,now( |$)'
expect LISTPRIORITYQUEUE_BUILD_TESTS '^OFF$'
if cache_entry "$tree" GTest_DIR; then echo "GoogleTest was looked for" >&2; status=1; fi
program=$tree/ListPriorityQueue
"$program" | cmp - "$golden" || { echo "$program does not print the golden transcript" >&2; exit 1; }

mv "$program" "$program.built"
printf '#!/bin/sh\necho the stand-in ran\n' >"$program"
chmod +x "$program"
run
[ "$(tail -n 1 "$copy/demonstration.out")" = "the stand-in ran" ] ||
  { echo "the command does not run $program" >&2; status=1; }
exit "$status"
