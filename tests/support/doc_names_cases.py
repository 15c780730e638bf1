#!/usr/bin/env python3
"""The docs' name check on a small tree of its own: a doc of names that resolve passes, and each name
that does not (gone from the code, or only the start or the end of a name the code has) is refused with its
line.

Run: doc_names_cases.py doc_names_check.py
"""
import pathlib
import subprocess
import sys
import tempfile

SOURCES = {
    "dash/dial.h": """#pragma once
namespace dash {
class Dial {
public:
    void Turn(float by);
};
}  // namespace dash
""",
    "dash/gauge.h": """#pragma once
#include "dash/dial.h"
namespace dash {
// Not a member: `pointer` only in a comment.
class Gauge : public Dial {
public:
    void ResetAll();
    float needle = 0;
    const char* label = "pointer";
};
}  // namespace dash
""",
    "dash/gauge.cpp": """#include "dash/gauge.h"
void dash::Gauge::Calibrate() {}
""",
}

# Each name the check must take: in the class's body, by a wildcard, from its base, defined outside.
GOOD = ["`Gauge::needle`", "`dash::Gauge::ResetAll()`", "`Gauge::Reset*`", "`Gauge::Turn(by)`",
        "`Gauge::Calibrate`", "`dash::Dial::Turn`"]
# Each name it must refuse, and what it says.
BAD = [
    ("`Gauge::pointer`", "Gauge has no member pointer"),      # gone from the code, left in a comment and text
    ("`Gauge::need`", "Gauge has no member need"),            # the start of a member in the body
    ("`Gauge::Reset()`", "Gauge has no member Reset"),        # the start of a declared function
    ("`Gauge::Calib`", "Gauge has no member Calib"),          # the start of one defined outside the body
    ("`Gauge::Tur`", "Gauge has no member Tur"),              # the start of a base's member
    ("`Gauge::dle`", "Gauge has no member dle"),              # the end of a member in the body
    ("`Gauge::All()`", "Gauge has no member All"),            # the end of a declared function
    ("`Gauge::urn`", "Gauge has no member urn"),              # the end of a base's member
    ("`Gauge::needles`", "Gauge has no member needles"),      # longer than the member
    ("`Gaug::needle`", "no class or namespace Gaug"),         # the start of the class
    ("`dash::Gauge::ResetAl*x`", "Gauge has no member ResetAl*x"),
]


def run(check, root, doc_lines):
    doc = root / "doc.md"
    doc.write_text("".join(f"Line {i}: {line} here.\n" for i, line in enumerate(doc_lines, 1)), encoding="utf-8")
    result = subprocess.run([sys.executable, check, "--sources", str(root / "src"), "--docs", str(doc)],
                            capture_output=True, text=True)
    return result.returncode, result.stdout.splitlines()


def main():
    check = sys.argv[1]
    faults = []
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp)
        for path, text in SOURCES.items():
            (root / "src" / path).parent.mkdir(parents=True, exist_ok=True)
            (root / "src" / path).write_text(text, encoding="utf-8")

        code, out = run(check, root, GOOD)
        if code != 0:
            faults.append(f"a doc of names that resolve is refused:\n  " + "\n  ".join(out))

        # The good names stay in, so one taken by mistake would show as a missing line too.
        lines = GOOD + [name for name, _ in BAD]
        code, out = run(check, root, lines)
        if code == 0:
            faults.append("a doc of stale names passes")
        for number, (name, said) in enumerate(BAD, len(GOOD) + 1):
            wanted = f"doc.md:{number}: {name}:"
            if not any(wanted in line and said in line for line in out):
                faults.append(f"{name} is not refused with '{said}'")
        refused = [line for line in out if ".md:" in line]
        if len(refused) != len(BAD):
            faults.append(f"{len(refused)} names refused where {len(BAD)} are stale:\n  " + "\n  ".join(out))
    for fault in faults:
        print(fault)
    print(f"{len(BAD)} stale names and {len(GOOD)} sound ones, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
