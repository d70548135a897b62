#!/usr/bin/python3
"""The benchmark's checks, each a CTest test of bench/CMakeLists.txt.

Usage: bench/checks.py smoke BENCHMARK
       bench/checks.py results
       bench/checks.py figure
       bench/checks.py prose

smoke runs every case of BENCHMARK at n = 8 ... 2,048 and fails unless each ran
without error at each n. The others check the committed files: results holds
every case at every n with its median and range, and no host name or path;
figure is what results.py draws from it; the verdicts and tables of the
READMEs are what results.py prints from it and from the runs beside it.
"""

import filecmp
import json
import os
import subprocess
import sys
import tempfile

import results

HERE = os.path.dirname(os.path.abspath(__file__))
RESULTS = os.path.join(HERE, "queue_benchmark.json")
RUNS = os.path.join(HERE, "runs.jsonl")
FIGURE = os.path.join(HERE, "queue_benchmark.svg")
SMOKE_SIZES = [8, 16, 64, 256, 1024, 2048]
ALL_SIZES = [8, 16, 64, 256, 1024, 4096, 16384, 65536]
CASES = {
    "insertLarger": ("ListPriorityQueue", "Heap", "Tree"),
    "insertLargerShuffled": ("ListPriorityQueue",),
    "insertSmaller": ("ListPriorityQueue", "Heap", "Tree"),
    "insertRandom": ("ListPriorityQueue", "Heap", "Tree"),
    "min": ("ListPriorityQueue", "Heap", "Tree"),
    "removeMin": ("ListPriorityQueue", "Heap", "Tree"),
    "print": ("ListPriorityQueue",),
}


def fail(message):
    sys.exit(f"checks.py: {message}")


def expect_cells(cells, ns, where):
    wanted = {(o, s, n) for o, ss in CASES.items() for s in ss for n in ns}
    if set(cells) != wanted:
        fail(f"{where}: missing {sorted(wanted - set(cells))}, unexpected {sorted(set(cells) - wanted)}")


def smoke(benchmark):
    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, "smoke.json")
        subprocess.run(
            [benchmark, "--largest_n=2048", "--benchmark_min_time=0.0005",
             f"--benchmark_out={out}", "--benchmark_out_format=json"],
            check=True, stdout=subprocess.DEVNULL)
        _, cells = results.load(out)  # exits on a case's error
    expect_cells(cells, SMOKE_SIZES, "smoke run")


def committed_results():
    with open(RESULTS, encoding="utf-8") as f:
        report = json.load(f)
    for key in ("host_name", "executable"):
        if key in report["context"]:
            fail(f"{RESULTS}: its context holds {key}")
    if any(r["run_type"] != "aggregate" for r in report["benchmarks"]):
        fail(f"{RESULTS}: holds single repetitions, not their aggregates alone")
    reps = {r["repetitions"] for r in report["benchmarks"] if r["run_type"] == "aggregate"}
    if reps != {10}:
        fail(f"{RESULTS}: repetitions {reps}, not the command's 10")
    _, cells = results.load(RESULTS)
    expect_cells(cells, ALL_SIZES, RESULTS)
    if any(not low <= median <= high for median, low, high in cells.values()):
        fail(f"{RESULTS}: a median outside its range")


def figure():
    with tempfile.TemporaryDirectory() as scratch:
        drawn = os.path.join(scratch, "figure.svg")
        results.figure(RESULTS, drawn)
        if not filecmp.cmp(drawn, FIGURE, shallow=False):
            fail(f"{FIGURE} is not what `bench/results.py figure` draws from {RESULTS}")


def between(path, begin, end="<!-- end -->"):
    """The lines strictly between the line `begin` and the next line `end`."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    if lines.count(begin) != 1:
        fail(f"{path}: no single line {begin!r}")
    start = lines.index(begin) + 1
    stop = lines.index(end, start)
    return "\n".join(lines[start:stop]).strip("\n")


def benchmark_commands(path):
    """The ```sh blocks of path that start with the benchmark's build."""
    with open(path, encoding="utf-8") as f:
        blocks = f.read().split("```sh\n")[1:]
    return [b.split("```")[0] for b in blocks if b.startswith("cmake --workflow --preset bench --fresh")]


def prose():
    bench_readme = os.path.join(HERE, "README.md")
    readme = os.path.join(HERE, os.pardir, "README.md")
    blocks = [
        (bench_readme, "<!-- bench/results.py verdict bench/queue_benchmark.json bench/runs.jsonl -->",
         results.verdict(RESULTS, RUNS, short=False)),
        (bench_readme, "<!-- bench/results.py tables bench/queue_benchmark.json -->",
         results.tables(RESULTS)),
        (readme, "<!-- bench/results.py verdict --short bench/queue_benchmark.json bench/runs.jsonl -->",
         results.verdict(RESULTS, RUNS, short=True)),
    ]
    # The command is the README's alone; bench/README.md links to it.
    if len(benchmark_commands(readme)) != 1 or benchmark_commands(bench_readme):
        fail("README.md does not show the one benchmark command, or bench/README.md repeats it")
    for path, marker, printed in blocks:
        written = between(path, marker)
        if written != printed:
            fail(f"{os.path.relpath(path)}: the text after {marker} is not what that command"
                 f" prints:\n--- written\n{written}\n--- printed\n{printed}")


def main():
    args = sys.argv[1:]
    if args[:1] == ["smoke"] and len(args) == 2:
        smoke(args[1])
    elif args == ["results"]:
        committed_results()
    elif args == ["figure"]:
        figure()
    elif args == ["prose"]:
        prose()
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
