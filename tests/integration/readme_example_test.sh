#!/usr/bin/env bash
# Builds the README's C++ example one of the ways the README's "Use the queue
# in your own program" shows, with the README's own lines, and checks that it
# prints the text the README shows after it.
# Usage: readme_example_test.sh WAY README SCRATCH ARGUMENT...
#   subdirectory SOURCE GENERATOR CONFIG CXX
#       the cmake block with add_subdirectory, SOURCE linked as
#       path/to/ListPriorityQueue, built in configuration CONFIG
#   find-package PREFIX GENERATOR CONFIG CXX
#       the cmake block with find_package
#   pkg-config PREFIX BUILD
#       the sh line with pkg-config; BUILD is the tree installed to PREFIX
#   sources SOURCE
#       the sh line that compiles the two files
set -euo pipefail
way=$1 readme=$2 scratch=$3
shift 3
section="## Use the queue in your own program"
# The warnings the project's own code is held to, from its build.
warnings=${LISTPRIORITYQUEUE_WARNINGS:-}

fail() {
  echo "$*" >&2
  exit 1
}

# Prints the first fenced LANG block of the section that holds TEXT, without
# the indentation of its fence.
block() { # LANG TEXT
  awk -v section="$section" -v lang="$1" -v text="$2" '
    /^## / { inSection = ($0 == section) }
    !inSection { next }
    !inside && match($0, /^ *```/) && substr($0, RLENGTH + 1) == lang {
      inside = 1; indent = RLENGTH - 3; body = ""; next
    }
    inside && match($0, /^ *```$/) {
      inside = 0
      if (text == "" || index(body, text)) { printf "%s", body; found = 1; exit }
      next
    }
    inside {
      line = $0
      if (substr(line, 1, indent) ~ /^ *$/) line = substr(line, indent + 1)
      body = body line "\n"
    }
    END { exit !found }
  ' "$readme" || fail "$readme: no $1 block in \"$section\" holds \"$2\""
}

rm -rf "$scratch"
mkdir -p "$scratch"
block cpp "int main()" >"$scratch/your_program.cpp"
block text "" >"$scratch/expected"

# Builds a project whose CMakeLists.txt adds the README's cmake block that
# holds TEXT to a program of the example's source.
cmake_project() { # TEXT GENERATOR CONFIG CXX CMAKE-OPTION...
  local text=$1 generator=$2 config=$3 cxx=$4
  shift 4
  {
    printf '%s\n' "cmake_minimum_required(VERSION 3.25)" \
      "project(YourProject LANGUAGES CXX)" \
      "add_executable(your_program your_program.cpp)"
    block cmake "$text"
  } >"$scratch/CMakeLists.txt"
  cmake -S "$scratch" -B "$scratch/build" -G "$generator" \
    "-DCMAKE_BUILD_TYPE=$config" "-DCMAKE_CXX_COMPILER=$cxx" \
    "-DCMAKE_CXX_FLAGS=$warnings" "$@"
  cmake --build "$scratch/build" --config "$config"
  # A multi-configuration generator puts each configuration's programs apart.
  program=$scratch/build/$config/your_program
  [ -e "$program" ] || program=$scratch/build/your_program
}

# Runs the README's sh line that holds TEXT in SCRATCH.
sh_line() { # TEXT
  local line
  line=$(block sh "$1")
  (cd "$scratch" && bash -euo pipefail -c "$line")
  program=$scratch/your_program
}

case $way in
subdirectory)
  mkdir -p "$scratch/path/to"
  # A link to the sources from within the build tree is a loop for whatever
  # walks the tree and follows links: it lasts only as long as the check.
  ln -s "$1" "$scratch/path/to/ListPriorityQueue"
  trap 'rm -f "$scratch/path/to/ListPriorityQueue"' EXIT
  cmake_project "add_subdirectory(path/to/ListPriorityQueue)" "$2" "$3" "$4"
  ;;
find-package)
  cmake_project "find_package(ListPriorityQueue" "$2" "$3" "$4" "-DCMAKE_PREFIX_PATH=$1"
  ;;
pkg-config)
  libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$2/CMakeCache.txt")
  PKG_CONFIG_PATH="$1/$libdir/pkgconfig" sh_line "pkg-config"
  ;;
sources)
  cp "$1/ListPriorityQueue.h" "$1/ListPriorityQueue.cpp" "$scratch"
  sh_line "LISTPRIORITYQUEUE_NO_MAIN"
  ;;
*)
  fail "unknown way: $way"
  ;;
esac

"$program" >"$scratch/printed" || fail "the README's example exited with status $?"
diff -u "$scratch/expected" "$scratch/printed" ||
  fail "the README's example does not print what the README shows"
