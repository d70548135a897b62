#!/usr/bin/python3
"""The checks CTest runs on the benchmark: its short runs, its scripts, and
the committed results, figure and tables. Timings are never judged.

Usage: bench/benchmark_checks.py [--benchmark PROGRAM] [--results FILE]
                                 [--scratch DIR] TEST...

Each TEST names a test case of this module, such as CommittedTables.
--benchmark is the benchmark program, --results the results of a short run of
it written by run_benchmark.py, --scratch a directory for the files the
checks write; a check that needs one fails without it. Exits with 0 when
every test passed; 77 when some were skipped and none failed (1 where
LISTPRIORITYQUEUE_NO_SKIP is set, as CI sets it); 1 otherwise.
"""

import argparse
import difflib
import importlib.util
import json
import os
import re
import socket
import subprocess
import sys
import unittest

# No cache files beside the scripts; set before the imports below.
sys.dont_write_bytecode = True
import benchmark_results
import benchmark_tables
import run_benchmark

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
COMMITTED = os.path.join(HERE, "queue_benchmark.json")
FIGURE = os.path.join(HERE, "queue_benchmark.svg")
README = os.path.join(HERE, "README.md")
TABLES_BEGIN = "<!-- tables: bench/benchmark_tables.py bench/queue_benchmark.json -->\n"
TABLES_END = "<!-- end of tables -->\n"
# What the machine line needs of the committed results' context.
MACHINE_ENTRIES = {"cpu_model", "kernel", "compiler", "build_type", "library_build_type"}


def script(name, *args):
    """Runs the benchmark's script `name` with `args`; the completed process."""
    return subprocess.run(
        [sys.executable, os.path.join(HERE, name), *args],
        capture_output=True,
        text=True,
        check=False,
    )


def has_matplotlib():
    return importlib.util.find_spec("matplotlib") is not None


def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


class Check(unittest.TestCase):
    """A test case given the command line's options by main()."""

    options = argparse.Namespace(benchmark=None, results=None, scratch=None)

    def need(self, option):
        value = getattr(self.options, option)
        if not value:
            self.fail(f"{self.id()} needs --{option}")
        if option == "scratch":
            os.makedirs(value, exist_ok=True)
        return value

    def need_matplotlib(self):
        if not has_matplotlib():
            self.skipTest("python3-matplotlib is not installed")

    def assert_ran(self, process, what):
        self.assertEqual(
            process.returncode, 0, f"{what} failed:\n{process.stdout}{process.stderr}"
        )


class ShortRun(Check):
    """A short run, as run_benchmark.py wrote it, draws and prints whole and
    keeps no host name or path."""

    def test_figure_is_drawn(self):
        self.need_matplotlib()
        figure = os.path.join(self.need("scratch"), "short run.svg")
        self.assert_ran(script("plot_benchmark.py", self.need("results"), figure), "the figure")
        self.assertGreater(os.path.getsize(figure), 0)

    def test_tables_are_printed(self):
        printed = script("benchmark_tables.py", self.need("results"))
        self.assert_ran(printed, "the tables")
        for heading in ("Machine: ", "Time per operation", "cross over", "fitted to"):
            self.assertIn(heading, printed.stdout)

    def test_no_host_name_or_path(self):
        with open(self.need("results"), encoding="utf-8") as f:
            text = f.read()
        marks = [f'"{socket.gethostname()}"', SOURCE, '"host_name"', '"executable"']
        if self.options.benchmark:
            marks.append(os.path.dirname(os.path.abspath(self.options.benchmark)))
        for mark in marks:
            self.assertNotIn(mark, text, "the results hold this machine's name or a path")
        context = json.loads(text)["context"]
        self.assertLessEqual(context.keys(), set(run_benchmark.KEPT_CONTEXT))
        expected = {"kernel", "compiler", "build_type"}
        if run_benchmark.cpu_model():
            expected.add("cpu_model")
        self.assertLessEqual(expected, context.keys())


class CommittedResults(Check):
    """The committed results are a run of the benchmark as it stands, and keep
    only the context entries run_benchmark.py keeps."""

    @staticmethod
    def shape(path):
        """The runs' names, and the fits of the queue's own cases (the peers'
        fits are picked anew by every run)."""
        runs = load(path)["benchmarks"]
        names = sorted(r["name"] for r in runs if r["run_type"] == "iteration")
        fits = sorted(
            (r["run_name"], r["big_o"])
            for r in runs
            if r.get("aggregate_name") == "BigO"
            and not any(peer in r["run_name"] for peer in ("<Heap>", "<Tree>"))
        )
        return names, fits

    def test_same_runs_and_fits_as_a_run_now(self):
        self.assertEqual(
            self.shape(COMMITTED),
            self.shape(self.need("results")),
            "bench/queue_benchmark.json is not a run of the benchmark as it stands",
        )

    def test_context_keeps_what_the_machine_line_names_and_no_more(self):
        context = load(COMMITTED)["context"]
        self.assertLessEqual(context.keys(), set(run_benchmark.KEPT_CONTEXT))
        self.assertLessEqual(MACHINE_ENTRIES, context.keys())


