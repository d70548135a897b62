#!/usr/bin/env bash
# One lane of CI, an entry of .ci/matrix, in a fresh minimal testbed of its
# suite made by mmdebstrap and entered by bubblewrap (`enter`). By the
# entry's Kind, and with every sh block the documents give for that Kind
# (tests/docs/document_commands.py) run as written:
#   debian: 1. the README's quick start, its four lines as written, taken by
#      their markers: the demonstration writes tests/e2e/transcript.golden's
#      bytes with only the build set-up installed, as does a plain configure
#      there, and the test line passes every check with none skipped; then
#      the README's benchmark command, its claims judged, and the documents'
#      lines that use those trees; the clone shows nothing in git status
#      after each;
#      2. every other developer tree with that release's compilers,
#      BUILDING.md's preset lines, and the README's test command again from a
#      path with a space and a letter beyond ASCII with a multi-config
#      generator;
#      3. the Debian packages built by BUILDING.md's lines and judged by that
#      release's own tools.
#   oldest-cmake: the documents' plain configure, build and install with only
#      the build set-up installed, its transcript, and the README's example
#      by add_subdirectory, FetchContent and find_package.
#   windows: BUILDING.md's Windows lines, its programs' transcripts under
#      Wine and the DLLs they need, the unit tests run by Wine, and the
#      README's example by add_subdirectory, FetchContent and find_package,
#      built for Windows and run by Wine.
# Usage: .ci/lane.sh LANE RESULTS [SLOTS]   from a checkout, as root: tests
#        HEAD, as committed; SLOTS steps run side by side (default 1)
#        lane.sh inside LANE SLOTS            in the testbed
set -euo pipefail

# FIELD of the lane's entry, as tests/support/ci_matrix.py wrote it for the
# testbed ($HOME/entry/FIELD); OPTIONAL for an empty value where it has none.
# shellcheck disable=SC2317,SC2329 # called by name
field() { # FIELD [OPTIONAL]
  [ -e "$HOME/entry/$1" ] || [ -n "${2:-}" ] || { echo ".ci/matrix: no lane $lane with a $1 line" >&2 && return 1; }
  cat "$HOME/entry/$1" 2>/dev/null || true
}

# Steps run in the background, at most SLOTS at a time, each logged (through
# a pipe, as autopkgtest reopens its output); `await` fails if any failed.
pids=()
step() { # NAME COMMAND...
  while [ "$(jobs -rp | wc -l)" -ge "$slots" ]; do wait -n || true; done
  local start=$SECONDS
  { "${@:2}" 2>&1 | cat >"$results/$1.log" && echo "== passed: $lane $1 ($((SECONDS - start)) s)"; } ||
    { tail -n 150 "$results/$1.log"; echo "== FAILED: $lane $1 ($((SECONDS - start)) s)"; exit 1; } &
  pids+=($!)
}
await() {
  local pid status=0
  for pid in "${pids[@]}"; do wait "$pid" || status=1; done
  pids=() && return "$status"
}
fail() { echo "$lane: $*" && exit 1; }

# A document's lines NAME, as a newcomer runs them: in DIRECTORY (the
# checkout unless named), a process of their own, so that their first failure
# ends them. The host read them out of the documents before the testbed was
# entered ($HOME/lines/NAME). Each name run is noted for `require_every_line_run`.
run_line() { # NAME [DIRECTORY]
  local start=$SECONDS
  echo "== $lane $1: $(cat "$HOME/lines/$1")"
  (cd "${2:-$checkout}" && bash -euo pipefail -c "$(cat "$HOME/lines/$1")") </dev/null >"$results/$1.log" 2>&1 ||
    { tail -n 100 "$results/$1.log"; fail "the documents' $1 lines failed"; }
  echo "$1" >>"$results/lines-run"
  echo "== passed: $lane $1 ($((SECONDS - start)) s)"
}
run_lines() { # NAME...
  local name
  for name; do run_line "$name"; done
}
# shellcheck disable=SC2317,SC2329 # run by `step`
run_lines_in() { # DIRECTORY NAME...
  local name
  for name in "${@:2}"; do run_line "$name" "$1"; done
}

# The output of the lines NAME ends with FILE's bytes.
require_output() { # NAME FILE
  tail -c "$(stat -c %s "$2")" "$results/$1.log" | cmp - "$2" ||
    fail "the documents' $1 lines do not write $2's bytes"
}

