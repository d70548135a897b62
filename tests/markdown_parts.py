#!/usr/bin/python3
"""The parts of the project's Markdown documents that checks and CI read.

  markdown_parts.py block DOCUMENT WHERE LANG [HOLDING]
      the body of a fenced LANG block, its fence's indentation removed: the
      one right after WHERE when WHERE is a marker line (`<!-- ... -->`); the
      first in WHERE's section that holds the text HOLDING when WHERE is a
      heading line (`## ...`)

Python imports it (with tests/ on sys.path) for the same parts and for
`blocks`, `section` and `between`; every function raises MissingPart when the document
lacks what was asked for.
"""

import re
import sys

FENCE = re.compile(r"^( *)```(\S*)$")
HEADING = re.compile(r"^(#+) ")


class MissingPart(LookupError):
    """The document has no such part."""


def lines_of(document):
    with open(document, encoding="utf-8") as f:
        return f.read().split("\n")


def _blocks(lines):
    """(first line's index, language, body) of each fenced block, in order."""
    found = []
    opened = None
    for number, line in enumerate(lines):
        fence = FENCE.match(line)
        if opened is None:
            if fence:
                opened, indent, language, body = number, len(fence.group(1)), fence.group(2), []
        elif fence and not fence.group(2):
            found.append((opened, language, "".join(part + "\n" for part in body)))
            opened = None
        else:
            body.append(line[indent:] if line[:indent].strip() == "" else line)
    return found


def blocks(document, language):
    """The bodies of the document's fenced LANG blocks, in order."""
    return [body for _, found, body in _blocks(lines_of(document)) if found == language]


def section(document, heading):
    """The lines of `heading`'s section, up to the next heading of its level or
    a higher one; a `#` line inside a fenced block is no heading."""
    lines = lines_of(document)
    if lines.count(heading) != 1:
        raise MissingPart(f"{document}: no single section {heading!r}")
    level = len(HEADING.match(heading).group(1))
    start = lines.index(heading) + 1
    fenced = False
    for number in range(start, len(lines)):
        if FENCE.match(lines[number]):
            fenced = not fenced
        deeper = HEADING.match(lines[number])
        if not fenced and deeper and len(deeper.group(1)) <= level:
            return lines[start:number]
    return lines[start:]


def block(document, where, language, holding=""):
    """The body of the LANG block after the marker line `where`, or the first
    one holding `holding` in the section of the heading `where`."""
    if HEADING.match(where):
        for _, found, body in _blocks(section(document, where)):
            if found == language and holding in body:
                return body
        raise MissingPart(f"{document}: no {language} block in {where!r} holds {holding!r}")
    lines = lines_of(document)
    if lines.count(where) != 1:
        raise MissingPart(f"{document}: no single line {where!r}")
    for first, found, body in _blocks(lines):
        if first == lines.index(where) + 1 and found == language:
            return body
    raise MissingPart(f"{document}: no {language} block right after {where!r}")


def between(document, begin, end="<!-- end -->"):
    """The text strictly between the single line `begin` and the next line
    `end`, without the empty lines at either end."""
    lines = lines_of(document)
    if lines.count(begin) != 1 or end not in lines[lines.index(begin) + 1 :]:
        raise MissingPart(f"{document}: no single line {begin!r} followed by {end!r}")
    start = lines.index(begin) + 1
    return "\n".join(lines[start : lines.index(end, start)]).strip("\n")


def main(argv):
    try:
        if len(argv) in (5, 6) and argv[1] == "block":
            sys.stdout.write(block(*argv[2:]))
        else:
            sys.exit(__doc__)
    except MissingPart as missing:
        sys.exit(str(missing))


if __name__ == "__main__":
    main(sys.argv)
