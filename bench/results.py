#!/usr/bin/python3
"""The queue benchmark's results: tidied, summed up, drawn and put into words.

Usage: bench/results.py tidy RESULTS.json
       bench/results.py summary RESULTS.json
       bench/results.py figure RESULTS.json FIGURE.svg
       bench/results.py tables RESULTS.json
       bench/results.py verdict [--short] RESULTS.json RUNS.json

RESULTS.json is the benchmark's JSON output with repetitions and aggregates
(or one run of each case). `tidy` drops the host name and the program's path
from its context, and the aggregates but the median, min and max, in place.
`summary` prints one run's date, load average and medians as a line of
RUNS.json, the runs the verdict rests on. `figure` draws
the medians with the range of the repetitions; `tables` prints them; `verdict`
prints the conclusions that hold in every run of RUNS.json, with the margin
by which the least of them held, and the magnitudes of RESULTS.json.
"""

import json
import math
import sys
import textwrap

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
LIST, HEAP, TREE = "ListPriorityQueue", "Heap", "Tree"
# A structure counts as quicker at a size only where its median takes at most
# this share of the other's, so that noise does not move a conclusion.
QUICKER = 0.9
SCALE = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def load(path):
    """(context, {(operation, structure, n): (median, low, high)}) in ns;
    a case run once has its one time as all three."""
    with open(path, encoding="utf-8") as f:
        report = json.load(f)
    stats = {}
    for run in report["benchmarks"]:
        if run.get("error_occurred"):
            sys.exit(f"{path}: {run['name']}: {run.get('error_message')}")
        kind = run.get("aggregate_name", "") if run["run_type"] == "aggregate" else "one"
        if kind not in ("one", "median", "min", "max"):
            continue
        operation, structure, n = run["run_name"].split("/")
        time = run["real_time"] * SCALE[run["time_unit"]]
        stats.setdefault((operation, structure, int(n)), {})[kind] = time
    cells = {}
    for cell, s in stats.items():
        if "one" in s:
            cells[cell] = (s["one"],) * 3
        else:
            cells[cell] = (s["median"], s["min"], s["max"])
    return report["context"], cells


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


def share(ratio):
    """ratio as a whole percentage rounded up: a bound that holds."""
    return f"{math.ceil(100 * ratio)} %"


def tidy(path):
    with open(path, encoding="utf-8") as f:
        report = json.load(f)
    for key in ("host_name", "executable"):
        report["context"].pop(key, None)
    # In the order the cases were registered rather than run.
    report["benchmarks"] = sorted(
        (r for r in report["benchmarks"] if r.get("aggregate_name") not in ("mean", "stddev", "cv")),
        key=lambda r: (r["family_index"], r["per_family_instance_index"]),
    )
    # One case a line: a file a tenth smaller, diffs a line per case.
    context = json.dumps(report["context"], indent=2, ensure_ascii=False)
    cases = ",\n    ".join(json.dumps(r, ensure_ascii=False) for r in report["benchmarks"])
    with open(path, "w", encoding="utf-8") as f:
        f.write(f'{{\n  "context": {context},\n  "benchmarks": [\n    {cases}\n  ]\n}}\n')


def summary(path):
    context, cells = load(path)
    medians = {f"{o}/{s}/{n}": float(f"{m:.4g}") for (o, s, n), (m, _, _) in sorted(cells.items())}
    return json.dumps({"date": context["date"], "load_avg": context["load_avg"], "medians": medians})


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
    context, cells = load(path)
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
    context, cells = load(path)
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


class Runs:
    """The medians of several runs, for what holds in every one of them."""

    def __init__(self, runs_path):
        with open(runs_path, encoding="utf-8") as f:
            self.runs = [json.loads(line) for line in f if line.strip()]
        self.ns = sorted({int(k.rsplit("/", 1)[1]) for k in self.runs[0]["medians"]})

    def t(self, run, operation, structure, n):
        return run["medians"][f"{operation}/{structure}/{n}"]

    def quicker(self, run, fast, slow, n):
        return self.t(run, *fast, n) <= QUICKER * self.t(run, *slow, n)

    def from_n(self, fast, slow):
        """The smallest n from which `fast` is quicker at every n in every run."""
        worst = self.ns[0]
        for run in self.runs:
            held = [n for n in self.ns if all(self.quicker(run, fast, slow, m) for m in self.ns if m >= n)]
            if not held:
                sys.exit(f"{fast} is not quicker than {slow} at the largest n in every run")
            worst = max(worst, held[0])
        return worst

    def up_to_n(self, fast, slow):
        """The largest n up to which `fast` is quicker at every n in every run."""
        worst = self.ns[-1]
        for run in self.runs:
            held = [n for n in self.ns if all(self.quicker(run, fast, slow, m) for m in self.ns if m <= n)]
            if not held:
                sys.exit(f"{fast} is not quicker than {slow} at the smallest n in every run")
            worst = min(worst, held[-1])
        return worst

    def margin(self, fast, slow, ns):
        """The largest share of `slow`'s time that `fast` takes, over ns and runs."""
        return max(self.t(r, *fast, n) / self.t(r, *slow, n) for r in self.runs for n in ns)

    def growth(self, case):
        """The least that case's median grows from the smallest n to the largest."""
        return min(self.t(r, *case, self.ns[-1]) / self.t(r, *case, self.ns[0]) for r in self.runs)

    def flatness(self, case):
        """The most that case's median varies over n in a run, as max / min - 1."""
        return max(
            max(ts) / min(ts) - 1
            for ts in ([self.t(r, *case, n) for n in self.ns] for r in self.runs)
        )


