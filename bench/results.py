#!/usr/bin/python3
"""The queue benchmark's results: pruned, put into tables and drawn.

Usage: bench/results.py prune RESULTS.json
       bench/results.py figure RESULTS.json FIGURE.svg
       bench/results.py tables RESULTS.json

RESULTS.json is the benchmark's JSON output: every repetition of every case,
with or without Google Benchmark's aggregates, which are not read. `prune`
drops the host name and the program's path from its context and the
aggregates, in place, and writes one repetition a line. `figure` draws each
case's median with the range of its repetitions; `tables` prints them.
"""

import json
import math
import statistics
import sys

OPERATIONS = {
    "insertLarger": "insert, larger than all",
    "insertLargerShuffled": "insert, larger than all, nodes in shuffled order",
    "insertSmaller": "insert, new minimum",
    "insertRandom": "insert, random key",
    "min": "min",
    "removeMin": "removeMin",
    "print": "print (to a null stream)",
}
STRUCTURES = {"ListPriorityQueue": "ListPriorityQueue", "Heap": "heap", "Tree": "tree"}
LIST = "ListPriorityQueue"
SCALE = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def case(name):
    """(operation, structure, n) of a case's name, without the parts that
    Google Benchmark adds, such as "min_time:0.050"."""
    operation, structure, n = [part for part in name.split("/") if ":" not in part]
    return operation, structure, int(n)


def load(path):
    """(context, {(operation, structure, n): [time of each repetition]}) in ns."""
    with open(path, encoding="utf-8") as f:
        report = json.load(f)
    repetitions = {}
    for run in report["benchmarks"]:
        if run.get("error_occurred"):
            sys.exit(f"{path}: {run['name']}: {run.get('error_message')}")
        if run["run_type"] == "iteration":
            time = run["real_time"] * SCALE[run["time_unit"]]
            repetitions.setdefault(case(run["run_name"]), []).append(time)
    return report["context"], repetitions


def medians(path):
    """(context, {(operation, structure, n): (median, min, max)}) in ns."""
    context, repetitions = load(path)
    return context, {
        cell: (statistics.median(times), min(times), max(times))
        for cell, times in repetitions.items()
    }


def sizes(cells):
    return sorted({n for _, _, n in cells})


def time(ns):
    """ns with three significant digits in the largest unit that keeps it >= 1."""
    for unit, scale in (("ms", 1e6), ("µs", 1e3), ("ns", 1.0)):
        value = float(f"{ns / scale:.3g}")
        if value >= 1 or unit == "ns":
            decimals = max(0, 2 - math.floor(math.log10(value)))
            return f"{value:.{decimals}f} {unit}"
    raise AssertionError


def tick(ns):
    """An axis label: ns in the largest unit that keeps it >= 1, as short as may be."""
    for unit, scale in (("ms", 1e6), ("µs", 1e3), ("ns", 1.0)):
        if ns >= scale or unit == "ns":
            return f"{ns / scale:g} {unit}"
    raise AssertionError


def size(n):
    return f"{n:,}"


def prune(path):
    with open(path, encoding="utf-8") as f:
        report = json.load(f)
    for key in ("host_name", "executable"):
        report["context"].pop(key, None)
    # Every repetition, in the order the cases were registered rather than
    # run; the aggregates, which the repetitions give again, only on the
    # console.
    report["benchmarks"] = sorted(
        (r for r in report["benchmarks"] if r["run_type"] == "iteration"),
        key=lambda r: (r["family_index"], r["per_family_instance_index"], r["repetition_index"]),
    )
    # One repetition a line: diffs a line per repetition.
    context = json.dumps(report["context"], indent=2, ensure_ascii=False)
    cases = ",\n    ".join(json.dumps(r, ensure_ascii=False) for r in report["benchmarks"])
    with open(path, "w", encoding="utf-8") as f:
        f.write(f'{{\n  "context": {context},\n  "benchmarks": [\n    {cases}\n  ]\n}}\n')


def machine(context):
    caches = ", ".join(
        f"L{c['level']} {c['type'].lower()} {c['size'] // 1024:,} KiB"
        + (f" per {c['num_sharing']} CPUs" if c["num_sharing"] > 1 else "")
        for c in context["caches"]
    )
    load = ", ".join(f"{x:.2f}" for x in context["load_avg"])
    return (
        f"{context['cpu']}, {context['num_cpus']} CPUs at {context['mhz_per_cpu']} MHz "
        f"({caches}); {context['kernel']}; timed code by {context['compiler']}, "
        f"{context['build_type']}; load average {load} at the start"
    )


