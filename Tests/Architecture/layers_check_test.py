#!/usr/bin/env python3
"""The layer check against small trees of its own: upward includes, circles, rows, inversions and the map."""

import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-layers.py")
# The check is a script, not a package: load it by its path.
found = importlib.util.spec_from_file_location("check_layers", SCRIPT)
layers = importlib.util.module_from_spec(found)
found.loader.exec_module(layers)

ROWS = [
    "| platform | `Platform/*` | platform |",
    "| base | `Runtime/Core`, `Runtime/Log` | platform |",
    "| middle | `Runtime/Mesh`, `Runtime/Shade`, `Runtime/Tex` | base, platform |",
    "| top | `Runtime/Player` | middle, base, platform |",
    "| application | `Classes` | top, middle, base, platform |",
    "| tools | `Tools/*` | any |",
    "| tests | `Tests/*` | any |",
]

INVERSIONS = [
    "| `Runtime/Core` | `SetPresentHook` | `Classes` | the core presents through the application layer |",
]

MAP = [
    "| `Platform/Window` | platform_window | windows |",
    "| `Runtime/Core` | core | start-up and hooks |",
    "| `Runtime/Log` | log | logging ([README](../Runtime/Log/README.md)) |",
    "| `Runtime/Mesh` | mesh | meshes |",
    "| `Runtime/Shade` | shade | shaders |",
    "| `Runtime/Tex` | tex | textures |",
    "| `Runtime/Player` | player | the loop |",
    "| `Classes` | classes | the application |",
    "| `Tools/pack` | pack | packs |",
    "| `Tests/*` | one per module | tests |",
]

# A layered tree: includes go down or sideways within a row, never round.
FILES = {
    "Platform/Window/Window.h": "#pragma once\n",
    "Runtime/Core/Core.h": '#include "Platform/Window/Window.h"\n',
    "Runtime/Core/Core.cpp": '#include "Core.h"\nvoid SetPresentHook(void (*)());\n',
    "Runtime/Log/Log.h": '#include "Runtime/Core/Core.h"\n',
    "Runtime/Log/README.md": "# Runtime/Log\n",
    "Runtime/Mesh/Mesh.h": '#include "Runtime/Tex/Tex.h"\n#include "Runtime/Log/Log.h"\n',
    "Runtime/Shade/Shade.h": '#include "Runtime/Tex/Tex.h"\n',
    "Runtime/Tex/Tex.h": '#include "Runtime/Core/Core.h"\n#include <vector>\n',
    "Runtime/Player/Player.cpp": '#include "Runtime/Mesh/Mesh.h"\n#include "Runtime/Shade/Shade.h"\n',
    "Classes/main.cpp": '#include "Runtime/Player/Player.cpp"\n',
    "Tools/pack/Pack.cpp": '#include "Runtime/Player/Player.cpp"\n#include "Tests/Mesh/Helper.h"\n',
    "Tests/Mesh/Helper.h": '#include "Tools/pack/Pack.cpp"\n',
    "Tests/Mesh/MeshTests.cpp": '#include "Runtime/Mesh/Mesh.h"\n#include "Helper.h"\n',
}


def document(rows, inversions, map_lines, extra=""):
    return "\n".join(
        ["# Architecture", "", "## Layers", "", "| layer | modules | may include |", "|---|---|---|"] + rows
        + ["", "### Run-time inversions", "", "| lower module | registration | filled by | why |", "|---|---|---|---|"]
        + inversions
        + ["", "### Library headers", "", "| headers | modules |", "|---|---|", "| `vector` | `Runtime/Tex` |"]
        + ["", "## Module map", "", "| module | library | what it is |", "|---|---|---|"] + map_lines
        + ["", "## The device path", "", "Prose, not checked: " + "x" * 250, extra, ""])


