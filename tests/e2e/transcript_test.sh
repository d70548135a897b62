#!/usr/bin/env bash
# Runs the demonstration program one way and checks what it does.
# Usage: transcript_test.sh CASE PROGRAM GOLDEN [LAUNCHER [PRELOAD]]
# LAUNCHER is write_faults, which sees each write to descriptors 1 and 2 and
# can fail one, for the cases writes-* and fails-at-*; PRELOAD is the hostile
# allocator. CASE fails-at-N-ERRNO[-MODE] makes the program's Nth write to
# stdout fail with ERRNO (a name, or 4000, a number that names no error), with
# PRELOAD in MODE if one is named;
# file-limit-N runs it on a file that holds N bytes and may hold 1024 with
# SIGXFSZ ignored; file-limit-0 on a file that may hold nothing, with SIGXFSZ
# at its default action.
# Exits 0 on a pass, 1 on a failure. Needs, besides coreutils, Debian's
# locales and libc-l10n packages for `environment` (a German locale built by
# localedef from the locales package's sources, with the C library's German
# messages) and /usr/bin/python3 for closed-pipe.
set -u
case=$1 program=$2 golden=$3 launcher=${4:-} preload=${5:-}
dir=$(mktemp -d) || exit 1
links=
trap 'rm -rf "$dir" ${links:+"$links"}' EXIT
out=$dir/stdout err=$dir/stderr log=$dir/writes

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
  [ "$1" -eq 1 ] || fail "exit status $1, expected 1; stderr was: $(cat "$err")"
  printf 'ListPriorityQueue: write error: %s\n' "$2" | cmp - "$err" ||
    fail "stderr was: $(cat "$err")"
}

# Runs the program under the launcher, its writes logged to $log; any
# arguments before the program's go to the launcher (--fail N ERRNO) or to
# env (variables to set).
run_logged() {
  local faults=()
  if [ "${1:-}" = --fail ]; then
    faults=("$2" "$3")
    shift 3
  fi
  [ -n "$launcher" ] || fail "no launcher given"
  "$launcher" "$log" "${faults[@]}" -- env "$@" "$program"
}

# Exactly one write to stderr, as write(2), and nothing else on it.
expect_one_error_write() {
  count=$(grep -c '^2 ' "$log")
  writes=$(grep -c '^2 [0-9]*$' "$log")
  if [ "$count" -ne 1 ] || [ "$writes" -ne 1 ]; then
    fail "$count writes to stderr ($writes by write(2)), expected one write(2)"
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

# The golden transcript went out as 21 write(2) calls on stdout, one a line:
# each line of the golden, its newline included, then the unfinished last.
expect_writes() {
  [ "$1" -eq 0 ] || fail "exit status $1, expected 0"
  cmp "$golden" "$out" || fail "stdout differs from $golden"
  LC_ALL=C awk -v size="$(wc -c <"$golden")" '{ line[NR] = length($0) + 1 }
    END { for (i = 1; i < NR; ++i) { print "1", line[i]; size -= line[i] }
          print "1", size }' "$golden" >"$dir/expected"
  grep '^1 ' "$log" | cmp -s "$dir/expected" - ||
    fail "writes to stdout were: $(grep '^1 ' "$log" | cut -d' ' -f2- | paste -sd,)" \
      "expected one per line: $(cut -d' ' -f2 "$dir/expected" | paste -sd,)"
  ! grep -q '^2 ' "$log" || fail "writes to stderr: $(grep '^2 ' "$log" | paste -sd,)"
}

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
  # A German locale built for this run: the program must not take the
  # environment's locale, so its bytes and its error line stay the same. The
  # locale is first shown to work: printf, which takes it, names the C
  # library's cause in German.
  localedef -i de_DE -f UTF-8 "$dir/de_DE.UTF-8" ||
    fail "cannot build the de_DE.UTF-8 locale (needs Debian's locales package)"
  german=(env -i LOCPATH="$dir" LC_ALL=de_DE.UTF-8 POSIXLY_CORRECT=1)
  translated=$("${german[@]}" /usr/bin/printf x 2>&1 >/dev/full)
  case $translated in
  *"No space left on device")
    fail "the built locale leaves the C library's messages in English" \
      "(needs Debian's libc-l10n package): printf said \"$translated\"" ;;
  esac
  "${german[@]}" "$program" >"$out" 2>"$err" </dev/null
  expect_transcript $?
  "${german[@]}" "$program" >/dev/full 2>"$err" </dev/null
  expect_write_error $? "No space left on device" ;;
