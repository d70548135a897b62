#!/usr/bin/python3
"""Checks that the documents say what the program does.

Each mode but dlls, given no arguments, takes them from this tree's context
(tests/support/check_context.py), as its check, docs.MODE, does:

  LISTPRIORITYQUEUE_CONTEXT=build/dev/checks/context-Debug.json \
    /usr/bin/python3 tests/docs/documents_against_program.py transcript

  transcript README GOLDEN     README's transcript block (a trailing space
                               shown as a middle dot) is the golden's bytes
  counts GOLDEN DOCUMENT...    every count of bytes, lines or newlines a
                               document states is the golden's
  crlf-count README GOLDEN     README's byte count of the transcript with CRLF
                               line breaks is the golden's, one CR per newline
                               added
  manual-output PAGE GOLDEN
                               the manual page's OUTPUT section describes
                               every line of the golden, and DESCRIPTION
                               the keys its headings name
  manual-flushes PAGE GOLDEN LAUNCHER PROGRAM
                               the manual page says each line is flushed as
                               it ends, and PROGRAM, run by LAUNCHER
                               (write_faults), writes the golden one line at
                               a time
  manual-exit-status PAGE PROGRAM
                               the manual page's EXIT STATUS section lists
                               0 and the status PROGRAM exits with when its
                               writes fail (standard output /dev/full),
                               quoting the line it then writes to stderr,
                               and every other status it names is that one
  manual-signals PAGE PROGRAM
                               the signals EXIT STATUS names end PROGRAM as
                               it says: a pipe whose reader has gone, a file
                               at its size limit; with that signal ignored, a
                               failed write naming the cause it quotes
  manual-out-of-memory PAGE PROGRAM
                               where memory runs out, PROGRAM ends by the
                               signal EXIT STATUS names, the lines before it
                               written: run with its address space limited
                               to just below what a whole run takes
  install-components BUILDING INSTALL-SCRIPT
                               the components BUILDING lists and names in
                               its install lines are those INSTALL-SCRIPT (a
                               build's cmake_install.cmake) installs
  dlls BUILDING LINKING        prints the DLLs BUILDING says a Windows program
                               linked LINKING (static or dynamic) needs, one
                               a line, sorted, for CI's Windows lane to
                               compare with the program's imports
  write-status README PAGE     README says a closed pipe is a write error on
                               Windows, with the status the manual page
                               lists for one (the Windows tree's
                               e2e.transcript.closed-pipe holds the program to
                               the page)
  versions README CMAKELISTS PRESETS MATRIX COMPILER-ID COMPILER-VERSION
           CMAKE-VERSION
                               the minimum CMake versions README states are
                               the library's, the checks' and the presets',
                               and the compiler and CMake are the ones MATRIX
                               (.ci/matrix) names for this system
                               (ci_matrix.this_entry)
  cxx-standard SOURCE STANDARD every C++ standard SOURCE's documents,
                               debian/control and .clang-format name (C++NN,
                               -std=c++NN, but "since C++NN") is STANDARD,
                               the least the sources need
  links SOURCE                 every relative link of SOURCE's documents
                               names a file, and a heading of it where it
                               names one
  labels HACKING CTEST BUILD CONFIG
                               the labels of BUILD's checks are exactly those
                               of HACKING's Labels table
  unattended-installs SOURCE
                               every apt-get command of SOURCE's documents' sh
                               blocks that would ask before going on says
                               -y, so that it runs without a terminal
"""

import json
import os
import re
import resource
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
import check_context  # noqa: E402
import ci_matrix  # noqa: E402
import markdown_parts  # noqa: E402
from document_commands import DOCUMENTS  # noqa: E402

TRANSCRIPT_SECTION = "## The transcript"
TRAILING_SPACE = "·"


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def golden_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def transcript(readme, golden):
    block = markdown_parts.block(readme, TRANSCRIPT_SECTION, "text").split("\n")[:-1]
    for number, line in enumerate(block, 1):
        if line.endswith(" "):
            fail(f"{readme}: transcript line {number} ends with a space, not {TRAILING_SPACE}")
        if TRAILING_SPACE in line.rstrip(TRAILING_SPACE):
            fail(f"{readme}: transcript line {number} has {TRAILING_SPACE} before its end")
    shown = "\n".join(line.replace(TRAILING_SPACE, " ") for line in block)
    expected = golden_bytes(golden).decode("utf-8")
    if shown != expected:
        wanted = expected.split("\n")
        for number, (a, b) in enumerate(zip(block + [""] * len(wanted), wanted), 1):
            if a.replace(TRAILING_SPACE, " ") != b:
                fail(f"{readme}: transcript line {number} is {a!r}; the program writes {b!r}")
        fail(f"{readme}: the transcript block has {len(block)} lines; the program writes {len(wanted)}")


