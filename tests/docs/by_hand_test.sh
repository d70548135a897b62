#!/usr/bin/env bash
# Runs HACKING's block that runs a check's script by hand (the block after
# the marker LISTPRIORITYQUEUE_BLOCK names) as written, in SCRATCH: there the
# context file the block names is this tree's, and tests/ the sources'.
# Usage: by_hand_test.sh SCRATCH
set -euo pipefail
scratch=${1:?usage: by_hand_test.sh SCRATCH}
support=$(dirname "$(realpath "$0")")/../support
# shellcheck source=tests/support/scratch.sh
source "$support/scratch.sh"
# shellcheck source=tests/support/check_context.sh
source "$support/check_context.sh"
source=$(context source)
block=$(/usr/bin/python3 "$support/markdown_parts.py" block "$source/HACKING.md" \
  "${LISTPRIORITYQUEUE_BLOCK:?names the marker of the block to run}" sh)
named=$(sed -n 's/^LISTPRIORITYQUEUE_CONTEXT=\([^ ]*\) .*/\1/p' <<<"$block")
[ -n "$named" ] || { echo "HACKING's block names no LISTPRIORITYQUEUE_CONTEXT=FILE: name one" >&2; exit 1; }
remove_scratch "$scratch"
mkdir -p "$scratch/$(dirname "$named")"
ln -s "$LISTPRIORITYQUEUE_CONTEXT" "$scratch/$named"
ln -s "$source/tests" "$scratch/tests"
(cd "$scratch" && env -u LISTPRIORITYQUEUE_CONTEXT bash -euo pipefail -c "$block")
