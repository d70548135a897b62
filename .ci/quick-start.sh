#!/usr/bin/env bash
# The README's quick start, run as written in a fresh minimal Debian 12
# testbed (mmdebstrap, minbase, unshare mode: as root, with root's subordinate
# ids): its four lines are taken from README.md by their markers, not copied.
# The demonstration must write tests/transcript.golden's bytes with only the
# build set-up installed; the test command must pass with no check skipped.
# Usage: .ci/quick-start.sh [RESULTS]   from a checkout; tests HEAD, as committed
#        quick-start.sh inside SOURCES.tar RESULTS   (in the testbed)
set -euo pipefail

# Prints the one-line command that follows `<!-- quick-start: NAME -->` in a
# ```sh block of its own.
command_of() { # README NAME
  awk -v marker="<!-- quick-start: $2 -->" '
    $0 == marker { getline fence; getline command; getline end
      if (fence == "```sh" && end == "```" && command != "") { print command; found = 1 }
      exit }
    END { exit !found }' "$1" || { echo "$1: no one-line sh block after the $2 marker" >&2; return 1; }
}

# In the testbed: runs each line as a newcomer would, in the unpacked sources,
# as a process of its own, so that its first failure ends it.
steps() { # SOURCES.tar RESULTS
  local results=$2 golden=tests/transcript.golden line
  mkdir -p "${HOME:?}/ListPriorityQueue" && cd "$HOME/ListPriorityQueue" # a newcomer's checkout
  tar -xf "$1"
  run() { # NAME: the README's line NAME, its output in RESULTS/NAME.log
    line=$(command_of README.md "$1")
    echo "== $1: $line"
    bash -euo pipefail -c "$line" </dev/null >"$results/$1.log" 2>&1 ||
      { tail -n 100 "$results/$1.log"; echo "the $1 line failed"; exit 1; }
  }
  SECONDS=0
  run build-setup
  run build
  tail -c "$(stat -c %s "$golden")" "$results/build.log" | cmp - "$golden"
  build/default/ListPriorityQueue | cmp - "$golden"
  echo "the demonstration wrote $golden's bytes, twice (${SECONDS} s so far)"
  run test-setup
  run test
  if grep -E 'Skipped|Not Run' "$results/test.log"; then
    echo "the test line skipped checks"
    exit 1
  fi
  grep -E '^100% tests passed, 0 tests failed out of [0-9]+' "$results/test.log"
  echo "every check passed, none skipped (${SECONDS} s in all)"
}

case ${1:-} in
steps)
  steps "$2" "$3"
  exit
  ;;
inside) # Always ends well, so that the results are copied out with the verdict.
  mkdir -p "$3"
  if bash "$0" steps "$2" "$3" >"$3/quick-start.log" 2>&1; then verdict=passed; else verdict=failed; fi
  echo "$verdict" >"$3/verdict"
  exit 0
  ;;
esac

cd "$(dirname "$0")/.."
out=${1:-$(mktemp -d)}
mkdir -p "$out"
# The testbed gets what is committed, as a newcomer's checkout would hold.
git archive --format=tar HEAD >"$out/sources.tar"
command_of README.md build-setup >/dev/null && command_of README.md test >/dev/null
rm -rf "$out/results"
# shellcheck disable=SC2016 # "$1" is the hook's: the testbed's root
mmdebstrap --variant=minbase --mode=unshare \
  --customize-hook="copy-in $out/sources.tar .ci/quick-start.sh /tmp" \
  --customize-hook='chroot "$1" bash /tmp/quick-start.sh inside /tmp/sources.tar /tmp/results' \
  --customize-hook="copy-out /tmp/results $out" \
  bookworm /dev/null
cat "$out/results/quick-start.log"
[ "$(cat "$out/results/verdict")" = passed ] ||
  { echo "the README's quick start fails in a fresh Debian 12"; exit 1; }
echo "the README's quick start passes in a fresh Debian 12"
