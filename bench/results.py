#!/usr/bin/python3
"""The queue benchmark's runs: pruned, recorded, judged by the claims, tabled
and drawn.

Usage: bench/results.py prune RESULTS.json
       bench/results.py record RESULTS.json
       bench/results.py redraw

RESULTS.json is the benchmark's JSON output: every repetition of every case,
with or without Google Benchmark's aggregates, which are not read. `prune`,
run right after the benchmark as the README's command does, drops the host
name, the program's path and the aggregates, in place, writes one repetition
a line, and adds to the context the run's seconds and the load average at its
end. `record` copies a pruned run into bench/runs/, under a name made of its
date, Debian release and compiler. `redraw` draws the figure of every
recorded run, with the digest of those runs in its metadata, and rewrites
the part of bench/README.md that follows its marker: the runs, the claims
with each run's worst share, and the medians.
"""

import glob
import hashlib
import json
import math
import os
import re
import shutil
import statistics
import sys
from datetime import datetime

HERE = os.path.dirname(os.path.abspath(__file__))
RUNS = os.path.join(HERE, "runs")
CLAIMS = os.path.join(HERE, "claims.json")
README = os.path.join(HERE, "README.md")
FIGURE = os.path.join(HERE, "queue_benchmark.svg")
# bench/README.md from this line to the next END is what `redraw` writes.
DERIVED_BEGIN = "<!-- bench/results.py redraw writes from here to the end marker -->"
END = "<!-- end -->"

# The names the tables and the figure give the benchmark's operations and
# structures; one it adds shows under its own name.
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
# Drawn as one more line in the panel of the operation it varies.
SHUFFLED = ("insertLargerShuffled", "insertLarger")
SCALE = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
# A run clears a bound with the headroom the claims rest on when its share is
# at most two-thirds of an upper bound, or at least half as much again as a
# lower one: a rerun may then be half as far off again as the worst run
# recorded before the claim fails.
HEADROOM = 1.5
RELATIONS = ("at most", "at least")


def fail(message):
    sys.exit(f"{os.path.basename(sys.argv[0])}: {message}")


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


def run_paths():
    """The recorded runs, oldest first (their names start with their dates)."""
    paths = sorted(glob.glob(os.path.join(RUNS, "*.json")))
    if not paths:
        fail(f"{RUNS} holds no run")
    return paths


def digest(paths):
    """The SHA-256 of the runs, names and bytes: what the figure was drawn from."""
    h = hashlib.sha256()
    for path in paths:
        with open(path, "rb") as f:
            data = f.read()
        h.update(f"{os.path.basename(path)}\0{len(data)}\0".encode())
        h.update(data)
    return h.hexdigest()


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


def percent(share):
    return f"{100 * share:.3g} %"


def prune(path):
    # The benchmark wrote the file as it ended; prune runs right after it.
    ended = os.path.getmtime(path)
    with open(path, encoding="utf-8") as f:
        report = json.load(f)
    context = report["context"]
    for key in ("host_name", "executable"):
        context.pop(key, None)
    if "seconds" not in context:
        started = datetime.fromisoformat(context["date"]).timestamp()
        context["seconds"] = round(ended - started)
        context["load_avg_end"] = list(os.getloadavg())
    # Every repetition, in the order the cases were registered rather than
    # run; the aggregates, which the repetitions give again, only on the
    # console.
    report["benchmarks"] = sorted(
        (r for r in report["benchmarks"] if r["run_type"] == "iteration"),
        key=lambda r: (r["family_index"], r["per_family_instance_index"], r["repetition_index"]),
    )
    # One repetition a line: diffs a line per repetition.
    context = json.dumps(context, indent=2, ensure_ascii=False)
    cases = ",\n    ".join(json.dumps(r, ensure_ascii=False) for r in report["benchmarks"])
    with open(path, "w", encoding="utf-8") as f:
        f.write(f'{{\n  "context": {context},\n  "benchmarks": [\n    {cases}\n  ]\n}}\n')


def run_name(context):
    """A run's file name: its date and minute, Debian release and compiler."""
    release = context.get("os", "unknown").lower().replace("gnu/linux", "")
    release = re.sub(r"[^a-z0-9.+]+", "-", release).strip("-")
    compiler = re.sub(r"[^A-Za-z0-9.+]+", "-", context["compiler"]).strip("-")
    when = datetime.fromisoformat(context["date"]).strftime("%Y-%m-%dT%H%M")
    return f"{when}-{release}-{compiler}.json"


def record(path):
    context, _ = load(path)
    if "host_name" in context or "executable" in context or "seconds" not in context:
        fail(f"{path}: not pruned: run `bench/results.py prune {path}` first")
    target = os.path.join(RUNS, run_name(context))
    os.makedirs(RUNS, exist_ok=True)
    shutil.copyfile(path, target)
    print(os.path.relpath(target))


