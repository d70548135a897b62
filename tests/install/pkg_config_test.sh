#!/usr/bin/env bash
# Checks the pkg-config file installed under PREFIX: it names VERSION, and
# directories under PREFIX; a program built with its flags links PREFIX's
# library, no other copy (the linker's trace names each archive it opens), and
# its run passes.
# Usage: pkg_config_test.sh CXX BUILD PREFIX VERSION PROGRAM SCRATCH
#   BUILD is the tree installed to PREFIX, read for its library directory;
#   PROGRAM is a source file whose program exits 0 when its checks pass.
set -euo pipefail
cxx=$1 build=$2 prefix=$3 version=$4 program=$5 scratch=$6
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")
export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig"
rm -rf "$scratch"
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
"$cxx" -std=c++17 -o "$scratch/consumer" "$program" "${flags[@]}" \
  -Wl,--trace >"$scratch/trace"
archive=$(realpath "$prefix/$libdir/liblistpriorityqueue.a")
linked=$(grep -F liblistpriorityqueue "$scratch/trace" | xargs -d '\n' realpath)
[ "$linked" = "$archive" ] || fail "the program linked $linked, not $archive"
"$scratch/consumer" || fail "the program built with pkg-config's flags failed"
