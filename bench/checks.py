#!/usr/bin/python3
"""The benchmark's checks, each a CTest test of bench/CMakeLists.txt or
tests/docs/CMakeLists.txt.

Usage: bench/checks.py smoke BENCHMARK
       bench/checks.py runs BENCHMARK
       bench/checks.py figure
       bench/checks.py claims RESULTS.json
       bench/checks.py claims --recorded
       bench/checks.py prose

smoke runs every case of BENCHMARK at n = 16 ... 2,000 and fails unless each
ran without error at each n. runs checks that every recorded run holds only
cases BENCHMARK registers, each with all its repetitions, its context what
the tables show, and no host name or path; a run need not hold every case.
figure checks that the figure was drawn from the recorded runs as they are,
by the digest in its metadata, and that it redraws. claims judges one run by
the claims of bench/claims.json: it fails on a claim that does not hold or
whose cases the run lacks, and names one that holds without the headroom or
with overlapping repetitions; with --recorded it judges every recorded run
on the claims it holds, fails on those too, and on a claim whose runs lack
one of the footings it must rest on. prose checks that bench/README.md's
derived part is what `results.py redraw` writes, that the verdicts cite
claims by name and copy none of their numbers, and that the README shows the
one benchmark command, with the repetitions a recorded run holds.
"""

import json
import os
import re
import subprocess
import sys
import tempfile
from xml.etree import ElementTree

import results
from results import fail

# The documents' reader, for `prose` alone: judging a run needs nothing but
# python3, which the benchmark's set-up line installs.
SUPPORT = os.path.join(results.HERE, os.pardir, "tests", "support")

# The last size, 2,000, is no power of four: the sizes the benchmark
# registers need not divide its pools and rounds.
SMOKE_FLAGS = ["--largest_n=2000", "--min_seconds=0.0005"]
REPETITIONS = 10
TOP_README = os.path.join(results.HERE, os.pardir, "README.md")
# The marker of the README's benchmark command, which CI runs as written.
COMMAND_MARKER = "<!-- ci debian: benchmark -->"


def expect_cells(cells, benchmark, flags, where, complete):
    """`cells` are among the (operation, structure, n) that BENCHMARK registers
    with `flags`, as its own --benchmark_list_tests lists them; all of them if
    `complete`."""
    listing = subprocess.run([benchmark, "--benchmark_list_tests", *flags],
                             check=True, capture_output=True, text=True).stdout
    wanted = {results.case(name) for name in listing.split()}
    if not wanted:
        fail(f"{benchmark} lists no case")
    if complete and set(cells) != wanted:
        fail(f"{where}: missing {sorted(wanted - set(cells))}, unexpected {sorted(set(cells) - wanted)}")
    if not set(cells) <= wanted:
        fail(f"{where}: holds cases the benchmark does not register,"
             f" {sorted(set(cells) - wanted)}: drop the run, or the case's rename")


