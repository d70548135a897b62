#!/usr/bin/env bash
# Links the whole installed static library into a shared object, which only
# position-independent code allows.
# Usage: shared_object_test.sh SCRATCH
#   From the context: the compiler CXX; PREFIX, its installed_prefix; BUILD,
#   its default_build, the tree installed to PREFIX, read for its library
#   directory.
set -euo pipefail
scratch=${1:?usage: shared_object_test.sh SCRATCH}
# shellcheck source=tests/support/check_context.sh
source "$(dirname "$(realpath "$0")")/../support/check_context.sh"
{ cxx=$(context cxx_compiler) && build=$(context default_build) && prefix=$(context installed_prefix); } ||
  exit 2
# shellcheck source=tests/support/cmake_cache.sh
. "$(dirname "$0")/../support/cmake_cache.sh"
libdir=$(cache_entry "$build" CMAKE_INSTALL_LIBDIR)
# shellcheck source=tests/support/scratch.sh
source "$(dirname "$(realpath "$0")")/../support/scratch.sh"
remove_scratch "$scratch"
mkdir -p "$scratch"
"$cxx" -shared -o "$scratch/libqueue-user.so" -Wl,--no-undefined \
  -Wl,--whole-archive "$prefix/$libdir/liblistpriorityqueue.a" -Wl,--no-whole-archive
