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
with each run's worst share, the medians and the bytes per key.

A run holds the cases it has: one recorded before a case or size was added
stays valid, and every table and claim reads, for each case and size, the
runs that hold it.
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
import textwrap
from datetime import datetime

HERE = os.path.dirname(os.path.abspath(__file__))
RUNS = os.path.join(HERE, "runs")
CLAIMS = os.path.join(HERE, "claims.json")
README = os.path.join(HERE, "README.md")
FIGURE = os.path.join(HERE, "queue_benchmark.svg")
# bench/README.md from this line to the next END is what `redraw` writes.
DERIVED_BEGIN = "<!-- bench/results.py redraw writes from here to the end marker -->"
END = "<!-- end -->"

# The names the tables and the figure give the benchmark's workloads, in the
# order they show, and its structures; one it adds shows under its own name.
OPERATIONS = {
    "holdExponential": "hold, exponential increments",
    "holdUniform": "hold, uniform increments",
    "holdBimodal": "hold, bimodal increments",
    "holdEqualKeys": "hold, increments 0 to 3 (many equal keys)",
    "upDown": "up/down: n insertions, then n removals",
    "frontStray0.1%": "insert new minima, 1 key in 1,000 a stray",
    "frontStray1%": "insert new minima, 1 key in 100 a stray",
    "frontStray10%": "insert new minima, 1 key in 10 a stray",
    "memory": "bytes held per key",
}
STRUCTURES = {"ListPriorityQueue": "ListPriorityQueue", "Heap": "heap", "Tree": "tree"}
# The one workload measured in bytes per key rather than time per operation.
MEMORY = "memory"
SCALE = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
# A run clears a bound with the headroom the claims rest on when its share is
# at most two-thirds of an upper bound, or at least half as much again as a
# lower one: a rerun may then be half as far off again as the worst run
# recorded before the claim fails.
HEADROOM = 1.5
RELATIONS = ("at most", "at least")
# A claim's name, which the documents cite it by.
CLAIM_NAME = re.compile(r"[a-z][a-z0-9]*(?:-[a-z0-9]+)*")


def fail(message):
    sys.exit(f"{os.path.basename(sys.argv[0])}: {message}")


def case(name):
    """(operation, structure, n) of a case's name, without the parts that
    Google Benchmark adds, such as "min_time:0.050" and "manual_time"."""
    operation, structure, n = [part for part in name.split("/")
                               if ":" not in part and not part.endswith("_time")]
    return operation, structure, int(n)


def load(path):
    """(context, {(operation, structure, n): [value of each repetition]}): the
    time per operation in ns (an iteration's time over its counter "ops",
    where it has one), or the counter bytes_per_key of the memory cases."""
    with open(path, encoding="utf-8") as f:
        report = json.load(f)
    repetitions = {}
    for run in report["benchmarks"]:
        if run.get("error_occurred"):
            sys.exit(f"{path}: {run['name']}: {run.get('error_message')}")
        if run["run_type"] == "iteration":
            if "bytes_per_key" in run:
                value = run["bytes_per_key"]
            else:
                value = run["real_time"] * SCALE[run["time_unit"]] / run.get("ops", 1)
            repetitions.setdefault(case(run["run_name"]), []).append(value)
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
    """The claims of bench/claims.json by name, in its order: each with its two
    cases ((operation, structure) of the first and of the second), its
    smallest size and largest (None: the largest a run holds), relation, and
    bound as a share."""
    def unique(pairs):
        names = [name for name, _ in pairs]
        twice = sorted({name for name in names if names.count(name) > 1})
        if twice:
            fail(f"{CLAIMS}: the claim names {twice} stand twice: give each claim its own")
        return dict(pairs)

    with open(CLAIMS, encoding="utf-8") as f:
        listed = json.load(f, object_pairs_hook=unique)
    table = {}
    for name, claim in listed.items():
        first, second = (tuple(claim[k].split("/")) for k in ("first", "second"))
        if not CLAIM_NAME.fullmatch(name):
            fail(f"{CLAIMS}: the claim name {name!r} is not lower-case words joined by '-'")
        if first == second or claim["relation"] not in RELATIONS:
            fail(f"{CLAIMS}: claim {name} sets a case against itself or has no relation")
        table[name] = {"cases": (first, second), "from": claim["from"],
                       "to": claim.get("to"), "relation": claim["relation"],
                       "bound": claim["bound"] / 100}
    return table


