#!/usr/bin/env bash
# Checks the pkg-config file installed under PREFIX: it names VERSION, and
# directories under PREFIX; the README's example built with its flags links
# PREFIX's library, no other copy (the linker's trace names each archive it
# opens), and runs.
# Usage: pkg_config_test.sh SCRATCH
#   From the context: PREFIX, its installed_prefix; BUILD, its default_build,
#   the tree installed to PREFIX, read for its library directory; VERSION; the
#   compiler CXX and STANDARD, the least C++ standard the sources need; the
#   README, in its sources.
set -euo pipefail
scratch=${1:?usage: pkg_config_test.sh SCRATCH}
# shellcheck source=tests/support/check_context.sh
source "$(dirname "$(realpath "$0")")/../support/check_context.sh"
{ cxx=$(context cxx_compiler) && build=$(context default_build) && prefix=$(context installed_prefix) &&
  version=$(context version) && source=$(context source) && standard=$(context cxx_standard); } || exit 2
readme=$source/README.md
example=$(dirname "$0")/../consumer/readme_example.py
# shellcheck source=tests/support/cmake_cache.sh
. "$(dirname "$0")/../support/cmake_cache.sh"
libdir=$(cache_entry "$build" CMAKE_INSTALL_LIBDIR)
export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig"
# shellcheck source=tests/support/scratch.sh
source "$(dirname "$(realpath "$0")")/../support/scratch.sh"
remove_scratch "$scratch"
mkdir -p "$scratch"

fail() {
  echo "$*" >&2
  exit 1
}

# pkg-config writes its output as shell words, a space in a path escaped:
# one word a line.
words() { # PKG-CONFIG-ARGUMENT...
  local output
  output=$(pkg-config "$@" listpriorityqueue)
  eval "printf '%s\n' $output"
}

[ "$(words --modversion)" = "$version" ] ||
  fail "pkg-config's version is $(words --modversion), not $version"
under=$(realpath "$prefix")
for variable in includedir libdir; do
  found=$(realpath "$(words --variable="$variable")")
  [[ $found == "$under"/* ]] || fail "pkg-config's $variable is $found, not under $prefix"
done

mapfile -t flags < <(words --cflags --libs)
/usr/bin/python3 "$example" source "$readme" "$scratch/your_program.cpp"
"$cxx" "-std=c++$standard" -o "$scratch/your_program" "$scratch/your_program.cpp" "${flags[@]}" \
  -Wl,--trace >"$scratch/trace"
archive=$(realpath "$prefix/$libdir/liblistpriorityqueue.a")
linked=$(grep -F liblistpriorityqueue "$scratch/trace" | xargs -d '\n' realpath)
[ "$linked" = "$archive" ] || fail "the program linked $linked, not $archive"
/usr/bin/python3 "$example" runs "$readme" "$scratch/your_program"
