#!/usr/bin/env python3
"""Finds include circles among the product's units.

A unit is a header and its source file of the same name (Forms.h and
Forms.cpp). Unit A depends on unit B when either file of A includes B's
header with #include "...". Fails, naming each circle, when some units depend
on each other, directly or through others, or when a folder includes a
folder above it. The folders, from the bottom up: the component layer, the
image core, then app/'s rooms in the order below, and the window in app/
itself on top.

Usage: include_circles.py SOURCE_ROOT
"""
import re
import sys
from pathlib import Path

FOLDERS = [  # from the bottom up
    "vcl",
    "qrimage",
    "app/platform",
    "app/picture",
    "app/notice",
    "app/compose",
    "app/reading",
    "app/export",
    "app/batch",
    "app",
]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def units(root):
    """{unit: [files]} and {header name: unit}, a unit being 'folder/stem'."""
    files, headers = {}, {}
    for folder in FOLDERS:
        for path in sorted((root / folder).glob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            unit = f"{folder}/{path.stem}"
            files.setdefault(unit, []).append(path)
            if path.suffix == ".h":
                headers[path.name] = unit
    return files, headers


def dependencies(files, headers):
    graph = {unit: set() for unit in files}
    for unit, paths in files.items():
        for path in paths:
            for name in INCLUDE.findall(path.read_text(encoding="utf-8")):
                target = headers.get(Path(name).name)
                if target is not None and target != unit:
                    graph[unit].add(target)
    return graph


def circles(graph):
    """The strongly connected components of more than one unit (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(unit):
        index[unit] = low[unit] = len(index)
        stack.append(unit)
        on_stack.add(unit)
        for target in sorted(graph[unit]):
            if target not in index:
                visit(target)
                low[unit] = min(low[unit], low[target])
            elif target in on_stack:
                low[unit] = min(low[unit], index[target])
        if low[unit] == index[unit]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == unit:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    for unit in sorted(graph):
        if unit not in index:
            visit(unit)
    return found


def upward(graph):
    level = {folder: i for i, folder in enumerate(FOLDERS)}
    return [
        (unit, target)
        for unit, targets in sorted(graph.items())
        for target in sorted(targets)
        if level[target.rsplit("/", 1)[0]] > level[unit.rsplit("/", 1)[0]]
    ]


def unlisted(root):
    """Folders holding sources that the order above does not name."""
    return sorted({
        str(path.parent.relative_to(root))
        for path in root.glob("app/**/*")
        if path.suffix in (".h", ".cpp")
        and str(path.parent.relative_to(root)) not in FOLDERS
    })


def main():
    root = Path(sys.argv[1])
    files, headers = units(root)
    if not files:
        print(f"no units under {root}")
        return 1
    graph = dependencies(files, headers)
    failures = 0
    for folder in unlisted(root):
        failures += 1
        print(f"folder not in the order: {folder}")
    for component in circles(graph):
        failures += 1
        inside = {u: sorted(graph[u] & set(component)) for u in component}
        print("include circle: " + "; ".join(f"{u} -> {', '.join(t)}" for u, t in inside.items()))
    for unit, target in upward(graph):
        failures += 1
        print(f"include upward: {unit} -> {target}")
    print(f"{len(files)} units, {sum(map(len, graph.values()))} dependencies, {failures} faults")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