COUNT = re.compile(r"\b(\d[\d,]*)\s+(bytes?|lines?|newlines?)\b")


def counts(golden, documents):
    data = golden_bytes(golden)
    newlines = data.count(b"\n")
    lines = newlines + (1 if data and not data.endswith(b"\n") else 0)
    expected = {"byte": len(data), "line": lines, "newline": newlines}
    for document in documents:
        stated = set()
        for match in COUNT.finditer(read(document)):
            number, unit = int(match.group(1).replace(",", "")), match.group(2).rstrip("s")
            stated.add(unit)
            if number != expected[unit]:
                fail(f"{document}: says {match.group(0)!r}; the transcript has {expected[unit]} {unit}s")
        for unit in ("byte", "line"):
            if unit not in stated:
                fail(f"{document}: states no count of {unit}s")


def crlf_count(readme, golden):
    data = golden_bytes(golden)
    expected = len(data) + data.count(b"\n")
    stated = re.search(r"CRLF line breaks \((\d[\d,]*) bytes", read(readme))
    if not stated:
        fail(f"{readme}: no 'CRLF line breaks (N bytes' count of the Windows transcript")
    if int(stated.group(1).replace(",", "")) != expected:
        fail(f"{readme}: says the CRLF transcript has {stated.group(1)} bytes; the golden with CRLF has {expected}")


def manual_section(page, title):
    """The text of the manual page's section `title`, its \\- read as -."""
    heading = re.escape(f'"{title}"' if " " in title else title)
    section = re.search(rf"^\.SH {heading}\n(.*?)^\.SH ", read(page), re.S | re.M)
    if not section:
        fail(f"{page}: no {title} section")
    return section.group(1).replace("\\-", "-")


def manual(page, golden):
    text = manual_section(page, "OUTPUT")

    def quoted(after):
        """The phrase quoted right after the words `after`."""
        found = re.search(re.escape(after) + r'\s*\.RB \\\(lq "([^"]*)" ?\\\(rq', text)
        if not found:
            fail(f"{page}: OUTPUT no longer says {after!r} with a quoted example")
        return found.group(1)

    announcement = quoted("Headings and announcements end with a space, as in")
    label = quoted("A listing line is the label")
    minimum = quoted("A minimum is reported on a line of its own, such as")
    minimum_label = minimum.rstrip("0123456789")

    data = golden_bytes(golden).decode("utf-8")
    if "the last of which has no terminating newline" in text and data.endswith("\n"):
        fail(f"{page}: says the last line has no newline; the transcript's has one")
    lines = data.split("\n")
    if announcement not in lines or minimum not in lines:
        fail(f"{page}: {announcement!r} and {minimum!r} are not both lines of the transcript")
    if not any(line.startswith(label) for line in lines):
        fail(f"{page}: no line of the transcript begins with the label {label!r}")
    kinds = []
    for number, line in enumerate(lines, 1):
        if line == "":
            kinds.append("empty")
        elif line.startswith(label):
            keys = line[len(label) :]
            if not re.fullmatch(r"(-?\d+ )*", keys):
                fail(f"{page}: transcript line {number}, {line!r}, is not the keys each followed by one space")
            values = [int(key) for key in keys.split()]
            if values != sorted(values):
                fail(f"{page}: transcript line {number} lists the keys out of order")
            kinds.append("listing")
        elif re.fullmatch(re.escape(minimum_label) + r"-?\d+", line):
            kinds.append("minimum")
        elif line.endswith(" "):
            kinds.append("announcement")
        else:
            fail(f"{page}: transcript line {number}, {line!r}, is none of the lines OUTPUT describes")
    if kinds[0] != "announcement":
        fail(f"{page}: the transcript does not begin with a heading")
    for number in range(1, len(kinds)):
        if kinds[number] != "empty" and kinds[number - 1] != "empty":
            fail(f"{page}: transcript line {number + 1} has no empty line before it")
        if kinds[number] == "empty" and kinds[number - 1] == "empty":
            fail(f"{page}: transcript line {number + 1} is a second empty line")
    if kinds[-1] == "empty":
        fail(f"{page}: the transcript ends with an empty line")
    described_keys(page, lines)


