#!/usr/bin/python3
"""The benchmark's checks, each a CTest test of bench/CMakeLists.txt.

Usage: bench/checks.py smoke BENCHMARK
       bench/checks.py results BENCHMARK
       bench/checks.py figure
       bench/checks.py claims [--committed] [RESULTS.json]
       bench/checks.py prose

smoke runs every case of BENCHMARK at n = 8 ... 2,048 and fails unless each ran
without error at each n. results checks that the committed results hold every
case BENCHMARK registers at every n with all its repetitions, and no host name
or path; figure
that the committed figure shows what results.py draws from them. claims
judges the claims of bench/README.md against RESULTS.json (the committed
results without it): it fails on a claim that does not hold and says by how
much, and with --committed also on one that holds without the headroom the
claims rest on or where the repetitions of the two sides overlap. prose checks
that the tables are what results.py prints from the committed results, and
that the verdicts quote the claims as they are.
"""

import json
import math
import os
import re
import statistics
import subprocess
import sys
import tempfile
from xml.etree import ElementTree

import results

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "tests"))
import markdown_parts  # noqa: E402  the documents' one reader, in tests/

HERE = os.path.dirname(os.path.abspath(__file__))
RESULTS = os.path.join(HERE, "queue_benchmark.json")
README = os.path.join(HERE, "README.md")
TOP_README = os.path.join(HERE, os.pardir, "README.md")
FIGURE = os.path.join(HERE, "queue_benchmark.svg")
SMOKE_FLAGS = ["--largest_n=2048", "--min_seconds=0.0005"]
REPETITIONS = 10


def fail(message):
    sys.exit(f"checks.py: {message}")


def expect_cells(cells, benchmark, flags, where):
    """`cells` are the (operation, structure, n) that BENCHMARK registers with
    `flags`, as its own --benchmark_list_tests lists them."""
    listing = subprocess.run([benchmark, "--benchmark_list_tests", *flags],
                             check=True, capture_output=True, text=True).stdout
    wanted = {results.case(name) for name in listing.split()}
    if not wanted:
        fail(f"{benchmark} lists no case")
    if set(cells) != wanted:
        fail(f"{where}: missing {sorted(wanted - set(cells))}, unexpected {sorted(set(cells) - wanted)}")


