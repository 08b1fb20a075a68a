#!/usr/bin/env python3
"""Checks every quoted #include of the sources against the layer rows of docs/architecture.md,
and the module map of that file against the tree.

A module is the first two parts of a path (`Runtime/Serialize`, `Platform/Threads`,
`libkovra/os`, `Tools/ContentLib`, `Tests/Serialize`); `Classes` is one module. The "## Layers"
table lists its rows bottom first; each row names its modules (the engine's by name, a group such
as `Platform/*` elsewhere; the most specific match wins) and the rows below it that it may include
(or "any": tools and tests). Every include counts: one that reaches a row not allowed fails, and
the include graph between all modules outside the "any" rows must have no circle, inside a row too.

"### Run-time inversions" lists the calls that go up through a registration; the check only makes
sure each row's modules exist and the registration is in the lower module's sources. The optional
"### Library headers" table names headers (quoted or angled) that only some modules may include.
"## Module map" must give every module its line (one line for each of `Tests/`, `Benchmarks/` and
`Fuzz/` as a group), each line at most 200 characters, and every file it links must exist.

Usage: check-layers.py [--root DIR]
"""

import argparse
import fnmatch
import os
import re
import sys

SOURCE_DIRS = ["Runtime", "Platform", "libkovra", "Classes", "Managed", "Tools", "Tests", "Benchmarks", "Fuzz"]
# Test folders have one map line per group; every other module has its own.
GROUPED_IN_MAP = ("Tests", "Benchmarks", "Fuzz")
SOURCE_EXTENSIONS = (".h", ".hpp", ".inl", ".c", ".cc", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
LIBRARY_INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
MAP_LINE_LIMIT = 200
DOC = "docs/architecture.md"


def module_of(path):
    parts = path.split("/")
    if parts[0] == "Classes":
        return "Classes"
    return "/".join(parts[:2]) if len(parts) > 2 else parts[0]


def is_pattern(name):
    return any(ch in name for ch in "*?[")


def section_table(lines, heading, optional=False):
    """The first table after the heading: (line number, line, cells) of its body rows, and all its lines."""
    try:
        start = next(i for i, line in enumerate(lines) if line.strip() == heading)
    except StopIteration:
        if optional:
            return [], []
        raise SystemExit(f"check-layers: {DOC} has no '{heading}' section")
    rows, table = [], []
    for number, line in enumerate(lines[start + 1:], start + 2):
        stripped = line.strip()
        if stripped.startswith("|"):
            table.append((number, line))
            cells = [c.strip() for c in stripped.strip("|").split("|")]
            if all(re.fullmatch(r":?-+:?", c) for c in cells):
                continue
            rows.append((number, line, cells))
        elif table or stripped.startswith("#"):
            break
    return rows[1:], table  # rows without the header row


def names(cell):
    return [n.strip().strip("`") for n in cell.split(",") if n.strip()]


def read_doc(root, failures):
    with open(os.path.join(root, DOC), encoding="utf-8") as f:
        lines = f.read().splitlines()
    if any(line.strip() == "### Allowed hooks" for line in lines):
        failures.append(f"{DOC} has an 'Allowed hooks' table: no include is excused; a call that goes up "
                        "is a run-time inversion through a registration")

    layers = []      # (pattern, layer)
    order = []       # layer names, bottom first
    allowed = {}     # layer -> set of layers, or None for any
    rows, _ = section_table(lines, "## Layers")
    for number, _, cells in rows:
        if len(cells) != 3:
            failures.append(f"{DOC}:{number}: a layer row has three cells (layer, modules, may include)")
            continue
        layer, patterns, may = cells[0], names(cells[1]), names(cells[2])
        if layer in allowed:
            failures.append(f"{DOC}:{number}: layer '{layer}' has a second row")
        for pattern in patterns:
            if pattern.startswith("Runtime/") and is_pattern(pattern):
                failures.append(f"{DOC}:{number}: layer '{layer}' names '{pattern}': engine rows list their modules by name")
            layers.append((pattern, layer))
        if may == ["any"]:
            allowed[layer] = None
        else:
            for other in may:
                if other != layer and other not in order:
                    failures.append(f"{DOC}:{number}: layer '{layer}' may include '{other}', which is no row below it")
            allowed[layer] = set(may) | {layer}
        order.append(layer)

    inversions = []  # (line number, lower module, registrations, fillers)
    rows, _ = section_table(lines, "### Run-time inversions")
    for number, _, cells in rows:
        if len(cells) != 4:
            failures.append(f"{DOC}:{number}: an inversion row has four cells (lower module, registration, filled by, why)")
            continue
        if any(re.search(r"\.(h|hpp|inl|cpp)\b|#\s*include", c) for c in cells):
            failures.append(f"{DOC}:{number}: the inversion table names no include or file: {cells[0]}")
        inversions.append((number, cells[0].strip("`"), names(cells[1]), names(cells[2])))

    libraries = []   # (header patterns, modules that may include them)
    rows, _ = section_table(lines, "### Library headers", optional=True)
    for _, _, cells in rows:
        libraries.append((names(cells[0]), names(cells[1])))

    mapped = []      # (line number, names)
    rows, table = section_table(lines, "## Module map")
    for number, line in table:
        if len(line) > MAP_LINE_LIMIT:
            failures.append(f"{DOC}:{number}: module map line of {len(line)} characters (at most {MAP_LINE_LIMIT}): "
                            f"{line[:60]}... (move the detail into the module's README.md)")
        for link in re.findall(r"\]\(([^)#\s]+)", line):
            if "://" in link:
                continue
            if not os.path.isfile(os.path.normpath(os.path.join(root, os.path.dirname(DOC), link))):
                failures.append(f"{DOC}:{number}: the module map links {link}, which does not exist")
    for number, _, cells in rows:
        mapped.append((number, [n.rstrip("/") for n in re.findall(r"`([^`]+)`", cells[0])]))
    return layers, allowed, inversions, libraries, mapped


def source_files(root):
    for top in SOURCE_DIRS:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_EXTENSIONS):
                    path = os.path.join(folder, name)
                    yield os.path.relpath(path, root), path