class CommittedFigure(Check):
    def test_redraws_byte_for_byte(self):
        self.need_matplotlib()
        figure = os.path.join(self.need("scratch"), "redrawn.svg")
        self.assert_ran(script("plot_benchmark.py", COMMITTED, figure), "the figure")
        with open(FIGURE, "rb") as committed, open(figure, "rb") as redrawn:
            self.assertTrue(
                committed.read() == redrawn.read(),
                "bench/queue_benchmark.svg is not drawn from bench/queue_benchmark.json",
            )


class CommittedTables(Check):
    def test_readme_holds_what_the_script_prints(self):
        with open(README, encoding="utf-8") as f:
            readme = f.read()
        self.assertEqual(readme.count(TABLES_BEGIN), 1, "the tables' opening marker")
        after = readme.split(TABLES_BEGIN)[1]
        self.assertIn(TABLES_END, after, "the tables' closing marker")
        committed = after.split(TABLES_END)[0].strip("\n") + "\n"
        printed = script("benchmark_tables.py", COMMITTED)
        self.assert_ran(printed, "the tables")
        if committed != printed.stdout:
            self.fail(
                "bench/README.md's tables are not what bench/benchmark_tables.py prints:\n"
                + "".join(
                    difflib.unified_diff(
                        committed.splitlines(True),
                        printed.stdout.splitlines(True),
                        "bench/README.md",
                        "bench/benchmark_tables.py bench/queue_benchmark.json",
                    )
                )
            )


class CommittedProse(Check):
    """The times the prose quotes are times the committed tables print: the
    verdict of bench/README.md and the benchmark's paragraph of README.md."""

    TIME = re.compile(r"\b\d[\d,.]* (?:ns|µs|ms|s)\b")

    @staticmethod
    def section(path, begin, end):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        return text.split(begin, 1)[1].split(end, 1)[0]

    def test_every_time_quoted_is_in_the_tables(self):
        printed = script("benchmark_tables.py", COMMITTED)
        self.assert_ran(printed, "the tables")
        cells = set(self.TIME.findall(printed.stdout))
        prose = {
            "bench/README.md's verdict": self.section(README, "## Verdict", "\n## "),
            "README.md's benchmark paragraph": self.section(
                os.path.join(SOURCE, "README.md"), "## Measured beside", "\n## "
            ),
        }
        for where, text in prose.items():
            for quoted in self.TIME.findall(text):
                self.assertIn(quoted, cells, f"{where} quotes {quoted}, which no table prints")


class PartialResults(Check):
    """Results that would draw a partial figure or table are refused by both
    scripts: a failed run, a missing family, aggregates alone."""

    def variants(self):
        report = load(COMMITTED)
        runs = report["benchmarks"]
        kept = {
            "failed": [dict(r, error_occurred=True) if i == 5 else r for i, r in enumerate(runs)],
            "no-min": [r for r in runs if not r["name"].startswith("min<")],
            "no-shuffled": [r for r in runs if "Scattered" not in r["name"]],
            "aggregates": [r for r in runs if r["run_type"] != "iteration"],
        }
        scratch = self.need("scratch")
        for name, benchmarks in kept.items():
            path = os.path.join(scratch, f"partial {name}.json")
            with open(path, "w", encoding="utf-8") as f:
                json.dump(dict(report, benchmarks=benchmarks), f)
            yield name, path

    def test_tables_refuse(self):
        for name, path in self.variants():
            with self.subTest(name):
                printed = script("benchmark_tables.py", path)
                self.assertNotEqual(printed.returncode, 0)
                self.assertEqual(printed.stdout, "")
                self.assertIn(path, printed.stderr)

    def test_figure_refuses(self):
        self.need_matplotlib()
        for name, path in self.variants():
            with self.subTest(name):
                figure = path + ".svg"
                drawn = script("plot_benchmark.py", path, figure)
                self.assertNotEqual(drawn.returncode, 0)
                self.assertFalse(os.path.exists(figure))
                self.assertIn(path, drawn.stderr)


