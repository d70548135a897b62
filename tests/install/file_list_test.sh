#!/usr/bin/env bash
# Checks that an install puts exactly the files of its components, nothing
# more and nothing less.
# Usage: file_list_test.sh installed BUILD PREFIX
#          PREFIX holds every component's files, as installed from BUILD.
#        file_list_test.sh destdir BUILD COMPONENT SCRATCH
#          installs COMPONENT (Runtime, Development or all) of BUILD with
#          DESTDIR=SCRATCH, to BUILD's own prefix; SCRATCH then holds exactly
#          that component's files, under that prefix.
set -euo pipefail
mode=$1 build=$2

# shellcheck source=tests/support/cmake_cache.sh
. "$(dirname "$0")/../support/cmake_cache.sh"
libdir=$(cache_entry "$build" CMAKE_INSTALL_LIBDIR)
# The build's one configuration, named to every install: a multi-configuration
# generator's tree installs Debug when given none (newer CMake does).
build_type=$(cache_entry "$build" CMAKE_BUILD_TYPE)
config=$(tr '[:upper:]' '[:lower:]' <<<"$build_type")
runtime=(bin/ListPriorityQueue share/man/man1/ListPriorityQueue.1)
development=(include/ListPriorityQueue.h "$libdir/liblistpriorityqueue.a"
  "$libdir/cmake/ListPriorityQueue/ListPriorityQueueConfig.cmake"
  "$libdir/cmake/ListPriorityQueue/ListPriorityQueueConfig-$config.cmake"
  "$libdir/cmake/ListPriorityQueue/ListPriorityQueueConfigVersion.cmake"
  "$libdir/pkgconfig/listpriorityqueue.pc")

case $mode in
installed)
  tree=$3 component=all under=
  ;;
destdir)
  component=$3 tree=$4
  prefix=$(cache_entry "$build" CMAKE_INSTALL_PREFIX)
  under=${prefix#/}/
  rm -rf "$tree"
  if [ "$component" = all ]; then
    DESTDIR=$tree cmake --install "$build" --config "$build_type"
  else
    DESTDIR=$tree cmake --install "$build" --config "$build_type" \
      --component "$component"
  fi
  ;;
*)
  echo "usage: file_list_test.sh installed BUILD PREFIX | destdir BUILD COMPONENT SCRATCH" >&2
  exit 2
  ;;
esac

case $component in
Runtime) files=("${runtime[@]}") ;;
Development) files=("${development[@]}") ;;
all) files=("${runtime[@]}" "${development[@]}") ;;
*) echo "unknown component: $component" >&2; exit 2 ;;
esac

expected=$(for file in "${files[@]}"; do echo "./$under$file"; done | sort)
found=$(cd "$tree" && find . ! -type d | sort)
if [ "$found" != "$expected" ]; then
  printf 'expected in %s:\n%s\nfound:\n%s\n' "$tree" "$expected" "$found" >&2
  exit 1
fi
