#!/usr/bin/env python3
"""Checks that hand-written managed code keeps the shape a translator gives it (docs/translated-code.md).

Every .cpp and .h under Managed/ is read, except the test support (Managed/KovraTests and
Managed/ScriptTests: the runtime's and the engine's test fixtures). Comments are skipped. A finding
is one of:

  container  a standard-library container, string or function object (std::vector, std::string,
             std::to_string, std::function, std::initializer_list, ...) or the header that declares one;
  lambda     a lambda expression;
  literal    text that does not come from the metadata file: a C++ string literal in a body, or a
             managed string made from C text (NewString); managed code takes its strings from the
             metadata file (Literal(kLiteral_...), which is GetStringLiteralFromIndex);
  runtime    the runtime reached past the translated-code helpers: a kovra:: namespace other than
             vm::translated, ids and icalls (records looked up by name, strings, arrays, types or
             exceptions made by the runtime's internals), or a runtime header other than
             libkovra/vm/TranslatedCode.h and libkovra/vm/Exception.h; class and method records come
             from the per-method cells (ClassOf, MethodOf) and the generic-sharing data.

Each finding prints as "path:line: kind: text"; the exit code is 1 when there is any.

Usage: check-translated-shape.py [--root DIR] [FILE...]
"""

import argparse
import os
import re
import sys

TEST_SUPPORT = ("Managed/KovraTests/", "Managed/ScriptTests/")
EXTENSIONS = (".cpp", ".h")

CONTAINERS = (
    "string", "wstring", "u8string", "u16string", "u32string", "basic_string", "string_view", "u16string_view",
    "u32string_view", "wstring_view", "basic_string_view", "to_string", "to_wstring", "stringstream", "ostringstream",
    "istringstream", "basic_stringstream", "vector", "array", "deque", "list", "forward_list", "map", "multimap",
    "set", "multiset", "unordered_map", "unordered_multimap", "unordered_set", "unordered_multiset", "stack", "queue",
    "priority_queue", "span", "initializer_list", "function", "bind", "pair", "tuple", "optional", "variant", "any",
    "bitset", "valarray", "unique_ptr", "shared_ptr", "make_unique", "make_shared", "make_pair", "make_tuple",
)
CONTAINER = re.compile(r"\bstd\s*::\s*(" + "|".join(CONTAINERS) + r")\b")
CONTAINER_HEADERS = (
    "string", "string_view", "sstream", "vector", "array", "deque", "list", "forward_list", "map", "set",
    "unordered_map", "unordered_set", "stack", "queue", "span", "initializer_list", "functional", "tuple", "optional",
    "variant", "any", "bitset", "valarray", "memory",
)
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
ALLOWED_RUNTIME_HEADERS = ("libkovra/vm/TranslatedCode.h", "libkovra/vm/Exception.h")
RUNTIME = re.compile(r"\bkovra\s*::\s*((?:vm\s*::\s*(?!translated\b)\w+)|utils|os|gc|metadata)\b(?:\s*::\s*(\w+))?")
NEW_STRING = re.compile(r"\bNewString\s*\(")
IDENTIFIER_END = re.compile(r"[A-Za-z0-9_]$")
# What may follow a lambda's capture list.
LAMBDA_TAIL = re.compile(r"\s*(\(|\{|mutable\b|->|constexpr\b|noexcept\b)")
CAPTURE = re.compile(r"^[\s\w&=*,.]*$")
KEYWORDS_BEFORE_EXPRESSION = ("return", "co_return", "co_yield", "throw", "case")


def strip(text):
    """The text with comments blanked and literals replaced by spaces, and the literals found.

    Line breaks are kept so that positions keep their line numbers. Returns (code, literals), a
    literal being (offset, kind) with kind "string" or "char".
    """
    out = []
    literals = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if c == "/" and i + 1 < n and text[i + 1] == "/":
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
            continue
        if c == "/" and i + 1 < n and text[i + 1] == "*":
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
            continue
        if c == '"' or c == "'":
            # A prefix (u8, u, U, L, R) belongs to the literal; a quote after a digit is a separator.
            start = i
            k = len(out)
            prefix = ""
            while k > 0 and len(prefix) < 3 and out[k - 1] in ("u", "8", "U", "L", "R"):
                prefix = out[k - 1] + prefix
                k -= 1
            before = out[k - 1] if k > 0 else " "
            if re.match(r"[A-Za-z0-9_]", before) or (prefix and not re.fullmatch(r"(u8|u|U|L)?R?", prefix)):
                prefix = ""
            if c == "'" and not prefix and re.match(r"[0-9A-Fa-f]", out[-1] if out else " ") and \
                    re.search(r"\b[0-9][0-9A-Fa-fxX']*$", "".join(out[-24:])):
                out.append(" ")
                i += 1
                continue
            if prefix.endswith("R") and c == '"':
                open_paren = text.find("(", i)
                delimiter = text[i + 1:open_paren]
                close = text.find(")" + delimiter + '"', open_paren)
                j = n if close < 0 else close + len(delimiter) + 2
            else:
                j = i + 1
                while j < n and text[j] != c and text[j] != "\n":
                    j += 2 if text[j] == "\\" else 1
                j = min(j + 1, n)
            literals.append((start - len(prefix), "string" if c == '"' else "char"))
            out.append(re.sub(r"[^\n]", " ", text[start:j]))
            i = j
            continue
        out.append(c)
        i += 1
    return "".join(out), literals