def key_list(words):
    """The keys of "3, 2 and 1" or "(3,2,1)"."""
    return [int(key) for key in re.findall(r"-?\d+", words)]


def described_keys(page, lines):
    """DESCRIPTION names the keys of each batch that a heading names."""
    text = " ".join(manual_section(page, "DESCRIPTION").split())
    said = re.findall(r"inserts (?:the keys )?(-?\d+(?:(?:, | and )-?\d+)*)", text)
    headed = [key_list(found) for line in lines for found in re.findall(r"\(([-\d,]+)\)", line)]
    if [key_list(words) for words in said] != headed:
        fail(f"{page}: DESCRIPTION inserts {said}; the transcript's headings insert {headed}")


def flushes(page, golden, launcher, program):
    text = " ".join(manual_section(page, "OUTPUT").split())
    if "Each line is flushed as it ends." not in text:
        fail(f"{page}: OUTPUT no longer says 'Each line is flushed as it ends.'; "
             "say when the output is flushed as the program does it")
    lines = golden_bytes(golden).split(b"\n")
    expected = [len(line) + 1 for line in lines[:-1]] + ([len(lines[-1])] if lines[-1] else [])
    with tempfile.TemporaryDirectory() as scratch:
        log = os.path.join(scratch, "writes")
        with open(os.devnull, "wb") as sink:
            run = subprocess.run([launcher, log, "--", program], stdout=sink, check=False)
        if run.returncode != 0:
            fail(f"{launcher} {program}: exit status {run.returncode}")
        with open(log, encoding="utf-8") as f:
            writes = [int(line.split()[1]) for line in f if line.startswith("1 ")]
    if writes != expected:
        fail(f"{program} writes standard output in pieces of {writes} bytes, not one line at a time "
             f"({expected}), as {page} says")


# The compilers' names in the matrix, by CMake's compiler id.
COMPILERS = {"GNU": "g++", "Clang": "clang++"}


def versions(readme, cmakelists, presets, matrix, compiler_id, compiler_version, cmake_version):
    text = read(readme)
    stated = re.search(r"need CMake (\d+\.\d+) or later and a C\+\+\d+ compiler", text)
    if not stated:
        fail(f"{readme}: no sentence of the library's minimum versions")
    cmake = stated.group(1)
    required = re.search(r"cmake_minimum_required\(VERSION (\d+\.\d+)", read(cmakelists))
    if not required or required.group(1) != cmake:
        fail(f"{cmakelists} requires CMake {required and required.group(1)}; {readme} says {cmake}")
    stated = re.search(r"developer checks need CMake (\d+\.\d+) or later", text)
    if not stated:
        fail(f"{readme}: no sentence of the developer checks' minimum CMake")
    checks = stated.group(1)
    required = re.search(r"set\(listpriorityqueue_checks_cmake_minimum (\d+\.\d+)\)", read(cmakelists))
    if not required or required.group(1) != checks:
        fail(f"{cmakelists}'s checks require CMake {required and required.group(1)}; {readme} says {checks}")
    wanted = json.loads(read(presets))["cmakeMinimumRequired"]
    if f"{wanted['major']}.{wanted['minor']}" != checks:
        fail(f"{presets} requires CMake {wanted['major']}.{wanted['minor']}; {readme} says {checks}")
    entry = ci_matrix.this_entry(matrix)
    release = entry["Release"][0]
    said = ci_matrix.fields(matrix, "Compilers", entry)
    if len(said) != 1:
        fail(f"{matrix} names no one Compilers line for {release}")
    tested = dict(compiler.split() for compiler in said[0][0].split(", "))
    name = COMPILERS.get(compiler_id)
    if name not in tested:
        fail(f"{matrix} names no {compiler_id} compiler as tested on {release}")
    if compiler_version.split(".")[0] != tested[name]:
        fail(f"this tree's {name} on {release} is {compiler_version}; {matrix} says {tested[name]}: mend its entry")
    said = ci_matrix.fields(matrix, "CMake", entry)
    if [what for what, _ in said] != [".".join(cmake_version.split(".")[:2])]:
        fail(f"this tree's CMake on {release} is {cmake_version}; {matrix} says {[what for what, _ in said]}: mend its entry")


LINK = re.compile(r"\]\(([^)\s]+)\)")