class LayerCheckTest(unittest.TestCase):
    def make(self, files=None, rows=None, inversions=None, map_lines=None, extra=""):
        # A fresh tree for every case, sub-tests included.
        self.root = tempfile.mkdtemp(prefix="layers-check-")
        self.addCleanup(shutil.rmtree, self.root)
        tree = dict(FILES)
        tree.update(files or {})
        for relative, text in tree.items():
            if text is None:
                continue
            path = os.path.join(self.root, relative)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        os.makedirs(os.path.join(self.root, "docs"), exist_ok=True)
        with open(os.path.join(self.root, "docs", "architecture.md"), "w", encoding="utf-8") as f:
            f.write(document(ROWS if rows is None else rows, INVERSIONS if inversions is None else inversions,
                             MAP if map_lines is None else map_lines, extra))

    def failures(self, **tree):
        self.make(**tree)
        return layers.check(self.root)

    def assertOnlyFailure(self, failures, *parts):
        self.assertEqual(len(failures), 1, "\n".join(failures))
        for part in parts:
            self.assertIn(part, failures[0])

    def test_layered_tree_passes_as_a_program(self):
        self.make()
        run = subprocess.run([sys.executable, SCRIPT, "--root", self.root], capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertIn("every include follows the layer rows", run.stdout)

    def test_a_failure_exits_1_and_names_the_include(self):
        self.make(files={"Runtime/Player/Tool.h": '#include "Tools/pack/Pack.cpp"\n'})
        run = subprocess.run([sys.executable, SCRIPT, "--root", self.root], capture_output=True, text=True)
        self.assertEqual(run.returncode, 1)
        self.assertIn("Runtime/Player/Tool.h includes Tools/pack/Pack.cpp: layer 'top' (Runtime/Player) "
                      "may not include layer 'tools' (Tools/pack)", run.stdout)
        self.assertIn("check-layers: 1 problem(s)", run.stdout)

    def test_upward_includes(self):
        cases = [
            ("quoted from the root", "Runtime/Tex/Up.h", '#include "Runtime/Player/Player.cpp"\n',
             "Runtime/Tex/Up.h includes Runtime/Player/Player.cpp: layer 'middle' (Runtime/Tex) may not include layer 'top'"),
            ("relative to the file", "Runtime/Core/Up.h", '#include "../Log/../Mesh/Mesh.h"\n',
             "Runtime/Core/Up.h includes Runtime/Mesh/Mesh.h: layer 'base' (Runtime/Core) may not include layer 'middle'"),
            ("platform into the engine", "Platform/Window/Up.h", '#include "Runtime/Core/Core.h"\n',
             "Platform/Window/Up.h includes Runtime/Core/Core.h: layer 'platform' (Platform/Window) may not include layer 'base'"),
            ("engine into a tool", "Runtime/Player/Tool.h", '#include "Tools/pack/Pack.cpp"\n',
             "Runtime/Player/Tool.h includes Tools/pack/Pack.cpp: layer 'top' (Runtime/Player) may not include layer 'tools'"),
        ]
        for name, path, text, message in cases:
            with self.subTest(name):
                # Every module reaches Runtime/Core, so an include from below it also closes a circle.
                failures = self.failures(files={path: text})
                self.assertTrue(any(f.startswith(message) for f in failures), "\n".join(failures))
                self.assertEqual([f for f in failures if not f.startswith(("include circle", message))], [])

    def test_an_upward_include_also_counts_for_circles(self):
        failures = self.failures(files={"Runtime/Log/Up.h": '#include "Runtime/Mesh/Mesh.h"\n'})
        self.assertEqual(len(failures), 2, "\n".join(failures))
        self.assertIn("Runtime/Log/Up.h includes Runtime/Mesh/Mesh.h", failures[0])
        self.assertIn("include circle between Runtime/Log, Runtime/Mesh", failures[1])

    def test_circle_of_two_modules_in_one_row(self):
        failures = self.failures(files={"Runtime/Tex/Back.h": '#include "Runtime/Mesh/Mesh.h"\n'})
        self.assertOnlyFailure(failures, "include circle between Runtime/Mesh, Runtime/Tex",
                               "Runtime/Mesh/Mesh.h -> Runtime/Tex/Tex.h", "Runtime/Tex/Back.h -> Runtime/Mesh/Mesh.h")

    def test_circle_through_three_modules(self):
        failures = self.failures(files={"Runtime/Tex/Ring.h": '#include "Runtime/Mesh/Mesh.h"\n',
                                        "Runtime/Mesh/Mesh.h": '#include "Runtime/Shade/Shade.h"\n'})
        self.assertOnlyFailure(failures, "include circle between Runtime/Mesh, Runtime/Shade, Runtime/Tex",
                               "Runtime/Mesh/Mesh.h -> Runtime/Shade/Shade.h", "Runtime/Shade/Shade.h -> Runtime/Tex/Tex.h",
                               "Runtime/Tex/Ring.h -> Runtime/Mesh/Mesh.h")

    def test_tools_and_tests_may_include_each_other_round(self):
        # The fixture's tool and test folder include each other; that is no circle of the product.
        self.assertEqual(self.failures(), [])

    def test_module_with_no_row(self):
        failures = self.failures(files={"Runtime/Stray/Stray.h": '#include "Runtime/Core/Core.h"\n'},
                                 map_lines=MAP + ["| `Runtime/Stray` | stray | no row yet |"])
        self.assertOnlyFailure(failures, "Runtime/Stray is in no row of the layer table")

    def test_rows(self):
        cases = [
            ("engine catch-all", ROWS + ["| engine | `Runtime/*` | platform |"],
             "layer 'engine' names 'Runtime/*': engine rows list their modules by name"),
            ("a row above", ROWS[:1] + ["| base | `Runtime/Core`, `Runtime/Log` | middle, platform |"] + ROWS[2:],
             "layer 'base' may include 'middle', which is no row below it"),
            ("an unknown row", ROWS[:1] + ["| base | `Runtime/Core`, `Runtime/Log` | platfrom |"] + ROWS[2:],
             "layer 'base' may include 'platfrom', which is no row below it"),
            ("two cells", ROWS + ["| stray | `Runtime/Other` |"], "a layer row has three cells"),
        ]
        for name, rows, message in cases:
            with self.subTest(name):
                failures = self.failures(rows=rows)
                self.assertTrue(any(message in f for f in failures), "\n".join(failures))

    def test_allowed_hooks_table_is_refused(self):
        failures = self.failures(extra="\n### Allowed hooks\n\n| from | to | why |\n|---|---|---|\n| `Runtime/Core` | `Runtime/Player` | old |\n")
        self.assertOnlyFailure(failures, "has an 'Allowed hooks' table")

    def test_inversions(self):
        cases = [
            ("registration not in the lower module", "| `Runtime/Core` | `SetDrawHook` | `Classes` | draws |",
             "run-time inversion SetDrawHook does not appear in the sources of Runtime/Core"),
            ("only in another module", "| `Runtime/Log` | `SetPresentHook` | `Classes` | presents |",
             "run-time inversion SetPresentHook does not appear in the sources of Runtime/Log"),
            ("lower module not in the tree", "| `Runtime/Gone` | `SetPresentHook` | `Classes` | gone |",
             "run-time inversion names Runtime/Gone, which is no module of the tree"),
            ("filler not in the tree", "| `Runtime/Core` | `SetPresentHook` | `Classes`, `Runtime/Gone` | two |",
             "run-time inversion names Runtime/Gone, which is no module of the tree"),
            ("an include in the table", "| `Runtime/Core` | `SetPresentHook` | `Classes` | through Runtime/Player/Player.h |",
             "the inversion table names no include or file"),
        ]
        for name, row, message in cases:
            with self.subTest(name):
                self.assertOnlyFailure(self.failures(inversions=[row]), message)

    def test_library_headers_stay_in_their_modules(self):
        failures = self.failures(files={"Runtime/Mesh/Uses.h": "#include <vector>\n"})
        self.assertOnlyFailure(failures, "Runtime/Mesh/Uses.h includes vector: only Runtime/Tex may include it")

    def test_map(self):
        at_limit = "| `Runtime/Mesh` | mesh | " + "m" * (200 - 28) + " |"
        self.assertEqual(len(at_limit), 200)
        cases = [
            ("a line of 200 characters", [at_limit if l.startswith("| `Runtime/Mesh`") else l for l in MAP], None),
            ("a line of 201 characters", [at_limit[:-2] + "m |" if l.startswith("| `Runtime/Mesh`") else l for l in MAP],
             "module map line of 201 characters (at most 200)"),
            ("a missing README", MAP + ["| `Runtime/Extra` | extra | ([README](../Runtime/Shade/README.md)) |"],
             "the module map links ../Runtime/Shade/README.md, which does not exist"),
            ("a module without its line", [l for l in MAP if not l.startswith("| `Runtime/Tex`")],
             "Runtime/Tex has no line in the module map"),
            ("a group line only for tests", [l for l in MAP if not l.startswith("| `Runtime/")] + ["| `Runtime/*` | all | everything |"],
             "Runtime/Core has no line in the module map"),
            ("tests without their line", [l for l in MAP if not l.startswith("| `Tests")],
             "Tests/Mesh has no line in the module map"),
        ]
        for name, map_lines, message in cases:
            with self.subTest(name):
                failures = self.failures(map_lines=map_lines)
                if message is None:
                    self.assertEqual(failures, [])
                else:
                    self.assertTrue(any(message in f for f in failures), "\n".join(failures))

    def test_map_line_over_200_characters(self):
        long_line = "| `Runtime/Mesh` | mesh | " + "meshes, " * 24 + "|"
        failures = self.failures(map_lines=[long_line if l.startswith("| `Runtime/Mesh`") else l for l in MAP])
        with open(os.path.join(self.root, "docs", "architecture.md"), encoding="utf-8") as f:
            number = f.read().splitlines().index(long_line) + 1
        self.assertOnlyFailure(failures, f"docs/architecture.md:{number}: module map line of {len(long_line)} characters "
                               "(at most 200): | `Runtime/Mesh` | mesh | meshes,")


if __name__ == "__main__":
    unittest.main()
