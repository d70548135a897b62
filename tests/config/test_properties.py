#!/usr/bin/python3
"""Checks that every check of a tree has a label and none can skip.

Usage: test_properties.py CTEST BUILD CONFIG

A check passes or fails: none may turn an exit status or its output into a
skip, nor be disabled. GoogleTest's discovered cases carry CMake's own
pattern for GTEST_SKIP(), which no case of ours calls; any other pattern or
status fails.
"""

import json
import subprocess
import sys

GTEST_SKIPPED = "\\[  SKIPPED \\]"


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    ctest, build, config = sys.argv[1:]
    listing = subprocess.run(
        [ctest, "--test-dir", build, "-C", config, "--show-only=json-v1"],
        check=True, capture_output=True, text=True).stdout
    tests = json.loads(listing)["tests"]
    if not tests:
        sys.exit(f"{build} registers no checks")
    faults = []
    for test in tests:
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        name = test["name"]
        if not properties.get("LABELS"):
            faults.append(f"{name} has no label")
        for skip in ("SKIP_RETURN_CODE", "DISABLED"):
            if skip in properties:
                faults.append(f"{name} sets {skip} {properties[skip]}")
        pattern = properties.get("SKIP_REGULAR_EXPRESSION")
        if pattern and pattern != [GTEST_SKIPPED]:
            faults.append(f"{name} skips on output matching {pattern}")
    if faults:
        sys.exit("\n".join(faults))
    print(f"{len(tests)} checks, each labelled, none able to skip")


if __name__ == "__main__":
    main()
