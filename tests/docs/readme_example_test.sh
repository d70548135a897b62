#!/usr/bin/env bash
# Builds the README's C++ example one of the ways the README's "Use the queue
# in your own program" shows, with the README's own lines, and checks that it
# prints the text the README shows after it.
# Usage: readme_example_test.sh WAY README SCRATCH ARGUMENT...
#   subdirectory SOURCE GENERATOR CONFIG CXX
#       the whole CMakeLists.txt, SOURCE linked as a checkout beside the
#       project, built in configuration CONFIG
#   find-package PREFIX GENERATOR CONFIG CXX
#       the same, with the find_package block instead of add_subdirectory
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

# The project lies in SCRATCH/your-project, beside SCRATCH/ListPriorityQueue,
# where the add_subdirectory way finds a checkout outside the project's tree.
rm -rf "$scratch"
project=$scratch/your-project
mkdir -p "$project"
block cpp "int main()" >"$project/your_program.cpp"
block text "" >"$scratch/expected"

# Builds the project whose CMakeLists.txt is the README's whole one, its
# add_subdirectory line replaced by the README's cmake block that holds TEXT
# when TEXT is given.
cmake_project() { # TEXT GENERATOR CONFIG CXX CMAKE-OPTION...
  local text=$1 generator=$2 config=$3 cxx=$4 whole instead
  shift 4
  whole=$(block cmake "cmake_minimum_required(")
  if [ -n "$text" ]; then
    instead=$(block cmake "$text")
    whole=$(printf '%s\n' "$whole" | awk -v instead="$instead" '
      /^add_subdirectory\(/ { print instead; replaced = 1; next } { print }
      END { exit !replaced }') || fail "the README's CMakeLists.txt has no add_subdirectory line"
  fi
  printf '%s\n' "$whole" >"$project/CMakeLists.txt"
  cmake -S "$project" -B "$project/build" -G "$generator" \
    "-DCMAKE_BUILD_TYPE=$config" "-DCMAKE_CXX_COMPILER=$cxx" \
    "-DCMAKE_CXX_FLAGS=$warnings" "$@"
  cmake --build "$project/build" --config "$config"
  # A multi-configuration generator puts each configuration's programs apart.
  program=$project/build/$config/your_program
  [ -e "$program" ] || program=$project/build/your_program
}

# Runs the README's sh line that holds TEXT in the project.
sh_line() { # TEXT
  local line
  line=$(block sh "$1")
  (cd "$project" && bash -euo pipefail -c "$line")
  program=$project/your_program
}

case $way in
subdirectory)
  # A link to the sources from the scratch tree is a loop for whatever walks
  # the build tree and follows links: it lasts only as long as the check.
  ln -s "$1" "$scratch/ListPriorityQueue"
  trap 'rm -f "$scratch/ListPriorityQueue"' EXIT
  cmake_project "" "$2" "$3" "$4"
  ;;
find-package)
  cmake_project "find_package(ListPriorityQueue" "$2" "$3" "$4" "-DCMAKE_PREFIX_PATH=$1"
  ;;
pkg-config)
  libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$2/CMakeCache.txt")
  PKG_CONFIG_PATH="$1/$libdir/pkgconfig" sh_line "pkg-config"
  ;;
sources)
  cp "$1/ListPriorityQueue.h" "$1/ListPriorityQueue.cpp" "$project"
  sh_line "LISTPRIORITYQUEUE_NO_MAIN"
  ;;
*)
  fail "unknown way: $way"
  ;;
esac

"$program" >"$scratch/printed" || fail "the README's example exited with status $?"
diff -u "$scratch/expected" "$scratch/printed" ||
  fail "the README's example does not print what the README shows"