def tables(path):
    context, cells = medians(path)
    shown = [n for n in sizes(cells) if n in (8, 64, 1024, 16384, 65536)]
    lines = [
        f"Machine: {machine(context)}.",
        "",
        "Median time per operation (real time) at queue size n, and in brackets"
        " the range of the repetitions, (max − min) / median:",
        "",
        "| operation | structure | " + " | ".join(f"n = {size(n)}" for n in shown) + " |",
        "| --- | --- |" + " ---: |" * len(shown),
    ]
    for operation, title in OPERATIONS.items():
        for structure, name in STRUCTURES.items():
            if (operation, structure, shown[0]) not in cells:
                continue
            row = []
            for n in shown:
                median, low, high = cells[(operation, structure, n)]
                row.append(f"{time(median)} ({(high - low) / median:.0%})")
            lines.append(f"| {title} | {name} | " + " | ".join(row) + " |")
    return "\n".join(lines)


def figure(path, svg):
    draw(path).savefig(svg, metadata={"Date": None})


def draw(path):
    """The figure of the medians and their ranges, as a matplotlib figure."""
    import matplotlib

    matplotlib.use("svg")
    import matplotlib.pyplot as plt
    from matplotlib.ticker import FuncFormatter, LogLocator, NullLocator

    plt.rcParams.update(
        {"svg.fonttype": "none", "svg.hashsalt": "queue-benchmark", "font.size": 9}
    )
    context, cells = medians(path)
    ns = sizes(cells)
    panels = [o for o in OPERATIONS if o != "insertLargerShuffled"]
    fig, axes = plt.subplots(2, 3, figsize=(11, 6.5), sharex=True)
    for axis, operation in zip(axes.flat, panels):
        lines = [(operation, s, STRUCTURES[s]) for s in STRUCTURES]
        if operation == "insertLarger":
            lines.append(("insertLargerShuffled", LIST, "ListPriorityQueue, nodes shuffled"))
        for op, structure, label in lines:
            if (op, structure, ns[0]) not in cells:
                continue
            median, low, high = zip(*(cells[(op, structure, n)] for n in ns))
            spread = [[m - lo for m, lo in zip(median, low)], [h - m for m, h in zip(median, high)]]
            axis.errorbar(ns, median, yerr=spread, marker="o", markersize=3, linewidth=1,
                          elinewidth=0.8, label=label)
        axis.set_title(OPERATIONS[operation])
        axis.set_xscale("log", base=2)
        axis.set_yscale("log")
        axis.set_xticks(ns, [f"{n // 1024}k" if n >= 1024 else str(n) for n in ns])
        low, high = axis.get_ylim()
        axis.yaxis.set_major_locator(LogLocator(10, subs=(1, 2, 5) if high < 100 * low else (1,)))
        axis.yaxis.set_minor_locator(NullLocator())
        axis.yaxis.set_major_formatter(FuncFormatter(lambda v, _: tick(v)))
        axis.grid(True, linewidth=0.4, alpha=0.5)
    for axis in axes[1]:
        axis.set_xlabel("queue size n (keys)")
    for axis in axes[:, 0]:
        axis.set_ylabel("time per operation")
    handles, labels = axes.flat[0].get_legend_handles_labels()
    fig.legend(handles, labels, loc="lower center", bbox_to_anchor=(0.5, 0.035), ncol=4,
               frameon=False)
    where = (
        f"{context['cpu']}, {context['num_cpus']} CPUs at {context['mhz_per_cpu']} MHz;"
        f" {context['compiler']}, {context['build_type']};"
        f" load average {context['load_avg'][0]:.2f} at the start"
    )
    fig.text(0.5, 0.005, f"Median of the repetitions, the bars their range. {where}.",
             ha="center", va="bottom", fontsize=7)
    fig.tight_layout(rect=(0, 0.08, 1, 1))
    return fig


def main():
    args = sys.argv[1:]
    if args[:1] == ["prune"] and len(args) == 2:
        prune(args[1])
    elif args[:1] == ["figure"] and len(args) == 3:
        figure(args[1], args[2])
    elif args[:1] == ["tables"] and len(args) == 2:
        print(tables(args[1]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
