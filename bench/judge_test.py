#!/usr/bin/python3
"""results.judge and results.footing_lacks on made-up runs: the worst size,
the bound, the headroom, apart repetitions, a run that lacks a size or a
case, and the runs a claim must rest on; and checks.verdict_problems on
made-up verdicts: which numbers and words a verdict may say. Exits non-zero
on a case that judges otherwise."""

import sys

import checks
import results


def run(first, second):
    """A run of two cases, A/x and B/x, at sizes 8 and 64: each given as
    {n: [repetitions]}."""
    cells = {}
    for (operation, times) in (("A", first), ("B", second)):
        for n, repetitions in times.items():
            cells[(operation, "x", n)] = repetitions
    return cells


def claim(relation, bound, low=8, high=None):
    return {"cases": (("A", "x"), ("B", "x")), "from": low, "to": high,
            "relation": relation, "bound": bound / 100}


APART = [9.0, 10.0, 11.0]
# (what, claim, run, (share, n, holds, with_headroom, apart) or None)
CASES = [
    ("the worst size is the largest share", claim("at most", 50),
     run({8: [2.0] * 3, 64: [3.0] * 3}, {8: APART, 64: APART}), (0.3, 64, True, True, True)),
    ("just past two-thirds of the bound lacks the headroom", claim("at most", 50),
     run({8: [3.4] * 3, 64: [1.0] * 3}, {8: APART, 64: APART}), (0.34, 8, True, False, True)),
    ("past the bound fails", claim("at most", 50),
     run({8: [5.1] * 3, 64: [1.0] * 3}, {8: APART, 64: APART}), (0.51, 8, False, False, True)),
    ("overlapping repetitions are not apart", claim("at most", 90),
     run({8: [1.0, 1.0, 9.5], 64: [1.0] * 3}, {8: APART, 64: APART}),
     (0.1, 8, True, True, False)),
    ("a bound above one needs no apart repetitions", claim("at most", 300),
     run({8: [10.0, 10.0, 20.0], 64: [10.0] * 3}, {8: APART, 64: APART}),
     (1.0, 8, True, True, True)),
    ("a lower bound takes the smallest share", claim("at least", 200),
     run({8: [30.0] * 3, 64: [25.0] * 3}, {8: APART, 64: APART}),
     (2.5, 64, True, False, True)),
    ("a claim's sizes end where it says", claim("at most", 50, 8, 8),
     run({8: [2.0] * 3, 64: [9.0] * 3}, {8: APART, 64: APART}), (0.2, 8, True, True, True)),
    ("a run without one of the claim's sizes is not judged", claim("at most", 50, 16),
     run({8: [2.0] * 3, 64: [3.0] * 3}, {8: APART, 64: APART}), None),
    ("a run without the claim's named end is not judged", claim("at most", 50, 8, 256),
     run({8: [2.0] * 3, 64: [3.0] * 3}, {8: APART, 64: APART}), None),
    ("a run without a case at the claim's first size is not judged", claim("at most", 50),
     run({64: [3.0] * 3}, {8: APART, 64: APART}), None),
    ("a size with one case alone is left out", claim("at most", 50),
     run({8: [2.0] * 3, 64: [3.0] * 3, 512: [99.0] * 3}, {8: APART, 64: APART}),
     (0.3, 64, True, True, True)),
    ("a run that lacks both cases at a size it holds others at is not judged",
     claim("at most", 50),
     {**run({8: [2.0] * 3, 512: [3.0] * 3}, {8: APART, 512: APART}), ("C", "x", 64): [1.0]},
     None),
]


def context(compiler, release, load=0.5, cpus=4, load_end=None):
    return {"compiler": compiler, "os": f"Debian GNU/Linux {release} (x)",
            "load_avg": [load, 0, 0], "load_avg_end": [load if load_end is None else load_end, 0, 0],
            "num_cpus": cpus}


HELD = run({8: [1.0]}, {8: [2.0]})
FOOTED = [(context("g++ 12", 12, load=3), HELD), (context("clang++ 19", 13), HELD)]
# (what, runs, what the claim's footing lacks)
FOOTINGS = [
    ("g++ and clang++, Debian 12 and 13, one loaded", FOOTED, []),
    ("runs that lack the claim's cases count for nothing",
     [FOOTED[0], (context("clang++ 19", 13), run({8: [1.0]}, {}))],
     ["a run of clang++", "a run on Debian 13"]),
    ("a load below half the CPUs is no loaded run",
     [(context("g++ 12", 12, load=1.9), HELD), FOOTED[1]], ["a loaded run"]),
    ("a load that was gone by the end is no loaded run",
     [(context("g++ 12", 12, load=3, load_end=1), HELD), FOOTED[1]], ["a loaded run"]),
    ("Debian 12 alone", [(context("g++ 12", 12, load=3), HELD),
                         (context("clang++ 14", 12), HELD)], ["a run on Debian 13"]),
]


def named(low):
    return {"cases": (("A", "x"), ("B", "x")), "from": low, "to": None,
            "relation": "at most", "bound": 0.5}


KNOWN = {"small": named(64), "large": named(4096)}
# (what, a verdict's text, the claims it cites, how many problems it has)
VERDICTS = [
    ("a size of the claim it cites next",
     "- The heap, from 64 keys ([claim `small`](#claims)).", {"small"}, 0),
    ("with no citation after it, the last before it",
     "- The heap ([claim `large`](#claims)), from 4,096 keys on.", {"large"}, 0),
    ("sizes swapped between two citations in one sentence",
     "- From 4,096 under one ([claim `small`](#claims)), from 64 under the other"
     " ([claim `large`](#claims)).", {"small", "large"}, 2),
    ("a number with no citation in its sentence",
     "- The heap ([claim `small`](#claims)). It wins from 64 keys.", {"small"}, 1),
    ("a number in code is a name, not a figure",
     "- With `frontStray10%` ([claim `small`](#claims)).", {"small"}, 0),
    ("a ratio in words", "- The list takes twice as long ([claim `small`](#claims)).",
     {"small"}, 1),
    ("a claim the file lacks", "- The heap ([claims `small` and `gone`](#claims)).",
     {"small"}, 1),
]


def main():
    wrong = []
    for what, text, wanted_names, wanted_count in VERDICTS:
        names, problems = checks.verdict_problems(text, KNOWN, [])
        if names != wanted_names or len(problems) != wanted_count:
            wrong.append(f"{what}: cites {sorted(names)} with {problems}, not"
                         f" {sorted(wanted_names)} with {wanted_count} problems")
    for what, made_up, cells, wanted in CASES:
        got = results.judge(made_up, cells)
        if got is not None:
            got = (round(got[0], 6), *got[1:])
        if got != wanted:
            wrong.append(f"{what}: judged {got}, not {wanted}")
    for what, runs, wanted in FOOTINGS:
        got = results.footing_lacks(claim("at most", 50), runs)
        if got != wanted:
            wrong.append(f"{what}: lacks {got}, not {wanted}")
    if wrong:
        sys.exit("judge_test.py:\n  " + "\n  ".join(wrong))


if __name__ == "__main__":
    main()
