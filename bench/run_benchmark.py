#!/usr/bin/python3
"""Runs the queue benchmark and writes its results in a form fit to commit.

Usage: bench/run_benchmark.py BENCHMARK RESULTS.json [OPTION...]

Runs the BENCHMARK program with the OPTIONs (such as
--benchmark_min_time=0.05) and its JSON output, its console output shown as
it comes. RESULTS.json is that output with the run's `context` cut to what a
reader needs to weigh the figures: the date, the CPU model, the CPUs, their
clock and caches, the load, the kernel, the compiler and the build type of the
timed code (which the benchmark records), and how Google Benchmark's own
library was built. The host name and the path of the program, which Google
Benchmark also records, are left out.
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile

# The context's entries that RESULTS.json keeps; any other is dropped.
# cpu_model and kernel are this script's; compiler and build_type the
# benchmark's own.
KEPT_CONTEXT = (
    "date",
    "cpu_model",
    "num_cpus",
    "mhz_per_cpu",
    "cpu_scaling_enabled",
    "caches",
    "load_avg",
    "kernel",
    "compiler",
    "build_type",
    "library_build_type",
)


def cpu_model():
    """The first processor's model name in /proc/cpuinfo with its family,
    model and stepping where given, such as "AMD EPYC (family 26, model 2,
    stepping 1)", since one name may stand for several designs; or None."""
    fields = {}
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as f:
            for line in f:
                key, _, value = line.partition(":")
                key = key.strip()
                if not key:  # the end of the first processor's entry
                    break
                fields.setdefault(key, value.strip())
    except OSError:
        return None
    name = fields.get("model name")
    if not name:
        return None
    numbers = [
        f"{label} {fields[key]}"
        for key, label in (("cpu family", "family"), ("model", "model"), ("stepping", "stepping"))
        if fields.get(key)
    ]
    return f"{name} ({', '.join(numbers)})" if numbers else name


def kernel():
    """The kernel's name and release, such as "Linux 6.1.0-18-amd64"; no
    host name."""
    system = os.uname()
    return f"{system.sysname} {system.release}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("benchmark", help="the benchmark program")
    parser.add_argument("results", help="the results file to write")
    parser.add_argument("options", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as scratch:
        raw = os.path.join(scratch, "results.json")
        status = subprocess.run(
            [
                args.benchmark,
                *args.options,
                f"--benchmark_out={raw}",
                "--benchmark_out_format=json",
            ],
            check=False,
        ).returncode
        if status != 0:
            sys.exit(f"run_benchmark.py: {args.benchmark} exited with {status}")
        with open(raw, encoding="utf-8") as f:
            report = json.load(f)
    context = report.get("context", {})
    context["kernel"] = kernel()
    model = cpu_model()
    if model:
        context["cpu_model"] = model
    report["context"] = {k: context[k] for k in KEPT_CONTEXT if k in context}
    with open(args.results, "w", encoding="utf-8") as f:
        json.dump(report, f, indent=2, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    main()
