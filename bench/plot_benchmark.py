#!/usr/bin/python3
"""Draws the queue benchmark's results as one figure.

Usage: bench/plot_benchmark.py RESULTS.json FIGURE.svg

RESULTS.json is what run_benchmark.py writes (or the benchmark's own
--benchmark_out in JSON). The figure has one panel per operation: time per
operation (the benchmark's real time) against queue size, both axes
logarithmic, one line per structure, and two lines on the machine and the
build beneath. The format follows the file name's suffix; an SVG keeps its
text as text and redraws byte for byte from the same results.

Needs Debian's python3-matplotlib, hence /usr/bin/python3.
"""

import argparse
import sys

# No cache files beside the scripts; set before the import below.
sys.dont_write_bytecode = True
import benchmark_results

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

# One line per structure; the case with shuffled nodes is drawn dashed beside
# the fresh list.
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


def duration(ns, _position=None):
    """A tick label: nanoseconds in the largest unit that keeps them >= 1."""
    value, unit = benchmark_results.in_unit(ns)
    return f"{value:g} {unit}"


def size(n, _position=None):
    """A tick label: 1k for 1,024 and so on."""
    return f"{n / 1024:g}k" if n >= 1024 else f"{n:g}"


def draw(results, path):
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
    for axis, (family, title) in zip(axes.flat, benchmark_results.FAMILIES):
        low, high = float("inf"), 0.0
        for line, style in LINES.items():
            points = results.times.get((family, line))
            if not points:
                continue
            sizes = sorted(points)
            times = [points[n] for n in sizes]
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
        bbox_to_anchor=(0.5, 0.04),
        ncol=4,
        frameon=False,
    )
    # The machine on one line, its build on the next.
    parts = benchmark_results.machine_parts(results.context)
    where = "\n".join(p for p in ("; ".join(parts[:2]), "; ".join(parts[2:])) if p)
    if where:
        figure.text(0.5, 0.005, where, ha="center", va="bottom", fontsize=7)
    figure.tight_layout(rect=(0, 0.1, 1, 1))
    figure.savefig(path, metadata={"Date": None})


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("results", help="the benchmark's JSON output")
    parser.add_argument("figure", help="the figure to write, e.g. out.svg")
    args = parser.parse_args()
    results = benchmark_results.read_or_exit(args.results)
    draw(results, args.figure)


if __name__ == "__main__":
    main()
