#!/usr/bin/env bash
# Configuring the tests where GoogleTest cannot be found must fail with one
# error, the one that names the Debian packages to install.
# Usage: no_gtest_message.sh CMAKE SOURCE BUILD
set -u
cmake=$1 source=$2 build=$3
log=$(mktemp) || exit 1
trap 'rm -f "$log"' EXIT
if "$cmake" -S "$source" -B "$build" --fresh -DLISTPRIORITYQUEUE_BUILD_TESTS=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >"$log" 2>&1; then
  cat "$log"
  echo "configuring the tests without GoogleTest succeeded" >&2
  exit 1
fi
errors=$(grep -c '^CMake Error' "$log")
# CMake wraps a message's lines; the words are what count.
if [ "$errors" -ne 1 ] ||
  ! tr -s ' \n' '  ' <"$log" | grep -q 'install the Debian packages libgtest-dev and libgmock-dev'; then
  cat "$log"
  echo "expected one error naming libgtest-dev and libgmock-dev, found $errors errors" >&2
  exit 1
fi