def claim_sizes(claim, repetitions):
    """The sizes a run holds both of the claim's cases at, within its range;
    None unless they take in its smallest size (and its largest, if it names
    one) and every size between that the run holds any case at: such a run
    does not hold the claim."""
    first, second = claim["cases"]
    held = sorted({n for (*c, n) in repetitions if tuple(c) == first}
                  & {n for (*c, n) in repetitions if tuple(c) == second})
    ns = [n for n in held if claim["from"] <= n <= (claim["to"] or n)]
    if claim["from"] not in ns or (claim["to"] is not None and claim["to"] not in ns):
        return None
    between = {n for *_, n in repetitions if ns[0] <= n <= ns[-1]}
    return ns if between <= set(ns) else None


def judge(claim, repetitions):
    """The claim on one run: (the first case's share of the second's time
    where it came closest to the bound or past it, the size there, whether it
    holds, whether with the headroom, whether the repetitions of the two
    cases lie apart at every size where the claim says one is the quicker),
    or None if the run does not hold the claim's cases at its sizes."""
    first, second = claim["cases"]
    ns = claim_sizes(claim, repetitions)
    if ns is None:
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


# What every claim rests on: runs of each of these, among those that hold its
# cases. A run is loaded when its one-minute load average was at least half
# its CPUs both at its start and at its end.
FOOTING = {
    "a run of g++": lambda c: c["compiler"].startswith("g++ "),
    "a run of clang++": lambda c: c["compiler"].startswith("clang++ "),
    "a run on Debian 12": lambda c: "GNU/Linux 12 " in c.get("os", ""),
    "a run on Debian 13": lambda c: "GNU/Linux 13 " in c.get("os", ""),
    "a loaded run": lambda c: min(c["load_avg"][0], c["load_avg_end"][0]) >= c["num_cpus"] / 2,
}


def footing_lacks(claim, runs):
    """What of FOOTING the runs [(context, repetitions)] that hold the claim
    lack."""
    holding = [context for context, repetitions in runs
               if claim_sizes(claim, repetitions) is not None]
    return [what for what, test in FOOTING.items() if not any(map(test, holding))]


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


def run_medians(loaded):
    """[(context, {cell: median})] of each loaded run, and every cell some run
    holds."""
    runs = [(context, {c: statistics.median(t) for c, t in repetitions.items()})
            for context, repetitions in loaded]
    cells = set().union(*(set(m) for _, m in runs))
    return runs, cells


def in_order(cells, position):
    """The operations (position 0) or structures (1) of cells, in the order
    the benchmark registers them, then by name."""
    return sorted({c[position] for c in cells},
                  key=lambda x: (list(OPERATIONS if position == 0 else STRUCTURES) + [x]).index(x))


def across(runs, cell):
    """The medians of the runs that hold cell."""
    return [m[cell] for _, m in runs if cell in m]


def bytes_text(value):
    return f"{value:.3g} B"


def tables(paths):
    loaded = [load(p) for p in paths]
    runs, cells = run_medians(loaded)
    repetitions = [r for _, r in loaded]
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
    lines += ["", "Each claim, and each run's share where it came closest to the bound"
              " (— where the run does not hold the claim's cases):", "",
              "| claim | first case | second case | sizes | relation | bound | "
              + " | ".join(f"run {n}" for n in range(1, len(runs) + 1)) + " |",
              "| --- | --- | --- | --- | --- | ---: |" + " ---: |" * len(runs)]
    for name, claim in claims().items():
        first, second = ("/".join(c) for c in claim["cases"])
        shares = []
        for run in repetitions:
            verdict = judge(claim, run)
            shares.append("—" if verdict is None else
                          f"{percent(verdict[0])} at {size(verdict[1])}")
        lines.append(f"| `{name}` | `{first}` | `{second}` | {span(claim, repetitions)}"
                     f" | {claim['relation']} | {percent(claim['bound'])} | "
                     + " | ".join(shares) + " |")
    timed = {c for c in cells if c[0] != MEMORY}
    lines += ["", "The median time per operation (real time) at queue size n: the median"
              " of the medians of the runs that hold the case, and in brackets how many"
              " times the slowest run's median is the quickest's (— where no run holds it):", ""]
    lines += grid(runs, timed, lambda values: f"{time(statistics.median(values))}"
                  f" ({max(values) / min(values):.1f}×)")
    memory = {c for c in cells if c[0] == MEMORY}
    if memory:
        lines += ["", "The bytes a queue of n keys holds from the allocator, per key: the"
                  " median of the runs' medians, and in brackets the least and the most"
                  " where they differ:", ""]
        lines += grid(runs, memory, lambda values: bytes_text(statistics.median(values)) + (
            "" if min(values) == max(values)
            else f" ({bytes_text(min(values))} – {bytes_text(max(values))})"))
    return "\n".join(lines)


