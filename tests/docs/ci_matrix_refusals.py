#!/usr/bin/python3
"""The matrix's reader refuses each fault a hand could make in .ci/matrix.

  ci_matrix_refusals.py MATRIX LANE-SCRIPT

MATRIX must pass `ci_matrix.py check`; each case below changes one thing in
a copy of it, which the check must then refuse with a message that names
the fix.
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
import ci_matrix  # noqa: E402

# (what is wrong, the text it is, the text it becomes, what the refusal says)
CASES = (
    ("a field given twice in an entry", "Lane: debian-13\n", "Lane: debian-13\nLane: debian-14\n",
     "a field once in an entry"),
    ("a field repeated for its next line, not continued", "\n redundant-priority-optional-field",
     "\nLintian: redundant-priority-optional-field", "a field once in an entry"),
    ("a line that is no field", "Kind: debian\n", "Kind debian\n", "write each entry's lines"),
    ("a continuation line outside a field", "Lane: debian-12\n", " debian-12\nLane: debian-12\n",
     "its further lines indented"),
    ("a field no reader knows", "Lintian:\n newer", "Lintians:\n newer", "add it to FIELDS"),
)


def refusal(matrix, lane_script):
    """What `check` says of MATRIX, or None where it passes."""
    try:
        ci_matrix.check(matrix, lane_script)
    except ci_matrix.MissingEntry as refused:
        return str(refused)
    return None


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
        for what, before, after, fix in CASES:
            if before not in text:
                failures.append(f"{what}: {matrix} no longer holds {before!r}; mend the case in {__file__}")
                continue
            changed = os.path.join(scratch, "matrix")
            with open(changed, "w", encoding="utf-8") as f:
                f.write(text.replace(before, after, 1))
            said = refusal(changed, lane_script)
            if said is None:
                failures.append(f"{what}: the check passes")
            elif fix not in said:
                failures.append(f"{what}: the refusal does not say {fix!r}: {said}")
    if failures:
        sys.exit("the matrix's reader lets a fault by:\n  " + "\n  ".join(failures))
    print(f"{len(CASES)} faults refused, each naming its fix")


if __name__ == "__main__":
    main(sys.argv)
