#!/usr/bin/env bash
# The lanes that build only, in their testbeds: of Kind oldest-cmake, the
# documents' plain configure, build and install with only the build set-up
# installed, its transcript, and the README's example by add_subdirectory,
# FetchContent and find_package; of Kind windows, BUILDING.md's Windows lines,
# its programs' transcripts under Wine and the DLLs they need, the unit tests
# run by Wine, and the README's example three ways, built for Windows.
# Usage: build-only.sh LANE SLOTS
# shellcheck source=.ci/lib.sh
. "$(dirname "$0")/lib.sh"

# The README's example built by WAY (subdirectory, fetchcontent or
# find-package) with CMAKE-OPTIONs, beside a checkout, from the files the host
# wrote (CMakeLists.WAY.txt), and run by RUNNER (`env` for none): it must
# print PRINTS, the README's text.
# shellcheck disable=SC2317,SC2329 # run by `step`
example() { # WAY RUNNER PRINTS CMAKE-OPTION...
  local way=$1 runner=$2 prints=$3 project=$scratch/example-$1/your-project program
  shift 3
  mkdir -p "$project" && ln -s "$checkout" "$scratch/example-$way/ListPriorityQueue"
  cp "$HOME/example/your_program.cpp" "$project/"
  cp "$HOME/example/CMakeLists.$way.txt" "$project/CMakeLists.txt"
  { cmake -S "$project" -B "$project/build" "$@" && cmake --build "$project/build"; } ||
    fail "the README's example does not build by $way"
  program=$project/build/your_program
  [ -e "$program" ] || program=$program.exe
  "$runner" "$program" | cmp - "$prints" || fail "the README's example by $way does not print what the README shows"
}

# The oldest CMake a user has: no presets, which need a newer one, and stops
# at the quick start's preset line with what the README says it does. The
# documents' plain build and install, a Release build, and an install to a
# path with a space, which find_package takes.
oldest_cmake() {
  local prefix="$scratch/installed prefix" way golden=$checkout/tests/e2e/transcript.golden
  run_line build-setup
  require_matrix_versions
  ! (cd "$checkout" && bash -c "$(cat "$HOME/lines/build")") >"$results/presets.log" 2>&1 ||
    fail "the quick start's preset line passes with CMake $(cmake --version | head -n 1)"
  grep -q 'The source directory ".*/default" does not exist' "$results/presets.log" ||
    fail "the quick start's preset line does not stop as the README says: $(tail -n 3 "$results/presets.log")"
  run_line plain-build
  require_output plain-build "$golden"
  run_line plain-install-local
  grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$checkout/build/CMakeCache.txt" ||
    fail "a plain configure is not a Release build: $(grep '^CMAKE_BUILD_TYPE' "$checkout/build/CMakeCache.txt")"
  "$HOME/.local/bin/ListPriorityQueue" | cmp - "$golden" || fail "the program installed to ~/.local does not write $golden"
  cmake --install "$checkout/build" --prefix "$prefix" >"$results/install.log" 2>&1 ||
    { tail -n 30 "$results/install.log"; fail "the plain build does not install to $prefix"; }
  echo "$lane: the documents' plain configure built and installed a Release program, which wrote $golden"
  for way in subdirectory fetchcontent; do step "example-$way" example "$way" env "$HOME/example/prints"; done
  step example-find-package example find-package env "$HOME/example/prints" "-DCMAKE_PREFIX_PATH=$prefix"
  await || fail "the README's example does not build and run every way"
  require_every_line_run
  require_clean_clone "a plain configure and its install"
  echo "== passed: $lane, all of it with $(cmake --version | head -n 1) (${SECONDS} s)"
}

