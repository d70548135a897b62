#!/usr/bin/python3
"""The parts of the project's Markdown documents that checks and CI read, as
markdown-it (CommonMark, with tables) parses them.

  markdown_parts.py block DOCUMENT WHERE LANG [HOLDING]
      the body of a fenced LANG block: the one right after WHERE when WHERE is
      a marker line (`<!-- ... -->`); the first in WHERE's section that holds
      the text HOLDING when WHERE is a heading line (`## ...`)
  markdown_parts.py per-release DOCUMENT NAME RELEASE
      the rows of the table after `<!-- per-release: NAME -->` whose first
      cell names RELEASE ("Debian 13") or "every release", their other cells
      one row a line, separated by tabs

Python imports it (with tests/ on sys.path) for the same parts and for
`blocks`, `table` and `between`; every function raises MissingPart when the
document lacks what was asked for.
"""

import sys

from markdown_it import MarkdownIt

EVERY_RELEASE = "every release"


class MissingPart(LookupError):
    """The document has no such part."""


def read(document):
    with open(document, encoding="utf-8") as f:
        return f.read()


def tokens(document):
    return MarkdownIt("commonmark").enable("table").parse(read(document))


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


def table(document, marker):
    """The body rows of the table right after the line `marker`, each a list
    of its cells; a cell that is one code span holds its text."""
    rest = after_marker(document, marker)
    if rest[0].type != "table_open":
        raise MissingPart(f"{document}: no table right after {marker!r}")
    rows, body = [], False
    for token in rest:
        if token.type == "table_close":
            break
        body = body or token.type == "tbody_open"
        if token.type == "tr_open" and body:
            rows.append([])
        elif token.type == "inline" and body:
            code = [child for child in token.children if child.type != "text" or child.content]
            whole = len(code) == 1 and code[0].type == "code_inline"
            rows[-1].append(code[0].content if whole else token.content.strip())
    if not rows:
        raise MissingPart(f"{document}: no table with rows right after {marker!r}")
    return rows


def per_release(document, name, release):
    """The other cells of the rows of table `name` that name `release`, or
    every release, in their first cell (releases separated by commas)."""
    rows = table(document, f"<!-- per-release: {name} -->")
    return [row[1:] for row in rows
            if {EVERY_RELEASE, release} & {named.strip() for named in row[0].split(",")}]


def between(document, begin, end="<!-- end -->"):
    """The text strictly between the single line `begin` and the next line
    `end`, without the empty lines at either end."""
    lines = read(document).split("\n")
    if lines.count(begin) != 1 or end not in lines[lines.index(begin) + 1:]:
        raise MissingPart(f"{document}: no single line {begin!r} followed by {end!r}")
    start = lines.index(begin) + 1
    return "\n".join(lines[start:lines.index(end, start)]).strip("\n")


def main(argv):
    try:
        if len(argv) in (5, 6) and argv[1] == "block":
            sys.stdout.write(block(*argv[2:]))
        elif len(argv) == 5 and argv[1] == "per-release":
            for row in per_release(*argv[2:]):
                print("\t".join(row))
        else:
            sys.exit(__doc__)
    except MissingPart as missing:
        sys.exit(str(missing))


if __name__ == "__main__":
    main(sys.argv)
