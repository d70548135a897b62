#!/usr/bin/python3
"""Checks the cost of one kind of queue operation, by counting instructions.

Usage: check_complexity.py KIND N

The checks' context (tests/support/check_context.py) gives VALGRIND, the
tree's; PROGRAM, its queue_operations; and HEADER, the sources'
ListPriorityQueue.h. PROGRAM makes N operations of KIND on a queue, then the
same on a bare std::list<int> doing the same walk. callgrind counts each
side's instructions exactly, at N and at 8N operations, less the C library's
allocator's, which vary with the library and not with the queue. The cost
promised is the first O(...) of HEADER's comment on the member. Must hold:

  growth:  from N to 8N the queue's count grows as the bare list's does;
  work:    the queue spends at most a small multiple of the bare list's
           instructions, so no second walk or second copy hides in it;
  size:    for a linear cost the bare list's own growth shows the walk.

A spread of 8 makes a logarithmic term show in the growth, and a doubled
cost shows in the work.
"""

import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
import check_context  # noqa: E402

SPREAD = 8
# A linear cost's lower-order parts (the call, the node) differ a little
# between the queue and the bare list, so its growth is allowed more.
GROWTH_TOLERANCE = {"constant": 0.005, "linear": 0.01}
# A constant cost pays a call and an emptiness check more than the bare list;
# a linear one walks as the bare list does, so a second walk or copy shows.
WORK_LIMIT = {"constant": 1.5, "linear": 1.06}
# Below this growth the walk would not outweigh the rest at the N chosen.
LINEAR_GROWTH_FLOOR = 48
# The C library's allocator, whose instructions are left out of both counts:
# they are not the queue's, and a newer C library may spend more of them on
# one of the two sides (freeing a node beside a free one). Only calls from
# outside the allocator are taken, each with all it called.
ALLOCATOR = {"malloc", "free", "calloc", "realloc", "__libc_malloc", "__libc_free",
             "__libc_calloc", "__libc_realloc", "cfree"}
# The dynamic linker binds every symbol at start-up rather than at the first
# call (of operator new, say), which would be counted in whichever of the two
# comes first.
QUIET_ENVIRONMENT = dict(os.environ, LD_BIND_NOW="1")
# Each kind of operation: the member function it calls, and the k of an O(k)
# cost, the held keys not greater than the new one: none or all of them.
KINDS = {"insert-new-minimum": ("insert", "constant"), "insert-at-back": ("insert", "linear"),
         "min": ("min", None), "removeMin": ("removeMin", None), "size": ("size", None),
         "empty": ("empty", None), "print": ("print", None)}
COSTS = {"1": "constant", "n": "linear"}


def promised(header, kind):
    """The cost the header's comment on KIND's member function promises."""
    function, cost_in_k = KINDS[kind]
    with open(header, encoding="utf-8") as f:
        lines = f.read().split("\n")
    declared = [i for i, line in enumerate(lines)
                if not line.lstrip().startswith("//") and re.search(rf"\b{function}\(", line)]
    if not declared:
        sys.exit(f"{header}: declares no {function}")
    comment = []
    for line in reversed(lines[:declared[0]]):
        if not line.lstrip().startswith("//"):
            break
        comment.insert(0, line.lstrip()[2:])
    stated = re.findall(r"\bO\((\w+)\)", " ".join(comment))
    costs = dict(COSTS, k=cost_in_k) if cost_in_k else COSTS
    if not stated or stated[0] not in costs:
        sys.exit(f"{header}: the comment on {function} promises no cost this check knows "
                 f"({', '.join(f'O({c})' for c in costs)})")
    return costs[stated[0]]


