#!/usr/bin/env python3
"""Usage: clang_pragma_check.py CLANG COMPILE_COMMANDS SOURCE_ROOT

The fuzz build is clang's, the normal build GCC's: a source that speaks to one compiler alone (a
warning pragma) can break the other unnoticed. Every source of the build holding a compiler pragma is
read by clang here with the build's own flags and warnings as errors, which costs a few seconds where
a clang build of the whole game would cost many minutes. Exit 77 (a skip) without clang."""
import json
import re
import shlex
import shutil
import subprocess
import sys

# Added by the build for GCC alone (cmake/Project.cmake); clang does not know them.
GCC_ONLY_FLAGS = {"-Wno-restrict", "-Wno-maybe-uninitialized"}
PRAGMA = re.compile(rb"^\s*(#\s*pragma\s+(GCC|clang)\b|.*_Pragma\s*\()", re.MULTILINE)


def main():
    clang, commands, root = sys.argv[1:4]
    if not shutil.which(clang):
        print(f"no {clang}: nothing checked")
        return 77
    with open(commands) as f:
        entries = json.load(f)
    checked = 0
    failed = []
    for entry in entries:
        source = entry["file"]
        if not source.startswith(root + "/") or "/_deps/" in source:
            continue
        with open(source, "rb") as f:
            if not PRAGMA.search(f.read()):
                continue
        args = shlex.split(entry["command"])[1:]
        flags, skip = [], False
        for a in args:
            if skip:
                skip = False
            elif a == "-o":
                skip = True
            elif a != "-c" and a != source and a not in GCC_ONLY_FLAGS:
                flags.append(a)
        run = subprocess.run([clang, "-fsyntax-only", *flags, source], cwd=entry["directory"],
                             capture_output=True, text=True)
        checked += 1
        print(f"{source}: {'ok' if run.returncode == 0 else 'FAILED'}")
        if run.returncode != 0:
            print(run.stderr)
            failed.append(source)
    if checked == 0:
        print("no source holds a compiler pragma")
    if failed:
        print(f"{len(failed)} of {checked} sources do not compile with {clang}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
