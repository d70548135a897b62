#!/usr/bin/python3
"""The checks' reader of .ci/matrix, CI's entries of what differs by release.

  ci_matrix.py MATRIX RELEASE FIELD
      what each FIELD line of RELEASE's entry ("Debian 13") and of the entry
      for every release says, one a line, without its reason

Python imports it (with tests/support/ on sys.path) for `fields`; it raises
MissingEntry when the matrix has no entry for the release, or a Lintian or
Hardening-check line of it gives no reason.
"""

import sys

EVERY_RELEASE = "every release"
# Fields whose every line must give its reason.
REASONED = ("Lintian", "Hardening-check")


class MissingEntry(LookupError):
    """The matrix has no entry for the release."""


def entries(matrix):
    """Each entry, a dict of each field's values in order."""
    with open(matrix, encoding="utf-8") as f:
        text = f.read()
    found = []
    for paragraph in text.split("\n\n"):
        entry = {}
        for line in paragraph.split("\n"):
            if line and not line.startswith("#"):
                field, _, value = line.partition(": ")
                entry.setdefault(field, []).append(value.strip())
        if entry:
            found.append(entry)
    return found


def fields(matrix, release, field):
    """(what, why) of each FIELD line of RELEASE's entry and of every
    release's; why is "" where the line gives no reason."""
    chosen = [entry for entry in entries(matrix) if entry.get("Release") == [release]]
    if not chosen:
        raise MissingEntry(f"{matrix}: no entry for {release}: add one")
    chosen += [entry for entry in entries(matrix) if entry.get("Release") == [EVERY_RELEASE]]
    said = []
    for entry in chosen:
        for value in entry.get(field, []):
            what, _, why = value.partition(" | ")
            if field in REASONED and not why.strip():
                raise MissingEntry(f"{matrix}: {release}'s {field} line {what!r} gives no reason after ' | '")
            said.append((what.strip(), why.strip()))
    return said


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    try:
        for what, _why in fields(*argv[1:]):
            print(what)
    except MissingEntry as missing:
        sys.exit(str(missing))


if __name__ == "__main__":
    main(sys.argv)
