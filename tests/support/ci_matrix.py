#!/usr/bin/python3
"""The one reader of .ci/matrix, CI's entries of what differs by release.

  ci_matrix.py fields MATRIX RELEASE FIELD
      what each FIELD line of RELEASE's entry ("Debian 13") and of the entry
      for every release says, one a line, without its reason
  ci_matrix.py lanes MATRIX [FIELD]
      the name of each entry's lane, one a line, in order, with what its
      first FIELD line says after a space where FIELD is given
  ci_matrix.py entry MATRIX LANE DIRECTORY
      writes what the first line of each field of LANE's entry says, without
      its reason, to DIRECTORY/FIELD, for a lane's testbed, where no Python
      may be
  ci_matrix.py check MATRIX LANE-SCRIPT
      every lane's entry has the fields a lane reads, its Kind one that
      LANE-SCRIPT (.ci/lane.sh) has a script for, and each field's entry file
      what its line says without the reason

Python imports it (with tests/support/ on sys.path) for `fields`; it raises
MissingEntry when the matrix has no entry for the release or lane, or a
Lintian or Hardening-check line of it gives no reason.
"""

import os
import re
import sys
import tempfile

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


def said(value):
    """What a line says, without the reason after " | "."""
    return value.partition(" | ")[0].strip()


def fields(matrix, release, field):
    """(what, why) of each FIELD line of RELEASE's entry and of every
    release's; why is "" where the line gives no reason."""
    chosen = [entry for entry in entries(matrix) if entry.get("Release") == [release]]
    if not chosen:
        raise MissingEntry(f"{matrix}: no entry for {release}: add one")
    chosen += [entry for entry in entries(matrix) if entry.get("Release") == [EVERY_RELEASE]]
    found = []
    for entry in chosen:
        for value in entry.get(field, []):
            what, _, why = value.partition(" | ")
            if field in REASONED and not why.strip():
                raise MissingEntry(f"{matrix}: {release}'s {field} line {what!r} gives no reason after ' | '")
            found.append((what.strip(), why.strip()))
    return found


# The fields every lane reads of its entry.
LANE_FIELDS = ("Lane", "Suite", "Release", "Kind", "CMake", "Compilers", "Tests")


def lanes(matrix, field=None):
    return [entry["Lane"][0] + (f" {said(entry.get(field, [''])[0])}" if field else "")
            for entry in entries(matrix) if "Lane" in entry]


def check(matrix, lane_script):
    with open(lane_script, encoding="utf-8") as f:
        kinds = {kind for found in re.findall(r"^([a-z-]+(?: \| [a-z-]+)*)\) script=", f.read(), re.M)
                 for kind in found.split(" | ")}
    names = lanes(matrix)
    if not names:
        raise MissingEntry(f"{matrix}: no entry has a Lane")
    for found in entries(matrix):
        if "Lane" not in found:
            continue
        missing = [field for field in LANE_FIELDS if field not in found]
        if missing:
            raise MissingEntry(f"{matrix}: the lane {found['Lane'][0]} has no {', '.join(missing)} line")
        if said(found["Kind"][0]) not in kinds:
            raise MissingEntry(f"{matrix}: the lane {found['Lane'][0]}'s Kind {found['Kind'][0]!r} is none that "
                               f"{lane_script} runs ({', '.join(sorted(kinds))})")
    with tempfile.TemporaryDirectory() as scratch:
        for name in names:
            entry(matrix, name, os.path.join(scratch, name))
            for field in os.listdir(os.path.join(scratch, name)):
                with open(os.path.join(scratch, name, field), encoding="utf-8") as f:
                    if " | " in f.read():
                        raise MissingEntry(f"{matrix}: the lane {name}'s {field} file holds a reason")


def entry(matrix, lane, directory):
    chosen = [found for found in entries(matrix) if found.get("Lane") == [lane]]
    if len(chosen) != 1:
        raise MissingEntry(f"{matrix}: no one entry for the lane {lane}")
    os.makedirs(directory, exist_ok=True)
    for field, values in chosen[0].items():
        with open(os.path.join(directory, field), "w", encoding="utf-8") as f:
            f.write(said(values[0]) + "\n")


def main(argv):
    try:
        if len(argv) == 5 and argv[1] == "fields":
            for what, _why in fields(*argv[2:]):
                print(what)
        elif len(argv) in (3, 4) and argv[1] == "lanes":
            print("\n".join(lanes(*argv[2:])))
        elif len(argv) == 4 and argv[1] == "check":
            check(*argv[2:])
        elif len(argv) == 5 and argv[1] == "entry":
            entry(*argv[2:])
        else:
            sys.exit(__doc__)
    except MissingEntry as missing:
        sys.exit(str(missing))


if __name__ == "__main__":
    main(sys.argv)
