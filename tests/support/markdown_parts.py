#!/usr/bin/python3
"""The parts of the project's Markdown documents that checks and CI read, as
markdown-it (CommonMark) parses them.

  markdown_parts.py block DOCUMENT WHERE LANG [HOLDING]
      the body of a fenced LANG block: the one right after WHERE when WHERE is
      a marker line (`<!-- ... -->`); the first in WHERE's section that holds
      the text HOLDING when WHERE is a heading line (`## ...`)

Python imports it (with tests/support/ on sys.path) for the same parts and for
`blocks`; every function raises MissingPart when the document lacks what was
asked for.
"""

import sys

from markdown_it import MarkdownIt


class MissingPart(LookupError):
    """The document has no such part."""


def read(document):
    with open(document, encoding="utf-8") as f:
        return f.read()


def tokens(document):
    return MarkdownIt("commonmark").parse(read(document))


def fences(found, language):
    return [token for token in found if token.type == "fence" and token.info.strip() == language]


def blocks(document, language):
    """The bodies of the document's fenced LANG blocks, in order."""
    return [token.content for token in fences(tokens(document), language)]


def after_marker(document, marker):
    """The tokens after the single marker line `marker`; the first of them
    must begin on the line right after it."""
    found = tokens(document)
    markers = [i for i, token in enumerate(found)
               if token.type == "html_block" and token.content.strip() == marker]
    if len(markers) != 1:
        raise MissingPart(f"{document}: no single line {marker!r}")
    rest = found[markers[0] + 1:]
    if not rest or rest[0].map[0] != found[markers[0]].map[1]:
        raise MissingPart(f"{document}: nothing right after {marker!r}")
    return rest


def block(document, where, language, holding=""):
    """The body of the LANG block after the marker line `where`, or the first
    one holding `holding` in the section of the heading `where`."""
    if not where.startswith("#"):
        rest = after_marker(document, where)
        if rest[0].type != "fence" or rest[0].info.strip() != language:
            raise MissingPart(f"{document}: no {language} block right after {where!r}")
        return rest[0].content
    level, title = f"h{len(where) - len(where.lstrip('#'))}", where.lstrip("#").strip()
    found = tokens(document)
    starts = [i for i, token in enumerate(found) if token.type == "heading_open"
              and token.tag == level and found[i + 1].content == title]
    if len(starts) != 1:
        raise MissingPart(f"{document}: no single section {where!r}")
    section = []
    for token in found[starts[0] + 1:]:
        if token.type == "heading_open" and token.tag <= level:
            break
        section.append(token)
    for token in fences(section, language):
        if holding in token.content:
            return token.content
    raise MissingPart(f"{document}: no {language} block in {where!r} holds {holding!r}")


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
