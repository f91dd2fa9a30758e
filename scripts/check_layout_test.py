#!/usr/bin/env python3
"""Checks that scripts/check_layout.py finds include cycles between modules: a tiny
tree in a temporary folder passes as it is, and each include that closes a cycle
gives exactly one finding that names the cycle's modules and its includes.

Usage: python3 scripts/check_layout_test.py
"""
import os
import pathlib
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layout  # noqa: E402

# config <- output <- theme: every include runs one way.
TREE = {
    "src/core/base/error.h": "#pragma once\n",
    "src/core/config/config.h": '#pragma once\n#include "core/base/error.h"\n',
    "src/core/config/config.cpp": '#include "core/config/config.h"\n',
    "src/core/output/output.h": '#pragma once\n#include "core/config/config.h"\n',
    "src/core/theme/theme.h": "#pragma once\n",
    "src/core/theme/theme_win.cpp": '#include "core/output/output.h"\n',
}

# (the file spoiled, the include added, the one finding expected)
SPOILS = [
    ("src/core/config/config.cpp", "core/output/output.h",
     'include cycle core/config -> core/output -> core/config: '
     'src/core/config/config.cpp includes "core/output/output.h"; '
     'src/core/output/output.h includes "core/config/config.h"'),
    ("src/core/config/config.h", "core/theme/theme.h",
     'include cycle core/config -> core/theme -> core/output -> core/config: '
     'src/core/config/config.h includes "core/theme/theme.h"; '
     'src/core/theme/theme_win.cpp includes "core/output/output.h"; '
     'src/core/output/output.h includes "core/config/config.h"'),
]


def write_tree(root: pathlib.Path, spoil: tuple[str, str] | None) -> None:
    files = dict(TREE)
    if spoil:
        path, header = spoil
        files[path] += f'#include "{header}"\n'
    for rel, text in files.items():
        (root / rel).parent.mkdir(parents=True, exist_ok=True)
        (root / rel).write_text(text, encoding="utf-8")


def main() -> int:
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        clean = pathlib.Path(folder) / "clean"
        write_tree(clean, None)
        if found := check_layout.check(clean):
            print("clean tree:", *found, sep="\n  ", file=sys.stderr)
            failures += 1
        for index, (path, header, expected) in enumerate(SPOILS):
            root = pathlib.Path(folder) / f"spoiled{index}"
            write_tree(root, (path, header))
            found = check_layout.check(root)
            if found != [expected]:
                print(f"{path} + {header}:", *found, sep="\n  ", file=sys.stderr)
                failures += 1
        # As the suite runs it: the finding on standard output and exit code 1.
        run = subprocess.run([sys.executable, check_layout.__file__, str(pathlib.Path(folder) / "spoiled0")],
                             capture_output=True, text=True)
        if run.returncode != 1 or run.stdout != SPOILS[0][2] + "\n":
            print(f"script: exit {run.returncode}, output {run.stdout!r}", file=sys.stderr)
            failures += 1
    if failures:
        return 1
    print(f"{len(SPOILS)} cycles found, clean tree passes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