def count(valgrind, program, kind, n, function, scratch):
    """The instructions inside `function`, less the allocator's, for N."""
    out = os.path.join(scratch, f"callgrind.{function}.{n}.out")
    subprocess.run(
        [valgrind, "--quiet", "--tool=callgrind", f"--toggle-collect=*{function}*",
         f"--callgrind-out-file={out}", program, kind, str(n)],
        check=True, stdout=subprocess.DEVNULL, env=QUIET_ENVIRONMENT)
    # `totals:` is all that was collected, which is all inside `function`.
    # Each call is a `cfn=` line naming the callee (by its number once named),
    # a `calls=` line, and a line whose second field is the call's inclusive
    # cost; `fn=` names the caller of the calls that follow.
    with open(out, encoding="utf-8") as f:
        lines = f.read().splitlines()
    names = {}
    caller = callee = ""
    total = allocator = None
    for i, line in enumerate(lines):
        if line.startswith("totals:"):
            total = int(line.split()[1])
        if not line.startswith(("fn=", "cfn=", "calls=")):
            continue
        if line.startswith("calls="):
            if callee in ALLOCATOR and caller not in ALLOCATOR:
                allocator = (allocator or 0) + int(lines[i + 1].split()[1])
            continue
        number, _, name = line.partition("=")[2].partition(" ")
        if name:
            names[number] = name
        if line.startswith("fn="):
            caller = names.get(number, "")
        else:
            callee = names.get(number, "")
    if not total:
        sys.exit(f"{out}: no cost counted inside {function}")
    return total - (allocator or 0)


def counts(valgrind, program, kind, n, scratch):
    """Instructions inside queueOperations and listOperations, for N, each
    counted in a run of its own: a function called from both would otherwise
    sum its calls of the allocator over the two."""
    return tuple(count(valgrind, program, kind, n, function, scratch)
                 for function in ("queueOperations", "listOperations"))


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in KINDS:
        sys.exit(__doc__)
    kind, n = sys.argv[1], int(sys.argv[2])
    try:
        valgrind, program = check_context.fact("valgrind"), check_context.fact("queue_operations")
        header = os.path.join(check_context.fact("source"), "ListPriorityQueue.h")
    except check_context.MissingContext as missing:
        sys.exit(str(missing))
    cost = promised(header, kind)
    with tempfile.TemporaryDirectory() as scratch:
        queue_n, list_n = counts(valgrind, program, kind, n, scratch)
        queue_8n, list_8n = counts(valgrind, program, kind, SPREAD * n, scratch)
    queue_growth = queue_8n / queue_n
    list_growth = list_8n / list_n
    print(f"{kind}: the queue {queue_n} instructions for {n} operations and "
          f"{queue_8n} for {SPREAD * n} (growth {queue_growth:.4f}); the bare "
          f"list {list_n} and {list_8n} (growth {list_growth:.4f}); work "
          f"{queue_n / list_n:.3f} and {queue_8n / list_8n:.3f} times the "
          f"bare list's")
    tolerance = GROWTH_TOLERANCE[cost]
    failures = []
    if abs(queue_growth / list_growth - 1) > tolerance:
        failures.append(f"the queue's growth {queue_growth:.4f} is not within "
                        f"{tolerance:.1%} of the bare list's {list_growth:.4f}")
    if cost == "constant" and abs(queue_growth / SPREAD - 1) > tolerance:
        failures.append(f"the growth {queue_growth:.4f} is not within "
                        f"{tolerance:.1%} of {SPREAD}: not a constant cost")
    if cost == "linear" and list_growth <= LINEAR_GROWTH_FLOOR:
        failures.append(f"the bare list's growth {list_growth:.4f} is not above "
                        f"{LINEAR_GROWTH_FLOOR}: N is too small to show a walk")
    for size, queue, bare in ((n, queue_n, list_n), (SPREAD * n, queue_8n, list_8n)):
        if queue > WORK_LIMIT[cost] * bare:
            failures.append(f"at {size} operations the queue does "
                            f"{queue / bare:.3f} times the bare list's work, "
                            f"more than {WORK_LIMIT[cost]}")
    for failure in failures:
        print(f"{kind}: {failure}; {header} promises a {cost} cost", file=sys.stderr)
    if failures:
        sys.exit(1)


if __name__ == "__main__":
    main()