def source_lines(root):
    """Every line of every source file, with the file's repository-relative path."""
    for source, path in source_files(root):
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                yield source, line


def read_text(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def matches(pattern, path):
    """A file, a module, or a pattern of modules (`Runtime/*`)."""
    return path == pattern or fnmatch.fnmatchcase(module_of(path), pattern)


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
            score = (0 if is_pattern(pattern) else 1, len(pattern))
            if best is None or score > best[0]:
                best = (score, layer)
    return best[1] if best else None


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


def check(root):
    failures = []
    layers, allowed, inversions, libraries, mapped = read_doc(root, failures)
    failures += library_failures(root, libraries)

    sources_of = {}
    for source, path in source_files(root):
        sources_of.setdefault(module_of(source), []).append(path)
    modules = set(sources_of)

    for layer in set(l for _, l in layers):
        if layer not in allowed:
            failures.append(f"layer '{layer}' has no row of its own")
    for module in sorted(modules):
        if layer_of(module, layers) is None:
            failures.append(f"{module} is in no row of the layer table in {DOC}: add it to the row it belongs to")

    graph = {}
    evidence = {}
    for source, included in collect_includes(root):
        a, b = module_of(source), module_of(included)
        if a == b:
            continue
        la, lb = layer_of(a, layers), layer_of(b, layers)
        if la is None or lb is None:
            continue  # said above
        may = allowed.get(la)
        if may is None:
            continue  # tools and tests may include anything, and only each other include them
        if lb not in may:
            failures.append(f"{source} includes {included}: layer '{la}' ({a}) may not include layer '{lb}' ({b})")
        graph.setdefault(a, set()).add(b)
        evidence.setdefault((a, b), f"{source} -> {included}")

    for cycle in find_cycles(graph):
        members = set(cycle)
        lines = [f"  {evidence[(a, b)]}" for a in cycle for b in sorted(graph[a]) if b in members]
        failures.append("include circle between " + ", ".join(cycle) + " (an include of each pair; move code "
                        "or call up through a registration):\n" + "\n".join(lines))

    for number, lower, registrations, fillers in inversions:
        for module in [lower] + fillers:
            if module not in modules:
                failures.append(f"{DOC}:{number}: run-time inversion names {module}, which is no module of the tree")
        if lower not in modules:
            continue
        text = "".join(read_text(p) for p in sources_of[lower])
        for name in registrations:
            if not re.search(r"\b" + re.escape(name) + r"\b", text):
                failures.append(f"{DOC}:{number}: run-time inversion {name} does not appear in the sources of {lower}")

    covered = {}
    for number, entries in mapped:
        for name in entries:
            covered.setdefault(name, number)
    for module in sorted(modules):
        top = module.split("/")[0]
        if module in covered:
            continue
        if top in GROUPED_IN_MAP and any(n.split("/")[0] == top and (n == top or is_pattern(n) or "<" in n) for n in covered):
            continue
        failures.append(f"{module} has no line in the module map of {DOC}")
    return sorted(set(failures))


def main():
    parser = argparse.ArgumentParser(description="Checks every quoted include against the layer rows of "
                                     f"{DOC} and its module map against the tree; exits 1 on any problem.")
    parser.add_argument("--root", metavar="DIR", help="the source tree to check (default: this script's tree)",
                        default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    root = os.path.abspath(parser.parse_args().root)
    if not os.path.isfile(os.path.join(root, DOC)):
        print(f"check-layers: {os.path.join(root, DOC)}: no such file (is --root a source tree?)", file=sys.stderr)
        return 2
    failures = check(root)
    for failure in failures:
        print(failure)
    if failures:
        print(f"check-layers: {len(failures)} problem(s); the rows and the module map are in {DOC}")
        return 1
    print("check-layers: every include follows the layer rows, with no circle, and the module map is whole")
    return 0


if __name__ == "__main__":
    sys.exit(main())