pipe)
  "$program" 2>"$err" </dev/null | cat >"$out"
  expect_transcript "${PIPESTATUS[0]}" ;;
full-device)
  "$program" >/dev/full 2>"$err" </dev/null
  expect_write_error $? "No space left on device" ;;
closed-stdout)
  # The case needs descriptor 1 closed when main starts. A library preloaded
  # into the test run (libfaketime, say) may open a file before then, which
  # takes descriptor 1, so the program runs without LD_PRELOAD; a shell
  # started the same way shows whether anything else still takes it.
  if env -u LD_PRELOAD sh -c '[ -e /proc/self/fd/1 ]' >&-; then
    fail "descriptor 1 is taken before main when stdout is closed," \
      "even with LD_PRELOAD unset"
  fi
  env -u LD_PRELOAD "$program" >&- 2>"$err" </dev/null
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
  run_logged >"$out" 2>"$err" </dev/null
  expect_writes $? ;;
writes-to-pipe)
  run_logged 2>"$err" </dev/null | cat >"$out"
  expect_writes "${PIPESTATUS[0]}" ;;
writes-on-full-device)
  run_logged >/dev/full 2>"$err" </dev/null
  expect_write_error $? "No space left on device"
  expect_one_error_write ;;
fails-at-*)
  # Write k of a normal run is line k of the transcript, so the lines before
  # the failed one are all that may reach stdout, though the writes after it
  # would reach the file. A hostile allocator may end the program at any
  # allocation after the failed write (the report must need none), or change
  # errno on every allocation (the report must still name the write's).
  IFS=- read -r _ _ at errno mode <<<"$case"
  case $errno in
  ENOSPC) reason="No space left on device" ;;
  EIO) reason="Input/output error" ;;
  EFBIG) reason="File too large" ;;
  ESHUTDOWN) reason="Cannot send after transport endpoint shutdown" ;;
  4000) reason="Unknown error 4000" ;; # a number that names no error
  *) fail "unknown error $errno" ;;
  esac
  allocator=()
  if [ -n "$mode" ]; then
    [ -n "$preload" ] || fail "no hostile allocator given"
    link_preload
    # A program that loads AddressSanitizer's runtime as a library needs it
    # first; the allocator then hooks the runtime's allocator.
    runtime=$(ldd "$program" | sed -n 's/^[[:space:]]*libasan[^ ]* => \([^ ]*\) .*/\1/p')
    allocator=(LD_PRELOAD="${runtime:+$runtime:}$linked"
      LISTPRIORITYQUEUE_HOSTILE_ALLOCATOR="$mode"
      LISTPRIORITYQUEUE_HOSTILE_ALLOCATOR_RECORD="$dir/fired")
  fi
  run_logged --fail "$at" "$errno" "${allocator[@]}" >"$out" 2>"$err" </dev/null
  expect_write_error $? "$reason"
  # The allocator records its mode at exit once the mode has acted on the run
  # (see hostile_allocator.cpp): without it, the case proved nothing.
  if [ -n "$mode" ]; then
    printf '%s\n' "$mode" | cmp -s - "$dir/fired" ||
      fail "the hostile allocator's mode $mode never fired"
  fi
  head -n $((at - 1)) "$golden" | cmp - "$out" ||
    fail "stdout is not the first $((at - 1)) lines of $golden"
  failed=$(grep '^1 ' "$log" | grep -n ' failed$' | cut -d: -f1 | paste -sd,)
  [ "$failed" = "$at" ] ||
    fail "write $at to stdout was not the one failed: $(grep '^1 ' "$log" | paste -sd,)"
  expect_one_error_write ;;
*)
  fail "unknown case" ;;
esac
