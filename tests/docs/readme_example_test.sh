#!/usr/bin/env bash
# Builds the README's C++ example one of the ways the README's "Use the queue
# in your own program" shows, with the README's own lines, and runs it. The
# sources way also checks that it prints the text the README shows after it:
# that text is compared there alone. The ways that run a sh block of the
# README find it by the marker line LISTPRIORITYQUEUE_BLOCK names.
# The README is the one beside this script's tests/. The checks' context
# gives SOURCE, PREFIX (its installed_prefix), GENERATOR, CONFIG and CXX.
# Usage: readme_example_test.sh WAY SCRATCH
#   subdirectory
#       the whole CMakeLists.txt, SOURCE linked as a checkout beside the
#       project, built by the README's sh line with CMake's default generator
#       and build type and the compiler CXX
#   fetchcontent
#       the same, with the FetchContent block instead of add_subdirectory,
#       built with GENERATOR in configuration CONFIG
#   find-package
#       the same, with the find_package block instead, the queue installed
#       to PREFIX, built by the README's sh line for the ~/.local install
#       with PREFIX as ~/.local
#   pkg-config [installed]
#       the sh lines with pkg-config, for the queue installed to PREFIX as
#       ~/.local where `installed` is given or, without it (and without a
#       context, as debian/tests runs it), for the system's; without
#       pkg-config the lines stop before compiling
#   sources
#       the sh line that compiles the two files of SOURCE
set -euo pipefail
way=${1:?usage: readme_example_test.sh WAY SCRATCH} scratch=${2:?usage: readme_example_test.sh WAY SCRATCH}
shift 2
tests=$(dirname "$(realpath "$0")")/..
readme=$tests/../README.md
# shellcheck source=tests/support/check_context.sh
source "$tests/support/check_context.sh"
# The warnings the project's own code is held to, from its build.
warnings=${LISTPRIORITYQUEUE_EXAMPLE_WARNINGS:-}

fail() {
  echo "$*" >&2
  exit 1
}

# The project lies in SCRATCH/your-project, beside SCRATCH/ListPriorityQueue,
# where the add_subdirectory and FetchContent ways find a checkout outside the
# project's tree.
# shellcheck source=tests/support/scratch.sh
source "$(dirname "$(realpath "$0")")/../support/scratch.sh"
remove_scratch "$scratch"
project=$scratch/your-project
mkdir -p "$project"
/usr/bin/python3 "$tests/consumer/readme_example.py" source "$readme" "$project/your_program.cpp"

# Builds the project whose CMakeLists.txt is the README's whole one for WAY.
cmake_project() { # WAY GENERATOR CONFIG CXX CMAKE-OPTION...
  local way=$1 generator=$2 config=$3 cxx=$4
  shift 4
  /usr/bin/python3 "$tests/consumer/readme_example.py" cmakelists "$readme" "$way" "$project/CMakeLists.txt"
  cmake -S "$project" -B "$project/build" -G "$generator" \
    "-DCMAKE_BUILD_TYPE=$config" "-DCMAKE_CXX_COMPILER=$cxx" \
    "-DCMAKE_CXX_FLAGS=$warnings" "$@"
  cmake --build "$project/build" --config "$config"
  # A multi-configuration generator puts each configuration's programs apart.
  program=$project/build/$config/your_program
  [ -e "$program" ] || program=$project/build/your_program
}

# Runs the README's sh block after the marker LISTPRIORITYQUEUE_BLOCK in the
# project, with the ENVIRONMENT given.
sh_line() { # [ENVIRONMENT...]
  local line
  line=$(/usr/bin/python3 "$tests/support/markdown_parts.py" block "$readme" \
    "${LISTPRIORITYQUEUE_BLOCK:?names the marker of the block to run}" sh)
  (cd "$project" && env "$@" bash -euo pipefail -c "$line") || return
  program=$project/your_program
}

# A home whose ~/.local is PREFIX, where the queue was installed.
home_at() { # PREFIX
  mkdir -p "$scratch/home"
  ln -sfn "$1" "$scratch/home/.local"
}

# Runs the README's cmake block in the project, with the project's
# CMakeLists.txt for WAY, the compiler CXX and the warnings, and CMake's
# default generator, for which the block names the program's path.
cmake_line() { # WAY CXX [ENVIRONMENT...]
  /usr/bin/python3 "$tests/consumer/readme_example.py" cmakelists "$readme" "$1" "$project/CMakeLists.txt"
  sh_line -u CMAKE_GENERATOR -u CMAKE_BUILD_TYPE "CXX=$2" "CXXFLAGS=$warnings" "${@:3}"
  program=$project/build/your_program
}

# A checkout beside the project: a link to the sources from the scratch tree
# is a loop for whatever walks the build tree and follows links, so it lasts
# only as long as the check.
beside() { # SOURCE
  ln -s "$1" "$scratch/ListPriorityQueue"
  trap 'rm -f "$scratch/ListPriorityQueue"' EXIT
}

# The context's facts WAY needs.
case $way in
subdirectory | fetchcontent | sources) source=$(context source) ;;&
subdirectory | fetchcontent | find-package)
  { generator=$(context generator) && config=$(context config) && cxx=$(context cxx_compiler); } || exit 2
  ;;&
find-package | pkg-config)
  if [ "$way" = find-package ] || [ "${1:-}" = installed ]; then
    prefix=$(context installed_prefix)
  fi
  ;;
esac

case $way in
subdirectory)
  beside "$source"
  cmake_line subdirectory "$cxx"
  [ -d "$project/build/ListPriorityQueue" ] ||
    fail "the subdirectory way did not build the queue by add_subdirectory (readme_example.py cmakelists)"
  ;;
fetchcontent)
  beside "$source"
  cmake_project fetchcontent "$generator" "$config" "$cxx"
  # A sibling checkout is there for add_subdirectory too: FetchContent's own
  # build folder shows which one built the queue.
  [ -d "$project/build/_deps/listpriorityqueue-build" ] ||
    fail "the fetchcontent way did not build the queue by FetchContent (readme_example.py cmakelists)"
  ;;
find-package)
  home_at "$prefix"
  cmake_line find-package "$cxx" "HOME=$scratch/home"
  ;;
pkg-config)
  if [ -n "${prefix:-}" ]; then
    home_at "$prefix"
    export HOME=$scratch/home
  fi
  # Where pkg-config is missing (a stand-in fails as a missing command does),
  # the line stops with that failure, before it compiles (a stand-in g++ would
  # leave a mark).
  missing="$scratch/pkg-config missing"
  mkdir "$missing"
  printf '#!/bin/sh\necho "pkg-config: command not found" >&2\nexit 127\n' >"$missing/pkg-config"
  printf '#!/bin/sh\ntouch "%s/g++ ran"\nexit 1\n' "$missing" >"$missing/g++"
  chmod +x "$missing/pkg-config" "$missing/g++"
  if PATH="$missing:$PATH" sh_line 2>"$missing/stderr"; then
    fail "the README's pkg-config line passes without pkg-config"
  fi
  [ ! -e "$missing/g++ ran" ] || fail "the README's pkg-config line compiles without pkg-config"
  sh_line
  ;;
sources)
  cp "$source/ListPriorityQueue.h" "$source/ListPriorityQueue.cpp" "$project"
  sh_line
  ;;
*)
  fail "unknown way: $way"
  ;;
esac

compare=runs
[ "$way" != sources ] || compare=prints
/usr/bin/python3 "$tests/consumer/readme_example.py" "$compare" "$readme" "$program"
