#!/usr/bin/env python3
"""Every `Scope::member` the given documents write in backticks names a member its scope has in the
sources: the scope (a class, struct, enum or namespace) is declared under one of the source folders, and
the member is declared in its body or in the body of a class it derives from, or defined as Scope::member.
A name that does not resolve fails with its document and line.

Run: doc_names_check.py --sources src tests --docs README.md docs
"""
import argparse
import pathlib
import re
import sys

IDENT = r"[A-Za-z_][A-Za-z_0-9]*"
# `A::b`, `ns::A::b()`, `A::Load<T>`, `Tips::Show(...)`, `ConstantTemplate::Home_*_OpenLevel`.
DOC_NAME = re.compile(r"`((?:%s::)+)(~?[A-Za-z_*][A-Za-z_0-9*]*)(?:<[^`>]*>)?(?:\([^`]*\))?`" % IDENT)
# `namespace engine::image {` opens both names.
SCOPE_HEAD = re.compile(r"\b(class|struct|namespace|enum\s+class|enum)\s+(?:\[\[[^\]]*\]\]\s*)?(%s(?:::%s)*)\b([^;{()]*)\{" % (IDENT, IDENT))


def strip_comments_and_strings(text):
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            i = n if j < 0 else j + 2
        elif text.startswith('R"', i):
            m = re.match(r'R"([^(]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = text.find(")" + m.group(1) + '"', i)
            out.append('""')
            i = n if end < 0 else end + len(m.group(1)) + 2
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def body_end(text, open_brace):
    depth = 0
    for i in range(open_brace, len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return i
    return len(text)


def read_sources(folders):
    codes = []
    for folder in folders:
        for path in sorted(pathlib.Path(folder).rglob("*")):
            if path.suffix in (".h", ".hpp", ".cpp") and path.is_file():
                codes.append(strip_comments_and_strings(path.read_text(encoding="utf-8", errors="replace")))
    return codes


def index_scopes(codes):
    """Each scope's name: its bodies' text and the names of the classes it derives from."""
    bodies, bases = {}, {}
    for code in codes:
        for m in SCOPE_HEAD.finditer(code):
            name = m.group(2).split("::")[-1]
            open_brace = m.end() - 1
            body = code[open_brace:body_end(code, open_brace) + 1]
            for part in m.group(2).split("::"):
                bodies.setdefault(part, []).append(body)
            head = m.group(3)
            if ":" in head:
                bases.setdefault(name, set()).update(
                    b for b in re.findall(IDENT, head.split(":", 1)[1])
                    if b not in ("public", "protected", "private", "virtual", "final"))
    return bodies, bases


def has_member(scope, member, bodies, bases, codes, seen=None):
    seen = seen or set()
    if scope in seen:
        return False
    seen.add(scope)
    pattern = re.compile(r"(?<![A-Za-z_0-9])%s(?![A-Za-z_0-9])" % re.escape(member).replace(r"\*", "[A-Za-z_0-9]*"))
    if any(pattern.search(body) for body in bodies.get(scope, [])):
        return True
    defined = re.compile(r"\b%s::%s" % (re.escape(scope), pattern.pattern))
    if any(defined.search(code) for code in codes):
        return True
    return any(has_member(base, member, bodies, bases, codes, seen) for base in bases.get(scope, ()))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sources", nargs="+", required=True)
    parser.add_argument("--docs", nargs="+", required=True)
    args = parser.parse_args()

    codes = read_sources(args.sources)
    bodies, bases = index_scopes(codes)
    documents = []
    for d in args.docs:
        p = pathlib.Path(d)
        documents += sorted(p.rglob("*.md")) if p.is_dir() else [p]

    faults, checked = [], 0
    for doc in documents:
        for number, line in enumerate(doc.read_text(encoding="utf-8").splitlines(), 1):
            for m in DOC_NAME.finditer(line):
                scope = m.group(1).rstrip(":").split("::")[-1]
                member = m.group(2)
                checked += 1
                if scope not in bodies:
                    faults.append(f"{doc}:{number}: `{m.group(0)[1:-1]}`: no class or namespace {scope} in the sources")
                elif not has_member(scope, member, bodies, bases, codes):
                    faults.append(f"{doc}:{number}: `{m.group(0)[1:-1]}`: {scope} has no member {member}")
    for fault in faults:
        print(fault)
    print(f"{checked} names checked, {len(faults)} not found")
    return 1 if faults or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
