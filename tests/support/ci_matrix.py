#!/usr/bin/python3
"""The one reader of .ci/matrix, CI's entries of what differs by release.

  ci_matrix.py fields MATRIX FIELD
      what each line of FIELD in this system's entry and in the entry for
      every release says, one a line, without its reason: the entry whose
      Lane LISTPRIORITYQUEUE_CI_ENTRY names, which must have this system's
      Os-release (os-release's ID and VERSION_CODENAME, "debian trixie"),
      or else the one entry with that Os-release
  ci_matrix.py lanes MATRIX [FIELD]
      the name of each entry's lane, one a line, in order, with what its
      first FIELD line says after a space where FIELD is given
  ci_matrix.py entry MATRIX LANE DIRECTORY
      writes what the first line of each field of LANE's entry says, without
      its reason, to DIRECTORY/FIELD, for a lane's testbed, where no Python
      may be
  ci_matrix.py check MATRIX LANE-SCRIPT
      the matrix is deb822 with no field twice in an entry and none that
      FIELDS does not know; every lane's entry has the fields a lane reads,
      its Kind one that LANE-SCRIPT (.ci/lane.sh) has a script for, its
      Lintian and Hardening-check lines each with a reason, and each
      field's entry file what its line says without the reason; no two
      entries share an Os-release, but those of the suites whose os-release
      is one (testing and unstable)

Python imports it (with tests/support/ on sys.path) for `fields` and
`this_entry`; they raise MissingEntry, naming the fix, when the matrix has no
one entry for this system, or a Lintian or Hardening-check line of it gives
no reason.
"""

import os
import platform
import re
import sys
import tempfile

from debian._deb822_repro import parse_deb822_file
from debian._deb822_repro.types import SyntaxOrParseError
from debian.deb822 import Deb822

EVERY_RELEASE = "every release"
# Fields whose every line must give its reason.
REASONED = ("Lintian", "Hardening-check")


class MissingEntry(LookupError):
    """The matrix has no one entry for this system, or is not as its
    readers need; the message names the fix."""


# Every field an entry may have; the matrix's header says what each holds.
FIELDS = ("Lane", "Suite", "Apt-option", "Release", "Os-release", "Kind", "CMake", "Compilers", "Tests", "Lintian",
          "Hardening-check")


def entries(matrix):
    """Each entry, a dict of each field's lines in order: a multi-line
    field's continuation lines, or a field's one line."""
    with open(matrix, encoding="utf-8") as f:
        paragraphs = list(Deb822.iter_paragraphs(f, use_apt_pkg=False))
    return [{field: [line.strip() for line in value.split("\n") if line.strip()]
             for field, value in paragraph.items()} for paragraph in paragraphs]


def valid(matrix):
    """The matrix is deb822, each field once in an entry, and every field
    one that FIELDS knows. Deb822 reads what it can and drops the rest, so
    python3-debian's strict parser judges the syntax."""
    with open(matrix, encoding="utf-8") as f:
        lines = f.readlines()
    try:
        parsed = parse_deb822_file(lines, accept_files_with_error_tokens=False,
                                   accept_files_with_duplicated_fields=False)
    except (ValueError, SyntaxOrParseError) as error:
        raise MissingEntry(f"{matrix} is not deb822 ({error}): write each entry's lines as \"Field: value\", "
                           "a field once in an entry, its further lines indented (a field's continuation "
                           "lines), \"#\" lines comments") from None
    for paragraph in parsed:
        for field in paragraph:
            if field not in FIELDS:
                raise MissingEntry(f"{matrix}: an entry has the field {field!r}, which no reader knows: "
                                   f"use one of {', '.join(FIELDS)}, or add it to FIELDS in {__file__} "
                                   "and to the matrix's header")


def said(value):
    """What a line says, without the reason after " | "."""
    return value.partition(" | ")[0].strip()


# The environment variable that names a system's entry by its Lane, where
# its os-release does not tell it (CI's lanes set it always).
NAMED = "LISTPRIORITYQUEUE_CI_ENTRY"
# The suites of Debian in the making: testing and unstable share base-files,
# so their os-release is one (VERSION_CODENAME the next release's, no
# VERSION_ID). Their entries alone may share an Os-release.
SHARED_OS_RELEASE_SUITES = ("sid", "unstable", "testing")


def os_release():
    """This system's key, as an entry's Os-release gives it: os-release's ID
    and VERSION_CODENAME."""
    found = platform.freedesktop_os_release()
    return f"{found.get('ID', '')} {found.get('VERSION_CODENAME', '')}".strip()


