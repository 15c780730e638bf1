#!/usr/bin/env python3
"""What a test program's precompiled header may hold: only headers that each of its sources reaches through
its own includes, so that the header makes nothing visible that the source would not see without it, and a
source that forgets an include still fails to build.

  plan     --root DIR --headers H... --sources S...  two ;-lists: the sources that do not reach every header
                                                    (built without it) and the headers under tests/ to
                                                    compile alone (see plan())
  check    --root DIR --manifest FILE               every source built with a precompiled header still
                                                    reaches each header it holds, or the source is named
  cases    --root DIR --manifest FILE               a source's includes taken out in memory: the check
                                                    must name it and the header it no longer reaches

A header is a path or <name>; includes are found as the compiler finds them from tests/ and src/ (the
including file's own folder first for "..."), and an include that is not in the tree stays a <name>.
The manifest is written by mc_test_precompile (cmake/Project.cmake), one line per test program.
"""
import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


class Tree:
    def __init__(self, root, overrides=None):
        self.dirs = [os.path.join(root, 'tests'), os.path.join(root, 'src')]
        self.overrides = overrides or {}
        self.includes = {}

    def text(self, path):
        if path in self.overrides:
            return self.overrides[path]
        with open(path, encoding='utf-8', errors='replace') as f:
            return f.read()

    def resolve(self, including, quote, name):
        tried = ([os.path.dirname(including)] if quote == '"' else []) + self.dirs
        for d in tried:
            p = os.path.normpath(os.path.join(d, name))
            if os.path.isfile(p):
                return p
        return '<' + name + '>'

    def direct(self, path):
        if path not in self.includes:
            self.includes[path] = [self.resolve(path, q, n) for q, n in INCLUDE.findall(self.text(path))]
        return self.includes[path]

    def reached(self, source):
        seen, todo = set(), [source]
        while todo:
            for h in self.direct(todo.pop()):
                if h not in seen:
                    seen.add(h)
                    if not h.startswith('<'):
                        todo.append(h)
        return seen


def header_key(h):
    return h if h.startswith('<') else os.path.normpath(h)


def holds(tree, headers):
    """Every header the precompiled header brings: its own and what they reach."""
    held = {header_key(h) for h in headers}
    for h in headers:
        if not h.startswith('<'):
            held |= tree.reached(h)
    return held


def plan(tree, tests_dir, headers, sources):
    """The sources that reach every header (built with it), the others, and the headers under tests/ that
    the first reach beyond what the precompiled header holds: those see it before their own includes, so
    each is compiled alone as well."""
    built = [s for s in sources if all(header_key(h) in tree.reached(s) for h in headers)]
    skipped = [s for s in sources if s not in built]
    held = holds(tree, headers)
    alone = sorted({h for s in built for h in tree.reached(s)
                    if h not in held and not h.startswith('<') and h.startswith(tests_dir + os.sep)})
    return built, skipped, alone


def faults(tree, tests_dir, target, alone):
    name, headers, built, skipped, _ = target
    now_built, _, now_alone = plan(tree, tests_dir, headers, built + skipped)
    out = []
    for s in built:
        if s not in now_built:
            missing = [h for h in headers if header_key(h) not in tree.reached(s)]
            out.append(f'{s}: reaches no include of {", ".join(missing)}, which the precompiled header of {name} '
                       'holds; include what it uses, or configure again to build it without that header')
    for h in now_alone:
        if h not in alone and any(h in tree.reached(s) for s in built):
            out.append(f'{h}: reached by a source of {name} built with its precompiled header, and not compiled '
                       'alone; configure again')
    return out


def read_manifest(path):
    """One line per test program: name, then the headers, the sources built with them, the others and the
    headers compiled alone, each a ;-list, all TAB-separated."""
    targets = []
    with open(path, encoding='utf-8') as f:
        for line in f:
            if line.strip():
                name, *lists = line.rstrip('\n').split('\t')
                targets.append((name, *[[x for x in l.split(';') if x] for l in lists]))
    return targets


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('mode', choices=['plan', 'check', 'cases'])
    ap.add_argument('--root', required=True)
    ap.add_argument('--headers', nargs='*', default=[])
    ap.add_argument('--sources', nargs='*', default=[])
    ap.add_argument('--manifest')
    a = ap.parse_args()
    root = os.path.abspath(a.root)
    tests_dir = os.path.join(root, 'tests')

    if a.mode == 'plan':
        built, skipped, alone = plan(Tree(root), tests_dir, a.headers, a.sources)
        print(';'.join(skipped))
        print(';'.join(alone))
        return 0

    targets = read_manifest(a.manifest)
    if not targets:
        print('no test program is built with a precompiled header')
        return 1
    # A header is compiled alone once, with the first program whose sources reach it.
    alone = {h for t in targets for h in t[4]}
    if a.mode == 'check':
        found = [f for t in targets for f in faults(Tree(root), tests_dir, t, alone)]
        for f in found:
            print(f)
        print(f'{sum(len(t[2]) for t in targets)} sources of {len(targets)} programs checked, {len(found)} faults')
        return 1 if found else 0

    # cases: in each program's first source built with its precompiled header, the include lines that
    # bring one of its headers go; the check must name that source and header, and nothing else.
    wrong = 0
    for t in targets:
        name, headers, built = t[0], t[1], t[2]
        source = built[0]
        lines = Tree(root).text(source).splitlines(keepends=True)
        for h in headers:
            kept = [ln for ln in lines
                    if not (INCLUDE.match(ln) and header_key(h) in Tree(root, {source: ln}).reached(source))]
            named = faults(Tree(root, {source: ''.join(kept)}), tests_dir, t, alone)
            if not any(n.startswith(source + ':') and h in n for n in named):
                print(f'{source} without its include of {h}: the check does not name it')
                wrong += 1
            if any(not n.startswith(source + ':') for n in named):
                print(f'{source} without its include of {h}: the check names another file')
                wrong += 1
    print(f'{sum(len(t[1]) for t in targets)} cases, {wrong} went wrong')
    return 1 if wrong else 0


if __name__ == '__main__':
    sys.exit(main())
