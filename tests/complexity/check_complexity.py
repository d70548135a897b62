#!/usr/bin/python3
"""Checks how the cost of one kind of queue operation grows, by counting.

Usage: check_complexity.py PROGRAM KIND COST N

PROGRAM is queue_operations; it makes N operations of KIND on a queue that
holds (or grows to) N keys. callgrind counts the instructions executed inside
its `operate` function alone, exactly and alike from run to run, for N and for
2N operations. COST is the header's promise for one operation:

  constant: 2N operations cost twice as much as N, a ratio of 2;
  linear:   each operation also passes twice as many keys, a ratio of 4.

A ratio within 3 % of that passes: at the N the checks use, the lower-order
parts (a node's allocation, the extra digits of larger keys) move it by under
2 %, in Debug and Release builds alike. The nearest wrong costs lie outside by a wide margin for N up to a few thousand:
a constant cost becoming logarithmic gives 2 (1 + 1 / log2 N), linear gives
4; a linear cost becoming n log n gives 4 (1 + 1 / log2 N), constant gives 2,
quadratic 8; at N = 2048, 1 / log2 N is 9 %.
"""

import os
import subprocess
import sys
import tempfile

EXPECTED = {"constant": 2.0, "linear": 4.0}
TOLERANCE = 0.03


def instructions(program, kind, n, scratch):
    """Instructions executed inside `operate` by one run of N operations."""
    out = os.path.join(scratch, f"callgrind.{n}.out")
    subprocess.run(
        ["valgrind", "--quiet", "--tool=callgrind", "--toggle-collect=*operate*",
         f"--callgrind-out-file={out}", program, kind, str(n)],
        check=True, stdout=subprocess.DEVNULL)
    with open(out, encoding="utf-8") as f:
        for line in f:
            if line.startswith("summary:"):
                return int(line.split()[1])
    sys.exit(f"{out} holds no summary line")


def main():
    if len(sys.argv) != 5 or sys.argv[3] not in EXPECTED:
        sys.exit(__doc__)
    program, kind, cost, n = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    with tempfile.TemporaryDirectory() as scratch:
        once = instructions(program, kind, n, scratch)
        twice = instructions(program, kind, 2 * n, scratch)
    if once <= 0:
        sys.exit(f"{kind}: no instructions counted for {n} operations")
    ratio = twice / once
    expected = EXPECTED[cost]
    print(f"{kind}: {once} instructions for {n} operations, {twice} for "
          f"{2 * n}: ratio {ratio:.3f}, {cost} cost per operation gives {expected}")
    if abs(ratio - expected) > TOLERANCE * expected:
        sys.exit(f"{kind}: the ratio {ratio:.3f} is not within "
                 f"{TOLERANCE:.0%} of {expected}: not a {cost} cost per operation")


if __name__ == "__main__":
    main()
