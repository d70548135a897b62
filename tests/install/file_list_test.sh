#!/usr/bin/env bash
# Checks that an install puts exactly the files of its components, nothing
# more and nothing less.
# Usage: file_list_test.sh installed
#          the context's installed_prefix holds every component's files, as
#          installed from BUILD, the context's default_build.
#        file_list_test.sh destdir COMPONENT SCRATCH
#          installs COMPONENT (Runtime, Development or all) of BUILD with
#          DESTDIR=SCRATCH, to BUILD's own prefix; SCRATCH then holds exactly
#          that component's files, under that prefix.
set -euo pipefail
mode=${1:?usage: file_list_test.sh installed | destdir COMPONENT SCRATCH}
# shellcheck source=tests/support/check_context.sh
source "$(dirname "$(realpath "$0")")/../support/check_context.sh"
build=$(context default_build)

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
  tree=$(context installed_prefix) component=all under=
  ;;
destdir)
  component=$2 tree=$3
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
  echo "usage: file_list_test.sh installed | destdir COMPONENT SCRATCH" >&2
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