# Every block the documents give for this lane's Kind was run
# (tests/docs/document_commands.py lists them).
require_every_line_run() {
  local left
  left=$(grep -vxF -f "$results/lines-run" "$HOME/lines/every-line" || true)
  [ -z "$left" ] || fail "$(printf 'the documents give lines for a %s lane that it does not run (run them in .ci/lane.sh):\n%s' "$kind" "$left")"
  echo "$lane: ran every line the documents give for its Kind, $kind"
}

# The CMake and compilers the lane's entry names are the testbed's (the
# Debian lanes' docs.versions compares them in every developer tree).
require_matrix_versions() {
  local matrix=$checkout/.ci/matrix said compiler major cmake
  said=$(field CMake)
  cmake=$(cmake --version | sed -n 's/^cmake version \([0-9]*\.[0-9]*\).*/\1/p')
  [ "$cmake" = "$said" ] || fail "the testbed's CMake is $cmake; $matrix says $said: mend its entry"
  said=$(field Compilers)
  while read -r compiler major; do
    [ "$("$compiler" -dumpversion | sed 's/[^0-9].*//')" = "$major" ] ||
      fail "the testbed's $compiler is $("$compiler" -dumpversion); $matrix says $major: mend its entry"
  done < <(tr ',' '\n' <<<"$said")
  echo "$lane: CMake $cmake and $said, as .ci/matrix says"
}

# The ctest run that LOG shows passed, with checks of the labels unit and
# e2e among them (its label summary).
require_labels_run() { # LOG
  local label
  grep -qE '^100% tests passed, 0 tests failed out of [0-9]+' "$1" || fail "$1 shows no ctest run that passed"
  for label in unit e2e; do
    grep -qE "^$label +=.*\([1-9][0-9]* tests?\)" "$1" || fail "$1 shows no check of the label $label run"
  done
}

# The clone shows nothing after what the lane ran in it, once git is there.
require_clean_clone() { # AFTER
  local shown
  command -v git >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends git \
    >"$results/git.log" 2>&1 || { tail -n 20 "$results/git.log"; fail "git does not install"; }
  shown=$(git -C "$checkout" status --porcelain) || fail "git status fails in the clone"
  [ -z "$shown" ] || fail "$(printf 'after %s, git status shows in the clone (ignore or stop making):\n%s' "$1" "$shown")"
  echo "$lane: after $1, git status shows nothing in the clone"
}

# What a plain configure builds with only g++, cmake and make: the library
# and the program, whose transcript is the golden's. Installed to PREFIX.
plain_configure() { # PREFIX
  cd "$checkout"
  if ! { cmake -S . -B build/plain && cmake --build build/plain -j 8 && cmake --install build/plain --prefix "$1"; } \
    >"$results/plain.log" 2>&1; then
    tail -n 50 "$results/plain.log" && fail "a plain configure, build and install failed"
  fi
  build/plain/ListPriorityQueue | cmp - tests/e2e/transcript.golden ||
    fail "a plain configure's program does not write tests/e2e/transcript.golden"
  echo "$lane: a plain configure built the program, which wrote the golden transcript, and installed"
}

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