def claims():
    """The claims of bench/claims.json, numbered from 1 in its order: each with
    its two cases ((operation, structure) of the first and of the second),
    its smallest size and largest (None: the largest measured), relation,
    and bound as a share."""
    with open(CLAIMS, encoding="utf-8") as f:
        listed = json.load(f)
    table = {}
    for number, claim in enumerate(listed, 1):
        first, second = (tuple(claim[k].split("/")) for k in ("first", "second"))
        if first == second or claim["relation"] not in RELATIONS:
            fail(f"{CLAIMS}: claim {number} sets a case against itself or has no relation")
        table[number] = {"cases": (first, second), "from": claim["from"],
                         "to": claim.get("to"), "relation": claim["relation"],
                         "bound": claim["bound"] / 100}
    return table


def judge(claim, repetitions):
    """The claim on one run: (the first case's share of the second's time
    where it came closest to the bound or past it, the size there, whether it
    holds, whether with the headroom, whether the repetitions of the two
    cases lie apart at every size where the claim says one is the quicker),
    or None if the run lacks a case at one of the claim's sizes."""
    first, second = claim["cases"]
    low, high = claim["from"], claim["to"] or max(sizes(repetitions))
    ns = [n for n in sizes(repetitions) if low <= n <= high]
    if low not in ns or high not in ns or any(
            (*c, n) not in repetitions for c in (first, second) for n in ns):
        return None
    share = {n: statistics.median(repetitions[(*first, n)])
             / statistics.median(repetitions[(*second, n)]) for n in ns}
    bound = claim["bound"]
    if claim["relation"] == "at most":
        n = max(ns, key=share.get)
        holds, with_headroom = share[n] <= bound, share[n] * HEADROOM <= bound
        sides = (first, second) if bound <= 1 else None
    else:
        n = min(ns, key=share.get)
        holds, with_headroom = share[n] >= bound, share[n] >= bound * HEADROOM
        sides = (second, first) if bound >= 1 else None
    apart = sides is None or all(
        max(repetitions[(*sides[0], m)]) < min(repetitions[(*sides[1], m)]) for m in ns)
    return share[n], n, holds, with_headroom, apart


def share_of_the_way(claim, share):
    """How far of the way to the bound a share is: 1 at the bound."""
    return share / claim["bound"] if claim["relation"] == "at most" else claim["bound"] / share


def load_text(values):
    return ", ".join(f"{x:.2f}" for x in values)


def machine(context):
    caches = ", ".join(
        f"L{c['level']} {c['type'].lower()} {c['size'] // 1024:,} KiB"
        + (f" per {c['num_sharing']} CPUs" if c["num_sharing"] > 1 else "")
        for c in context["caches"]
    )
    return (f"{context['cpu']}, {context['num_cpus']} CPUs at {context['mhz_per_cpu']} MHz"
            f" ({caches}); {context['kernel']}")


def run_medians(paths):
    """[(context, {cell: median})] of each run, and the cells all runs hold."""
    runs = []
    for path in paths:
        context, repetitions = load(path)
        runs.append((context, {c: statistics.median(t) for c, t in repetitions.items()}))
    cells = set.intersection(*(set(m) for _, m in runs))
    return runs, cells


def in_order(cells, position):
    """The operations (position 0) or structures (1) of cells, in the order
    the benchmark registers them, then by name."""
    return sorted({c[position] for c in cells},
                  key=lambda x: (list(OPERATIONS if position == 0 else STRUCTURES) + [x]).index(x))


def tables(paths):
    runs, cells = run_medians(paths)
    repetitions = [load(p)[1] for p in paths]
    machines = sorted({machine(c) for c, _ in runs})
    lines = ["The runs recorded, in `bench/runs/`, on "
             + "; and on ".join(machines) + ":", "",
             "| run | file | system | timed code by | load average at the start; at the end | time |",
             "| --- | --- | --- | --- | --- | ---: |"]
    for number, ((context, _), path) in enumerate(zip(runs, paths), 1):
        lines.append(
            f"| {number} | `{os.path.basename(path)}` | {context.get('os', 'unknown')} | {context['compiler']},"
            f" {context['build_type']} | {load_text(context['load_avg'])};"
            f" {load_text(context['load_avg_end'])} | {context['seconds']} s |")
    shown = sizes(cells)
    lines += ["", "Each claim, and each run's share where it came closest to the bound:", "",
              "| claim | first case | second case | sizes | relation | bound | "
              + " | ".join(f"run {n}" for n in range(1, len(runs) + 1)) + " |",
              "| ---: | --- | --- | --- | --- | ---: |" + " ---: |" * len(runs)]
    for number, claim in claims().items():
        first, second = ("/".join(c) for c in claim["cases"])
        high = claim["to"] or shown[-1]
        span = size(high) if claim["from"] == high else f"{size(claim['from'])} – {size(high)}"
        shares = []
        for run in repetitions:
            verdict = judge(claim, run)
            shares.append("—" if verdict is None else
                          f"{percent(verdict[0])} at {size(verdict[1])}")
        lines.append(f"| {number} | `{first}` | `{second}` | {span} | {claim['relation']}"
                     f" | {percent(claim['bound'])} | " + " | ".join(shares) + " |")
    lines += ["", "The median time per operation (real time) at queue size n: the median"
              " of the runs' medians, and in brackets how many times the slowest run's"
              " median is the quickest's:", "",
              "| operation | structure | " + " | ".join(f"n = {size(n)}" for n in shown) + " |",
              "| --- | --- |" + " ---: |" * len(shown)]
    for operation in in_order(cells, 0):
        title = OPERATIONS.get(operation, operation)
        for structure in in_order(cells, 1):
            name = STRUCTURES.get(structure, structure)
            if (operation, structure, shown[0]) not in cells:
                continue
            row = []
            for n in shown:
                values = [m[(operation, structure, n)] for _, m in runs]
                row.append(f"{time(statistics.median(values))}"
                           f" ({max(values) / min(values):.1f}×)")
            lines.append(f"| {title} | {name} | " + " | ".join(row) + " |")
    return "\n".join(lines)