def line_of(code, offset):
    return code.count("\n", 0, offset) + 1


def previous_token(code, offset):
    """The last non-blank character or word before the offset."""
    j = offset - 1
    while j >= 0 and code[j] in " \t\r\n":
        j -= 1
    if j < 0:
        return ""
    if re.match(r"\w", code[j]):
        k = j
        while k > 0 and re.match(r"\w", code[k - 1]):
            k -= 1
        return code[k:j + 1]
    return code[j]


def lambdas(code):
    for m in re.finditer(r"\[", code):
        start = m.start()
        if code.startswith("[[", start) or (start > 0 and code[start - 1] == "["):
            continue
        end = code.find("]", start)
        if end < 0:
            continue
        capture = code[start + 1:end]
        if not CAPTURE.match(capture):
            continue
        before = previous_token(code, start)
        if before in (")", "]") or (before and IDENTIFIER_END.search(before) and before not in KEYWORDS_BEFORE_EXPRESSION):
            continue
        if before == "" or LAMBDA_TAIL.match(code, end + 1):
            yield start


def statement_start(code, offset):
    j = max(code.rfind(";", 0, offset), code.rfind("{", 0, offset), code.rfind("}", 0, offset))
    return j + 1


def allowed_literal(code, raw_lines, offset):
    line = raw_lines[line_of(code, offset) - 1].lstrip()
    if line.startswith("#"):
        return True
    head = code[statement_start(code, offset):offset]
    return bool(re.search(r"\b(static_assert|extern|__attribute__|asm|__asm__)\b", head))


def check_text(path, text):
    findings = []
    code, literals = strip(text)
    raw_lines = text.splitlines()

    def add(offset, kind, what):
        findings.append((path, line_of(code, offset), kind, what))

    for number, line in enumerate(text.splitlines(), 1):
        m = INCLUDE.match(line)
        if not m:
            continue
        header = m.group(2)
        if m.group(1) == "<" and header in CONTAINER_HEADERS:
            findings.append((path, number, "container", f"#include <{header}>"))
        elif m.group(1) == '"' and header.startswith("libkovra/") and header not in ALLOWED_RUNTIME_HEADERS:
            findings.append((path, number, "runtime", f'#include "{header}"'))
    for m in CONTAINER.finditer(code):
        add(m.start(), "container", "std::" + m.group(1))
    for offset in lambdas(code):
        add(offset, "lambda", "a lambda expression")
    for offset, kind in literals:
        if kind == "string" and not allowed_literal(code, raw_lines, offset):
            end = text.find("\n", offset)
            snippet = text[offset:end if end >= 0 else len(text)]
            add(offset, "literal", "C++ text " + (snippet[:40] + "..." if len(snippet) > 40 else snippet))
    for m in NEW_STRING.finditer(code):
        add(m.start(), "literal", "NewString: a managed string made from C text")
    for m in RUNTIME.finditer(code):
        name = "kovra::" + m.group(1) + ("::" + m.group(2) if m.group(2) else "")
        add(m.start(), "runtime", name)
    return sorted(findings, key=lambda f: (f[1], f[2]))


def managed_files(root):
    base = os.path.join(root, "Managed")
    for directory, subdirs, files in os.walk(base):
        subdirs.sort()
        for name in sorted(files):
            if not name.endswith(EXTENSIONS):
                continue
            relative = os.path.relpath(os.path.join(directory, name), root).replace(os.sep, "/")
            if not relative.startswith(TEST_SUPPORT):
                yield relative


def main(argv):
    parser = argparse.ArgumentParser(description="Checks the shape of hand-written translated code under Managed/.")
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("files", nargs="*", help="files relative to the root (default: every file under Managed/)")
    args = parser.parse_args(argv)
    root = os.path.abspath(args.root)
    files = args.files or list(managed_files(root))
    findings = []
    for relative in files:
        with open(os.path.join(root, relative), encoding="utf-8") as f:
            findings.extend(check_text(relative, f.read()))
    for path, line, kind, what in findings:
        print(f"{path}:{line}: {kind}: {what}")
    if findings:
        print(f"check-translated-shape: {len(findings)} finding(s) in {len({f[0] for f in findings})} file(s); "
              "see docs/translated-code.md")
        return 1
    print(f"check-translated-shape: {len(files)} files keep the translated shape")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