# 1. The quick start, as a newcomer runs it, in a clone in their home.
quick_start() {
  local golden=tests/e2e/transcript.golden
  cd "$checkout"
  run_line build-setup
  run_line build
  tail -c "$(stat -c %s "$golden")" "$results/build.log" | cmp - "$golden"
  build/default/ListPriorityQueue | cmp - "$golden"
  echo "$lane: the demonstration wrote $golden's bytes, twice (${SECONDS} s)"
  plain_configure "$scratch/plain prefix"
  run_line test-setup
  run_line test
  ! grep -E 'Skipped|Not Run' "$results/test.log" || fail "the quick start's test line skipped checks"
  grep -E '^100% tests passed, 0 tests failed out of [0-9]+' "$results/test.log"
  echo "$lane: the quick start passed, every check, none skipped (${SECONDS} s)"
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

inside() {
  lane=$1 slots=$2
  results=$HOME/results checkout=$HOME/ListPriorityQueue scratch=$HOME/scratch
  mkdir -p "$results" "$scratch"
  : >"$results/lines-run"
  local matrix=$checkout/.ci/matrix kind
  suite=$(field Suite)
  release=$(field Release)
  kind=$(field Kind)
  SECONDS=0
  case $kind in
  oldest-cmake) oldest_cmake; return ;;
  windows) windows; return ;;
  debian) quick_start ;;
  *) fail "$matrix: no kind of lane is called $kind" ;;
  esac

  require_clean_clone "the quick start"
  # The README's benchmark command, alone in the lane and with the quick
  # start's set-up alone, as a newcomer runs it: its claims are judged.
  run_line benchmark
  grep -E '^claim [0-9]+ ' "$results/benchmark.log" ||
    fail "the README's benchmark command judged no claim: its last line is not bench/checks.py claims"
  require_clean_clone "the README's benchmark command"

  # The documents' lines that use the quick start's trees: a label's checks
  # and the format check (HACKING.md), the benchmark's checks and a
  # comparison of two of its cases (bench/README.md), the ~/.local install
  # and a component of it (BUILDING.md), and its manual page (README.md).
  run_lines one-label format benchmark-checks compare install-local install-component local-manual-page
  "$HOME/.local/bin/ListPriorityQueue" | cmp - tests/e2e/transcript.golden ||
    fail "the program installed to ~/.local does not write tests/e2e/transcript.golden"
  grep -q 'insertSmaller/ListPriorityQueue' "$results/compare.log" || fail "compare.py compared no case"
  grep -q 'ListPriorityQueue' "$results/local-manual-page.log" || fail "man -l showed no manual page"
  require_clean_clone "the documents' lines in the quick start's trees"
  # bench/README.md's recording of a run changes what is committed, so it
  # runs in a copy of the sources: a run recorded, every run judged, the
  # figure and tables redrawn. The run is the newest committed one, dated
  # now: the lane's own, taken beside other lanes, may hold a claim with less
  # than the headroom that recording asks for, as bench/README.md says.
  local recorded=$scratch/recorded runs
  mkdir -p "$recorded/build/bench" && tar -C "$recorded" -xf "$HOME/sources.tar"
  /usr/bin/python3 -c 'import datetime, glob, json, sys
with open(sorted(glob.glob("bench/runs/*.json"))[-1], encoding="utf-8") as f:
    run = json.load(f)