class Crossovers(Check):
    """benchmark_tables.crossover: from which n one structure is quicker at
    every measured size up to the largest."""

    SIZES = (8, 16, 64, 256, 1024)

    def test_cases(self):
        cases = [
            # name, faster's times, slower's times (ns at SIZES), expected
            ("everywhere", (1, 1, 1, 1, 1), (2, 2, 2, 2, 2), 8),
            ("from the middle", (5, 5, 3, 3, 3), (4, 4, 4, 4, 4), 64),
            ("at the largest alone", (5, 5, 5, 5, 3), (4, 4, 4, 4, 4), 1024),
            ("nowhere", (5, 5, 5, 5, 5), (4, 4, 4, 4, 4), None),
            ("not at the largest", (1, 1, 1, 1, 5), (4, 4, 4, 4, 4), None),
            ("a tie is no win", (1, 1, 4, 1, 1), (4, 4, 4, 4, 4), 256),
            ("after the last loss", (1, 5, 1, 5, 1), (4, 4, 4, 4, 4), 1024),
        ]
        for name, faster, slower, expected in cases:
            with self.subTest(name):
                self.assertEqual(
                    benchmark_tables.crossover(
                        dict(zip(self.SIZES, faster)), dict(zip(self.SIZES, slower))
                    ),
                    expected,
                )

    def test_sizes_measured_for_one_alone_do_not_count(self):
        faster = {8: 1.0, 16: 1.0, 64: 1.0}
        slower = {16: 2.0, 64: 2.0, 256: 0.5}
        self.assertEqual(benchmark_tables.crossover(faster, slower), 16)

    def test_table_names_the_computed_size(self):
        times = {
            key: {n: 10.0 for n in self.SIZES}
            for key in benchmark_results.EXPECTED
        }
        # The list's new minimum is quicker from 64, its removeMin nowhere.
        times[("insertSmaller", "ListPriorityQueue")].update({64: 9.0, 256: 9.0, 1024: 9.0})
        times[("removeMin", "Heap")].update({1024: 5.0})
        # The heap's larger insert is quicker from 256.
        times[("insertLarger", "Heap")].update({256: 1.0, 1024: 2.0})
        results = benchmark_results.Results(times, {}, {})
        rows = benchmark_tables.crossover_table(results)[2:]
        cells = [[c.strip() for c in r.strip("|").split("|")] for r in rows]
        self.assertEqual(
            [(c[0], c[1], c[2], c[3]) for c in cells],
            [
                ("insert, new minimum", "ListPriorityQueue", "heap", "64"),
                ("removeMin", "ListPriorityQueue", "heap", "none"),
                ("insert, larger than all", "heap", "ListPriorityQueue", "256"),
                ("insert, random key", "heap", "ListPriorityQueue", "none"),
            ],
        )
        self.assertEqual(cells[0][4], "n = 1,024: 9.00 ns against 10.0 ns")


class Shuffled(Check):
    """The shuffled lists are built and restored under glibc's allocator; in a
    Debug build every restore is asserted, and a failed shuffle is an error."""

    def test_runs_at_every_size_without_error(self):
        out = os.path.join(self.need("scratch"), "shuffled.json")
        process = subprocess.run(
            [
                self.need("benchmark"),
                "--benchmark_filter=Scattered",
                "--benchmark_min_time=0.001",
                f"--benchmark_out={out}",
                "--benchmark_out_format=json",
            ],
            capture_output=True,
            text=True,
            check=False,
        )
        self.assert_ran(process, "the benchmark")
        runs = load(out)["benchmarks"]
        failed = [r["name"] for r in runs if r.get("error_occurred")]
        self.assertEqual(failed, [], "the shuffled case did not run")
        self.assertEqual(
            sorted(int(r["name"].split("/")[1]) for r in runs),
            [8, 16, 64, 256, 1024, 4096, 16384, 65536],
        )


class Sanitized(Check):
    """A short run of a sanitized build ends well and reports nothing. Under
    AddressSanitizer's allocator the nodes cannot be shuffled, so that one case
    reports an error of its own and is not timed."""

    REPORT = re.compile(r"Sanitizer|runtime error")

    def test_short_run_reports_nothing(self):
        env = dict(
            os.environ,
            ASAN_OPTIONS="detect_leaks=1:abort_on_error=1",
            UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1",
        )
        process = subprocess.run(
            [self.need("benchmark"), "--benchmark_min_time=0.001"],
            stdout=subprocess.DEVNULL,
            stderr=subprocess.PIPE,
            text=True,
            env=env,
            check=False,
        )
        tail = "\n".join(process.stderr.splitlines()[-40:])
        self.assertEqual(process.returncode, 0, tail)
        self.assertIsNone(self.REPORT.search(process.stderr), tail)


def tests_in(suite):
    for item in suite:
        if isinstance(item, unittest.TestSuite):
            yield from tests_in(item)
        else:
            yield item


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--benchmark", help="the benchmark program")
    parser.add_argument("--results", help="the results of a short run")
    parser.add_argument("--scratch", help="a directory for the checks' files")
    parser.add_argument("tests", nargs="+", help="test cases, such as CommittedTables")
    options = parser.parse_args()
    suite = unittest.TestLoader().loadTestsFromNames(options.tests, sys.modules[__name__])
    for test in tests_in(suite):
        test.options = options
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    if not result.wasSuccessful():
        sys.exit(1)
    if result.skipped:
        if os.environ.get("LISTPRIORITYQUEUE_NO_SKIP"):
            print("skipped, and LISTPRIORITYQUEUE_NO_SKIP is set: a failure")
            sys.exit(1)
        sys.exit(77)


if __name__ == "__main__":
    main()