def smoke(benchmark):
    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, "smoke.json")
        run = subprocess.run(
            [benchmark, *SMOKE_FLAGS, f"--benchmark_out={out}", "--benchmark_out_format=json"],
            check=False, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if run.returncode != 0:
            # What the sanitizers or an assertion said: their verdict lines,
            # or else the last lines.
            lines = run.stderr.splitlines()
            said = [line for line in lines
                    if re.search(r"ERROR:|SUMMARY:|Assertion|runtime error", line)] or lines[-10:]
            fail(f"the benchmark exited with status {run.returncode}:\n  " + "\n  ".join(said))
        # Google Benchmark warns of flags it takes otherwise than written;
        # Debian's build also warns that the library was built for debugging.
        warnings = [line for line in run.stderr.splitlines() if "WARNING" in line.upper()
                    and "Library was built as DEBUG" not in line]
        if warnings:
            fail("the benchmark warns:\n  " + "\n  ".join(warnings))
        _, cells = results.load(out)  # exits on a case's error
    expect_cells(cells, benchmark, SMOKE_FLAGS, "smoke run", True)


# What the tables and the figure read from a run's context, beside Google
# Benchmark's own: the README's command and `results.py prune` add them.
CONTEXT = ("os", "compiler", "build_type", "cpu", "kernel", "load_avg", "load_avg_end",
           "seconds")


def recorded_runs(benchmark):
    for path in results.run_paths():
        where = os.path.relpath(path)
        with open(path, encoding="utf-8") as f:
            context = json.load(f)["context"]
        for key in ("host_name", "executable"):
            if key in context:
                fail(f"{where}: its context holds {key}: run `bench/results.py prune` on it")
        missing = [key for key in CONTEXT if key not in context]
        if missing:
            fail(f"{where}: its context lacks {missing}: record runs of the README's command")
        if os.path.basename(path) != results.run_name(context):
            fail(f"{where}: named otherwise than `bench/results.py record` names it"
                 f" ({results.run_name(context)})")
        _, repetitions = results.load(path)
        expect_cells(repetitions, benchmark, [], where, False)
        counts = {len(times) for times in repetitions.values()}
        if counts != {REPETITIONS}:
            fail(f"{where}: {sorted(counts)} repetitions a case, not the command's {REPETITIONS}")


SOURCE = "{http://purl.org/dc/elements/1.1/}source"


def figure_digest(svg):
    sources = [e.text for e in ElementTree.parse(svg).getroot().iter(SOURCE)]
    return sources[0] if len(sources) == 1 else None


def figure():
    """The figure's metadata holds the digest of the runs as they are, and
    the runs redraw into a figure that holds it too."""
    paths = results.run_paths()
    wanted = f"sha256:{results.digest(paths)}"
    shown = figure_digest(results.FIGURE)
    if shown != wanted:
        fail(f"{os.path.relpath(results.FIGURE)} was not drawn from the recorded runs as they"
             f" are (its digest {shown}, theirs {wanted}): run `bench/results.py redraw`")
    with tempfile.TemporaryDirectory() as scratch:
        redrawn = os.path.join(scratch, "figure.svg")
        results.figure(paths, redrawn)
        if figure_digest(redrawn) != wanted:
            fail("bench/results.py figure does not write the runs' digest into the figure")


RECORD = "record one by bench/README.md#recording-a-run"


def judged(repetitions, recorded):
    """(failures, notes) of the claims on a run's repetitions, its lines
    printed. A recorded run is judged on the claims it holds the cases of; a
    new run must hold them all."""
    failed, short = [], []
    for name, claim in results.claims().items():
        first, second = ("/".join(c) for c in claim["cases"])
        title = f"claim {name} ({first} / {second}, {claim['relation']} {results.percent(claim['bound'])})"
        verdict = results.judge(claim, repetitions)
        if verdict is None:
            if recorded:
                print(f"{title}: not held by this run, which lacks its cases")
            else:
                failed.append(f"{title}: the run lacks one of its cases at one of its sizes:"
                              " run the whole benchmark, the README's command")
            continue
        share, n, holds, with_headroom, apart = verdict
        at = f"{results.percent(share)} at {results.size(n)} keys"
        if not holds:
            failed.append(f"{title}: FAILS, {at}, {results.share_of_the_way(claim, share):.0%} of the way")
            continue
        print(f"{title}: holds, {at}, {results.share_of_the_way(claim, share):.0%} of the way to the bound")
        missing = ([] if with_headroom else ["more than two-thirds of the way to its bound"]) + (
            [] if apart else ["with the repetitions of its two cases overlapping"])
        if missing:
            short.append(f"{title}: holds, but " + " and ".join(missing))
    return failed, short


def claims(paths, recorded):
    problems = []
    runs = [results.load(path) for path in paths]
    for path, (_, repetitions) in zip(paths, runs):
        print(f"{os.path.relpath(path)}:")
        failed, short = judged(repetitions, recorded)
        problems += [f"{os.path.relpath(path)}: {p}" for p in failed + (short if recorded else [])]
        for note in [] if recorded else short:
            print(f"{note}: a run to record only with the claim rewritten in bench/claims.json")
    if recorded:
        for name, claim in results.claims().items():
            lacks = results.footing_lacks(claim, runs)
            if lacks:
                problems.append(f"claim {name} rests on no {' and no '.join(lacks)} that holds its"
                                f" cases: {RECORD}")
    if problems:
        fail("of the claims of bench/claims.json:\n  " + "\n  ".join(problems)
             + ("\nrewrite the claim (its bound or sizes, or drop it) by the rule of"
                " bench/README.md#claims, or record the runs it lacks" if recorded else ""))


VERDICT_BEGIN = "<!-- the verdict: it cites the claims and copies none of their numbers -->"
CITATION = re.compile(r"\[claims?\s+((?:`[a-z0-9-]+`(?:,\s*|\s+and\s+)?)+)\]\([^)]*#claims\)")
CODE = re.compile(r"`[^`]*`")


# Words that state a ratio, which belongs in the claims table alone.
RATIO_WORDS = re.compile(r"\b(twice|thrice|half|halves|double|triple|\w+fold|(?:two|three|four|five|ten|many) times)\b", re.I)
SENTENCE_END = re.compile(r"(?<=[.!?])\s+(?=[A-Z*(\[])")


def verdict_problems(verdict, known, runs):
    """(the claims verdict cites, what is wrong with it): a citation of a
    claim bench/claims.json lacks, a word that states a ratio, or a number
    that is neither in code nor a size of the claims cited next after it in
    its sentence (or, with none after it, last before it), as the claims
    table writes their sizes."""
    names, problems = set(), []
    masked = CODE.sub(lambda m: " " * len(m.group()), verdict)
    for sentence in SENTENCE_END.split(masked):
        start = masked.index(sentence)
        original = verdict[start:start + len(sentence)]
        citations = [(m.start(), set(re.findall(r"`([a-z0-9-]+)`", m.group(1))), m.end())
                     for m in CITATION.finditer(original)]
        for _, here, _ in citations:
            unknown = here - set(known)
            if unknown:
                problems.append(f"cites claims {sorted(unknown)}, which bench/claims.json lacks")
            names |= here & set(known)
        plain = CITATION.sub(lambda m: " " * len(m.group()), sentence)
        for word in RATIO_WORDS.findall(plain):
            problems.append(f"says {word!r}: a ratio belongs in the claims table alone")
        for number in re.finditer(r"\S*\d\S*", plain):
            after = [c for c in citations if c[0] > number.start()]
            before = [c for c in citations if c[2] <= number.start()]
            nearest = after[0][1] if after else before[-1][1] if before else set()
            allowed = {n for name in nearest & set(known)
                       for n in re.findall(r"[\d,]+", results.span(known[name], runs))}
            if number.group().strip(".,;:()") not in allowed:
                problems.append(f"says {number.group()!r}, which is no size of the claim it cites"
                                " next: a number in it is a size of that claim, as the claims"
                                " table writes it; cite the claim instead")
    return names, problems


def cited(path):
    """The claims that the verdict of path cites by name; exits on what
    verdict_problems finds in it."""
    with open(path, encoding="utf-8") as f:
        _, marker, rest = f.read().partition(VERDICT_BEGIN + "\n")
    verdict, end, _ = rest.partition(results.END)
    where = os.path.relpath(path)
    if not marker or not end:
        fail(f"{where}: no verdict between {VERDICT_BEGIN!r} and {results.END!r}")
    runs = [results.load(p)[1] for p in results.run_paths()]
    names, problems = verdict_problems(verdict, results.claims(), runs)
    if problems:
        fail(f"{where}: the verdict " + f"\n{where}: the verdict ".join(problems))
    return names


COMMAND = "cmake --workflow --preset bench --fresh"


def prose():
    paths = results.run_paths()
    with open(results.README, encoding="utf-8") as f:
        text = f.read()
    _, written, _ = results.derived_part(text, os.path.relpath(results.README))
    if written != results.tables(paths) + "\n":
        fail(f"{os.path.relpath(results.README)}: the part after {results.DERIVED_BEGIN!r}"
             " is not what the recorded runs give: run `bench/results.py redraw`")
    missing = set(results.claims()) - cited(results.README)
    if missing:
        fail(f"bench/README.md: the verdict cites no claim {sorted(missing)}: cite each by name,"
             " [claim `NAME`](#claims)")
    cited(TOP_README)
    # The command is the README's alone; bench/README.md links to it. It
    # writes in the build tree only, keeps every repetition, and runs as many
    # as a recorded run must hold.
    with open(TOP_README, encoding="utf-8") as f:
        top = f.read()
    if top.count(COMMAND) != 1 or COMMAND in text:
        fail("README.md does not show the one benchmark command, or bench/README.md repeats it")
    sys.path.insert(0, SUPPORT)
    import markdown_parts

    try:
        command = markdown_parts.block(TOP_README, COMMAND_MARKER, "sh")
    except markdown_parts.MissingPart as missing:
        fail(str(missing))
    if not command.startswith(COMMAND):
        fail(f"README.md: the sh block after {COMMAND_MARKER} is not the benchmark command")
    outputs = re.findall(r"--benchmark_out=(\S+)", command)
    if outputs != ["build/bench/queue_benchmark.json"] or "report_aggregates_only" in command:
        fail("README.md: the benchmark command writes elsewhere than"
             f" build/bench/queue_benchmark.json ({outputs}), or only the aggregates")
    if re.findall(r"--benchmark_repetitions=(\S+)", command) != [str(REPETITIONS)]:
        fail(f"README.md: the benchmark command must say --benchmark_repetitions={REPETITIONS},"
             " the repetitions every recorded run holds (bench/checks.py REPETITIONS)")


def main():
    args = sys.argv[1:]
    if args[:1] == ["smoke"] and len(args) == 2:
        smoke(args[1])
    elif args[:1] == ["runs"] and len(args) == 2:
        recorded_runs(args[1])
    elif args == ["figure"]:
        figure()
    elif args == ["claims", "--recorded"]:
        claims(results.run_paths(), True)
    elif args[:1] == ["claims"] and len(args) == 2:
        claims(args[1:], False)
    elif args == ["prose"]:
        prose()
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
