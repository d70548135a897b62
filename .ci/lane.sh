#!/usr/bin/env bash
# One release's CI lane, in a fresh minimal testbed of that release made by
# mmdebstrap and entered by bubblewrap (`enter`):
#   1. the README's quick start, its four lines as written, taken by their
#      markers: the demonstration writes tests/transcript.golden's bytes with
#      only the build set-up installed, and the test line passes every check
#      with none skipped;
#   2. every other developer tree and release with that release's compilers,
#      and the README's test command again from a path with a space and a
#      letter beyond ASCII with a multi-config generator;
#   3. the Debian packages built and judged by that release's own tools.
# Usage: .ci/lane.sh SUITE RESULTS [SLOTS]   from a checkout, as root: tests
#        HEAD, as committed; SLOTS steps run side by side (default 1)
#        lane.sh inside SUITE SLOTS            in the testbed
set -euo pipefail

# FIELD of the lane's entry in .ci/matrix (its first line of FIELD).
field_of() { # MATRIX LANE FIELD
  local value
  value=$(awk -v lane="Lane: $2" -v field="$3: " 'BEGIN { RS = ""; FS = "\n" }
    { for (i = 1; i <= NF; i++) if ($i == lane) for (j = 1; j <= NF; j++)
        if (index($j, field) == 1) { print substr($j, length(field) + 1); exit } }' "$1")
  [ -n "$value" ] || { echo "$1: no lane $2 with a $3 line" >&2 && return 1; }
  echo "$value"
}

# Steps run in the background, at most SLOTS at a time, each logged (through
# a pipe, as autopkgtest reopens its output); `await` fails if any failed.
pids=()
step() { # NAME COMMAND...
  while [ "$(jobs -rp | wc -l)" -ge "$slots" ]; do wait -n || true; done
  local start=$SECONDS
  { "${@:2}" 2>&1 | cat >"$results/$1.log" && echo "== passed: $suite $1 ($((SECONDS - start)) s)"; } ||
    { tail -n 150 "$results/$1.log"; echo "== FAILED: $suite $1 ($((SECONDS - start)) s)"; exit 1; } &
  pids+=($!)
}
await() {
  local pid status=0
  for pid in "${pids[@]}"; do wait "$pid" || status=1; done
  pids=() && return "$status"
}
fail() { echo "$suite: $*" && exit 1; }

# 1. The quick start, as a newcomer runs it: a checkout in their home, each
# line a process of its own, so that its first failure ends it. The lines were
# read out of the README before the testbed was entered ($HOME/quick-start).
quick_start() {
  local golden=tests/transcript.golden line
  cd "$checkout"
  run() { # NAME: the README's line NAME, its output in RESULTS/NAME.log
    local start=$SECONDS
    line=$(cat "$HOME/quick-start/$1")
    echo "== $suite $1: $line"
    bash -euo pipefail -c "$line" </dev/null >"$results/$1.log" 2>&1 ||
      { tail -n 100 "$results/$1.log"; fail "the quick start's $1 line failed"; }
    echo "== passed: $suite $1 ($((SECONDS - start)) s)"
  }
  run build-setup
  run build
  tail -c "$(stat -c %s "$golden")" "$results/build.log" | cmp - "$golden"
  build/default/ListPriorityQueue | cmp - "$golden"
  echo "$suite: the demonstration wrote $golden's bytes, twice (${SECONDS} s)"
  run test-setup
  run test
  ! grep -E 'Skipped|Not Run' "$results/test.log" || fail "the quick start's test line skipped checks"
  grep -E '^100% tests passed, 0 tests failed out of [0-9]+' "$results/test.log"
  echo "$suite: the quick start passed, every check, none skipped (${SECONDS} s)"
}

inside() {
  suite=$1 slots=$2
  results=$HOME/results checkout=$HOME/ListPriorityQueue scratch=$HOME/scratch
  mkdir -p "$results" "$checkout" "$scratch"
  tar -C "$checkout" -xf "$HOME/sources.tar"
  release=$(field_of "$checkout/.ci/matrix" "$suite" Release)
  SECONDS=0
  quick_start

  # CI's own tools: the compilers and generators of its trees, Debian's
  # packaging and testbed tools (Debian 13's sbuild, 0.89, brings up its build
  # namespace's loopback with iproute2's ip). Unshare testbeds map root's ids.
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
    clang clang-tidy ninja-build build-essential debhelper fakeroot lintian devscripts blhc \
    autopkgtest mmdebstrap uidmap arch-test reprotest disorderfs faketime diffoscope-minimal \
    piuparts sbuild iproute2 ca-certificates >"$results/ci-tools.log" 2>&1 ||
    { tail -n 50 "$results/ci-tools.log"; fail "CI's tools do not install"; }
  for ids in /etc/subuid /etc/subgid; do
    grep -q '^root:' "$ids" 2>/dev/null || echo root:1000000000:65536 >>"$ids"
  done
  local apt_options=()
  [ "$suite" != sid ] || apt_options=(--aptopt='Acquire::Check-Valid-Until "false"')

  # 2. The developer trees beside dev, which the quick start built; the
  # README's test command from an awkward path with Ninja Multi-Config.
  local trees=(dev-clang sanitize tidy) preset elsewhere="$scratch/clone ü"
  cd "$checkout"
  for preset in "${trees[@]}" release; do step "$preset" cmake --workflow --preset "$preset" --fresh; done
  mkdir -p "$elsewhere" && tar -C "$elsewhere" -xf "$HOME/sources.tar"
  step elsewhere env -C "$elsewhere" CMAKE_GENERATOR="Ninja Multi-Config" cmake --workflow --preset dev

  # 3. The packages, built the BUILDING.md way after the dev preset has left
  # build/ in the checkout; binaries again from a path with a space and a
  # letter beyond ASCII (dpkg maps no such build path out of the debugging
  # information, so that build is not compared). Clean tarballs of the release.
  unset DEB_BUILD_OPTIONS # the package builds run their tests
  local out=$scratch/packages version arch
  version=$(dpkg-parsechangelog -S Version) arch=$(dpkg --print-architecture)
  local dsc=$out/listpriorityqueue_$version.dsc
  local debs=("$out/listpriorityqueue_${version}_$arch.deb" "$out/liblistpriorityqueue-dev_${version}_$arch.deb")
  mkdir -p "$out/listpriorityqueue" "$scratch/packages ü/listpriorityqueue"
  tar -C "$out/listpriorityqueue" -xf "$HOME/sources.tar"
  tar -C "$scratch/packages ü/listpriorityqueue" -xf "$HOME/sources.tar"
  cmake -S "$out/listpriorityqueue" --preset dev >/dev/null
  step package env -C "$out/listpriorityqueue" dpkg-buildpackage -us -uc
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
    "$out/listpriorityqueue_${version}_$arch.changes"
  step blhc blhc --bindnow "$results/package.log"
  step hardening /usr/bin/python3 "$checkout/tests/hardening/hardening_report.py" \
    "$checkout/.ci/matrix" "$release" "${debs[0]}"
  await

  # lintian shows the tags .ci/matrix names for this release, and no other.
  local shown named
  shown=$(sed -nE 's/^[EWIPX]: [^ ]+( source)?: ([^ ]+).*/\2/p' "$results/lintian.log" | sort -u)
  named=$(/usr/bin/python3 "$checkout/tests/ci_matrix.py" "$checkout/.ci/matrix" "$release" Lintian 2>&1) ||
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
  local log ran
  for log in "$results/package.log" "$scratch/native/listpriorityqueue_${version}_$arch.build"; do
    for ran in 'Keys/Ordering.* Passed' 'transcript\.plain .* Passed'; do
      grep -qE "$ran" "$log" || fail "$log shows no test $ran"
    done
  done
  echo "== passed: $suite, all of it (${SECONDS} s)"
}

if [ "${1:-}" = inside ]; then
  inside "$2" "$3"
  exit
fi

suite=${1:?usage: .ci/lane.sh SUITE RESULTS [SLOTS]} results=${2:?usage: .ci/lane.sh SUITE RESULTS [SLOTS]}
slots=${3:-1}
cd "$(dirname "$0")/.."
field_of .ci/matrix "$suite" Release >/dev/null
mkdir -p "$results"
testbed=$(mktemp -d "${TMPDIR:-/var/tmp}/lane-$suite.XXXXXX")
# The testbed goes once nothing runs in it any more: an interrupted lane
# kills its namespace first.
inside_pid=
trap '{ [ -z "$inside_pid" ] || { kill -KILL "$inside_pid"; wait "$inside_pid"; }; } 2>/dev/null || true
  rm -rf --one-file-system "$testbed"' EXIT
trap 'exit 130' INT TERM
options=()
[ "$suite" != sid ] || options=(--aptopt='Acquire::Check-Valid-Until "false"')
mmdebstrap --variant=minbase --mode=root "${options[@]}" "$suite" "$testbed/root" >"$results/testbed.log" 2>&1 ||
  { tail -n 30 "$results/testbed.log"; echo "no $suite testbed"; exit 1; }
# Runs COMMAND as root in the testbed ROOT, in mount and PID namespaces of
# its own, which end with it or with this process; by pivot_root, not chroot,
# so that the user namespaces of Debian's tools work inside. The command
# mounts /proc itself: bwrap's --proc covers parts of it read-only, and a
# covered /proc keeps nested user namespaces (autopkgtest's, sbuild's) from
# mounting their own. The environment is a login's.
enter() { # ROOT COMMAND...
  bwrap --bind "$1" / --dev /dev --dev-bind-try /dev/console /dev/console \
    --dev-bind-try /dev/fuse /dev/fuse --dir /proc --bind /sys /sys --perms 1777 --tmpfs /tmp \
    --ro-bind /etc/resolv.conf /etc/resolv.conf --unshare-pid --die-with-parent --cap-add ALL \
    --chdir /root -- /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root TERM=dumb LANG=C.UTF-8 /bin/sh -c 'mount -t proc proc /proc && exec "$@"' enter "${@:2}"
}
home=$testbed/root/root
# The testbed gets what is committed, as a newcomer's checkout would hold, and
# the quick start's lines, each the one line of the ```sh block after its
# marker, read here: python3 comes into the testbed only with the test set-up.
git archive --format=tar HEAD >"$home/sources.tar"
mkdir "$testbed/sources" "$home/quick-start"
tar -C "$testbed/sources" -xf "$home/sources.tar"
for name in build-setup build test-setup test; do
  line=$home/quick-start/$name
  /usr/bin/python3 "$testbed/sources/tests/markdown_parts.py" block "$testbed/sources/README.md" \
    "<!-- quick-start: $name -->" sh >"$line"
  if [ "$(wc -l <"$line")" != 1 ] || [ -z "$(cat "$line")" ]; then
    echo "README.md: the quick start's $name block is not one line" && exit 1
  fi
done
cp .ci/lane.sh "$home/lane.sh"
status=0
enter "$testbed/root" bash /root/lane.sh inside "$suite" "$slots" &
inside_pid=$!
wait "$inside_pid" || status=$?
inside_pid=
cp -r "$home/results/." "$results/" 2>/dev/null || true
exit "$status"