def smoke(benchmark):
    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, "smoke.json")
        run = subprocess.run(
            [benchmark, *SMOKE_FLAGS, f"--benchmark_out={out}", "--benchmark_out_format=json"],
            check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        # Google Benchmark warns of flags it takes otherwise than written;
        # Debian's build also warns that the library was built for debugging.
        warnings = [line for line in run.stderr.splitlines() if "WARNING" in line.upper()
                    and "Library was built as DEBUG" not in line]
        if warnings:
            fail("the benchmark warns:\n  " + "\n  ".join(warnings))
        _, cells = results.load(out)  # exits on a case's error
    expect_cells(cells, benchmark, SMOKE_FLAGS, "smoke run")


def committed_results(benchmark):
    with open(RESULTS, encoding="utf-8") as f:
        report = json.load(f)
    for key in ("host_name", "executable"):
        if key in report["context"]:
            fail(f"{RESULTS}: its context holds {key}")
    _, repetitions = results.load(RESULTS)
    expect_cells(repetitions, benchmark, [], RESULTS)
    counts = {len(times) for times in repetitions.values()}
    if counts != {REPETITIONS}:
        fail(f"{RESULTS}: {sorted(counts)} repetitions a case, not the command's {REPETITIONS}")


# The SVG that matplotlib writes: its elements, and the group ids it numbers
# by kind (axes_1, xtick_3, line2d_12, ...).
SVG = "{http://www.w3.org/2000/svg}"
HREF = "{http://www.w3.org/1999/xlink}href"
# Where a figure's shown values may differ from the drawn ones: the SVG holds
# coordinates to a millionth of a point, on panels some 170 points high.
SHOWN_TOLERANCE = 1e-4
UNITS = {"ns": 1.0, "µs": 1e3, "ms": 1e6}


def figure():
    """The committed figure shows what `results.py figure` draws from the
    committed results: the same panels, with their titles, axis labels and
    size ticks, the same legend and note, and in each panel the same points
    and ranges, read through the panel's own tick labels. The layout, the
    ticks' places and the SVG's bytes are matplotlib's, and vary with it."""
    drawn = drawn_content(results.draw(RESULTS))
    shown = shown_content(FIGURE)
    differences = compare(drawn, shown, "figure")
    if differences:
        fail(f"{FIGURE} does not show what `bench/results.py figure` draws from {RESULTS}:\n  "
             + "\n  ".join(differences[:20]))


def drawn_content(fig):
    """What a matplotlib figure of results.py holds, in data coordinates."""
    from matplotlib.colors import to_hex

    content = {"legend": [t.get_text() for t in fig.legends[0].get_texts()],
               "notes": [t.get_text() for t in fig.texts], "panels": []}
    for axis in fig.axes:
        panel = {"title": axis.get_title(), "xlabel": axis.get_xlabel(),
                 "ylabel": axis.get_ylabel(),
                 "xticks": [t.label1.get_text() for t in axis.xaxis.get_major_ticks()
                            if t.label1.get_visible()],
                 "series": {}}
        for container in axis.containers:
            line, _, (bars,) = container.lines
            points = list(zip(line.get_xdata(), line.get_ydata()))
            ranges = [(a[0], a[1], b[1]) for a, b in bars.get_segments()]
            panel["series"][container.get_label()] = {
                "color": to_hex(line.get_color()), "points": points, "markers": points,
                "ranges": ranges}
        content["panels"].append(panel)
    return content


def kind(element):
    """The kind that matplotlib numbers a group's id by: axes for axes_2."""
    return element.get("id", "").rpartition("_")[0]


def children(element, of_kind):
    return [e for e in element if e.tag == SVG + "g" and kind(e) == of_kind]


def text_of(element):
    """The texts inside element, one string."""
    return "".join("".join(t.itertext()) for t in element.iter(SVG + "text"))


def vertices(path):
    """The points of a path of straight lines, as matplotlib writes one."""
    tokens = path.get("d").split()
    if any(t.isalpha() and t not in "ML" for t in tokens):
        fail(f"{FIGURE}: a line is drawn with more than straight lines: {path.get('d')[:60]}")
    numbers = [float(t) for t in tokens if not t.isalpha()]
    return list(zip(numbers[::2], numbers[1::2]))


def stroke(element):
    for path in element.iter(SVG + "path"):
        match = re.search(r"stroke: (#[0-9a-f]{6})", path.get("style", ""))
        if match:
            return match.group(1)
    return None


def log_scale(ticks, where):
    """The map from a place on an axis to a value on its log scale, fitted to
    the (place, value) of its labelled ticks; exits unless they lie on one."""
    if len(ticks) < 2:
        fail(f"{FIGURE}: {where}: fewer than two labelled ticks")
    xs = [p for p, _ in ticks]
    ys = [math.log(v) for _, v in ticks]
    mx, my = sum(xs) / len(xs), sum(ys) / len(ys)
    slope = sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sum((x - mx) ** 2 for x in xs)
    worst = max(abs(my + slope * (x - mx) - y) for x, y in zip(xs, ys))
    if worst > SHOWN_TOLERANCE:
        fail(f"{FIGURE}: {where}: the ticks are not on a log scale (off by {worst:.2g})")
    return lambda place: math.exp(my + slope * (place - mx))


def size_label(label):
    return int(label[:-1]) * 1024 if label.endswith("k") else int(label)


def time_label(label):
    value, unit = label.split()
    return float(value) * UNITS[unit]


def ticks(axis_group, coordinate):
    """(places of every tick mark, [(place, label)] of the labelled ones)."""
    places, labelled = [], []
    for tick in children(axis_group, "xtick" if coordinate == "x" else "ytick"):
        place = float(next(tick.iter(SVG + "use")).get(coordinate))
        places.append(round(place, 4))
        if text_of(tick):
            labelled.append((place, text_of(tick)))
    return tuple(places), labelled


def shown_content(path):
    """What a figure that results.py drew shows, read from its SVG: each panel's
    texts, and its lines' points and ranges in data coordinates, read through
    the panel's tick labels (a panel whose sizes are labelled only below it,
    through those of the panel whose ticks lie where its own do); each line
    named by the legend's entry of its colour."""
    root = ElementTree.parse(path).getroot()
    (fig,) = [g for g in root if g.tag == SVG + "g" and kind(g) == "figure"]
    (legend,) = children(fig, "legend")
    colors, names = [], []
    for entry in legend:
        if kind(entry) == "line2d" and entry.find(SVG + "path") is not None:
            colors.append(stroke(entry))
        elif kind(entry) == "text":
            names.append(text_of(entry))
    if len(colors) != len(names):
        fail(f"{path}: the legend has {len(colors)} lines for {len(names)} names")
    content = {"legend": names, "notes": [text_of(t) for t in children(fig, "text")],
               "panels": []}
    axes = children(fig, "axes")
    size_scales = {}
    for panel_axes in axes:
        x_axis, _ = children(panel_axes, "matplotlib.axis")
        places, labelled = ticks(x_axis, "x")
        if labelled:
            size_scales[places] = log_scale(
                [(p, size_label(t)) for p, t in labelled], "the sizes' ticks")
    for number, panel_axes in enumerate(axes, 1):
        x_axis, y_axis = children(panel_axes, "matplotlib.axis")
        places, labelled = ticks(x_axis, "x")
        where = f"panel {number}"
        if places not in size_scales:
            fail(f"{path}: {where}: no panel labels the sizes at its ticks")
        size = size_scales[places]
        _, y_labelled = ticks(y_axis, "y")
        duration = log_scale([(p, time_label(t)) for p, t in y_labelled], f"{where}'s times")
        panel = {"title": "".join(text_of(t) for t in children(panel_axes, "text")),
                 "xlabel": "".join(text_of(t) for t in children(x_axis, "text")),
                 "ylabel": "".join(text_of(t) for t in children(y_axis, "text")),
                 "xticks": [t for _, t in labelled], "series": {}}
        bars = {}
        for collection in children(panel_axes, "LineCollection"):
            ranges = []
            for segment in collection.iter(SVG + "path"):
                (x0, y0), (x1, y1) = vertices(segment)
                if x0 != x1:
                    fail(f"{path}: {where}: a range bar that is not upright")
                ranges.append((size(x0), duration(max(y0, y1)), duration(min(y0, y1))))
            bars[stroke(collection)] = ranges
        for line in children(panel_axes, "line2d"):
            color = stroke(line)
            if color not in colors:
                fail(f"{path}: {where}: a line of colour {color}, which the legend does not name")
            markers = [(float(u.get("x")), float(u.get("y"))) for u in line.iter(SVG + "use")]
            panel["series"][names[colors.index(color)]] = {
                "color": color,
                "points": [(size(x), duration(y)) for x, y in vertices(line.find(SVG + "path"))],
                "markers": [(size(x), duration(y)) for x, y in markers],
                "ranges": bars.get(color, [])}
        content["panels"].append(panel)
    return content


def compare(drawn, shown, where):
    """The differences between two contents, numbers within SHOWN_TOLERANCE."""
    if isinstance(drawn, dict) and isinstance(shown, dict):
        if drawn.keys() != shown.keys():
            return [f"{where}: {sorted(drawn)} drawn, {sorted(shown)} shown"]
        return [d for k in drawn for d in compare(drawn[k], shown[k], f"{where}/{k}")]
    if isinstance(drawn, (list, tuple)) and isinstance(shown, (list, tuple)):
        if len(drawn) != len(shown):
            return [f"{where}: {len(drawn)} drawn, {len(shown)} shown: {drawn} against {shown}"]
        return [d for i, (a, b) in enumerate(zip(drawn, shown))
                for d in compare(a, b, f"{where}/{i}")]
    if isinstance(drawn, str) or isinstance(shown, str):
        return [] if drawn == shown else [f"{where}: {drawn!r} drawn, {shown!r} shown"]
    if math.isclose(float(drawn), float(shown), rel_tol=SHOWN_TOLERANCE):
        return []
    return [f"{where}: {float(drawn):.6g} drawn, {float(shown):.6g} shown"]


def between(path, begin):
    """The text strictly between the line `begin` and the next `<!-- end -->`."""
    try:
        return markdown_parts.between(path, begin)
    except markdown_parts.MissingPart as missing:
        fail(str(missing))


# The claims: the table of bench/README.md between these lines, and the
# verdicts that quote it.
CLAIMS_BEGIN = "<!-- the claims: bench/checks.py claims judges a run by this table -->"
VERDICT_BEGIN = "<!-- the verdict: every number in it is a claim's, below -->"
TOP_VERDICT_BEGIN = "<!-- the verdict: every number in it is a claim's, in bench/README.md -->"
TABLES_BEGIN = "<!-- bench/results.py tables bench/queue_benchmark.json -->"
# A run clears a bound with the headroom the claims rest on when its share is
# at most two-thirds of an upper bound, or at least half as much again as a
# lower one: a rerun may then be half as far off again as the worst run
# recorded before the claim fails.
HEADROOM = 1.5
RELATIONS = ("at most", "at least")


def number(text):
    return float(text.replace(",", ""))


def pair(cell):
    """(first, second) of "A / B", or (A, A) of "A"."""
    parts = [p.strip().strip("`") for p in cell.split(" / ")]
    if len(parts) not in (1, 2):
        fail(f"{README}: claims: {cell!r} names more than two")
    return parts[0], parts[-1]


def claims():
    """The claims table: {number: claim}, each with its two cases
    ((operation, structure) of the first and of the second), its sizes
    (smallest, largest), relation, and bound as a share."""
    lines = between(README, CLAIMS_BEGIN).split("\n")
    header = [c.strip() for c in lines[0].strip("|").split("|")]
    if header != ["claim", "operation", "structures", "sizes", "relation", "bound"]:
        fail(f"{README}: the claims table's columns are {header}")
    table = {}
    for line in lines[2:]:
        row = dict(zip(header, (c.strip() for c in line.strip("|").split("|"))))
        where = f"{README}: claim {row['claim']}"
        sizes = re.fullmatch(r"([\d,]+)(?: – ([\d,]+))?", row["sizes"])
        bound = re.fullmatch(r"(\d+) %", row["bound"])
        if not sizes or not bound or row["relation"] not in RELATIONS:
            fail(f"{where}: sizes {row['sizes']!r}, relation {row['relation']!r} or bound"
                 f" {row['bound']!r} not as the table's notes describe them")
        cases = tuple(zip(pair(row["operation"]), pair(row["structures"])))
        if cases[0] == cases[1]:
            fail(f"{where}: sets a case against itself")
        low, high = (int(number(x)) for x in (sizes.group(1), sizes.group(2) or sizes.group(1)))
        table[int(row["claim"])] = {
            "cases": cases, "sizes": (low, high), "relation": row["relation"],
            "bound": int(bound.group(1)), "text": " | ".join(row[c] for c in header[1:])}
    if not table:
        fail(f"{README}: the claims table is empty")
    return table


def size_text(n):
    return f"{n:,}"


def judge(claim, repetitions):
    """(the first case's share of the second's time where it came closest to
    the bound or past it, the size there, whether it holds, whether with the
    headroom, whether the repetitions of the two cases lie apart at every size
    where the claim says one is the quicker), or None if the run lacks a case
    at one of the claim's sizes."""
    (first, second), (low, high) = claim["cases"], claim["sizes"]
    if any((*case, n) not in repetitions for case in (first, second) for n in (low, high)):
        return None
    ns = sorted(n for o, s, n in repetitions if (o, s) == first and low <= n <= high)
    share = {n: statistics.median(repetitions[(*first, n)])
             / statistics.median(repetitions[(*second, n)]) for n in ns}
    bound = claim["bound"] / 100
    if claim["relation"] == "at most":
        n = max(ns, key=share.get)
        holds, roomy = share[n] <= bound, share[n] * HEADROOM <= bound
        sides = (first, second) if bound <= 1 else None
    else:
        n = min(ns, key=share.get)
        holds, roomy = share[n] >= bound, share[n] >= bound * HEADROOM
        sides = (second, first) if bound >= 1 else None
    apart = sides is None or all(
        max(repetitions[(*sides[0], m)]) < min(repetitions[(*sides[1], m)]) for m in ns)
    return share[n], n, holds, roomy, apart


def check_claims(path, committed):
    _, repetitions = results.load(path)
    failed = []
    for number_, claim in claims().items():
        name = f"claim {number_} ({claim['text']})"
        verdict = judge(claim, repetitions)
        if verdict is None:
            failed.append(f"{name}: {path} lacks one of its cases at one of its sizes")
            continue
        share, n, holds, roomy, apart = verdict
        bound = claim["bound"]
        way = 100 * 100 * share / bound if claim["relation"] == "at most" else bound / share
        if not holds:
            failed.append(f"{name}: FAILS, {100 * share:.3g} % at {size_text(n)} keys,"
                          f" {abs(100 * share - bound):.1f} points past {claim['relation']}"
                          f" {bound} %, {abs(100 * share - bound) / bound:.0%} of it")
            continue
        print(f"{name}: holds, {100 * share:.3g} % at {size_text(n)} keys,"
              f" {way:.0f} % of the way to the bound")
        short = ([] if roomy else ["more than two-thirds of the way to its bound"]) + (
            [] if apart else ["with the repetitions of its two cases overlapping"])
        if short:
            note = f"{name}: holds, but " + " and ".join(short)
            if committed:
                failed.append(note)
            else:
                print(f"{note}: a run to commit only with the claim rewritten")
    if failed:
        fail(f"{path}: of the claims of {os.path.relpath(README)}:\n  " + "\n  ".join(failed))


CITATION = re.compile(r"\[claims? ([\d, and]+)\]\([^)]*#claims\)")


def items(text):
    """A verdict's paragraphs and list items, each on one line."""
    found, current = [], []
    for line in text.split("\n") + [""]:
        if (not line.strip() or line.startswith("- ")) and current:
            found.append(" ".join(" ".join(current).split()))
            current = []
        if line.strip():
            current.append(line)
    return found


def quoted(path, begin, table):
    """The claims that the verdict of path cites; exits unless each of its
    items quotes its cited claims' relations, bounds and sizes as the table
    has them, and no number that none of them holds."""
    cited = set()
    for item in items(between(path, begin)):
        numbers = {int(n) for c in CITATION.findall(item) for n in re.findall(r"\d+", c)}
        where = f"{os.path.relpath(path)}: the verdict's item {item[:50]!r}..."
        if numbers - set(table):
            fail(f"{where} cites claims {sorted(numbers - set(table))}, which the table lacks")
        cited |= numbers
        allowed = set()
        for n in numbers:
            claim = table[n]
            low, high = claim["sizes"]
            allowed |= {claim["bound"], low, high}
            phrases = [f"{claim['relation']} {claim['bound']} %",
                       f"from {size_text(low)} to {size_text(high)} keys" if low != high
                       else f"at {size_text(high)} keys"]
            for phrase in phrases:
                if phrase not in item:
                    fail(f"{where} cites claim {n} but does not say {phrase!r}")
        for text in re.findall(r"\d[\d,]*(?:\.\d+)?", CITATION.sub("", item)):
            if number(text) not in allowed:
                fail(f"{where} says {text}, which none of the claims it cites holds")
    return cited


def benchmark_commands(path):
    """The ```sh blocks of path that start with the benchmark's build."""
    return [b for b in markdown_parts.blocks(path, "sh") if b.startswith("cmake --workflow --preset bench --fresh")]


def prose():
    # The command is the README's alone; bench/README.md links to it. It
    # writes in the build tree only, and keeps every repetition.
    commands = benchmark_commands(TOP_README)
    if len(commands) != 1 or benchmark_commands(README):
        fail("README.md does not show the one benchmark command, or bench/README.md repeats it")
    outputs = re.findall(r"--benchmark_out=(\S+)", commands[0])
    if outputs != ["build/bench/queue_benchmark.json"] or "aggregates_only=true" in commands[0].replace(
            "display_aggregates_only=true", ""):
        fail("README.md: the benchmark command writes elsewhere than"
             f" build/bench/queue_benchmark.json ({outputs}), or only the aggregates")
    table = claims()
    if quoted(README, VERDICT_BEGIN, table) != set(table):
        fail(f"{README}: the verdict does not cite every claim of its table")
    quoted(TOP_README, TOP_VERDICT_BEGIN, table)
    written = between(README, TABLES_BEGIN)
    printed = results.tables(RESULTS)
    if written != printed:
        fail(f"{README}: the text after {TABLES_BEGIN} is not what that command"
             f" prints:\n--- written\n{written}\n--- printed\n{printed}")


def main():
    args = sys.argv[1:]
    if args[:1] == ["smoke"] and len(args) == 2:
        smoke(args[1])
    elif args[:1] == ["results"] and len(args) == 2:
        committed_results(args[1])
    elif args == ["figure"]:
        figure()
    elif args[:1] == ["claims"] and len(args) <= 3:
        committed = "--committed" in args[1:]
        paths = [a for a in args[1:] if a != "--committed"]
        if len(paths) > 1 or len(paths) + committed != len(args) - 1:
            sys.exit(__doc__)
        check_claims(paths[0] if paths else RESULTS, committed)
    elif args == ["prose"]:
        prose()
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