def slug(heading):
    """The anchor a heading gets: lower case, spaces as hyphens, no punctuation."""
    return re.sub(r"[^\w\- ]", "", heading.strip().lower()).replace(" ", "-")


def documents_of(source):
    return [os.path.join(source, name) for name in DOCUMENTS]


def links(source):
    for document in documents_of(source):
        for target in LINK.findall(read(document)):
            if re.match(r"[a-z]+:", target):
                fail(f"{document}: links to {target}, outside the repository")
            path, _, anchor = target.partition("#")
            where = os.path.join(os.path.dirname(document), path) if path else document
            if not os.path.exists(where):
                fail(f"{document}: links to {target}, which does not exist")
            if anchor:
                headings = [line.lstrip("#") for line in read(where).split("\n") if line.startswith("#")]
                if anchor not in {slug(heading) for heading in headings}:
                    fail(f"{document}: links to {target}, a heading {where} lacks")


def exit_status(page, program):
    text = manual_section(page, "EXIT STATUS")
    listed = [int(status) for status in re.findall(r"^\.TP\n\.B (\d+)$", text, re.M)]
    with open(os.devnull, "wb") as sink:
        clean = subprocess.run([program], stdout=sink, stderr=subprocess.PIPE, check=False)
    with open("/dev/full", "wb") as full:
        failing = subprocess.run([program], stdout=full, stderr=subprocess.PIPE, check=False)
    if clean.returncode != 0 or failing.returncode <= 0:
        fail(f"{program}: exits {clean.returncode} on success and {failing.returncode} on a write error")
    if listed != [clean.returncode, failing.returncode]:
        fail(f"{page}: EXIT STATUS lists {listed}; the program exits {clean.returncode} "
             f"on success and {failing.returncode} when a write fails")
    for named in re.findall(r"status (\d+)", text):
        if int(named) != failing.returncode:
            fail(f"{page}: EXIT STATUS names the status {named}; the program exits {failing.returncode} "
                 "when a write fails")
    message = failing.stderr.decode("utf-8").rstrip("\n")
    if f'"{message}"' not in text:
        fail(f"{page}: EXIT STATUS does not quote {message!r}, what the program writes "
             "to standard error when standard output is full")


def ended_by(status, name, what):
    if status != -getattr(signal, name):
        fail(f"{what}: exit status {status}, not the signal {name}")


def signals(page, program):
    text = " ".join(manual_section(page, "EXIT STATUS").split())
    named = {}
    for what, pattern in (("pipe", r"pipe whose reader has gone ends the program by the signal \.BR (\w+)"),
                          ("file", r"file size limit .*? ends it by the signal \.BR (\w+)")):
        found = re.search(pattern, text)
        if not found:
            fail(f"{page}: EXIT STATUS names no signal for a {what} it cannot write to")
        named[what] = found.group(1)
    cause = re.search(r"Where \.B (\w+) is ignored, the write fails instead and the program exits with "
                      r"status (\d+), naming the cause \.RB \\\(lq \"([^\"]+)\" \\\(rq", text)
    if not cause or cause.group(1) != named["file"]:
        fail(f"{page}: EXIT STATUS does not say what a write beyond the size limit does with "
             f"{named['file']} ignored")
    reader, writer = os.pipe()
    os.close(reader)
    closed = subprocess.run([program], stdout=writer, stderr=subprocess.DEVNULL, check=False)
    os.close(writer)
    ended_by(closed.returncode, named["pipe"], f"{program}, writing to a pipe whose reader has gone")

    def limited(ignored):
        def limit():
            resource.setrlimit(resource.RLIMIT_FSIZE, (0, 0))
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN if ignored else signal.SIG_DFL)
        with tempfile.TemporaryFile() as out:
            return subprocess.run([program], stdout=out, stderr=subprocess.PIPE, preexec_fn=limit, check=False)
    ended_by(limited(False).returncode, named["file"], f"{program}, writing beyond the file size limit")
    ignored = limited(True)
    said = ignored.stderr.decode("utf-8")
    if ignored.returncode != int(cause.group(2)) or not said.endswith(f": {cause.group(3)}\n"):
        fail(f"{program}, writing beyond the file size limit with {named['file']} ignored: exit status "
             f"{ignored.returncode}, {said!r}; {page} says status {cause.group(2)}, naming {cause.group(3)!r}")