def wrapped(text):
    """Markdown paragraphs and list items filled to 79 columns, as the documents are."""

    def fill(paragraph):
        indent = "  " if paragraph.startswith("- ") else ""
        return textwrap.fill(
            paragraph, 79, subsequent_indent=indent, break_long_words=False, break_on_hyphens=False
        )

    return "\n".join(fill(p) if p else p for p in text.split("\n"))


def verdict(path, runs_path, short):
    return wrapped(verdict_text(path, runs_path, short))


def verdict_text(path, runs_path, short):
    context, cells = load(path)
    runs = Runs(runs_path)
    ns = runs.ns
    if json.loads(summary(path))["medians"] != runs.runs[-1]["medians"]:
        sys.exit(f"{path} is not the last run of {runs_path}")
    if len(runs.runs) < 3 or max(r["load_avg"][0] for r in runs.runs) < context["num_cpus"] / 2:
        sys.exit(f"{runs_path}: fewer than three runs, or none at a load of half the CPUs")

    def t(operation, structure, n):
        return time(cells[(operation, structure, n)][0])

    def both(a, b):
        return a if a == b else f"{a} and {b}"

    def sizes_from(n):
        return "at every size measured" if n == ns[0] else f"from {size(n)} keys up"

    loads = ", ".join(f"{r['load_avg'][0]:.1f}" for r in runs.runs)
    count = ["", "one", "two", "three", "four", "five", "six", "seven", "eight"][len(runs.runs)]
    small, large = ns[0], ns[-1]

    walks = {}
    for op in ("insertLarger", "insertRandom"):
        if runs.up_to_n((op, HEAP), (op, LIST)) != large:
            sys.exit(f"{op}: the heap is not quicker at every n in every run")
        walks[op] = runs.margin((op, HEAP), (op, LIST), ns)
    walked = share(max(walks.values()))
    walks = {op: share(ratio) for op, ratio in walks.items()}

    fronts = {}
    for op in ("insertSmaller", "removeMin"):
        lst, heap, tree = (op, LIST), (op, HEAP), (op, TREE)
        above, below = runs.from_n(lst, heap), runs.up_to_n(heap, lst)
        beats_tree = runs.from_n(lst, tree)
        fronts[op] = dict(
            tree_from=sizes_from(beats_tree),
            tree=share(runs.margin(lst, tree, [n for n in ns if n >= beats_tree])),
            above=size(above),
            below=size(below),
            over=share(runs.margin(lst, heap, [n for n in ns if n >= above])),
            under=share(runs.margin(heap, lst, [n for n in ns if n <= below])),
            flat=f"{math.ceil(100 * runs.flatness(lst))} %",
            # Whole times only: the least growth seen, rounded down, leaves a
            # margin for a rerun's noise.
            climb=f"{math.floor(runs.growth(heap))}",
        )
    ins, rem = fronts["insertSmaller"], fronts["removeMin"]

    if short:
        above = both(ins["above"], rem["above"])
        below = both(ins["below"], rem["below"])
        return (
            f"The sorted list's new-minimum insert and its `removeMin` vary by at most"
            f" {both(ins['flat'], rem['flat'])} from {size(small)} to {size(large)} keys, where a"
            f" binary heap's (`std::priority_queue`) grow {both(ins['climb'], rem['climb'])} times"
            f" or more. In each"
            f" of {count} runs of the command below (1-minute load averages {loads}), the list's"
            f" were quicker than the heap's (each median at most {share(QUICKER)} of the other's)"
            f" from {above} keys up, and the heap's up to {below} keys. Every other insertion walks"
            f" the list: the heap's"
            f" was quicker at every size measured, taking at most {walked} of the"
            f" list's time. At {size(large)} keys, in the committed run, the list's new minimum"
            f" took {t('insertSmaller', LIST, large)} against the heap's"
            f" {t('insertSmaller', HEAP, large)}, its walk to the back"
            f" {t('insertLarger', LIST, large)} against {t('insertLarger', HEAP, large)}."
        )

    shuffled, fresh = ("insertLargerShuffled", LIST), ("insertLarger", LIST)
    scattered = runs.from_n(fresh, shuffled)
    if any(runs.up_to_n(("min", s), ("min", LIST)) != large for s in (HEAP, TREE)):
        sys.exit("min: the heap or the tree is not quicker than the list at every n in every run")
    mins = max(runs.margin(("min", s), ("min", LIST), ns) for s in (HEAP, TREE))
    return "\n".join(
        [
            f"Each conclusion held in every one of {count} runs of the benchmark's command, at"
            f" 1-minute load averages of {loads} when they started, with the margin it gives: the"
            f" least by which it held in any of them. A structure counts as quicker at a size"
            f" only where its median took at most {share(QUICKER)} of the other's time. The times"
            f" quoted are the committed run's (the last), in the tables below.",
            "",
            f"- **For a general queue, use the heap** (`std::priority_queue`). Its insert of a"
            f" key larger than all held, and of a random key, was quicker than the list's at"
            f" every size measured, taking at most {walks['insertLarger']} and"
            f" {walks['insertRandom']} of the list's time, as the list walks to the key's place:"
            f" {t('insertLarger', HEAP, small)} against {t('insertLarger', LIST, small)} and"
            f" {t('insertRandom', HEAP, small)} against {t('insertRandom', LIST, small)} at"
            f" {size(small)} keys, {t('insertLarger', HEAP, large)} against"
            f" {t('insertLarger', LIST, large)} and {t('insertRandom', HEAP, large)} against"
            f" {t('insertRandom', LIST, large)} at {size(large)}.",
            f"- **The list beats the heap only where new keys arrive at the front and the minimum"
            f" is removed, in large queues.** Its new-minimum insert and its `removeMin` vary by at"
            f" most {ins['flat']} and {rem['flat']} from {size(small)} to {size(large)} keys, where"
            f" the heap's grow {both(ins['climb'], rem['climb'])} times or more."
            f" The list's new-minimum insert was quicker than the heap's from {ins['above']} keys"
            f" up, taking at most {ins['over']} of its time, and the heap's up to {ins['below']}"
            f" keys, taking at most {ins['under']}; the list's `removeMin` from {rem['above']} keys"
            f" up, at most {rem['over']}, and the heap's up to {rem['below']} keys, at most"
            f" {rem['under']}. So the new-minimum inserts cross between {ins['below']} and"
            f" {ins['above']} keys, the removals between {rem['below']} and {rem['above']}. At"
            f" {size(large)} keys: {t('insertSmaller', LIST, large)} against"
            f" {t('insertSmaller', HEAP, large)}, {t('removeMin', LIST, large)} against"
            f" {t('removeMin', HEAP, large)}. Both of the list's were quicker than the tree's"
            f" (`std::multiset`): the new-minimum insert {ins['tree_from']}, taking at most"
            f" {ins['tree']} of its time, `removeMin` {rem['tree_from']}, at most {rem['tree']}.",
            f"- **A small queue that needs what only the list gives** (stable references,"
            f" insertion order among equal keys, an ordered listing: see"
            f" [The class](../README.md#the-class)) pays for its walk:"
            f" {t('insertLarger', LIST, 64)} to the back of 64 keys, where the heap takes"
            f" {t('insertLarger', HEAP, 64)}.",
            f"- **A long-lived list walks slower**, once its nodes have scattered in memory: an"
            f" insertion at the back of a fresh list was quicker than of one whose nodes lie in"
            f" shuffled order {sizes_from(scattered)}, taking at most"
            f" {share(runs.margin(fresh, shuffled, [n for n in ns if n >= scattered]))} of its"
            f" time: {t(*fresh, 1024)} against {t(*shuffled, 1024)} at 1,024 keys,"
            f" {t(*fresh, large)} against {t(*shuffled, large)} at {size(large)}.",
            f"- **The list's `min` is the slowest** at every size, the heap's and the tree's"
            f" taking at most {share(mins)} of its time, as it is a call into the separately"
            f" compiled library that also checks for an empty queue, where theirs are inlined.",
        ]
    )


def main():
    args = sys.argv[1:]
    if args[:1] == ["tidy"] and len(args) == 2:
        tidy(args[1])
    elif args[:1] == ["summary"] and len(args) == 2:
        print(summary(args[1]))
    elif args[:1] == ["figure"] and len(args) == 3:
        figure(args[1], args[2])
    elif args[:1] == ["tables"] and len(args) == 2:
        print(tables(args[1]))
    elif args[:1] == ["verdict"] and len(args) in (3, 4):
        print(verdict(args[-2], args[-1], short=args[1] == "--short"))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
