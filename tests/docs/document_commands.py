#!/usr/bin/python3
"""Every command the documents give is run as written, by a check or by CI.

Each sh block of the documents has, on the line right before it, a marker
that names what runs it:

  <!-- quick-start: NAME -->   the README's quick start, which CI's lanes run
  <!-- ci KIND: NAME -->       CI's lanes of that Kind (.ci/matrix) run it as
                               written, logged as NAME
  <!-- check: NAME -->         the check NAME of a developer tree runs it
  <!-- template: WHAT -->      the reader fills in WHAT first, so nothing runs
                               it as written

  document_commands.py runners SOURCE MATRIX CTEST BUILD CONFIG
      every block of SOURCE's documents has a marker; each check it names is
      one of BUILD's, each Kind one of MATRIX's; every `ctest -R NAME` or
      `-L LABEL` the documents give selects a check of BUILD; every command in
      the documents' inline code is part of a line of a block, so that what
      the prose gives is what something runs
  document_commands.py lane-lines SOURCE KIND DIRECTORY
      writes the body of each block that lanes of KIND run to DIRECTORY/NAME,
      and the names, one a line in document order, to DIRECTORY/every-line
"""

import json
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir))
import ci_matrix  # noqa: E402
import markdown_parts  # noqa: E402

# The documents whose commands are run, relative to the sources.
DOCUMENTS = ("README.md", "BUILDING.md", "HACKING.md", "bench/README.md")
MARKER = re.compile(r"<!-- (quick-start|check|template|ci [a-z0-9-]+): (\S.*?) -->")
# The first words of the commands a reader runs, where inline code gives one.
COMMANDS = {"apt-get", "cmake", "ctest", "man", "wine", "g++", "x86_64-w64-mingw32-g++-posix",
            "dpkg-buildpackage", "bench/results.py", "bench/checks.py"}


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def blocks(source):
    """(document, line, runner, name, body) of every sh block."""
    found = []
    for name in DOCUMENTS:
        document = os.path.join(source, name)
        tokens = markdown_parts.tokens(document)
        for i, token in enumerate(tokens):
            if token.type != "fence" or token.info.strip() != "sh":
                continue
            line = token.map[0] + 1
            before = tokens[i - 1] if i else None
            marker = None
            if before is not None and before.type == "html_block" and before.map[1] == token.map[0]:
                marker = MARKER.fullmatch(before.content.strip())
            if not marker:
                fail(f"{name}:{line}: this sh block has no marker before it naming what runs it "
                     "(<!-- ci KIND: NAME -->, <!-- check: NAME -->, <!-- template: WHAT -->)")
            found.append((name, line, marker.group(1), marker.group(2), token.content))
    return found


def inline_code(source):
    """(document, text) of every inline code span."""
    for name in DOCUMENTS:
        for token in markdown_parts.tokens(os.path.join(source, name)):
            for child in token.children or []:
                if child.type == "code_inline":
                    yield name, child.content


def tree_checks(ctest, build, config):
    """The names of BUILD's checks and the labels they carry."""
    listing = subprocess.run([ctest, "--test-dir", build, "-C", config, "--show-only=json-v1"],
                             check=True, capture_output=True, text=True).stdout
    names, labels = set(), set()
    for test in json.loads(listing)["tests"]:
        names.add(test["name"])
        for found in test.get("properties", []):
            if found["name"] == "LABELS":
                labels.update(found["value"])
    return names, labels


def runners(source, matrix, ctest, build, config):
    found = blocks(source)
    names, labels = tree_checks(ctest, build, config)
    kinds = {kind for entry in ci_matrix.entries(matrix) for kind in entry.get("Kind", [])}
    seen = set()
    for document, line, runner, name, _body in found:
        if runner == "check" and name not in names:
            fail(f"{document}:{line}: the block's check {name} is not one of {build}'s")
        if runner.startswith("ci "):
            kind = runner[3:]
            if kind not in kinds:
                fail(f"{document}:{line}: no lane of {matrix} has the Kind {kind}")
            if (kind, name) in seen:
                fail(f"{document}:{line}: a second block for {kind} lanes named {name}")
            seen.add((kind, name))
    lines = [line for *_, body in found for line in body.replace("\\\n", " ").split("\n")]
    spans = list(inline_code(source))
    for document, text in [(d, line) for d, _, _, _, body in found for line in body.split("\n")] + spans:
        for option, pattern in re.findall(r"(?:^|\s)(-[RL])\s+([^\s`]+)", text):
            within = names if option == "-R" else labels
            if "ctest" in text and not any(re.search(pattern, what) for what in within):
                kind = "check" if option == "-R" else "label"
                fail(f"{document}: `{text.strip()}` selects no {kind} of {build}: {option} {pattern}")
    for document, text in spans:
        words = text.split()
        if len(words) > 1 and words[0] in COMMANDS and not any(text in line for line in lines):
            fail(f"{document}: `{text}` is a command no block holds, so nothing runs it: "
                 "put it in a block with a marker, or quote a block's line")


def lane_lines(source, kind, directory):
    names = []
    for _document, _line, runner, name, body in blocks(source):
        if runner == f"ci {kind}":
            with open(os.path.join(directory, name), "w", encoding="utf-8") as f:
                f.write(body)
            names.append(name)
    with open(os.path.join(directory, "every-line"), "w", encoding="utf-8") as f:
        f.write("".join(f"{name}\n" for name in names))


def main(argv):
    modes = {"runners": (runners, 5), "lane-lines": (lane_lines, 3)}
    if len(argv) < 2 or argv[1] not in modes or len(argv) - 2 != modes[argv[1]][1]:
        fail(__doc__)
    try:
        modes[argv[1]][0](*argv[2:])
    except (markdown_parts.MissingPart, ci_matrix.MissingEntry) as missing:
        fail(str(missing))


if __name__ == "__main__":
    main(sys.argv)
