#!/usr/bin/env python3
"""The translated-shape check against small trees of its own: what it finds, where, and what it lets be."""

import importlib.util
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-translated-shape.py")
# The check is a script, not a package: load it by its path.
found = importlib.util.spec_from_file_location("check_translated_shape", SCRIPT)
shape = importlib.util.module_from_spec(found)
found.loader.exec_module(shape)

CLEAN = textwrap.dedent('''\
    // Comments may say std::vector<int>, "text" and [&](int) { }.
    #include "KovraSet/Ids.h"
    #include "KovraSet/Methods.h"

    #include <cstring>

    #include "libkovra/vm/Exception.h"
    #include "libkovra/vm/TranslatedCode.h"

    using namespace kovra::vm::translated;
    static_assert(sizeof(int32_t) == 4, "an int is four bytes");

    namespace
    {
    [[noreturn]] void RaiseWith(int32_t literal)
    {
        auto* e = As<System_Exception>(NewObject(kovra::ids::kType_System_Exception));
        System_Exception__ctor_String(e, As<System_String>(Literal(literal)), MethodOf(kovra::ids::kMethod_System_Exception__ctor_String));
        Raise(reinterpret_cast<KovraObject*>(e));
    }
    }

    /* A block comment: std::string s = "no"; */
    int32_t D_A_M(D_A* __this, KovraArray* items, const KovraMethodInfo*)
    {
        const char16_t quote = u'"';
        const int32_t million = 1'000'000;
        char buffer[4] = {};
        buffer[0] = 'x';
        KovraObject* first = LoadElement<KovraObject*>(items, 0);
        using Hash = int32_t (*)(void*, const KovraMethodInfo*);
        auto call = VirtualCall<Hash>(first, kovra::ids::kSlot_System_Object_GetHashCode);
        int32_t table[2] = {call.function(call.receiver, call.method), 0};
        if (!__this) RaiseWith(kovra::ids::kLiteral_Missing);
        return table[0] + million + quote + buffer[0] + int32_t(items->length);
    }
    ''')

# Each case: a body and the findings it gives, as (line, kind, text) with text a prefix.
CASES = [
    ("vector", "void F() { std::vector<int> v; }\n", [(1, "container", "std::vector")]),
    ("string header", "#include <string>\n", [(1, "container", "#include <string>")]),
    ("to_string", "void F(int i) { auto t = std::to_string(i); }\n", [(1, "container", "std::to_string")]),
    ("initializer list", "void F(std::initializer_list<int> l);\n", [(1, "container", "std::initializer_list")]),
    ("function object", "#include <functional>\nstd::function<void()> g;\n",
     [(1, "container", "#include <functional>"), (2, "container", "std::function")]),
    ("capturing lambda", "void F() {\n  auto f = [&](int x) { return x; };\n}\n", [(2, "lambda", "a lambda")]),
    ("plain lambda", "void F() { G([] { return 1; }); }\n", [(1, "lambda", "a lambda")]),
    ("returned lambda", "auto F() { return [x = 1]() { return x; }; }\n", [(1, "lambda", "a lambda")]),
    ("text in a body", 'void F() {\n  G("not from the metadata");\n}\n', [(2, "literal", 'C++ text "not from the metadata"')]),
    ("wide text", 'void F() { G(u"units"); }\n', [(1, "literal", 'C++ text u"units"')]),
    ("managed string from C text", "void F(const char* t) { G(NewString(t)); }\n", [(1, "literal", "NewString")]),
    ("runtime lookup by name", "void F() { kovra::vm::Class::FromName(i, n, c); }\n", [(1, "runtime", "kovra::vm::Class::FromName")]),
    ("runtime header", '#include "libkovra/vm/Class.h"\n', [(1, "runtime", '#include "libkovra/vm/Class.h"')]),
    ("runtime utilities", "void F() { kovra::utils::ConvertUtf16ToUtf8(p); }\n", [(1, "runtime", "kovra::utils::ConvertUtf16ToUtf8")]),
    ("subscripts and attributes are no lambdas", "[[noreturn]] void F(int* a, int (*g[2])(int)) { g[a[0]](a[1]); }\n", []),
    ("the helpers' namespaces", "void F() { kovra::vm::translated::NullCheck(p); int i = kovra::ids::kType_A; kovra::icalls::G(); }\n", []),
    ("text in a raw literal", 'void F() { G(R"x(a "quoted" word)x"); }\n', [(1, "literal", 'C++ text R"x(a')]),
]


def write(root, relative, text):
    path = os.path.join(root, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


class TranslatedShape(unittest.TestCase):
    def test_clean_code_passes(self):
        self.assertEqual(shape.check_text("Managed/A/A.cpp", CLEAN), [])

    def test_each_kind_of_finding(self):
        for name, text, expected in CASES:
            with self.subTest(name):
                found = [(line, kind, what) for _, line, kind, what in shape.check_text("Managed/A/A.cpp", text)]
                self.assertEqual(len(found), len(expected), found)
                for (line, kind, what), (want_line, want_kind, want_text) in zip(found, expected):
                    self.assertEqual((line, kind), (want_line, want_kind), found)
                    self.assertTrue(what.startswith(want_text), (what, want_text))

    def test_tree_walk_skips_test_support_and_reports_with_file_and_line(self):
        with tempfile.TemporaryDirectory() as root:
            write(root, "Managed/Engine/Engine.cpp", CLEAN)
            write(root, "Managed/Engine/Bad.h", "#pragma once\n#include <vector>\n")
            write(root, "Managed/Engine/Notes.cs", "// std::vector in a declaration file is not code\n")
            write(root, "Managed/KovraTests/Fixture.cpp", "std::string s;\n")
            write(root, "Managed/ScriptTests/ProbeCalls.cpp", "auto f = [] {};\n")
            run = subprocess.run([sys.executable, SCRIPT, "--root", root], capture_output=True, text=True)
            self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
            lines = run.stdout.splitlines()
            self.assertEqual(lines[0], "Managed/Engine/Bad.h:2: container: #include <vector>")
            self.assertEqual(len(lines), 2, lines)
            self.assertIn("1 finding(s) in 1 file(s)", lines[1])

            os.remove(os.path.join(root, "Managed/Engine/Bad.h"))
            run = subprocess.run([sys.executable, SCRIPT, "--root", root], capture_output=True, text=True)
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
            self.assertEqual(run.stdout.strip(), "check-translated-shape: 1 files keep the translated shape")


if __name__ == "__main__":
    unittest.main()