def out_of_memory(page, program):
    text = " ".join(manual_section(page, "EXIT STATUS").split())
    found = re.search(r"If memory runs out, the program ends abnormally, by the C\+\+ runtime's "
                      r"termination: on Linux, by the signal \.BR (\w+) , after a line of the runtime's on "
                      r"standard error\.", text)
    if not found:
        fail(f"{page}: EXIT STATUS does not say how the program ends where memory runs out")

    def run(kib):
        def limit():
            resource.setrlimit(resource.RLIMIT_AS, (kib * 1024, kib * 1024))
        return subprocess.run([program], capture_output=True, preexec_fn=limit, check=False)
    # The largest address space, to the page, in which a run does not
    # complete: below it the program cannot even start, above it memory
    # suffices.
    low, high = 0, 1 << 20
    if run(high).returncode != 0:
        fail(f"{program}: does not run in {high} KiB of address space")
    while high - low > 4:
        middle = (low + high) // 2
        low, high = (low, middle) if run(middle).returncode == 0 else (middle, high)
    short = run(low)
    what = f"{program} in {low} KiB of address space, {4} KiB short of a whole run"
    ended_by(short.returncode, found.group(1), what)
    if not short.stdout:
        fail(f"{what}: wrote nothing before it ended")
    if not short.stderr.strip():
        fail(f"{what}: the runtime wrote no line on standard error, as {page} says it does")


def components(building, script):
    with open(script, encoding="utf-8") as f:
        installed = set(re.findall(r'CMAKE_INSTALL_COMPONENT STREQUAL "([^"]+)"', f.read()))
    listed = set(re.findall(r"^- component `([^`]+)`:", read(building), re.M))
    if listed != installed:
        fail(f"{building}: lists the components {sorted(listed)}; the build installs {sorted(installed)}")
    for body in markdown_parts.blocks(building, "sh"):
        for named in re.findall(r"--component (\S+)", body):
            if named not in installed:
                fail(f"{building}: installs the component {named}; the build has {sorted(installed)}")


# Where BUILDING's Windows section names the DLLs a program needs: Windows'
# own, which every program needs, and MinGW-w64's, which one linked without
# -static needs as well.
WINDOWS_OWN = r"so it needs no DLL but Windows' own: (.*?)\. "
MINGW_TOO = r"needs MinGW-w64's DLLs as well: (.*?)\. Wine finds them"


def dlls(building, linking):
    section = re.search(r"^## Windows\n(.*?)^## ", read(building), re.S | re.M)
    text = " ".join(section.group(1).split()) if section else ""
    named = []
    for pattern in (WINDOWS_OWN, MINGW_TOO) if linking == "dynamic" else (WINDOWS_OWN,):
        found = re.search(pattern, text)
        if not found or linking not in ("static", "dynamic"):
            fail(f"{building}: its Windows section names no DLLs a program linked {linking}ally needs")
        named += re.findall(r"`([^`]+\.dll)`", found.group(1))
    print("\n".join(sorted(named)))


STANDARD_FILE = "cmake/listpriorityqueue_cxx_standard.cmake"


def cxx_standard(source, standard):
    named, wrong = 0, []
    for document in documents_of(source) + [os.path.join(source, "debian", "control")]:
        for number, line in enumerate(read(document).split("\n"), 1):
            # "since C++11" speaks of the language's history, not of ours.
            for found in re.findall(r"(?<!since )(?:C\+\+|-std=c\+\+)(\d\d)\b", line):
                named += 1
                if found != standard:
                    wrong.append(f"{document}:{number}: C++{found}")
    style = os.path.join(source, ".clang-format")
    for number, line in enumerate(read(style).split("\n"), 1):
        for found in re.findall(r"^Standard: c\+\+(\d\d)$", line):
            named += 1
            if found != standard:
                wrong.append(f"{style}:{number}: C++{found}")
    if wrong:
        fail(f"the sources need C++{standard} ({STANDARD_FILE}); mend the files that name another:\n"
             + "\n".join(wrong))
    if not named:
        fail(f"{source}: no document names the C++ standard the sources need")


def write_status(readme, page):
    listed = re.findall(r"^\.TP\n\.B (\d+)\nA write to standard output failed", manual_section(page, "EXIT STATUS"), re.M)
    if len(listed) != 1:
        fail(f"{page}: EXIT STATUS lists no one status for a failed write")
    said = re.findall(r"a closed pipe\s+is a write error \(status (\d+)\)", read(readme))
    if not said:
        fail(f"{readme}: no longer says that on Windows 'a closed pipe is a write error (status N)', "
             "as the Windows tree's e2e.transcript.closed-pipe shows")
    for status in said:
        if status != listed[0]:
            fail(f"{readme}: says a write error ends with status {status}; {page} lists {listed[0]}")


