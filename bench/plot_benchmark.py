#!/usr/bin/python3
"""Draws the queue benchmark's JSON output as one figure.

Usage: bench/plot_benchmark.py RESULTS.json FIGURE.svg

RESULTS.json is what ListPriorityQueue_benchmark writes with
--benchmark_out=RESULTS.json --benchmark_out_format=json. The figure has one
panel per operation: time per operation (the benchmark's real time) against
queue size, both axes logarithmic, one line per structure. Runs repeated with
--benchmark_repetitions are drawn at their median. The format follows the
file name's suffix; an SVG keeps its text as text and regenerates byte for
byte from the same results.

Needs Debian's python3-matplotlib, hence /usr/bin/python3.
"""

import argparse
import json
import re
import statistics
import sys

try:
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    from matplotlib.ticker import (
        FixedLocator,
        FuncFormatter,
        LogLocator,
        NullLocator,
    )
except ImportError:
    sys.exit(
        "plot_benchmark.py: needs matplotlib: "
        "apt-get install -y --no-install-recommends python3-matplotlib"
    )

# One panel per operation, in this order: benchmark family and title.
PANELS = [
    ("insertLarger", "insert, larger than all"),
    ("insertSmaller", "insert, new minimum"),
    ("insertRandom", "insert, random key"),
    ("min", "min"),
    ("removeMin", "removeMin"),
    ("print", "print (to a null stream)"),
]
# One line per structure, by the name in the benchmark's template argument;
# the case with shuffled nodes is drawn dashed beside the fresh list.
LINES = {
    "ListPriorityQueue": dict(
        label="ListPriorityQueue", color="C0", marker="o"
    ),
    "Heap": dict(label="heap (std::priority_queue)", color="C1", marker="s"),
    "Tree": dict(label="tree (std::multiset)", color="C2", marker="^"),
    "Scattered": dict(
        label="ListPriorityQueue, nodes in shuffled order",
        color="C0",
        marker="o",
        linestyle="--",
        markerfacecolor="none",
    ),
}
NAME = re.compile(r"^(?P<family>\w+?)(?:<(?P<structure>\w+)>)?/(?P<n>\d+)$")
TO_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def read_report(path):
    """Returns ({(family, line): {n: [ns per operation, ...]}}, machine)."""
    with open(path, encoding="utf-8") as f:
        report = json.load(f)
    failed = [
        run.get("name", "?")
        for run in report.get("benchmarks", [])
        if run.get("error_occurred")
    ]
    if failed:
        raise ValueError("runs that failed: " + ", ".join(failed))
    runs = {}
    for run in report.get("benchmarks", []):
        if run.get("run_type") != "iteration":
            continue
        match = NAME.match(run["name"])
        if not match:
            continue
        family = match["family"]
        line = match["structure"] or "ListPriorityQueue"
        if family == "insertLargerScattered":
            family, line = "insertLarger", "Scattered"
        ns = run["real_time"] * TO_NS[run["time_unit"]]
        series = runs.setdefault((family, line), {})
        series.setdefault(int(match["n"]), []).append(ns)
    return runs, machine(report.get("context", {}))


def machine(context):
    """One line on where the run was made, from the report's context."""
    parts = []
    if "num_cpus" in context:
        parts.append(f"{context['num_cpus']} CPUs")
    for cache in context.get("caches", []):
        if cache.get("level") == 2:
            parts.append(f"L2 {cache['size'] // 1024} KiB per core")
    if context.get("library_build_type"):
        build = context["library_build_type"]
        parts.append(f"Google Benchmark built as {build}")
    return ", ".join(parts)


def duration(ns, _position=None):
    """A tick label: nanoseconds in the largest unit that keeps them >= 1."""
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("µs", 1e3), ("ns", 1.0)):
        if ns >= scale or unit == "ns":
            return f"{ns / scale:g} {unit}"
    return ""


def size(n, _position=None):
    """A tick label: 1k for 1,024 and so on."""
    return f"{n / 1024:g}k" if n >= 1024 else f"{n:g}"


def draw(runs, where, path):
    plt.rcParams.update(
        {
            "svg.fonttype": "none",  # text stays text: no glyphs embedded
            "svg.hashsalt": "queue-benchmark",  # stable element ids
            "font.size": 9,
            "font.sans-serif": ["DejaVu Sans"],  # one name in every label
        }
    )
    figure, axes = plt.subplots(2, 3, figsize=(11, 6.5), sharex=True)
    sizes_drawn = set()
    for axis, (family, title) in zip(axes.flat, PANELS):
        low, high = float("inf"), 0.0
        for line, style in LINES.items():
            points = runs.get((family, line))
            if not points:
                continue
            sizes = sorted(points)
            times = [statistics.median(points[n]) for n in sizes]
            axis.plot(sizes, times, markersize=4, linewidth=1.2, **style)
            sizes_drawn.update(sizes)
            low, high = min(low, *times), max(high, *times)
        axis.set_title(title)
        axis.set_xscale("log", base=2)
        axis.set_yscale("log")
        # The fewer decades a panel spans, the more ticks within each.
        if high < 10 * low:
            subs = (1, 1.5, 2, 3, 5, 7)
        elif high < 100 * low:
            subs = (1, 2, 5)
        else:
            subs = (1,)
        axis.yaxis.set_major_locator(LogLocator(10, subs=subs))
        axis.yaxis.set_minor_locator(NullLocator())
        axis.yaxis.set_major_formatter(FuncFormatter(duration))
        axis.grid(True, which="major", linewidth=0.4, alpha=0.5)
    for axis in axes.flat:
        axis.xaxis.set_major_locator(FixedLocator(sorted(sizes_drawn)))
        axis.xaxis.set_minor_locator(NullLocator())
        axis.xaxis.set_major_formatter(FuncFormatter(size))
    for axis in axes[1]:
        axis.set_xlabel("queue size n (keys)")
    for axis in axes[:, 0]:
        axis.set_ylabel("time per operation")
    handles = {}
    for axis in axes.flat:
        for handle, label in zip(*axis.get_legend_handles_labels()):
            handles.setdefault(label, handle)
    figure.legend(
        handles.values(),
        handles.keys(),
        loc="lower center",
        bbox_to_anchor=(0.5, 0.025),
        ncol=4,
        frameon=False,
    )
    if where:
        figure.text(0.5, 0.005, where, ha="center", va="bottom", fontsize=7)
    figure.tight_layout(rect=(0, 0.08, 1, 1))
    figure.savefig(path, metadata={"Date": None})


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("results", help="the benchmark's JSON output")
    parser.add_argument("figure", help="the figure to write, e.g. out.svg")
    args = parser.parse_args()
    try:
        runs, where = read_report(args.results)
    except (OSError, ValueError) as error:
        sys.exit(f"plot_benchmark.py: cannot read {args.results}: {error}")
    # A figure with a line or a panel missing would pass for a whole one.
    expected = {(family, line) for family, _ in PANELS[:-1] for line in LINES}
    expected -= {(family, "Scattered") for family, _ in PANELS[1:]}
    expected.add(("print", "ListPriorityQueue"))
    missing = sorted(expected - runs.keys())
    if missing:
        sys.exit(f"plot_benchmark.py: {args.results} lacks the runs {missing}")
    draw(runs, where, args.figure)


if __name__ == "__main__":
    main()
