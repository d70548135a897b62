#!/usr/bin/env bash
# require.sh runs the command when every tool is there, skips (77) when one
# is missing, and fails (1) instead where LISTPRIORITYQUEUE_NO_SKIP is set.
# Usage: require_test.sh REQUIRE_SH
set -u
require=$1
status=0
check() { # EXPECTED NO_SKIP TOOL...: require.sh TOOL... -- exit 5 exits EXPECTED
  local expected=$1 no_skip=$2 got
  shift 2
  LISTPRIORITYQUEUE_NO_SKIP=$no_skip bash "$require" "$@" -- sh -c 'exit 5' >/dev/null 2>&1
  got=$?
  [ "$got" -eq "$expected" ] || {
    echo "require.sh $* with LISTPRIORITYQUEUE_NO_SKIP='$no_skip' exited $got, expected $expected"
    status=1
  }
}
check 5 "" sh
check 5 1 sh
check 77 "" sh no-such-tool
check 1 1 sh no-such-tool
check 1 1 no-such-tool
exit "$status"
