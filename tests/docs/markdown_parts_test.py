#!/usr/bin/python3
"""Checks tests/markdown_parts.py on a small document of the forms the
project's documents use: each case the part asked for and what it must be,
None where the document must be found to lack it.

Usage: markdown_parts_test.py SCRATCH
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir))
import markdown_parts  # noqa: E402

DOCUMENT = """\
# Title

## Use

<!-- quick-start: one -->
```sh
echo one
```

<!-- quick-start: late -->
Text between the marker and its block.

```sh
echo late
```

- A list item:

  ```cmake
  find_package(Queue 1)
    indented(further)
  ```

```sh
# a comment, not a heading
echo after the comment
```

## Next

```sh
echo next
```
"""

CASES = [
    (markdown_parts.block, ("<!-- quick-start: one -->", "sh"), "echo one\n"),
    (markdown_parts.block, ("<!-- quick-start: late -->", "sh"), None),
    (markdown_parts.block, ("<!-- quick-start: none -->", "sh"), None),
    (markdown_parts.block, ("## Use", "cmake"), "find_package(Queue 1)\n  indented(further)\n"),
    (markdown_parts.block, ("## Use", "sh", "after the comment"),
     "# a comment, not a heading\necho after the comment\n"),
    (markdown_parts.block, ("## Use", "sh", "echo next"), None),
    (markdown_parts.block, ("## Next", "sh"), "echo next\n"),
    (markdown_parts.block, ("## Gone", "sh"), None),
    (markdown_parts.between, ("## Use", "## Next"), DOCUMENT.split("## Use\n\n")[1].split("\n\n## Next")[0]),
    (markdown_parts.between, ("## Next", "## Use"), None),
]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    os.makedirs(sys.argv[1], exist_ok=True)
    document = os.path.join(sys.argv[1], "document.md")
    with open(document, "w", encoding="utf-8") as f:
        f.write(DOCUMENT)
    faults = []
    for function, arguments, expected in CASES:
        try:
            got = function(document, *arguments)
        except markdown_parts.MissingPart:
            got = None
        if got != expected:
            faults.append(f"{function.__name__}{arguments}: {got!r}, expected {expected!r}")
    if faults:
        sys.exit("\n".join(faults))


if __name__ == "__main__":
    main()