def labels(hacking, ctest, build, config):
    section = re.search(r"^## Labels\n(.*?)^## ", read(hacking), re.S | re.M)
    if not section:
        fail(f"{hacking}: no Labels section")
    documented = set(re.findall(r"^\| `([^`]+)` \|", section.group(1), re.M))
    listing = subprocess.run([ctest, "--test-dir", build, "-C", config, "--show-only=json-v1"],
                             check=True, capture_output=True, text=True).stdout
    used = set()
    for test in json.loads(listing)["tests"]:
        for found in test.get("properties", []):
            if found["name"] == "LABELS":
                used.update(found["value"])
    if used != documented:
        fail(f"{hacking}: its Labels table lacks {sorted(used - documented)} and names "
             f"{sorted(documented - used)}, which no check of {build} carries")


ASKING = {"install", "build-dep", "remove", "purge", "upgrade", "dist-upgrade", "full-upgrade", "autoremove"}
ANSWERED = {"-y", "--yes", "--assume-yes"}


def unattended(source):
    for document in documents_of(source):
        for body in markdown_parts.blocks(document, "sh"):
            for command in re.split(r"&&|\|\||[;|\n]", body.replace("\\\n", " ")):
                words = command.split()
                if "apt-get" in words and ASKING & set(words) and not ANSWERED & set(words):
                    fail(f"{document}: `{command.strip()}` asks before going on; it needs -y")


def from_context(facts):
    """Each mode's arguments in this tree, from its context."""
    source = facts["source"]
    readme, manual_page = f"{source}/README.md", f"{source}/docs/ListPriorityQueue.1.in"
    return {
        "transcript": (readme, facts["golden"]),
        "counts": (facts["golden"], manual_page),
        "crlf-count": (readme, facts["golden"]),
        "manual-output": (manual_page, facts["golden"]),
        "manual-exit-status": (manual_page, facts["program"]),
        "versions": (readme, f"{source}/CMakeLists.txt", f"{source}/CMakePresets.json", f"{source}/.ci/matrix",
                     facts["cxx_compiler_id"], facts["cxx_compiler_version"], facts["cmake_version"]),
        "links": (source,),
        "labels": (f"{source}/HACKING.md", facts["ctest"], facts["build"], facts["config"]),
        "write-status": (readme, manual_page),
        "manual-flushes": (manual_page, facts["golden"], facts["write_faults"], facts["program"]),
        "install-components": (f"{source}/BUILDING.md", f"{facts['default_build']}/cmake_install.cmake"),
        "cxx-standard": (source, facts["cxx_standard"]),
        "manual-signals": (manual_page, facts["program"]),
        # The installed program, the default build's: a sanitizer's runtime
        # would need more address space than the program itself.
        "manual-out-of-memory": (manual_page, f"{facts['installed_prefix']}/bin/ListPriorityQueue"),
        "unattended-installs": (source,),
    }


def main(argv):
    modes = {
        "transcript": (transcript, 2),
        "counts": (lambda golden, *documents: counts(golden, documents), None),
        "crlf-count": (crlf_count, 2),
        "manual-output": (manual, 2),
        "manual-exit-status": (exit_status, 2),
        "versions": (versions, 7),
        "links": (links, 1),
        "labels": (labels, 4),
        "write-status": (write_status, 2),
        "manual-flushes": (flushes, 4),
        "dlls": (dlls, 2),
        "install-components": (components, 2),
        "cxx-standard": (cxx_standard, 2),
        "manual-signals": (signals, 2),
        "manual-out-of-memory": (out_of_memory, 2),
        "unattended-installs": (unattended, 1),
    }
    if len(argv) < 2 or argv[1] not in modes:
        fail(__doc__)
    function, arity = modes[argv[1]]
    arguments = argv[2:]
    try:
        if not arguments and argv[1] != "dlls":
            arguments = from_context(check_context.context())[argv[1]]
        if (arity is not None and len(arguments) != arity) or not arguments:
            fail(__doc__)
        function(*arguments)
    except (markdown_parts.MissingPart, ci_matrix.MissingEntry, check_context.MissingContext) as missing:
        fail(str(missing))


if __name__ == "__main__":
    main(sys.argv)