run["context"]["date"] = datetime.datetime.now().astimezone().isoformat()
with open(sys.argv[1], "w", encoding="utf-8") as f:
    json.dump(run, f, indent=2)' "$recorded/build/bench/queue_benchmark.json"
  run_line record "$recorded"
  runs=$(find bench/runs -name '*.json' | wc -l)
  [ "$(find "$recorded/bench/runs" -name '*.json' | wc -l)" = $((runs + 1)) ] || fail "bench/results.py record recorded no run"

  # CI's own tools: the compilers and generators of its trees, Debian's
  # packaging and testbed tools (Debian 13's sbuild brings up its build
  # namespace's loopback with iproute2's ip), after the set-up lines of
  # HACKING.md's Debian tools. Unshare testbeds map root's ids.
  run_lines debian-tools
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
    clang clang-tidy ninja-build build-essential debhelper fakeroot lintian devscripts blhc \
    autopkgtest mmdebstrap uidmap arch-test reprotest disorderfs faketime diffoscope-minimal \
    piuparts sbuild iproute2 ca-certificates git >"$results/ci-tools.log" 2>&1 ||
    { tail -n 50 "$results/ci-tools.log"; fail "CI's tools do not install"; }
  run_lines subordinate-ids hardening-features
  grep -A2 -x 'Feature: pie' "$results/hardening-features.log" | grep -qx 'Builtin: yes' ||
    fail "dpkg-buildflags does not say that PIE is built in, as BUILDING.md says"
  local apt_options=() apt_option
  apt_option=$(field Apt-option optional)
  [ -z "$apt_option" ] || apt_options=(--aptopt="$apt_option")

  # 2. The developer trees beside dev, which the quick start built;
  # BUILDING.md's preset lines, the release workflow last with Ninja
  # Multi-Config; the README's test command from an awkward path with Ninja
  # Multi-Config.
  local trees=(dev-clang sanitize tidy) preset elsewhere="$scratch/clone ü"
  cd "$checkout"
  for preset in "${trees[@]}"; do step "$preset" cmake --workflow --preset "$preset" --fresh; done
  step building-presets run_lines presets ninja-multi-config
  mkdir -p "$elsewhere" && tar -C "$elsewhere" -xf "$HOME/sources.tar"
  step elsewhere env -C "$elsewhere" CMAKE_GENERATOR="Ninja Multi-Config" cmake --workflow --preset dev
  # BUILDING.md's package lines install with apt, which one process at a time
  # may run.
  await

  # 3. The packages, built by BUILDING.md's lines, which install them here,
  # in a copy of the sources where the dev preset has left build/; binaries
  # again from a path with a space and a letter beyond ASCII (dpkg maps no
  # such build path out of the debugging information, so that build is not
  # compared). Clean tarballs of the release.
  unset DEB_BUILD_OPTIONS # the package builds run their tests
  local out=$scratch/packages version arch
  version=$(dpkg-parsechangelog -S Version) arch=$(dpkg --print-architecture)
  local dsc=$out/listpriorityqueue_$version.dsc
  local debs=("$out/listpriorityqueue_${version}_$arch.deb" "$out/liblistpriorityqueue-dev_${version}_$arch.deb")
  mkdir -p "$out/listpriorityqueue" "$scratch/packages ü/listpriorityqueue"
  tar -C "$out/listpriorityqueue" -xf "$HOME/sources.tar"
  tar -C "$scratch/packages ü/listpriorityqueue" -xf "$HOME/sources.tar"
  cmake -S "$out/listpriorityqueue" --preset dev >/dev/null
  step package run_lines_in "$out/listpriorityqueue" packages source-package installed-manual-page
  step package-elsewhere env -C "$scratch/packages ü/listpriorityqueue" dpkg-buildpackage -us -uc -b
  step apt-tarball mmdebstrap --variant=apt --mode=unshare "${apt_options[@]}" "$suite" "$scratch/apt.tar"
  step minbase-tarball mmdebstrap --variant=minbase --mode=unshare "${apt_options[@]}" "$suite" "$scratch/minbase.tar.gz"
  await

  # Every developer tree registers the same checks, whatever its compiler,
  # sanitizers or generator; the dev and dev-clang test presets run them all,
  # the sanitize preset all but valgrind's (the checks whose command runs the
  # valgrind the tree found), as valgrind cannot run sanitized programs.
  checks() { ctest --test-dir "$@" -N | sed -n 's/^ *Test *#[0-9]*: //p' | sort; }
  checks build/dev >"$scratch/dev.checks"
  [ -s "$scratch/dev.checks" ] || fail "build/dev registers no checks"
  local tree expected
  for tree in "${trees[@]}" elsewhere; do
    if [ "$tree" = elsewhere ]; then checks "$elsewhere/build/dev" -C Debug; else checks "build/$tree"; fi |
      diff "$scratch/dev.checks" - || fail "the $tree tree's checks differ from dev's (< dev, > $tree)"
  done
  ctest --test-dir build/sanitize -N --show-only=json-v1 | /usr/bin/python3 -c 'import json, sys