def span(claim, repetitions):
    """A claim's sizes as the table shows them: a range with no end of its own
    ends at the largest size any run holds it at."""
    held = [ns for ns in (claim_sizes(claim, r) for r in repetitions) if ns]
    high = claim["to"] or max((ns[-1] for ns in held), default=claim["from"])
    return size(high) if claim["from"] == high else f"{size(claim['from'])} – {size(high)}"


def grid(runs, cells, text):
    """A table of cells, a row per operation and structure, a column per size."""
    shown = sizes(cells)
    lines = ["| operation | structure | " + " | ".join(f"n = {size(n)}" for n in shown) + " |",
             "| --- | --- |" + " ---: |" * len(shown)]
    for operation in in_order(cells, 0):
        title = OPERATIONS.get(operation, operation)
        for structure in in_order(cells, 1):
            if not any((operation, structure, n) in cells for n in shown):
                continue
            row = []
            for n in shown:
                values = across(runs, (operation, structure, n))
                row.append(text(values) if values else "—")
            lines.append(f"| {title} | {STRUCTURES.get(structure, structure)} | "
                         + " | ".join(row) + " |")
    return lines


def draw(paths):
    """The figure of every run's medians, as a matplotlib figure: each point
    the median of the medians of the runs that hold it, its bar their range."""
    import matplotlib

    matplotlib.use("svg")
    import matplotlib.pyplot as plt
    from matplotlib.ticker import FuncFormatter, LogLocator, NullLocator

    plt.rcParams.update(
        {"svg.fonttype": "none", "svg.hashsalt": "queue-benchmark", "font.size": 9}
    )
    runs, cells = run_medians([load(p) for p in paths])
    ns = sizes(cells)
    panels = in_order(cells, 0)
    rows = -(-len(panels) // 3)
    fig, axes = plt.subplots(rows, 3, figsize=(11, 3.25 * rows), sharex=True, squeeze=False)
    for axis in axes.flat[len(panels):]:
        axis.set_visible(False)
    for axis, operation in zip(axes.flat, panels):
        for structure in in_order(cells, 1):
            held = [n for n in ns if (operation, structure, n) in cells]
            if not held:
                continue
            values = [across(runs, (operation, structure, n)) for n in held]
            median = [statistics.median(v) for v in values]
            spread = [[m - min(v) for m, v in zip(median, values)],
                      [max(v) - m for m, v in zip(median, values)]]
            axis.errorbar(held, median, yerr=spread, marker="o", markersize=3, linewidth=1,
                          elinewidth=0.8, label=STRUCTURES.get(structure, structure))
        axis.set_title(OPERATIONS.get(operation, operation))
        axis.set_xscale("log", base=2)
        axis.set_yscale("log")
        axis.set_xticks(ns, [f"{n // 1024}k" if n >= 1024 else str(n) for n in ns],
                        fontsize=7)
        low, high = axis.get_ylim()
        axis.yaxis.set_major_locator(LogLocator(10, subs=(1, 2, 5) if high < 100 * low else (1,)))
        axis.yaxis.set_minor_locator(NullLocator())
        if operation == MEMORY:
            axis.yaxis.set_major_formatter(FuncFormatter(lambda v, _: f"{v:g} B"))
            axis.set_ylabel("bytes per key")
        else:
            axis.yaxis.set_major_formatter(FuncFormatter(lambda v, _: tick(v)))
        axis.grid(True, linewidth=0.4, alpha=0.5)
    for axis in axes[-1]:
        axis.set_xlabel("queue size n (keys)")
    for axis in axes[:, 0]:
        if not axis.get_ylabel():
            axis.set_ylabel("time per operation")
    handles, labels = axes.flat[0].get_legend_handles_labels()
    fig.legend(handles, labels, loc="lower center", bbox_to_anchor=(0.5, 0.035), ncol=4,
               frameon=False)
    fig.text(0.5, 0.005, caption(runs), ha="center", va="bottom", fontsize=7)
    fig.tight_layout(rect=(0, 0.08, 1, 1))
    return fig


def caption(runs):
    """What the points and bars are, and whose runs, wrapped to the figure's
    width however many runs and systems there are."""
    compilers = ", ".join(sorted({c["compiler"].split(" (")[0] for c, _ in runs}))
    systems = ", ".join(sorted({c.get("os", "unknown") for c, _ in runs}))
    text = (f"Each point is the median of the medians of the runs that hold it, of"
            f" {len(runs)} recorded; its bar spans the least and the most of them, across"
            f" compilers and machines alike. Timed code by {compilers}; on {systems}.")
    return "\n".join(textwrap.wrap(text, 190))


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
