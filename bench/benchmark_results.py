"""Reads the queue benchmark's results file, for the figure and the tables.

The file is Google Benchmark's JSON output (see run_benchmark.py). Results
that would give a partial figure or table are refused: a failed run, a
missing case, aggregates alone.
"""

import json
import os
import re
import statistics
import sys

# The benchmark's families, in the order they are shown, with their titles.
FAMILIES = [
    ("insertLarger", "insert, larger than all"),
    ("insertSmaller", "insert, new minimum"),
    ("insertRandom", "insert, random key"),
    ("min", "min"),
    ("removeMin", "removeMin"),
    ("print", "print (to a null stream)"),
]
# The structures, by the benchmark's template argument; "Scattered" is the
# list whose nodes lie in shuffled order, measured by insertLarger alone.
STRUCTURES = ["ListPriorityQueue", "Heap", "Tree", "Scattered"]
# Each family's expected structures: print is the queue's alone.
EXPECTED = {
    (family, structure)
    for family, _ in FAMILIES[:-1]
    for structure in STRUCTURES[:-1]
} | {("insertLarger", "Scattered"), ("print", "ListPriorityQueue")}

NAME = re.compile(r"^(?P<family>\w+?)(?:<(?P<structure>\w+)>)?(?:/(?P<n>\d+))?$")
TO_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


class Results:
    """One results file.

    times: {(family, structure): {n: ns per operation}}, the real time; of
        runs repeated with --benchmark_repetitions, the lower median, so that
        every time is one the file holds.
    fits: {(family, structure): (big_o, ns coefficient, rms)} for the cases
        fitted to a complexity.
    context: the file's description of the machine and the run.
    """

    def __init__(self, times, fits, context):
        self.times = times
        self.fits = fits
        self.context = context


def _series(name):
    """(family, structure, n or None) of a run's name, or None."""
    match = NAME.match(name)
    if not match:
        return None
    family = match["family"]
    structure = match["structure"] or "ListPriorityQueue"
    if family == "insertLargerScattered":
        family, structure = "insertLarger", "Scattered"
    n = int(match["n"]) if match["n"] else None
    return family, structure, n


def read(path):
    """Returns the Results in the file at `path`; raises OSError or ValueError."""
    with open(path, encoding="utf-8") as f:
        report = json.load(f)
    runs = report.get("benchmarks", [])
    failed = [run.get("name", "?") for run in runs if run.get("error_occurred")]
    if failed:
        raise ValueError("runs that failed: " + ", ".join(failed))
    samples = {}
    fits = {}
    for run in runs:
        if run.get("run_type") == "iteration":
            series = _series(run["name"])
            if not series or series[2] is None:
                continue
            family, structure, n = series
            ns = run["real_time"] * TO_NS[run["time_unit"]]
            samples.setdefault((family, structure), {}).setdefault(n, []).append(ns)
        elif run.get("aggregate_name") in ("BigO", "RMS"):
            series = _series(run["run_name"])
            if not series:
                continue
            fit = fits.setdefault(series[:2], {})
            if run["aggregate_name"] == "BigO":
                fit["big_o"] = run["big_o"]
                fit["coefficient"] = run["real_coefficient"] * TO_NS[run["time_unit"]]
            else:
                fit["rms"] = run["rms"]
    missing = sorted(EXPECTED - samples.keys())
    if missing:
        raise ValueError(f"no runs of {missing}")
    times = {
        key: {n: statistics.median_low(ns) for n, ns in points.items()}
        for key, points in samples.items()
    }
    fits = {
        key: (fit["big_o"], fit["coefficient"], fit["rms"])
        for key, fit in fits.items()
        if {"big_o", "coefficient", "rms"} <= fit.keys()
    }
    return Results(times, fits, report.get("context", {}))


def in_unit(ns):
    """Returns (value, unit): `ns` nanoseconds in the largest of s, ms, µs
    and ns that keeps the value at least 1 (ns for anything less)."""
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("µs", 1e3)):
        if ns >= scale:
            return ns / scale, unit
    return ns, "ns"


def read_or_exit(path):
    """Returns read(path), or ends the program with a message naming the file."""
    try:
        return read(path)
    except (OSError, ValueError) as error:
        program = os.path.basename(sys.argv[0])
        sys.exit(f"{program}: cannot read {path}: {error}")


def _bytes(size):
    """A cache size: 32 KiB, 8 MiB."""
    for unit, scale in (("MiB", 1 << 20), ("KiB", 1 << 10)):
        if size >= scale and size % scale == 0:
            return f"{size // scale} {unit}"
    return f"{size} B"


def machine(context):
    """One line on the machine and the build the results come from, from
    their context."""
    return "; ".join(machine_parts(context))


def machine_parts(context):
    """The parts of machine(context): the CPUs, their caches, the kernel, the
    timed code's build, Google Benchmark's own, and the load at the start."""
    parts = []
    cpus = context.get("cpu_model", "")
    if "num_cpus" in context:
        cpus += (", " if cpus else "") + f"{context['num_cpus']} CPUs"
        if "mhz_per_cpu" in context:
            cpus += f" at {context['mhz_per_cpu']} MHz"
    if cpus:
        parts.append(cpus)
    own, shared = [], []  # the caches of each CPU; those CPUs share
    for cache in context.get("caches", []):
        kind = {"Data": " data", "Instruction": " instruction"}.get(cache["type"], "")
        name = f"L{cache['level']}{kind} {_bytes(cache['size'])}"
        sharing = cache.get("num_sharing", 1)
        if sharing <= 1:
            own.append(name)
        else:
            shared.append(f"{name} per {sharing} CPUs")
    if len(own) > 1:
        own[-2:] = [f"{own[-2]} and {own[-1]}"]
    if own:
        shared.insert(0, ", ".join(own) + " per CPU")
    if shared:
        parts.append("caches: " + ", ".join(shared))
    if context.get("kernel"):
        parts.append(context["kernel"])
    if context.get("compiler"):
        build = f"timed code compiled by {context['compiler']}"
        if context.get("build_type"):
            build += f" as {context['build_type']}"
        parts.append(build)
    if context.get("library_build_type"):
        parts.append(
            "Google Benchmark's own library built as "
            f"{context['library_build_type']}"
        )
    if context.get("load_avg"):
        load = ", ".join(f"{x:.2f}" for x in context["load_avg"])
        parts.append(f"load average {load} at the start")
    return parts
