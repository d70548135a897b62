#!/usr/bin/env bash
# Runs the demonstration program one way and checks what it does.
# Usage: transcript_test.sh CASE PROGRAM GOLDEN
# Exits 0 on a pass, 1 on a failure, 77 when the case cannot run here.
set -u
case=$1 program=$2 golden=$3
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
out=$dir/stdout err=$dir/stderr trace=$dir/trace

fail() {
  echo "FAIL ($case): $*" >&2
  exit 1
}

# The golden transcript on stdout, nothing on stderr, status 0.
expect_transcript() {
  [ "$1" -eq 0 ] || fail "exit status $1, expected 0"
  cmp "$golden" "$out" || fail "stdout differs from $golden"
  [ ! -s "$err" ] || fail "unexpected stderr: $(cat "$err")"
}

# Status 1 and the one line that names the program and the cause.
expect_write_error() {
  [ "$1" -eq 1 ] || fail "exit status $1, expected 1"
  printf 'ListPriorityQueue: write error: %s\n' "$2" | cmp - "$err" ||
    fail "stderr was: $(cat "$err")"
}

# The trace must show 21 writes to stdout, the first 20 each ending a line.
expect_writes() {
  [ "$1" -eq 0 ] || fail "exit status $1, expected 0"
  cmp "$golden" "$out" || fail "stdout differs from $golden"
  writes=$(grep -c '^write(1, ' "$trace")
  lines=$(grep -c '^write(1, ".*\\n", [0-9]*) *= [0-9]*$' "$trace")
  [ "$writes" -eq 21 ] && [ "$lines" -eq 20 ] ||
    fail "$writes writes to stdout, $lines ending at a newline; expected 21 and 20"
}

# LeakSanitizer cannot stop a traced process; leaks are checked elsewhere.
trace_writes() {
  ASAN_OPTIONS=detect_leaks=0 strace -o "$trace" -e trace=write -e signal=none \
    -s 4096 "$program"
}

case $case in
writes-*)
  command -v strace >/dev/null || { echo "strace is not installed" >&2; exit 77; } ;;
esac

case $case in
plain)
  "$program" >"$out" 2>"$err" </dev/null
  expect_transcript $? ;;
arguments)
  "$program" --help -v 42 '' "$golden" >"$out" 2>"$err" </dev/null
  expect_transcript $? ;;
stdin)
  printf '9\n8\n7\n' | "$program" >"$out" 2>"$err"
  expect_transcript $? ;;
no-stdin)
  "$program" >"$out" 2>"$err" <&-
  expect_transcript $? ;;
environment)
  env -i LC_ALL=de_DE.UTF-8 POSIXLY_CORRECT=1 "$program" >"$out" 2>"$err" </dev/null
  expect_transcript $? ;;
pipe)
  "$program" 2>"$err" </dev/null | cat >"$out"
  expect_transcript "${PIPESTATUS[0]}" ;;
full-device)
  "$program" >/dev/full 2>"$err" </dev/null
  expect_write_error $? "No space left on device" ;;
closed-stdout)
  "$program" >&- 2>"$err" </dev/null
  expect_write_error $? "Bad file descriptor" ;;
writes-to-file)
  trace_writes >"$out" 2>"$err" </dev/null
  expect_writes $? ;;
writes-to-pipe)
  trace_writes 2>"$err" </dev/null | cat >"$out"
  expect_writes "${PIPESTATUS[0]}" ;;
*)
  fail "unknown case" ;;
esac
