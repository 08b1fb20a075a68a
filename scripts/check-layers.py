#!/usr/bin/env python3
"""Checks every quoted #include of the sources against the layer table of docs/architecture.md.

A module is the first two parts of a path (`Runtime/Serialize`, `Platform/Threads`,
`libkovra/os`, `Tools/ContentLib`, `Tests/Serialize`); `Classes` is one module. The table gives
every module a layer (the most specific matching row wins, so `Runtime/Mono` overrides
`Runtime/*`) and every layer the layers it may include. An include fails when the included
module's layer is not in that list, unless the include is listed as an allowed hook. Apart from
the hooks, the include graph between modules must have no cycle; the layers that may include
anything (tools, tests) are left out of that. The optional "Library headers" table names headers
(quoted or angled) that only some modules may include.

Usage: check-layers.py [--root DIR]
"""

import argparse
import fnmatch
import os
import re
import sys

SOURCE_DIRS = ["Runtime", "Platform", "libkovra", "Classes", "Managed", "Tools", "Tests", "Benchmarks", "Fuzz"]
SOURCE_EXTENSIONS = (".h", ".hpp", ".inl", ".c", ".cc", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def module_of(path):
    parts = path.split("/")
    if parts[0] == "Classes":
        return "Classes"
    return "/".join(parts[:2]) if len(parts) > 2 else parts[0]


def table_rows(text, heading, optional=False):
    """The body rows of the first table after the heading, as lists of cells."""
    lines = text.splitlines()
    try:
        start = next(i for i, line in enumerate(lines) if line.strip() == heading)
    except StopIteration:
        if optional:
            return []
        raise SystemExit(f"check-layers: docs/architecture.md has no '{heading}' section")
    rows = []
    in_table = False
    for line in lines[start + 1:]:
        stripped = line.strip()
        if stripped.startswith("|"):
            in_table = True
            cells = [c.strip() for c in stripped.strip("|").split("|")]
            if all(re.fullmatch(r":?-+:?", c) for c in cells):
                continue
            rows.append(cells)
        elif in_table or stripped.startswith("#"):
            break
    return rows[1:]  # without the header row


def names(cell):
    return [n.strip().strip("`") for n in cell.split(",") if n.strip()]


def read_table(root):
    text = open(os.path.join(root, "docs", "architecture.md"), encoding="utf-8").read()
    layers = []      # (pattern, layer)
    allowed = {}     # layer -> set of layers, or None for any
    for cells in table_rows(text, "## Layers"):
        layer, patterns, may = cells[0], names(cells[1]), names(cells[2])
        for pattern in patterns:
            layers.append((pattern, layer))
        allowed[layer] = None if may == ["any"] else set(may)
    hooks = []
    for cells in table_rows(text, "### Allowed hooks"):
        hooks.append((cells[0].strip("`"), cells[1].strip("`"), cells[2]))
    libraries = []   # (header patterns, modules that may include them)
    for cells in table_rows(text, "### Library headers", optional=True):
        libraries.append((names(cells[0]), names(cells[1])))
    return layers, allowed, hooks, libraries


LIBRARY_INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')


def library_failures(root, libraries):
    """Headers of a library that only the listed modules may include (its layer keeps it hidden)."""
    failures = []
    for source, line in source_lines(root):
        m = LIBRARY_INCLUDE.match(line)
        if not m:
            continue
        for headers, modules in libraries:
            if any(fnmatch.fnmatchcase(m.group(1), h) for h in headers) and not any(matches(mod, source) for mod in modules):
                failures.append(f"{source} includes {m.group(1)}: only {', '.join(modules)} may include it")
    return failures


def layer_of(module, layers):
    best = None
    for pattern, layer in layers:
        if fnmatch.fnmatchcase(module, pattern):
            # An exact name is more specific than a group pattern.
            score = (0 if any(ch in pattern for ch in "*?[") else 1, len(pattern))
            if best is None or score > best[0]:
                best = (score, layer)
    return best[1] if best else None


def source_lines(root):
    """Every line of every source file, with the file's repository-relative path."""
    for top in SOURCE_DIRS:
        base = os.path.join(root, top)
        for folder, dirs, files in os.walk(base):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(SOURCE_EXTENSIONS):
                    continue
                path = os.path.join(folder, name)
                source = os.path.relpath(path, root)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for line in f:
                        yield source, line


def collect_includes(root):
    edges = []  # (including file, included file), repository-relative
    for source, line in source_lines(root):
        m = INCLUDE.match(line)
        if not m:
            continue
        included = m.group(1)
        beside = os.path.normpath(os.path.join(os.path.dirname(source), included))
        if os.path.isfile(os.path.join(root, beside)):
            edges.append((source, beside))
        elif os.path.isfile(os.path.join(root, included)):
            edges.append((source, os.path.normpath(included)))
        # Anything else is generated or a system header.
    return edges


def matches(pattern, path):
    """A hook side: a file, a module, or a pattern of modules (`Runtime/*`)."""
    return path == pattern or fnmatch.fnmatchcase(module_of(path), pattern)


def find_cycles(graph):
    """Strongly connected components with more than one module."""
    index, low, stack, on_stack, result = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                result.append(sorted(component))

    sys.setrecursionlimit(10000)
    for v in sorted(graph):
        if v not in index:
            visit(v)
    return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    root = os.path.abspath(parser.parse_args().root)
    layers, allowed, hooks, libraries = read_table(root)
    failures = library_failures(root, libraries)

    for layer in set(l for _, l in layers):
        if layer not in allowed:
            failures.append(f"layer '{layer}' has no row of its own")
    for may in allowed.values():
        for layer in may or ():
            if layer not in allowed:
                failures.append(f"unknown layer '{layer}' in a 'may include' list")

    used_hooks = set()
    graph = {}
    evidence = {}
    for source, included in collect_includes(root):
        a, b = module_of(source), module_of(included)
        if a == b:
            continue
        hook = next((h for h in hooks if matches(h[0], source) and matches(h[1], included)), None)
        if hook is not None:
            used_hooks.add(hook[:2])
            continue
        la, lb = layer_of(a, layers), layer_of(b, layers)
        for module, layer in ((a, la), (b, lb)):
            if layer is None:
                failures.append(f"{module} has no layer: add it to the table in docs/architecture.md")
        if la is None or lb is None:
            continue
        may = allowed.get(la)
        if may is None:
            continue  # tools and tests may include anything, and only each other include them
        if lb not in may:
            failures.append(f"{source} includes {included}: layer '{la}' ({a}) may not include layer '{lb}' ({b})")
            continue
        graph.setdefault(a, set()).add(b)
        evidence.setdefault((a, b), f"{source} -> {included}")

    for cycle in find_cycles(graph):
        members = set(cycle)
        lines = [f"  {evidence[(a, b)]}" for a in cycle for b in sorted(graph[a]) if b in members]
        failures.append("include cycle between " + ", ".join(cycle) + " (remove an include or list it as an allowed hook):\n"
                        + "\n".join(lines))

    for hook in hooks:
        if hook[:2] not in used_hooks:
            failures.append(f"allowed hook {hook[0]} -> {hook[1]} matches no include: remove its row")

    for failure in sorted(set(failures)):
        print(failure)
    if failures:
        print(f"check-layers: {len(set(failures))} problem(s); the table is in docs/architecture.md")
        return 1
    print("check-layers: every include follows the layer table")
    return 0


if __name__ == "__main__":
    sys.exit(main())
