#!/usr/bin/env bash
# Builds the README's C++ example one of the ways the README's "Use the queue
# in your own program" shows, with the README's own lines, and runs it. The
# sources way also checks that it prints the text the README shows after it:
# that text is compared there alone.
# Usage: readme_example_test.sh WAY README SCRATCH ARGUMENT...
#   subdirectory SOURCE GENERATOR CONFIG CXX
#       the whole CMakeLists.txt, SOURCE linked as a checkout beside the
#       project, built by the README's sh line with CMake's default generator
#       and build type
#   fetchcontent SOURCE GENERATOR CONFIG CXX
#       the same, with the FetchContent block instead of add_subdirectory,
#       built in configuration CONFIG
#   find-package PREFIX GENERATOR CONFIG CXX
#       the same, with the find_package block instead, the queue installed
#       to PREFIX, built by the README's sh line for the ~/.local install
#       with PREFIX as ~/.local
#   pkg-config [PREFIX BUILD]
#       the sh line with pkg-config, for the queue BUILD installed to PREFIX
#       or, with neither, for the system's; without pkg-config the line stops
#       before compiling
#   sources SOURCE
#       the sh line that compiles the two files
set -euo pipefail
way=$1 readme=$2 scratch=$3
shift 3
tests=$(dirname "$(realpath "$0")")/..
section="## Use the queue in your own program"
# The warnings the project's own code is held to, from its build.
warnings=${LISTPRIORITYQUEUE_EXAMPLE_WARNINGS:-}
# shellcheck source=tests/cmake_cache.sh
. "$tests/cmake_cache.sh"

fail() {
  echo "$*" >&2
  exit 1
}

# The first LANG block of the section that holds TEXT.
block() { # LANG TEXT
  /usr/bin/python3 "$tests/markdown_parts.py" block "$readme" "$section" "$1" "$2"
}

# The project lies in SCRATCH/your-project, beside SCRATCH/ListPriorityQueue,
# where the add_subdirectory and FetchContent ways find a checkout outside the
# project's tree.
rm -rf "$scratch"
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

# Runs the README's sh line that holds TEXT in the project, with the
# ENVIRONMENT given.
sh_line() { # TEXT [ENVIRONMENT...]
  local line
  line=$(block sh "$1")
  (cd "$project" && env "${@:2}" bash -euo pipefail -c "$line") || return
  program=$project/your_program
}

# Runs the README's cmake line that holds TEXT in the project, with the
# project's CMakeLists.txt for WAY, the compiler CXX and the warnings, and
# CMake's default generator, for which the line names the program's path.
cmake_line() { # WAY CXX TEXT [ENVIRONMENT...]
  /usr/bin/python3 "$tests/consumer/readme_example.py" cmakelists "$readme" "$1" "$project/CMakeLists.txt"
  sh_line "$3" -u CMAKE_GENERATOR -u CMAKE_BUILD_TYPE "CXX=$2" "CXXFLAGS=$warnings" "${@:4}"
  program=$project/build/your_program
}

# A checkout beside the project: a link to the sources from the scratch tree
# is a loop for whatever walks the build tree and follows links, so it lasts
# only as long as the check.
beside() { # SOURCE
  ln -s "$1" "$scratch/ListPriorityQueue"
  trap 'rm -f "$scratch/ListPriorityQueue"' EXIT
}

case $way in
subdirectory)
  beside "$1"
  cmake_line subdirectory "$4" "cmake -S . -B build && cmake --build build"
  [ -d "$project/build/ListPriorityQueue" ] ||
    fail "the subdirectory way did not build the queue by add_subdirectory (readme_example.py cmakelists)"
  ;;
fetchcontent)
  beside "$1"
  cmake_project fetchcontent "$2" "$3" "$4"
  # A sibling checkout is there for add_subdirectory too: FetchContent's own
  # build folder shows which one built the queue.
  [ -d "$project/build/_deps/listpriorityqueue-build" ] ||
    fail "the fetchcontent way did not build the queue by FetchContent (readme_example.py cmakelists)"
  ;;
find-package)
  # A home whose ~/.local is the prefix the queue was installed to.
  mkdir "$scratch/home"
  ln -s "$1" "$scratch/home/.local"
  # shellcheck disable=SC2016 # the README's text, which names $HOME itself
  cmake_line find-package "$4" 'DCMAKE_PREFIX_PATH="$HOME/.local"' "HOME=$scratch/home"
  ;;
pkg-config)
  if [ $# -gt 0 ]; then
    libdir=$(cache_entry "$2" CMAKE_INSTALL_LIBDIR)
    export PKG_CONFIG_PATH="$1/$libdir/pkgconfig"
  fi
  # Where pkg-config is missing (a stand-in fails as a missing command does),
  # the line stops with that failure, before it compiles (a stand-in g++ would
  # leave a mark).
  missing="$scratch/pkg-config missing"
  mkdir "$missing"
  printf '#!/bin/sh\necho "pkg-config: command not found" >&2\nexit 127\n' >"$missing/pkg-config"
  printf '#!/bin/sh\ntouch "%s/g++ ran"\nexit 1\n' "$missing" >"$missing/g++"
  chmod +x "$missing/pkg-config" "$missing/g++"
  if PATH="$missing:$PATH" sh_line "pkg-config" 2>"$missing/stderr"; then
    fail "the README's pkg-config line passes without pkg-config"
  fi
  [ ! -e "$missing/g++ ran" ] || fail "the README's pkg-config line compiles without pkg-config"
  sh_line "pkg-config"
  ;;
sources)
  cp "$1/ListPriorityQueue.h" "$1/ListPriorityQueue.cpp" "$project"
  sh_line "LISTPRIORITYQUEUE_NO_MAIN"
  ;;
*)
  fail "unknown way: $way"
  ;;
esac

compare=runs
[ "$way" != sources ] || compare=prints
/usr/bin/python3 "$tests/consumer/readme_example.py" "$compare" "$readme" "$program"
