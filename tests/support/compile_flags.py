#!/usr/bin/python3
"""Checks that a build compiles every source with the flags given.

Usage: compile_flags.py COMPILE_COMMANDS FLAG...

For what the linked program cannot show (stack clash protection leaves no
trace in a program without large frames), the compiler's command line is the
evidence: in COMPILE_COMMANDS, CMake's compilation database, every command
must pass each FLAG, and no later -fno- or -Wno- form may take it back (nor
-w silence every warning).
"""

import json
import shlex
import sys


def arguments(entry):
    if "arguments" in entry:
        return entry["arguments"]
    return shlex.split(entry["command"])


def negation(flag):
    if flag.startswith(("-f", "-W")):
        return flag[:2] + "no-" + flag[2:]
    return None


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    database, flags = sys.argv[1], sys.argv[2:]
    with open(database, encoding="utf-8") as f:
        entries = json.load(f)
    if not entries:
        sys.exit(f"{database} holds no compile command")
    missing = []
    for entry in entries:
        args = arguments(entry)
        output = args[args.index("-o") + 1] if "-o" in args else entry["file"]
        for flag in flags:
            given = [a for a in args if a in (flag, negation(flag))]
            if not given or given[-1] != flag or (flag.startswith("-W") and "-w" in args):
                missing.append(f"{output} is compiled without {flag}")
    if missing:
        sys.exit("\n".join(missing))
    print(f"{len(entries)} compile commands, each with {' '.join(flags)}")


if __name__ == "__main__":
    main()
