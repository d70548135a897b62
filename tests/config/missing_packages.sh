#!/usr/bin/env bash
# Configuring a tree whose packages are missing fails once, with one error
# holding the apt-get line that installs every one of them: the tests'
# GoogleTest alone, or all that developer mode needs when nothing is found
# (find_package disabled, find_program kept out of every directory of PATH),
# or the compiler or clang-tidy a preset names, before CMake's own message.
# Usage: missing_packages.sh BUILD
#   BUILD is the scratch tree configured; the sources, CMake, the compiler,
#   the generator and its make program are the context's.
set -u
build=${1:?usage: missing_packages.sh BUILD}
# shellcheck source=tests/support/check_context.sh
source "$(dirname "$(realpath "$0")")/../support/check_context.sh"
{ cmake=$(context cmake) && source=$(context source) && cxx=$(context cxx_compiler) &&
  make_program=$(context make_program) && generator=$(context generator); } || exit 2
log=$(mktemp) || exit 1
trap 'rm -f "$log"' EXIT
status=0
ignored="$PATH:/usr/local/bin:/usr/bin:/bin:/usr/local/sbin:/usr/sbin:/sbin"
nothing_found=("-DCMAKE_IGNORE_PATH=${ignored//:/;}" -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
  -DLISTPRIORITYQUEUE_DEVELOPER_MODE=ON)
# EXACT PACKAGES OPTION...: configuring with OPTIONs fails with one error,
# whose apt-get line names PACKAGES once each, in any order, and nothing
# else where EXACT is "exactly" (more where it is "at least").
case_of() {
  local exact=$1 expected=$2 errors line
  shift 2
  if "$cmake" -S "$source" -B "$build" --fresh -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_MAKE_PROGRAM="$make_program" -DLISTPRIORITYQUEUE_BUILD_TESTS=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON "$@" >"$log" 2>&1; then
    cat "$log"
    echo "configuring with $* succeeded" >&2
    status=1
    return
  fi
  errors=$(grep -c '^CMake Error' "$log")
  line=$(sed -n 's/^ *apt-get install -y //p' "$log" | tr -s ' ' '\n' | sort)
  expected=$(tr -s ' \n' '\n' <<<"$expected" | sort)
  if [ "$exact" = exactly ]; then
    [ "$line" = "$expected" ]
  else
    [ -z "$(comm -13 <(echo "$line") <(echo "$expected"))" ] && [ -z "$(uniq -d <<<"$line")" ]
  fi || errors="$errors, apt-get line wrong"
  if [ "$errors" != 1 ]; then
    cat "$log"
    echo "with $*: expected one error naming $exact $expected; found $errors" >&2
    status=1
  fi
}
case_of exactly "libgtest-dev libgmock-dev"
case_of exactly clang -DCMAKE_CXX_COMPILER=clang++ "${nothing_found[0]}"
case_of exactly clang-tidy "-DCMAKE_CXX_CLANG_TIDY=clang-tidy;--quiet" "${nothing_found[0]}"
# Every word of a cross build's emulator command, as the MinGW-w64 toolchain
# file gives it.
case_of "at least" "util-linux wine" "-DCMAKE_CROSSCOMPILING_EMULATOR=setarch;-R;wine" "${nothing_found[0]}"
# With nothing found: the packages of every program looked up by name and
# every CMake package the tests, the benchmark and developer mode require,
# as the requirements file lists them.
required=$(sed -nE 's/^ *"(tests|linux-tests|benchmarks|developer) (program [^/ ]+|package [^ ]+) ([^"]+)"\)?$/\3/p' \
  "$source/cmake/listpriorityqueue_requirements.cmake")
[ -n "$required" ] || { echo "no requirements read from $source/cmake/listpriorityqueue_requirements.cmake" >&2; exit 1; }
case_of exactly "$required" "${nothing_found[@]}"
exit "$status"
