#!/usr/bin/python3
"""This tree's context for its checks: the file the tree wrote when
configuring (listpriorityqueue_write_check_context), which ctest names to
every check in LISTPRIORITYQUEUE_CONTEXT. By hand:

  LISTPRIORITYQUEUE_CONTEXT=build/dev/checks/context-Debug.json SCRIPT MODE

Python imports it (with tests/support/ on sys.path); `context()` raises
MissingContext, naming the fix, where the variable or the file is missing,
and `fact(KEY)` where the key is. The shell checks (check_context.sh) and the
CMake scripts (cmake/listpriorityqueue_script_arguments.cmake) run it:

  check_context.py KEY    prints the value of KEY, or fails naming the fix
"""

import json
import os
import sys

VARIABLE = "LISTPRIORITYQUEUE_CONTEXT"


class MissingContext(LookupError):
    """No context file is named, or it cannot be read."""


def context():
    """The context's facts, by key: source, build, golden, program..."""
    path = os.environ.get(VARIABLE)
    if not path:
        raise MissingContext(f"{VARIABLE} names no context file: run the check by ctest, or set "
                             f"{VARIABLE}=BUILD/checks/context-CONFIG.json of a configured tree")
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError) as error:
        raise MissingContext(f"{VARIABLE}={path}: {error}: configure the tree (cmake --preset dev)") from None


def fact(key):
    """The context's value of KEY."""
    facts = context()
    if key not in facts:
        raise MissingContext(f"{os.environ[VARIABLE]} has no {key}: configure the tree again "
                             f"(cmake --preset dev), or add {key} to listpriorityqueue_write_check_context")
    return facts[key]


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: check_context.py KEY")
    try:
        print(fact(sys.argv[1]))
    except MissingContext as missing:
        sys.exit(str(missing))