for test in json.load(sys.stdin)["tests"]:
    if any(part.endswith("/valgrind") for part in test.get("command", [])):
        print(test["name"])' | sort >"$scratch/valgrind.checks"
  [ -s "$scratch/valgrind.checks" ] || fail "build/sanitize registers no check that runs valgrind"
  for preset in dev dev-clang sanitize; do
    ctest --preset "$preset" -N | sed -n 's/^ *Test *#[0-9]*: //p' | sort >"$scratch/$preset.run"
    comm -23 "$scratch/dev.checks" "$scratch/$preset.run" >"$scratch/$preset.left-out"
    if [ "$preset" = sanitize ]; then expected=$scratch/valgrind.checks; else expected=/dev/null; fi
    diff "$expected" "$scratch/$preset.left-out" ||
      fail "the $preset test preset leaves out other checks than it may (< may, > does)"
  done
  tar -tf "$out/listpriorityqueue_$version.tar.xz" >"$scratch/source.list"
  ! grep /build/ "$scratch/source.list" || fail "a build tree in the source package"

  # The release's judges: the installed packages' tests in a clean testbed;
  # install, removal and purge; a clean-chroot build and an arm64 cross build
  # (without the tests, so without GoogleTest); reprotest with every variation
  # it can make here, the time always faked (user_group needs sudo and a
  # second user); lintian, with every tag shown; blhc on the build log,
  # immediate binding included.
  local sbuild=(sbuild --chroot-mode=unshare --chroot="$scratch/apt.tar" --dist="$suite" -j4
    --no-run-lintian --no-run-piuparts --no-run-autopkgtest --no-source-only-changes)
  mkdir "$scratch/native" "$scratch/arm64" "$scratch/reprotest"
  step autopkgtest autopkgtest -U "${debs[@]}" "$dsc" -- unshare --tarball "$scratch/apt.tar"
  step piuparts piuparts -d "$suite" --basetgz="$scratch/minbase.tar.gz" "${debs[@]}"
  step clean-build "${sbuild[@]}" --build-dir="$scratch/native" "$dsc"
  step cross-build "${sbuild[@]}" --build-dir="$scratch/arm64" --host=arm64 --profiles=cross,nocheck "$dsc"
  step reprotest env -C "$scratch/reprotest" reprotest --vary=-user_group,time.faketimes+=+373days "$dsc" -- null
  step lintian lintian --allow-root --pedantic --display-info --display-experimental \
    "$out/listpriorityqueue_${version}_$arch.changes" "$out/listpriorityqueue_${version}_source.changes"
  step blhc blhc --bindnow "$results/packages.log"
  step hardening /usr/bin/python3 "$checkout/tests/hardening/hardening_report.py" \
    "$checkout/.ci/matrix" "$release" "${debs[0]}"
  await

  # lintian shows the tags .ci/matrix names for this release, and no other.
  local shown named
  shown=$(sed -nE 's/^[EWIPX]: [^ ]+( source)?: ([^ ]+).*/\2/p' "$results/lintian.log" | sort -u)
  named=$(/usr/bin/python3 "$checkout/tests/support/ci_matrix.py" fields "$checkout/.ci/matrix" "$release" Lintian 2>&1) ||
    fail "$named"
  named=$(sort -u <<<"$named")
  [ "$shown" = "$named" ] ||
    fail "$(printf 'lintian shows other tags than .ci/matrix names for %s: mend its Lintian lines (< named, > shown):\n%s' \
      "$release" "$(diff <(echo "$named") <(echo "$shown") || true)")"
  for deb in "$out"/*.deb; do cmp "$deb" "$scratch/native/${deb##*/}"; done
  dpkg-deb -x "$scratch/arm64/listpriorityqueue_${version}_arm64.deb" "$scratch/arm64/unpacked"
  readelf -h "$scratch/arm64/unpacked/usr/bin/ListPriorityQueue" | grep -E 'Machine: +AArch64' ||
    fail "the cross-built program is not AArch64"
  # Both package builds ran the unit and end-to-end tests.
  local log
  for log in "$results/packages.log" "$scratch/native/listpriorityqueue_${version}_$arch.build"; do
    require_labels_run "$log"
  done
  require_every_line_run
  echo "== passed: $lane, all of it (${SECONDS} s)"
}

if [ "${1:-}" = inside ]; then
  inside "$2" "$3"
  exit
fi

lane=${1:?usage: .ci/lane.sh LANE RESULTS [SLOTS]} results=${2:?usage: .ci/lane.sh LANE RESULTS [SLOTS]}
slots=${3:-1}
cd "$(dirname "$0")/.."
mkdir -p "$results"
testbed=$(mktemp -d "${TMPDIR:-/var/tmp}/lane-$lane.XXXXXX")
# The testbed goes once nothing runs in it any more: an interrupted lane
# kills its namespace first.
inside_pid=
trap '{ [ -z "$inside_pid" ] || { kill -KILL "$inside_pid"; wait "$inside_pid"; }; } 2>/dev/null || true
  rm -rf --one-file-system "$testbed"' EXIT
