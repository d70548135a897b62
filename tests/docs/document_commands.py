#!/usr/bin/python3
"""Every command the documents give is run as written, by a check or by CI.

Each sh block of the documents has, on the line right before it, a marker
that names what runs it:

  <!-- quick-start: NAME -->   the README's quick start, which CI's Debian
                               lanes run, as NAME, and the others in part
  <!-- ci KIND: NAME -->       CI's lanes of that Kind (.ci/matrix) run it as
                               written, logged as NAME
  <!-- ci: the whole run -->   the one command CI runs, bash .ci/run
  <!-- check: NAME -->         the check NAME of a developer tree runs it,
                               having found it by that marker, which the
                               check's environment names as
                               LISTPRIORITYQUEUE_BLOCK
  <!-- template: WHAT -->      the reader fills in WHAT first, so nothing runs
                               it as written

Code is fenced as sh, text, cpp or cmake, never indented, so that no command
escapes these rules.

  document_commands.py runners [SOURCE MATRIX CTEST BUILD CONFIG]
      (without them, this tree's, from its context)
      every block of SOURCE's documents has a marker; each check it names is
      one of BUILD's and finds the block by its marker, each Kind is one of
      MATRIX's; every `ctest -R NAME` or `-L LABEL` the documents give selects
      a check of BUILD, and every check or label their inline code names is
      one of BUILD's; every command in the documents' inline code is part of
      a line of a block, so that what the prose gives is what something runs
  document_commands.py lane-lines SOURCE KIND DIRECTORY
      writes the body of each block that lanes of KIND run, and of each of
      the quick start's, to DIRECTORY/NAME, and the names, one a line in
      document order, to DIRECTORY/every-line: those of KIND, and the quick
      start's for a Debian lane
"""

import json
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
import check_context  # noqa: E402
import ci_matrix  # noqa: E402
import markdown_parts  # noqa: E402

# The documents whose commands are run, relative to the sources.
DOCUMENTS = ("README.md", "BUILDING.md", "HACKING.md", "bench/README.md")
MARKER = re.compile(r"<!-- (quick-start|check|template|ci|ci [a-z0-9-]+): (\S.*?) -->")
WHOLE_RUN = ("ci", "the whole run", "bash .ci/run\n")
FENCES = {"sh", "text", "cpp", "cmake"}
# The first words of the commands a reader runs, where inline code gives one,
# after any `sudo`, `env` and VARIABLE=value before them.
COMMANDS = {"apt-get", "cmake", "ctest", "man", "wine", "g++", "x86_64-w64-mingw32-g++-posix",
            "dpkg-buildpackage", "dpkg-buildflags", "pkg-config", "export", "bash",
            "bench/results.py", "bench/checks.py", ".ci/run", ".ci/lane.sh"}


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
            line = token.map[0] + 1 if token.map else 0
            if token.type == "code_block" or (token.type == "fence" and token.info.strip() not in FENCES):
                fail(f"{name}:{line}: code is fenced as one of {sorted(FENCES)}, and a command as sh")
            if token.type != "fence" or token.info.strip() != "sh":
                continue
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
    """The names of BUILD's checks, the labels they carry, and the block each
    that runs one finds by its marker."""
    listing = subprocess.run([ctest, "--test-dir", build, "-C", config, "--show-only=json-v1"],
                             check=True, capture_output=True, text=True).stdout
    names, labels, finds = set(), set(), {}
    for test in json.loads(listing)["tests"]:
        names.add(test["name"])
        for found in test.get("properties", []):
            if found["name"] == "LABELS":
                labels.update(found["value"])
            if found["name"] == "ENVIRONMENT":
                for setting in found["value"]:
                    variable, _, value = setting.partition("=")
                    if variable == "LISTPRIORITYQUEUE_BLOCK":
                        finds[test["name"]] = value
    return names, labels, finds


def command_words(text):
    """The words of an inline command, from the command's own name on."""
    words = text.split()
    while words and (words[0] in ("sudo", "env") or re.fullmatch(r"[A-Z_][A-Z0-9_]*=\S*", words[0])):
        words = words[1:]
    return words


def runners(source, matrix, ctest, build, config):
    found = blocks(source)
    names, labels, finds = tree_checks(ctest, build, config)
    kinds = {kind for entry in ci_matrix.entries(matrix) for kind in entry.get("Kind", [])}
    seen = set()
    for document, line, runner, name, _body in found:
        if runner == "check" and name not in names:
            fail(f"{document}:{line}: the block's check {name} is not one of {build}'s")
        if runner == "check" and finds.get(name) != f"<!-- check: {name} -->":
            fail(f"{document}:{line}: the check {name} does not find its block by the marker "
                 f"<!-- check: {name} -->: its environment's LISTPRIORITYQUEUE_BLOCK is {finds.get(name)!r}")
        if runner == "ci" and (runner, name, _body) != WHOLE_RUN:
            fail(f"{document}:{line}: a block marked <!-- ci: {name} --> is not the one command CI runs, "
                 f"{WHOLE_RUN[2].strip()}")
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
    prefixes = {name.split(".")[0] for name in names}
    for document, text in spans:
        words = command_words(text)
        if len(words) > 1 and words[0] in COMMANDS and not any(" ".join(words) in line for line in lines):
            fail(f"{document}: `{text}` is a command no block holds, so nothing runs it: "
                 "put it in a block with a marker, or quote a block's line")
        if re.fullmatch(r"[a-z][a-z0-9+-]*(\.[A-Za-z0-9+-]+)+", text) and text.split(".")[0] in prefixes \
                and text not in names:
            fail(f"{document}: names the check `{text}`, which is not one of {build}'s")
    for document, label in named_labels(source):
        if label not in labels and label not in names:
            fail(f"{document}: names the `{label}` checks; no check of {build} has that name or label")


def named_labels(source):
    """(document, word) of each `word` the documents' prose calls checks."""
    for name in DOCUMENTS:
        text = " ".join(markdown_parts.read(os.path.join(source, name)).split())
        for label in re.findall(r"`([A-Za-z0-9+.-]+)` checks?\b", text):
            yield name, label


def lane_lines(source, kind, directory):
    names = []
    for document, line, runner, name, body in blocks(source):
        if runner == "quick-start" and body.count("\n") != 1:
            fail(f"{document}:{line}: the quick start's {name} block is not one line")
        if runner == f"ci {kind}" or runner == "quick-start":
            with open(os.path.join(directory, name), "w", encoding="utf-8") as f:
                f.write(body)
        if runner == f"ci {kind}" or (runner == "quick-start" and kind == "debian"):
            names.append(name)
    with open(os.path.join(directory, "every-line"), "w", encoding="utf-8") as f:
        f.write("".join(f"{name}\n" for name in names))


def main(argv):
    modes = {"runners": (runners, 5), "lane-lines": (lane_lines, 3)}
    if len(argv) < 2 or argv[1] not in modes:
        fail(__doc__)
    try:
        arguments = argv[2:]
        if not arguments and argv[1] == "runners":
            facts = check_context.context()
            arguments = [facts["source"], f"{facts['source']}/.ci/matrix", facts["ctest"], facts["build"],
                         facts["config"]]
        if len(arguments) != modes[argv[1]][1]:
            fail(__doc__)
        modes[argv[1]][0](*arguments)
    except (markdown_parts.MissingPart, ci_matrix.MissingEntry, check_context.MissingContext) as missing:
        fail(str(missing))


if __name__ == "__main__":
    main(sys.argv)