def draw(paths):
    """The figure of every run's medians, as a matplotlib figure: each point
    the median of the runs' medians, its bar their range."""
    import matplotlib

    matplotlib.use("svg")
    import matplotlib.pyplot as plt
    from matplotlib.ticker import FuncFormatter, LogLocator, NullLocator

    plt.rcParams.update(
        {"svg.fonttype": "none", "svg.hashsalt": "queue-benchmark", "font.size": 9}
    )
    runs, cells = run_medians(paths)
    ns = sizes(cells)
    panels = [o for o in in_order(cells, 0) if o != SHUFFLED[0]]
    rows = -(-len(panels) // 3)
    fig, axes = plt.subplots(rows, 3, figsize=(11, 3.25 * rows), sharex=True, squeeze=False)
    for axis in axes.flat[len(panels):]:
        axis.set_visible(False)
    for axis, operation in zip(axes.flat, panels):
        lines = [(operation, s, STRUCTURES.get(s, s)) for s in in_order(cells, 1)]
        if operation == SHUFFLED[1]:
            lines.append((SHUFFLED[0], LIST, "ListPriorityQueue, nodes shuffled"))
        for op, structure, label in lines:
            if (op, structure, ns[0]) not in cells:
                continue
            values = [[m[(op, structure, n)] for _, m in runs] for n in ns]
            median = [statistics.median(v) for v in values]
            spread = [[m - min(v) for m, v in zip(median, values)],
                      [max(v) - m for m, v in zip(median, values)]]
            axis.errorbar(ns, median, yerr=spread, marker="o", markersize=3, linewidth=1,
                          elinewidth=0.8, label=label)
        axis.set_title(OPERATIONS.get(operation, operation))
        axis.set_xscale("log", base=2)
        axis.set_yscale("log")
        axis.set_xticks(ns, [f"{n // 1024}k" if n >= 1024 else str(n) for n in ns])
        low, high = axis.get_ylim()
        axis.yaxis.set_major_locator(LogLocator(10, subs=(1, 2, 5) if high < 100 * low else (1,)))
        axis.yaxis.set_minor_locator(NullLocator())
        axis.yaxis.set_major_formatter(FuncFormatter(lambda v, _: tick(v)))
        axis.grid(True, linewidth=0.4, alpha=0.5)
    for axis in axes[-1]:
        axis.set_xlabel("queue size n (keys)")
    for axis in axes[:, 0]:
        axis.set_ylabel("time per operation")
    handles, labels = axes.flat[0].get_legend_handles_labels()
    fig.legend(handles, labels, loc="lower center", bbox_to_anchor=(0.5, 0.035), ncol=4,
               frameon=False)
    compilers = ", ".join(sorted({c["compiler"] for c, _ in runs}))
    systems = ", ".join(sorted({c.get("os", "unknown") for c, _ in runs}))
    fig.text(0.5, 0.005, f"Median of the medians of {len(runs)} runs, the bars their range;"
             f" timed code by {compilers}; on {systems}.", ha="center", va="bottom", fontsize=7)
    fig.tight_layout(rect=(0, 0.08, 1, 1))
    return fig


def figure(paths, svg):
    """Draws the figure into svg, the digest of the runs in its metadata."""
    draw(paths).savefig(svg, metadata={"Date": None, "Source": f"sha256:{digest(paths)}"})


def derived_part(text, where):
    """(before, the derived part, after) of bench/README.md's text."""
    head, marker, rest = text.partition(DERIVED_BEGIN + "\n")
    part, end, tail = rest.partition(END)
    if not marker or not end:
        fail(f"{where}: no line {DERIVED_BEGIN!r} followed by {END!r}")
    return head + marker, part, end + tail


def redraw():
    paths = run_paths()
    figure(paths, FIGURE)
    with open(README, encoding="utf-8") as f:
        head, _, tail = derived_part(f.read(), README)
    with open(README, "w", encoding="utf-8") as f:
        f.write(head + tables(paths) + "\n" + tail)


def main():
    args = sys.argv[1:]
    if args[:1] == ["prune"] and len(args) == 2:
        prune(args[1])
    elif args[:1] == ["record"] and len(args) == 2:
        record(args[1])
    elif args == ["redraw"]:
        redraw()
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
