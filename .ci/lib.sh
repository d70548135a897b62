#!/usr/bin/env bash
# What the scripts a lane runs in its testbed share (sourced): the lane's
# entry, steps side by side, the documents' lines as written, and the
# assertions every kind of lane makes. lib_init LANE SLOTS sets the lane up.
set -euo pipefail

# shellcheck disable=SC2034 # set for the scripts that source this one
lib_init() { # LANE SLOTS
  lane=$1 slots=$2
  results=$HOME/results checkout=$HOME/ListPriorityQueue scratch=$HOME/scratch
  mkdir -p "$results" "$scratch"
  suite=$(field Suite)
  release=$(field Release)
  kind=$(field Kind)
  # Every tree the lane configures, and every reader of the matrix, takes
  # this lane's entry, which must have the testbed's Os-release: testing's and
  # unstable's os-release is one (.ci/matrix).
  export LISTPRIORITYQUEUE_CI_ENTRY=$lane
}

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

