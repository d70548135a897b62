#!/usr/bin/env bash
# A lane of Kind debian, in its testbed: 1. the README's quick start, its four
# lines as written, taken by their markers: the demonstration writes
# tests/e2e/transcript.golden's bytes with only the build set-up installed, as
# does a plain configure there, and the test line passes every check with none
# skipped; then the README's benchmark command, its claims judged, and the
# documents' lines that use those trees; the clone shows nothing in git status
# after each; 2. every other developer tree with that release's compilers,
# BUILDING.md's preset lines, and the README's test command again from a path
# with a space and a letter beyond ASCII with a multi-config generator; then
# the Debian packages (packages.sh).
# Usage: debian.sh LANE SLOTS
# shellcheck source=.ci/lib.sh
. "$(dirname "$0")/lib.sh"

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

# Parts 1 and 2, after the quick start; the packages follow.
debian_lane() {
  require_clean_clone "the quick start"
  # The README's benchmark set-up and command, alone in the lane, as a
  # newcomer runs them: its claims are judged.
  run_lines benchmark-setup benchmark
  grep -E '^claim [a-z]' "$results/benchmark.log" ||
    fail "the README's benchmark command judged no claim: its last line is not bench/checks.py claims"
  require_clean_clone "the README's benchmark command"

  # The documents' lines that use the quick start's trees: a label's checks
  # and the format check (HACKING.md), the benchmark's checks and a
  # comparison of two of its cases (bench/README.md), the ~/.local install
  # and a component of it (BUILDING.md), and its manual page (README.md).
  run_lines one-label format benchmark-checks compare install-local install-component local-manual-page
  "$HOME/.local/bin/ListPriorityQueue" | cmp - tests/e2e/transcript.golden ||
    fail "the program installed to ~/.local does not write tests/e2e/transcript.golden"
  grep -q 'holdExponential/ListPriorityQueue' "$results/compare.log" || fail "compare.py compared no case"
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
  # A check runs valgrind when its command is valgrind, or a script that
  # takes valgrind from the checks' context.
  ctest --test-dir build/sanitize -N --show-only=json-v1 | /usr/bin/python3 -c 'import json, os, re, sys
takes = re.compile(r"context valgrind|fact\(\"valgrind\"\)")
def runs_valgrind(part):
    if part.endswith("/valgrind"):
        return True
    if os.path.isfile(part) and part.endswith((".sh", ".py")):
        with open(part, encoding="utf-8") as f:
            return takes.search(f.read()) is not None
    return False
for test in json.load(sys.stdin)["tests"]:
    command = test.get("command", [""])
    run = command[1:2] if os.path.basename(command[0]) in ("bash", "python3") else command[:1]
    if any(map(runs_valgrind, run)):
        print(test["name"])' | sort >"$scratch/valgrind.checks"
  [ -s "$scratch/valgrind.checks" ] || fail "build/sanitize registers no check that runs valgrind"
  for preset in dev dev-clang sanitize; do
    ctest --preset "$preset" -N | sed -n 's/^ *Test *#[0-9]*: //p' | sort >"$scratch/$preset.run"
    comm -23 "$scratch/dev.checks" "$scratch/$preset.run" >"$scratch/$preset.left-out"
    if [ "$preset" = sanitize ]; then expected=$scratch/valgrind.checks; else expected=/dev/null; fi
    diff "$expected" "$scratch/$preset.left-out" ||
      fail "the $preset test preset leaves out other checks than it may (< may, > does)"
  done
  echo "== passed: $lane, its trees (${SECONDS} s)"
}

lib_init "$1" "$2"
SECONDS=0
quick_start
debian_lane
exec bash "$(dirname "$0")/packages.sh" "$lane" "$slots"
