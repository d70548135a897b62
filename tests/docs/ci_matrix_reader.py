#!/usr/bin/python3
"""The matrix's reader refuses each fault a hand could make in .ci/matrix,
and finds each system's entry by its Os-release.

  ci_matrix_reader.py MATRIX LANE-SCRIPT

MATRIX must pass `ci_matrix.py check`. Each fault below changes one thing in
a copy of it, which the check must then refuse with a message that names
the fix. Each system below, an os-release key and the Lane that
LISTPRIORITYQUEUE_CI_ENTRY names, must get its entry, or a refusal naming
the fix, from a copy without any Debian testing entry and from one with a
testing entry beside unstable's, whose os-release is unstable's.
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
import ci_matrix  # noqa: E402

# (what is wrong, the text it is, the text it becomes, what the refusal says)
FAULTS = (
    ("a field given twice in an entry", "Lane: debian-13\n", "Lane: debian-13\nLane: debian-14\n",
     "a field once in an entry"),
    ("two entries with one Lane", "Lane: debian-13\n", "Lane: debian-12\n", "give each its own"),
    ("a field repeated for its next line, not continued", "\n redundant-priority-optional-field",
     "\nLintian: redundant-priority-optional-field", "a field once in an entry"),
    ("a line that is no field", "Kind: debian\n", "Kind debian\n", "write each entry's lines"),
    ("a continuation line outside a field", "Lane: debian-12\n", " debian-12\nLane: debian-12\n",
     "its further lines indented"),
    ("a field no reader knows", "Lintian:\n newer", "Lintians:\n newer", "add it to FIELDS"),
    ("two releases with one Os-release", "Os-release: debian trixie\n", "Os-release: debian bookworm\n",
     "give each its system's"),
    ("an Os-release without its codename", "Os-release: debian trixie\n", "Os-release: debian\n",
     "is not os-release's ID and VERSION_CODENAME"),
    ("a Lintian line without its reason", " newer-standards-version | Standards-Version is",
     " newer-standards-version Standards-Version is", "gives no reason"),
)

# Debian testing, as one entry: unstable's, but for its lane, suite and name.
TESTING = "\n\nLane: debian-testing\nSuite: testing\nRelease: Debian testing\n"

# (the matrix: without any testing entry, or with TESTING; os-release key;
#  the Lane named; the lane found, or None and what the refusal says)
SYSTEMS = (
    ("without testing", "debian bookworm", "", "debian-12", None),
    ("without testing", "debian trixie", "", "debian-13", None),
    ("without testing", "debian forky", "", "debian-unstable", None),
    ("without testing", "debian forky", "debian-unstable", "debian-unstable", None),
    ("without testing", "ubuntu noble", "", None, "add one"),
    ("without testing", "debian", "", None, "add one"),
    ("without testing", "debian forky", "debian-13", None, "mend the entry's Os-release"),
    ("without testing", "debian trixie", "debian-14", None, "no entry has the Lane"),
    ("with testing", "debian forky", "", None, "LISTPRIORITYQUEUE_CI_ENTRY=debian-unstable"),
    ("with testing", "debian forky", "debian-testing", "debian-testing", None),
    ("with testing", "debian forky", "debian-unstable", "debian-unstable", None),
    ("with testing", "debian trixie", "debian-testing", None, "mend the entry's Os-release"),
    ("with testing", "debian trixie", "", "debian-13", None),
)


def refusal(matrix, lane_script):
    """What `check` says of MATRIX, or None where it passes."""
    try:
        ci_matrix.check(matrix, lane_script)
    except ci_matrix.MissingEntry as refused:
        return str(refused)
    return None


def without_testing(text):
    """TEXT without the entries of Debian testing, whose os-release is
    unstable's, so that each key is one entry's."""
    return "\n\n".join(entry for entry in text.split("\n\n") if "\nSuite: testing\n" not in entry)


def with_testing(text):
    """TEXT with one Debian testing entry, unstable's fields but its own."""
    text = without_testing(text)
    unstable = next(entry for entry in text.split("\n\n") if "\nSuite: sid\n" in entry)
    kept = [line for line in unstable.split("\n") if not line.startswith(("Lane:", "Suite:", "Release:"))]
    return text.rstrip("\n") + TESTING + "\n".join(kept) + "\n"


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    matrix, lane_script = argv[1:]
    with open(matrix, encoding="utf-8") as f:
        text = f.read()
    said = refusal(matrix, lane_script)
    if said:
        sys.exit(f"{matrix} itself is refused, so no case can be judged: {said}")
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        changed = os.path.join(scratch, "matrix")
        for what, before, after, fix in FAULTS:
            if before not in text:
                failures.append(f"{what}: {matrix} no longer holds {before!r}; mend the case in {__file__}")
                continue
            with open(changed, "w", encoding="utf-8") as f:
                f.write(text.replace(before, after, 1))
            said = refusal(changed, lane_script)
            if said is None:
                failures.append(f"{what}: the check passes")
            elif fix not in said:
                failures.append(f"{what}: the refusal does not say {fix!r}: {said}")
        fixtures = {}
        for which, make in (("without testing", without_testing), ("with testing", with_testing)):
            fixtures[which] = os.path.join(scratch, which)
            with open(fixtures[which], "w", encoding="utf-8") as f:
                f.write(make(text))
            said = refusal(fixtures[which], lane_script)
            if said:
                failures.append(f"the matrix {which} is refused: {said}")
        for which, key, named, lane, fix in SYSTEMS:
            path = fixtures[which]
            try:
                found, said = ci_matrix.this_entry(path, key, named)["Lane"][0], ""
            except ci_matrix.MissingEntry as refused:
                found, said = None, str(refused)
            if found != lane or (fix and fix not in said):
                failures.append(f"the matrix {which}, os-release {key!r}, {named or 'no Lane'} named: "
                                f"found {found or said!r}, not {lane or fix!r}")
    if failures:
        sys.exit("the matrix's reader errs:\n  " + "\n  ".join(failures))
    print(f"{len(FAULTS)} faults refused, each naming its fix; {len(SYSTEMS)} systems' entries found")


if __name__ == "__main__":
    main(sys.argv)
