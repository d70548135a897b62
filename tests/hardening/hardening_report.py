#!/usr/bin/python3
"""Checks a program's hardening as hardening-check reports it.

  hardening_report.py MATRIX PROGRAM|DEB

Runs hardening-check on PROGRAM (or on the program a .deb holds). Every
property it reports must be "yes", but for the Hardening-check lines that
MATRIX (.ci/matrix) names for this system (ci_matrix.this_entry) or for
every release,
each with its reason; and each line named there must be reported, word for
word, so that a stale one fails too.
"""

import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
import ci_matrix  # noqa: E402

FIELD = "Hardening-check"
# hardening-check judges at least these seven properties in every version.
FEWEST_PROPERTIES = 7


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def named_lines(matrix):
    """This system's release, as the documents name it, and the lines the
    matrix names for it."""
    try:
        entry = ci_matrix.this_entry(matrix)
        return entry["Release"][0], {said for said, _reason in ci_matrix.fields(matrix, FIELD, entry)}
    except ci_matrix.MissingEntry as missing:
        fail(str(missing))


def report(program):
    checked = subprocess.run(["hardening-check", program], capture_output=True, text=True)
    properties = [line.strip() for line in checked.stdout.split("\n")[1:] if re.match(r" \S.*: \S", line)]
    if len(properties) < FEWEST_PROPERTIES:
        fail(f"hardening-check reports too little on {program}:\n{checked.stdout}{checked.stderr}")
    return properties


def main(argv):
    if len(argv) != 3:
        fail(__doc__)
    matrix, program = argv[1:]
    release, named = named_lines(matrix)
    with tempfile.TemporaryDirectory() as unpacked:
        if program.endswith(".deb"):
            subprocess.run(["dpkg-deb", "-x", program, unpacked], check=True)
            program = os.path.join(unpacked, "usr/bin/ListPriorityQueue")
        properties = report(program)
    wrong = [line for line in properties if not line.endswith(": yes") and line not in named]
    stale = sorted(named - set(properties))
    if wrong or stale:
        fail(
            f"hardening-check on {program}, {release}:\n  "
            + "\n  ".join(properties)
            + "".join(f"\nnot yes, and not named in {matrix}: {line}" for line in wrong)
            + "".join(f"\nnamed in {matrix}, not reported: {line}" for line in stale)
        )
    print("\n".join(properties))


if __name__ == "__main__":
    main(sys.argv)
