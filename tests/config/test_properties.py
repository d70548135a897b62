#!/usr/bin/python3
"""Checks that every check of a tree has a label and none can skip.

Usage: test_properties.py CTEST BUILD CONFIG HACKING

A check passes or fails: none may turn an exit status or its output into a
skip, nor be disabled. GoogleTest's discovered cases carry CMake's own
pattern for GTEST_SKIP(), which CTest cannot take off again (a second
pattern is added to the first); each binary they run must therefore fail a
case that skips, so that the pattern never matches: run with
LISTPRIORITYQUEUE_SKIP_PROBE set, its probe case must skip and fail
(tests/gtest_main_failing_skips.cpp). Any other skip pattern or status fails. A check passes on its exit status: WILL_FAIL, or a
PASS_REGULAR_EXPRESSION (under which CTest ignores the status), would let it
pass whatever it found, so only the checks named below, which judge a
command's message, may set one. Every check carries its own timeout, so that
a plain `ctest --test-dir` stops one that hangs. The tree's labels are
exactly those of HACKING's table, so that no label vanishes unnoticed.
"""

import json
import os
import re
import subprocess
import sys

GTEST_SKIPPED = "\\[  SKIPPED \\]"
JUDGED_BY_OUTPUT = {
    "install.debian-version",
}


def documented_labels(hacking):
    with open(hacking, encoding="utf-8") as f:
        text = f.read()
    section = re.search(r"^## Labels\n(.*?)^## ", text, re.S | re.M)
    if not section:
        sys.exit(f"{hacking}: no Labels section")
    return set(re.findall(r"^\| `([^`]+)` \|", section.group(1), re.M))


def fails_a_skip(binary):
    """Whether `binary` fails its skipping probe case, and never reports a skip."""
    probe = subprocess.run(
        [binary, "--gtest_filter=SkipProbe.Skips"],
        env={**os.environ, "LISTPRIORITYQUEUE_SKIP_PROBE": "1"},
        capture_output=True, text=True, check=False)
    output = probe.stdout + probe.stderr
    return (probe.returncode != 0 and "[  FAILED  ] SkipProbe.Skips" in output
            and not re.search(GTEST_SKIPPED, output))


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    ctest, build, config, hacking = sys.argv[1:]
    listing = subprocess.run(
        [ctest, "--test-dir", build, "-C", config, "--show-only=json-v1"],
        check=True, capture_output=True, text=True).stdout
    tests = json.loads(listing)["tests"]
    if not tests:
        sys.exit(f"{build} registers no checks")
    faults = []
    labels = set()
    gtest_binaries = set()
    for test in tests:
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        name = test["name"]
        if not properties.get("LABELS"):
            faults.append(f"{name} has no label")
        labels.update(properties.get("LABELS", []))
        for skip in ("SKIP_RETURN_CODE", "DISABLED"):
            if skip in properties:
                faults.append(f"{name} sets {skip} {properties[skip]}")
        pattern = properties.get("SKIP_REGULAR_EXPRESSION")
        if pattern == [GTEST_SKIPPED]:
            gtest_binaries.add(test["command"][0])
        elif pattern:
            faults.append(f"{name} skips on output matching {pattern}")
        if not properties.get("TIMEOUT"):
            faults.append(f"{name} has no timeout of its own")
        if properties.get("WILL_FAIL"):
            faults.append(f"{name} sets WILL_FAIL")
        if "PASS_REGULAR_EXPRESSION" in properties and name not in JUDGED_BY_OUTPUT:
            faults.append(f"{name} passes on its output, whatever its exit status")
    for binary in sorted(gtest_binaries):
        if not fails_a_skip(binary):
            faults.append(f"{binary}: a case that calls GTEST_SKIP() does not fail,"
                          f" so CTest would skip it on {GTEST_SKIPPED}")
    documented = documented_labels(hacking)
    if labels != documented:
        faults.append(f"labels {sorted(labels - documented)} are not in {hacking}'s table,"
                      f" {sorted(documented - labels)} of its table have no check here")
    if faults:
        sys.exit("\n".join(faults))
    print(f"{len(tests)} checks, each labelled with a label {hacking} names, none able to skip")


if __name__ == "__main__":
    main()