trap 'exit 130' INT TERM
# The lane's entry in HEAD's .ci/matrix, read by its one reader into files.
entry=$testbed/entry
git show HEAD:.ci/matrix >"$testbed/matrix"
/usr/bin/python3 -B tests/support/ci_matrix.py entry "$testbed/matrix" "$lane" "$entry"
suite=$(cat "$entry/Suite")
kind=$(cat "$entry/Kind")
apt_option=$(cat "$entry/Apt-option" 2>/dev/null || true)
options=()
[ -z "$apt_option" ] || options=(--aptopt="$apt_option")
mmdebstrap --variant=minbase --mode=root "${options[@]}" "$suite" "$testbed/root" >"$results/testbed.log" 2>&1 ||
  { tail -n 30 "$results/testbed.log"; echo "no $suite testbed"; exit 1; }
# Runs COMMAND as root in the testbed ROOT, in mount and PID namespaces of
# its own, which end with it or with this process; by pivot_root, not chroot,
# so that the user namespaces of Debian's tools work inside. The command
# mounts /proc itself: bwrap's --proc covers parts of it read-only, and a
# covered /proc keeps nested user namespaces (autopkgtest's, sbuild's) from
# mounting their own. The tree's own device nodes work (--dev-bind), as
# piuparts' chroots (in /tmp, the tree's own) need theirs. The environment is a
# login's.
# Root's home inside the testbed, where the lane runs.
testbed_home=/root
enter() { # ROOT COMMAND...
  bwrap --dev-bind "$1" / --dev /dev --dev-bind-try /dev/console /dev/console \
    --dev-bind-try /dev/fuse /dev/fuse --dir /proc --bind /sys /sys \
    --ro-bind /etc/resolv.conf /etc/resolv.conf --unshare-pid --die-with-parent --cap-add ALL \
    --chdir "$testbed_home" -- /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME="$testbed_home" TERM=dumb LANG=C.UTF-8 /bin/sh -c 'mount -t proc proc /proc && exec "$@"' enter "${@:2}"
}
home=$testbed/root$testbed_home
# The testbed gets a clone of HEAD in root's home, as a newcomer's would be,
# and HEAD's files as a tarball for the builds beside it.
checkout=$home/ListPriorityQueue
git clone -q --no-checkout "$PWD" "$checkout" && git -C "$checkout" checkout -q --detach "$(git rev-parse HEAD)"
git archive --format=tar HEAD >"$home/sources.tar"
# The documents' lines each lane runs, read here, as python3 comes into a
# testbed only with the test set-up: the quick start's, each the one line of
# the ```sh block after its marker; those the documents give for the lane's
# Kind (tests/docs/document_commands.py); for the Windows lane, the DLLs
# BUILDING.md says a program needs.
parts() { /usr/bin/python3 "$checkout/tests/support/markdown_parts.py" block "$checkout/$1" "${@:2}"; }
mkdir "$home/lines" "$home/example" "$home/windows-dlls"
for name in build-setup build test-setup test; do
  parts README.md "<!-- quick-start: $name -->" sh >"$home/lines/$name"
  if [ "$(wc -l <"$home/lines/$name")" != 1 ] || [ -z "$(cat "$home/lines/$name")" ]; then
    echo "README.md: the quick start's $name block is not one line" && exit 1
  fi
done
/usr/bin/python3 -B "$checkout/tests/docs/document_commands.py" lane-lines "$checkout" "$kind" "$home/lines"
for linking in static dynamic; do
  /usr/bin/python3 -B "$checkout/tests/docs/documents_against_program.py" dlls "$checkout/BUILDING.md" "$linking" \
    >"$home/windows-dlls/$linking"
done
# The README's example: its source, the text it prints, and its whole
# CMakeLists.txt for each way.
# -B: the clone stays as a newcomer's, with no bytecode of the host's.
example=(/usr/bin/python3 -B "$checkout/tests/consumer/readme_example.py")
"${example[@]}" source "$checkout/README.md" "$home/example/your_program.cpp"
"${example[@]}" shows "$checkout/README.md" "$home/example/prints"
for way in subdirectory fetchcontent find-package; do
  "${example[@]}" cmakelists "$checkout/README.md" "$way" "$home/example/CMakeLists.$way.txt"
done
cp -r "$entry" "$home/entry"
cp .ci/lane.sh "$home/lane.sh"
status=0
enter "$testbed/root" bash "$testbed_home/lane.sh" inside "$lane" "$slots" &
inside_pid=$!
wait "$inside_pid" || status=$?
inside_pid=
cp -r "$home/results/." "$results/" 2>/dev/null || true
exit "$status"