def this_entry(matrix, key=None, named=None):
    """The entry of the system whose os-release key is KEY (this one's by
    default): the entry whose Lane NAMED gives (the environment's
    LISTPRIORITYQUEUE_CI_ENTRY by default), which must have that key, or
    else the one entry with that key."""
    key = os_release() if key is None else key
    named = os.environ.get(NAMED, "") if named is None else named
    found = entries(matrix)
    if named:
        chosen = [entry for entry in found if entry.get("Lane") == [named]]
        if not chosen:
            raise MissingEntry(f"{matrix}: no entry has the Lane {named!r}, which {NAMED} names: "
                               f"mend {NAMED}, or unset it")
        if chosen[0].get("Os-release") != [key]:
            raise MissingEntry(f"{matrix}: the lane {named}'s Os-release is {' '.join(chosen[0].get('Os-release', ['none']))!r}; "
                               f"this system's os-release says {key!r}: mend the entry's Os-release, or {NAMED}")
        return chosen[0]
    chosen = [entry for entry in found if entry.get("Os-release") == [key]]
    if not chosen:
        raise MissingEntry(f"{matrix}: no entry has this system's Os-release, {key!r} (os-release's ID and "
                           "VERSION_CODENAME): add one")
    if len(chosen) > 1:
        lanes_found = [entry["Lane"][0] for entry in chosen]
        raise MissingEntry(f"{matrix}: the lanes {', '.join(lanes_found)} share this system's Os-release, {key!r}, "
                           f"as Debian testing and unstable do: name this system's entry by its Lane, "
                           f"{NAMED}={lanes_found[0]} (or another of them) in the environment")
    return chosen[0]


def fields(matrix, field, entry=None):
    """(what, why) of each line of FIELD in ENTRY (this system's by default)
    and in the entry for every release; why is "" where the line gives no
    reason."""
    entry = this_entry(matrix) if entry is None else entry
    chosen = [entry] + [found for found in entries(matrix) if found.get("Release") == [EVERY_RELEASE]]
    lines = []
    for found in chosen:
        for value in found.get(field, []):
            what, _, why = value.partition(" | ")
            if field in REASONED and not why.strip():
                raise MissingEntry(f"{matrix}: {found['Release'][0]}'s {field} line {what!r} gives no reason "
                                   "after ' | '")
            lines.append((what.strip(), why.strip()))
    return lines


# The fields every lane reads of its entry.
LANE_FIELDS = ("Lane", "Suite", "Release", "Kind", "CMake", "Compilers", "Tests")


def lanes(matrix, field=None):
    return [entry["Lane"][0] + (f" {said(entry.get(field, [''])[0])}" if field else "")
            for entry in entries(matrix) if "Lane" in entry]


def check(matrix, lane_script):
    valid(matrix)
    with open(lane_script, encoding="utf-8") as f:
        kinds = {kind for found in re.findall(r"^([a-z-]+(?: \| [a-z-]+)*)\) script=", f.read(), re.M)
                 for kind in found.split(" | ")}
    names = lanes(matrix)
    if not names:
        raise MissingEntry(f"{matrix}: no entry has a Lane")
    twice = sorted({name for name in names if names.count(name) > 1})
    if twice:
        raise MissingEntry(f"{matrix}: more than one entry has the Lane {', '.join(twice)}: give each its own")
    for found in entries(matrix):
        if "Lane" not in found:
            continue
        missing = [field for field in LANE_FIELDS if field not in found]
        if missing:
            raise MissingEntry(f"{matrix}: the lane {found['Lane'][0]} has no {', '.join(missing)} line")
        if said(found["Kind"][0]) not in kinds:
            raise MissingEntry(f"{matrix}: the lane {found['Lane'][0]}'s Kind {found['Kind'][0]!r} is none that "
                               f"{lane_script} runs ({', '.join(sorted(kinds))})")
    keys = {}
    for found in entries(matrix):
        for key in found.get("Os-release", []):
            if len(key.split()) != 2:
                raise MissingEntry(f"{matrix}: the Os-release {key!r} is not os-release's ID and VERSION_CODENAME, "
                                   "as \"debian trixie\"")
            keys.setdefault(key, []).append(found)
    for key, sharing in keys.items():
        suites = [said(found.get("Suite", [""])[0]) for found in sharing]
        if len(sharing) > 1 and not set(suites) <= set(SHARED_OS_RELEASE_SUITES):
            raise MissingEntry(f"{matrix}: the entries of {', '.join(found['Release'][0] for found in sharing)} "
                               f"have one Os-release, {key!r}: give each its system's (only the suites "
                               f"{', '.join(SHARED_OS_RELEASE_SUITES)} share theirs)")
    for found in entries(matrix):
        if "Lane" in found:
            for field in REASONED:
                fields(matrix, field, found)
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
        if len(argv) == 4 and argv[1] == "fields":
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
