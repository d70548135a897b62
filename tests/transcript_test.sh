#!/usr/bin/env bash
# Runs the demonstration program one way and checks what it does.
# Usage: transcript_test.sh CASE PROGRAM GOLDEN [PRELOAD]
# CASE fails-at-N-ERRNO[-MODE] makes the program's Nth write fail with ERRNO,
# with PRELOAD, the hostile allocator, in MODE if one is named;
# file-limit-N runs it on a file that holds N bytes and may hold 1024 with
# SIGXFSZ ignored; file-limit-0 on a file that may hold nothing, with SIGXFSZ
# at its default action.
# Exits 0 on a pass, 1 on a failure, 77 when the machine cannot run the case
# (tracing not allowed). Run it through require.sh: it needs strace for the
# cases that trace, /usr/bin/python3 for closed-pipe.
set -u
case=$1 program=$2 golden=$3 preload=${4:-}
dir=$(mktemp -d) || exit 1
links=
trap 'rm -rf "$dir" ${links:+"$links"}' EXIT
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

# Prints which write of a normal run is its Nth to stdout; a sanitizer's
# runtime makes writes of its own.
stdout_write() {
  trace_writes >/dev/null 2>&1 </dev/null
  grep '^write(' "$trace" | grep -n '^write(1, ' | sed -n "$1s/:.*//p"
}

# Exactly one write to stderr in the trace.
expect_one_error_write() {
  count=$(grep -c '^write(2, ' "$trace")
  [ "$count" -eq 1 ] || fail "$count writes to stderr, expected 1"
}

# The trace must show 21 writes to stdout, the first 20 each ending a line.
expect_writes() {
  [ "$1" -eq 0 ] || fail "exit status $1, expected 0"
  cmp "$golden" "$out" || fail "stdout differs from $golden"
  writes=$(grep -c '^write(1, ' "$trace")
  lines=$(grep -c '^write(1, ".*\\n", [0-9]*) *= [0-9]*$' "$trace")
  if [ "$writes" -ne 21 ] || [ "$lines" -ne 20 ]; then
    fail "$writes writes to stdout, $lines ending at a newline; expected 21 and 20"
  fi
}

# Sets `linked` to a path of PRELOAD that ld.so can take: it splits
# LD_PRELOAD at spaces and colons however the value is quoted, so a path with
# either is handed over as a link from a directory whose path has neither.
link_preload() {
  local link_dir=$dir
  case $link_dir in
  *[[:space:]:]*)
    link_dir=$(mktemp -d /tmp/preload.XXXXXX) || fail "no directory for the link"
    links=$link_dir ;;
  esac
  linked=$link_dir/preload.so
  ln -s "$preload" "$linked" || fail "cannot link $preload"
}

# LeakSanitizer cannot stop a traced process; leaks are checked elsewhere.
# A library preloaded with strace's -E comes before AddressSanitizer's.
trace_writes() {
  ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0 strace -o "$trace" -e trace=write -e signal=none \
    -s 4096 "$@" "$program"
}

case $case in
writes-* | fails-at-*)
  strace -o /dev/null true 2>/dev/null ||
    { echo "tracing is not allowed here" >&2; exit 77; } ;;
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
  # The case needs descriptor 1 closed when main starts. A library preloaded
  # through LD_PRELOAD (libfaketime, say) may open a file before then, which
  # takes descriptor 1, so the transcript would go there: a shell started the
  # same way shows whether that happens.
  if sh -c '[ -e /proc/self/fd/1 ]' >&-; then
    echo "skipped: descriptor 1 is taken before main when stdout is closed" \
      "(LD_PRELOAD=${LD_PRELOAD:-})"
    exit 77
  fi
  "$program" >&- 2>"$err" </dev/null
  expect_write_error $? "Bad file descriptor" ;;
closed-pipe)
  # A pipe whose reader has gone before the first write: SIGPIPE ends the
  # program, as it does any filter, with nothing on stderr.
  /usr/bin/python3 -c 'import os, subprocess, sys
reader, writer = os.pipe()
os.close(reader)
with open(sys.argv[2], "w") as err:
    status = subprocess.call([sys.argv[1]], stdin=subprocess.DEVNULL, stdout=writer, stderr=err)
sys.exit(128 - status if status < 0 else status)' "$program" "$err"
  status=$?
  [ "$status" -eq 141 ] || fail "exit status $status, expected death by SIGPIPE (141)"
  [ ! -s "$err" ] || fail "unexpected stderr: $(cat "$err")" ;;
file-limit-0)
  # A file that may hold nothing: the first write ends the program by
  # SIGXFSZ, as it does any program that keeps the signal's default action,
  # with nothing written anywhere.
  : >"$out"
  (ulimit -f 0 && exec env --default-signal=XFSZ "$program" >"$out" 2>"$err" </dev/null)
  status=$?
  [ "$status" -eq $((128 + $(kill -l XFSZ))) ] ||
    fail "exit status $status, expected death by SIGXFSZ ($((128 + $(kill -l XFSZ))))"
  [ ! -s "$out" ] || fail "stdout holds $(wc -c <"$out") bytes, expected none"
  [ ! -s "$err" ] || fail "unexpected stderr: $(cat "$err")" ;;
file-limit-*)
  # The write that crosses the limit is cut short, the next one fails, and
  # stdout is left full: the first bytes of the transcript, no more.
  held=${case#file-limit-}
  head -c "$held" /dev/zero >"$out"
  (trap '' XFSZ && ulimit -f 1 && exec "$program" >>"$out" 2>"$err" </dev/null)
  expect_write_error $? "File too large"
  { head -c "$held" /dev/zero && head -c $((1024 - held)) "$golden"; } | cmp - "$out" ||
    fail "stdout is not the first $((1024 - held)) bytes of $golden" ;;
writes-to-file)
  trace_writes >"$out" 2>"$err" </dev/null
  expect_writes $? ;;
writes-to-pipe)
  trace_writes 2>"$err" </dev/null | cat >"$out"
  expect_writes "${PIPESTATUS[0]}" ;;
writes-on-full-device)
  trace_writes >/dev/full 2>"$err" </dev/null
  expect_write_error $? "No space left on device"
  expect_one_error_write ;;
fails-at-*)
  # Write k of a normal run is line k of the transcript, so the lines before
  # the failed one are all that may reach stdout. A hostile allocator may fail
  # every allocation after the failed write (the report must need none), or
  # change errno on every allocation (the report must still name the write's).
  IFS=- read -r _ _ at errno mode <<<"$case"
  case $errno in
  ENOSPC) reason="No space left on device" ;;
  EIO) reason="Input/output error" ;;
  EFBIG) reason="File too large" ;;
  ESHUTDOWN) reason="Cannot send after transport endpoint shutdown" ;;
  *) fail "unknown error $errno" ;;
  esac
  allocator=()
  if [ -n "$mode" ]; then
    link_preload
    allocator=(-E LD_PRELOAD="$linked" -E LISTPRIORITYQUEUE_HOSTILE_ALLOCATOR="$mode")
  fi
  when=$(stdout_write "$at")
  trace_writes "${allocator[@]}" -e inject=write:error="$errno":when="$when" \
    >"$out" 2>"$err" </dev/null
  expect_write_error $? "$reason"
  head -n $((at - 1)) "$golden" | cmp - "$out" ||
    fail "stdout is not the first $((at - 1)) lines of $golden"
  expect_one_error_write ;;
*)
  fail "unknown case" ;;
esac