# The DLLs PROGRAM imports, and those they import in turn that MinGW-w64's
# folders hold, one a line, sorted.
dlls_of() { # PROGRAM
  local todo=("$1") seen=() file dll found
  while [ ${#todo[@]} -gt 0 ]; do
    file=${todo[0]} todo=("${todo[@]:1}")
    while read -r dll; do
      [[ " ${seen[*]} " != *" $dll "* ]] || continue
      seen+=("$dll")
      found=$(find /usr/lib/gcc/x86_64-w64-mingw32 /usr/x86_64-w64-mingw32/lib -name "$dll" -print -quit)
      [ -z "$found" ] || todo+=("$found")
    done < <(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\tDLL Name: //p')
  done
  printf '%s\n' "${seen[@]}" | LC_ALL=C sort
}

# The DLLs PROGRAM needs are those BUILDING.md names for its LINKING.
require_dlls() { # PROGRAM LINKING
  dlls_of "$1" | diff "$HOME/windows-dlls/$2" - ||
    fail "$1 needs other DLLs than BUILDING.md names for a program linked $2ally (< named, > needed): mend it"
  echo "$lane: $1 needs the DLLs BUILDING.md names: $(xargs <"$HOME/windows-dlls/$2")"
}

# Windows by MinGW-w64, run by Wine, in a Wine prefix of the lane's own: the
# documents' Windows lines, as a newcomer runs them, with nothing installed
# before them.
windows() {
  local golden=$scratch/transcript.crlf prints=$scratch/prints.crlf prefix="$scratch/installed prefix" way
  export WINEPREFIX=$scratch/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  # Wine as the toolchain file runs the checks: address-space randomization off.
  wine() { setarch -R wine "$@"; }
  run_line windows-build
  require_matrix_versions
  # Windows' text-mode output ends each line with \r\n.
  sed -z 's/\n/\r\n/g' "$checkout/tests/e2e/transcript.golden" >"$golden"
  sed -z 's/\n/\r\n/g' "$HOME/example/prints" >"$prints"
  run_line windows-run
  require_output windows-run "$golden"
  require_dlls "$checkout/build/windows/ListPriorityQueue.exe" static
  local static=$scratch/example-static
  mkdir -p "$static" && cp "$HOME/example/your_program.cpp" "$checkout/ListPriorityQueue.h" "$checkout/ListPriorityQueue.cpp" "$static/"
  run_line windows-static-example "$static"
  wine "$static/your_program.exe" | cmp - "$prints" || fail "the README's example linked statically does not print what the README shows"
  require_dlls "$static/your_program.exe" static
  run_line windows-dll
  require_output windows-dll "$golden"
  require_dlls "$checkout/build/windows-dll/ListPriorityQueue.exe" dynamic
  run_line windows-tests
  ! grep -E 'Skipped|Not Run' "$results/windows-tests.log" || fail "the Windows tests skipped checks"
  grep -E '^100% tests passed, 0 tests failed out of [0-9]+' "$results/windows-tests.log"
  require_labels_run "$results/windows-tests.log"
  # The transcript, and the write errors the README and the manual page
  # state for Windows, are the Windows tree's own checks.
  local registered
  registered=$(ctest --test-dir "$checkout/build/windows-release" -N -R '^e2e\.transcript\.(plain|full-device|closed-pipe)$' |
    grep -c '^ *Test *#') || true
  [ "$registered" = 3 ] || fail "the windows-release tree registers $registered of its 3 transcript checks"
  cmake --install "$checkout/build/windows" --prefix "$prefix" >"$results/install.log" 2>&1 ||
    { tail -n 30 "$results/install.log"; fail "the Windows build does not install"; }
  local toolchain=(--toolchain "$checkout/cmake/mingw-w64-x86_64.cmake" -DCMAKE_EXE_LINKER_FLAGS=-static)
  for way in subdirectory fetchcontent; do step "example-$way" example "$way" wine "$prints" "${toolchain[@]}"; done
  # The toolchain file finds packages under MinGW-w64's root alone, so the
  # package is named by its folder.
  step example-find-package example find-package wine "$prints" "${toolchain[@]}" \
    "-DListPriorityQueue_DIR=$prefix/lib/cmake/ListPriorityQueue"
  await || fail "the README's example does not build and run every way"
  require_every_line_run
  require_clean_clone "BUILDING.md's Windows builds"
  echo "== passed: $lane, all of it (${SECONDS} s)"
}

lib_init "$1" "$2"
SECONDS=0
case $kind in
oldest-cmake) oldest_cmake ;;
windows) windows ;;
*) fail "no lane of Kind $kind builds only" ;;
esac
