#!/usr/bin/python3
"""The README's example: the one user's program that every check linking the
queue builds, and the text the README says it prints.

  readme_example.py source README FILE
      writes the example's C++ source to FILE (left as it is when it holds
      that source already, so that nothing rebuilds)
  readme_example.py cmakelists README WAY FILE
      writes to FILE the example's whole CMakeLists.txt for WAY: as the
      README shows it (subdirectory), or with its add_subdirectory line
      replaced by the README's FetchContent block (fetchcontent) or
      find_package block (find-package)
  readme_example.py shows README FILE
      writes to FILE the text the README says the example prints
  readme_example.py runs README PROGRAM
      runs PROGRAM, the example built, and passes when it exits with status 0
      having printed something
  readme_example.py prints README PROGRAM
      as runs, and passes only when PROGRAM printed exactly the text the
      README shows; one check alone compares it (docs.readme-example.sources),
      so that a changed text fails that check and no other
"""

import difflib
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
import markdown_parts  # noqa: E402

SECTION = "## Use the queue in your own program"


def source(readme, path):
    text = markdown_parts.block(readme, SECTION, "cpp", "int main()")
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


# The cmake block each way puts in place of the add_subdirectory line, by
# the text it holds.
INSTEAD = {"subdirectory": None, "fetchcontent": "FetchContent_Declare(",
           "find-package": "find_package(ListPriorityQueue"}


def cmakelists(readme, way, path):
    if way not in INSTEAD:
        sys.exit(f"no way {way!r}: {', '.join(INSTEAD)}")
    whole = markdown_parts.block(readme, SECTION, "cmake", "cmake_minimum_required(")
    if INSTEAD[way]:
        instead = markdown_parts.block(readme, SECTION, "cmake", INSTEAD[way])
        lines = whole.splitlines(True)
        at = [i for i, line in enumerate(lines) if line.startswith("add_subdirectory(")]
        if len(at) != 1:
            sys.exit(f"{readme}: the example's CMakeLists.txt has no single add_subdirectory line")
        whole = "".join(lines[:at[0]]) + instead + "".join(lines[at[0] + 1:])
    with open(path, "w", encoding="utf-8") as f:
        f.write(whole)


def shown(readme):
    """The text the README says the example prints."""
    return markdown_parts.block(readme, SECTION, "text")


def shows(readme, path):
    with open(path, "w", encoding="utf-8") as f:
        f.write(shown(readme))


def run(program):
    ran = subprocess.run([program], stdout=subprocess.PIPE, text=True)
    if ran.returncode != 0:
        sys.exit(f"{program}, the README's example, exited with status {ran.returncode}")
    if not ran.stdout:
        sys.exit(f"{program}, the README's example, printed nothing")
    return ran.stdout


def runs(readme, program):
    run(program)


def prints(readme, program):
    text = shown(readme)
    printed = run(program)
    if printed != text:
        sys.exit(f"{program}, the README's example, does not print what {readme} shows:\n"
                 + "".join(difflib.unified_diff(text.splitlines(True), printed.splitlines(True),
                                                "shown", "printed")))


def main(argv):
    modes = {"source": (source, 2), "cmakelists": (cmakelists, 3), "shows": (shows, 2),
             "runs": (runs, 2), "prints": (prints, 2)}
    if len(argv) < 2 or argv[1] not in modes or len(argv) != 2 + modes[argv[1]][1]:
        sys.exit(__doc__)
    try:
        modes[argv[1]][0](*argv[2:])
    except markdown_parts.MissingPart as missing:
        sys.exit(str(missing))


if __name__ == "__main__":
    main(sys.argv)
