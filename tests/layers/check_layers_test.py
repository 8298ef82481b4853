#!/usr/bin/env python3
"""Tests of the layer check on small trees made for each case."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402

CMAKE = "set(ANZHUANG_LAYERS\n  base\n  middle/area\n  top:top_lib)\n"
CONTRIBUTING = "| 1 | `base` | x |\n| 2 | `middle/area` | y |\n| 3 | `top` | z |\n"


class TreeTest(unittest.TestCase):
    def make_tree(self, files, cmake=CMAKE, contributing=CONTRIBUTING):
        root = tempfile.mkdtemp(prefix="layers_")
        self.addCleanup(lambda: __import__("shutil").rmtree(root))
        all_files = {"CMakeLists.txt": cmake, "CONTRIBUTING.md": contributing}
        all_files.update(files)
        for path, text in all_files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        return root

    def links(self, root, rows):
        path = os.path.join(root, "links.txt")
        with open(path, "w", encoding="utf-8") as f:
            for target, folder, links in rows:
                f.write(f"{target}\t{folder}\t{';'.join(links)}\n")
        return path

    LAYERED = {
        "base/a.h": "#pragma once\n",
        "base/a.cpp": '#include "base/a.h"\n',
        "middle/area/b.h": '#include "base/a.h"\n',
        "middle/area/b.cpp": '#include "middle/area/b.h"\n#include <vector>\n',
        "top/c.cpp": '#include "middle/area/b.h"\n#include "base/a.h"\n',
    }
    GOOD_LINKS = [
        ("base", "base", ["ZLIB::ZLIB"]),
        ("middle_area", "middle/area", ["base"]),
        ("top_lib", "top", ["middle", "$<LINK_ONLY:base>"]),
        ("middle", "middle", ["middle_area"]),  # an umbrella target of its areas
    ]

    def test_a_layered_tree_passes(self):
        root = self.make_tree(self.LAYERED)
        self.assertEqual(check_layers.check(root, self.links(root, self.GOOD_LINKS)), [])

    def test_include_errors(self):
        cases = [
            ("upward", {"base/a.cpp": '#include "base/a.h"\n#include "top/c.h"\n', "top/c.h": ""},
             "base/a.cpp:2: includes top/c.h: layer top is above base"),
            ("sideways into an unlisted folder", {"base/a.cpp": '#include "other/x.h"\n',
                                                  "other/x.h": ""},
             "base/a.cpp:1: includes other/x.h, which belongs to no layer"),
            ("units in a ring", {"base/a.cpp": '#include "base/b.h"\n',
                                 "base/b.cpp": '#include "base/c.h"\n',
                                 "base/c.cpp": '#include "base/a.h"\n',
                                 "base/b.h": "", "base/c.h": ""},
             "units include each other: base/a <-> base/b <-> base/c"),
            ("a unit includes a neighbour by its bare name",
             {"base/a.cpp": '#include "d.h"\n', "base/d.cpp": '#include "a.h"\n', "base/d.h": ""},
             "units include each other: base/a <-> base/d"),
        ]
        for name, files, expected in cases:
            with self.subTest(name):
                tree = dict(self.LAYERED)
                tree.update(files)
                errors = check_layers.check(self.make_tree(tree))
                self.assertIn(expected, errors)

    def test_link_errors(self):
        cases = [
            ("a link upwards", [("base", "base", ["top_lib"])],
             "target base links top_lib: layer top is above base"),
            ("an upward link through an umbrella", [("base", "base", ["middle"])],
             "target base links middle: layer middle/area is above base"),
            ("a link nothing includes", [("middle_area", "middle/area", ["base", "top_lib"])],
             "target middle_area links top_lib, which middle/area never includes"),
            ("a library outside the layers is not checked", [("top_lib", "top", ["middle", "base", "other"]),
                                              ("other", "other", [])],
             None),
            ("an include without a link", [("middle_area", "middle/area", [])],
             "middle/area includes base but target middle_area does not link it"),
        ]
        for name, changed, expected in cases:
            with self.subTest(name):
                root = self.make_tree(self.LAYERED)
                rows = {row[0]: row for row in self.GOOD_LINKS}
                rows.update({row[0]: row for row in changed})
                errors = check_layers.check(root, self.links(root, rows.values()))
                if expected is None:
                    self.assertEqual(errors, [])
                else:
                    self.assertIn(expected, errors)

    def test_the_two_tables_must_agree(self):
        root = self.make_tree(self.LAYERED, contributing="| 1 | `base` | x |\n| 2 | `top` | z |\n")
        errors = check_layers.check(root)
        self.assertEqual(len(errors), 1)
        self.assertIn("CONTRIBUTING.md differs", errors[0])

    def test_main_exit_codes(self):
        clean = self.make_tree(self.LAYERED)
        tree = dict(self.LAYERED)
        tree["base/a.cpp"] = '#include "top/c.h"\n'
        tree["top/c.h"] = ""
        broken = self.make_tree(tree)
        with open(os.devnull, "w") as devnull:
            stdout = sys.stdout
            sys.stdout = devnull
            try:
                self.assertEqual(check_layers.main(["x", clean]), 0)
                self.assertEqual(check_layers.main(["x", broken]), 1)
            finally:
                sys.stdout = stdout


if __name__ == "__main__":
    unittest.main()
