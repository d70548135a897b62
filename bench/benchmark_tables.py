#!/usr/bin/python3
"""Prints the queue benchmark's results as the tables of bench/README.md.

Usage: bench/benchmark_tables.py RESULTS.json

Writes Markdown to standard output: the machine the results come from, the
time per operation at some of the queue sizes, where the list and the heap
cross over, and the complexity each case was fitted to with the RMS error of
the fit. Every time printed is one the file holds, to three significant
digits.
"""

import argparse
import math
import sys

# No cache files beside the scripts; set before the import below.
sys.dont_write_bytecode = True
import benchmark_results

# The sizes shown: a spread of the measured ones, the largest included.
SHOWN_SIZES = (8, 64, 1024, 16384, 65536)
# The row label of each structure and the case with shuffled nodes.
NAMES = {
    "ListPriorityQueue": "ListPriorityQueue",
    "Heap": "heap",
    "Tree": "tree",
    "Scattered": "ListPriorityQueue",
}
COMPLEXITIES = {
    "(1)": "",
    "lgN": " × lg N",
    "N": " × N",
    "NlgN": " × N lg N",
    "N^2": " × N²",
    "N^3": " × N³",
}


def duration(ns):
    """Nanoseconds to three significant digits in ns, µs, ms or s."""
    # Rounded first, so that 999.6 ns reads 1.00 µs rather than 1000 ns.
    value, unit = benchmark_results.in_unit(float(f"{ns:.3g}"))
    # Digits after the point that leave three significant ones.
    places = max(0, 2 - math.floor(math.log10(value))) if value > 0 else 2
    return f"{value:.{places}f} {unit}"


def row(cells):
    return "| " + " | ".join(cells) + " |"


def times_table(results):
    sizes = [n for n in SHOWN_SIZES if any(n in t for t in results.times.values())]
    lines = [
        row(["operation", "structure"] + [f"n = {n:,}" for n in sizes]),
        row(["---", "---"] + ["---:"] * len(sizes)),
    ]
    for family, title in benchmark_results.FAMILIES:
        for structure in benchmark_results.STRUCTURES:
            points = results.times.get((family, structure))
            if not points:
                continue
            label = title
            if structure == "Scattered":
                label += ", nodes in shuffled order"
            cells = [duration(points[n]) if n in points else "" for n in sizes]
            lines.append(row([label, NAMES[structure]] + cells))
    return lines


# The crossovers computed, as (family, the faster structure, the slower): the
# list's constant-time cases against the heap, and the heap against the
# list's walks.
CROSSOVERS = (
    ("insertSmaller", "ListPriorityQueue", "Heap"),
    ("removeMin", "ListPriorityQueue", "Heap"),
    ("insertLarger", "Heap", "ListPriorityQueue"),
    ("insertRandom", "Heap", "ListPriorityQueue"),
)


def crossover(faster, slower):
    """The smallest n from which `faster` is quicker than `slower` at every
    measured n up to the largest, of the sizes both were measured at; None
    when it is not quicker at the largest. `faster` and `slower` map n to ns."""
    start = None
    for n in sorted(faster.keys() & slower.keys(), reverse=True):
        if not faster[n] < slower[n]:
            break
        start = n
    return start


def crossover_table(results):
    titles = dict(benchmark_results.FAMILIES)
    lines = [
        row(["operation", "quicker", "than", "at every measured n from", "at the largest n"]),
        row(["---", "---", "---", "---:", "---"]),
    ]
    for family, faster, slower in CROSSOVERS:
        a, b = results.times[(family, faster)], results.times[(family, slower)]
        start = crossover(a, b)
        largest = max(a.keys() & b.keys())
        lines.append(
            row(
                [
                    titles[family],
                    NAMES[faster],
                    NAMES[slower],
                    f"{start:,}" if start is not None else "none",
                    f"n = {largest:,}: {duration(a[largest])} against {duration(b[largest])}",
                ]
            )
        )
    return lines


def fits_table(results):
    structures = ["ListPriorityQueue", "Heap", "Tree"]
    lines = [
        row(["operation"] + [NAMES[s] for s in structures]),
        row(["---"] * (1 + len(structures))),
    ]
    for family, title in benchmark_results.FAMILIES:
        cells = []
        for structure in structures:
            fit = results.fits.get((family, structure))
            if fit:
                big_o, coefficient, rms = fit
                cost = duration(coefficient) + COMPLEXITIES.get(big_o, f" × {big_o}")
                cells.append(f"{cost} ({rms * 100:.0f} %)")
            else:
                cells.append("")
        lines.append(row([title] + cells))
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("results", help="the benchmark's results file")
    args = parser.parse_args()
    results = benchmark_results.read_or_exit(args.results)
    measured = sorted({n for t in results.times.values() for n in t})
    lines = [
        f"Machine: {benchmark_results.machine(results.context)}.",
        "",
        "Time per operation (real time) at queue size n:",
        "",
        *times_table(results),
        "",
        "Where the list and the heap cross over, from the times at every "
        "measured n:",
        "",
        *crossover_table(results),
        "",
        f"The cost each case was fitted to over n = {measured[0]:,} … "
        f"{measured[-1]:,}, with the RMS error of the fit:",
        "",
        *fits_table(results),
    ]
    print("\n".join(lines))


if __name__ == "__main__":
    main()
