#!/usr/bin/env python3
"""tools/layers --check on small trees of its own: each case changes one file of a tree that
keeps its layers and names the fault it must find (file and line), or none."""

import os
import subprocess
import sys
import tempfile
import unittest

LAYERS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "layers")

TABLE = """\
ground   1  1  vtr_shared        shared
desktop  6  1  vtr_reportmodel   desktop/reports/model
desktop  7  1  vtr_fileselector  desktop/document/selector
desktop  7  2  vtr_docframe      desktop/document/frame
desktop  10 1  vtr_samples       desktop/samples
desktop  10 1  vtr_spc           desktop/spc
"""

# The tree that keeps its layers: file -> text.
TREE = {
    "cmake/layers.txt": TABLE,
    "shared/CMakeLists.txt": "vtr_add_library(vtr_shared SOURCES comcrc.cpp)\nvtr_layer(vtr_shared)\n",
    "shared/comcrc.h": "#pragma once\n",
    "shared/comcrc.cpp": '#include "comcrc.h"\n',
    "desktop/reports/model/CMakeLists.txt": (
        "vtr_add_library(vtr_reportmodel\n  SOURCES reportitem.cpp\n  DEPS vtr_shared\n)\n"
        "vtr_layer(vtr_reportmodel)\n"),
    "desktop/reports/model/reportitem.h": '#pragma once\n#include "comcrc.h"\n',
    "desktop/reports/model/reportitem.cpp": '#include "reportitem.h"\n\n#include <string>\n',
    "desktop/reports/model/tests/CMakeLists.txt": (
        "vtr_add_test(reportmodel_tests SOURCES test_reportitem.cpp DEPS vtr_reportmodel)\n"),
    "desktop/reports/model/tests/fakeitem.h": '#pragma once\n#include "reportitem.h"\n',
    "desktop/reports/model/tests/test_reportitem.cpp": '#include "fakeitem.h"\n',
    "desktop/document/selector/CMakeLists.txt": (
        "vtr_add_library(vtr_fileselector SOURCES fileselector.cpp DEPS vtr_reportmodel)\n"
        "vtr_layer(vtr_fileselector)\n"),
    "desktop/document/selector/fileselector.h": "#pragma once\n",
    "desktop/document/selector/fileselector.cpp": '#include "fileselector.h"\n#include "reportitem.h"\n',
    "desktop/document/frame/CMakeLists.txt": (
        "vtr_add_library(vtr_docframe SOURCES container.cpp DEPS vtr_fileselector)\n"
        "vtr_layer(vtr_docframe)\n"),
    "desktop/document/frame/container.h": '#pragma once\n#include "fileselector.h"\n',
    "desktop/document/frame/container.cpp": '#include "container.h"\n',
    "desktop/samples/CMakeLists.txt": (
        "vtr_add_library(vtr_samples SOURCES samplebase.cpp DEPS vtr_docframe)\n"
        "vtr_layer(vtr_samples)\n"),
    "desktop/samples/samplebase.h": "#pragma once\n",
    "desktop/samples/samplebase.cpp": '#include "samplebase.h"\n#include "reportitem.h"\n',
    "desktop/spc/CMakeLists.txt": (
        "vtr_add_library(vtr_spc SOURCES spcvariables.cpp DEPS vtr_docframe)\nvtr_layer(vtr_spc)\n"),
    "desktop/spc/spcvariables.h": "#pragma once\n",
    "desktop/spc/spcvariables.cpp": '#include "spcvariables.h"\n',
}

CASES = [
    # (what, file, its new text or None to remove it, fault expected or None)
    ("the tree as it is", None, None, None),
    ("a layer-10 header from layer 6", "desktop/reports/model/reportitem.cpp",
     '#include "reportitem.h"\n\n#include "samplebase.h"\n',
     "desktop/reports/model/reportitem.cpp:3: vtr_reportmodel (desktop layer 6) includes "
     "desktop/samples/samplebase.h of vtr_samples (desktop layer 10)"),
    ("a layer-10 header from a layer-6 header", "desktop/reports/model/reportitem.h",
     '#pragma once\n#include "samplebase.h"\n',
     "desktop/reports/model/reportitem.h:2: vtr_reportmodel"),
    ("a link to a higher layer", "desktop/reports/model/CMakeLists.txt",
     "vtr_add_library(vtr_reportmodel\n  SOURCES reportitem.cpp\n  DEPS vtr_shared\n"
     "       vtr_samples\n)\nvtr_layer(vtr_reportmodel)\n",
     "desktop/reports/model/CMakeLists.txt:4: vtr_reportmodel (desktop layer 6) links vtr_samples"),
    ("a link to a later library of the same layer", "desktop/document/selector/CMakeLists.txt",
     "vtr_add_library(vtr_fileselector SOURCES fileselector.cpp DEPS vtr_reportmodel)\n"
     "target_link_libraries(vtr_fileselector PRIVATE vtr_docframe)\nvtr_layer(vtr_fileselector)\n",
     "desktop/document/selector/CMakeLists.txt:2: vtr_fileselector (desktop layer 7) links "
     "vtr_docframe"),
    ("an include of a later library of the same layer", "desktop/document/selector/fileselector.cpp",
     '#include "container.h"\n',
     "desktop/document/selector/fileselector.cpp:1: vtr_fileselector (desktop layer 7) includes "
     "desktop/document/frame/container.h of vtr_docframe (desktop layer 7)"),
    ("an include that is not the project's", "desktop/document/selector/fileselector.cpp",
     '#include "fileselector.h"\n#include "ui_generated.h"\n', None),
    ("a library's source including a test's fake", "desktop/reports/model/reportitem.cpp",
     '#include "fakeitem.h"\n',
     "desktop/reports/model/reportitem.cpp:1: vtr_reportmodel (desktop layer 6) includes "
     "desktop/reports/model/tests/fakeitem.h, a test's file"),
    ("a test's fake reaching above the test", "desktop/reports/model/tests/fakeitem.h",
     '#pragma once\n#include "samplebase.h"\n',
     "desktop/reports/model/tests/fakeitem.h:2: the test of vtr_reportmodel (desktop layer 6) "
     "includes desktop/samples/samplebase.h"),
    ("a peer of the same layer and step", "desktop/spc/spcvariables.cpp",
     '#include "spcvariables.h"\n#include "samplebase.h"\n',
     "desktop/spc/spcvariables.cpp:2: vtr_spc (desktop layer 10) includes "
     "desktop/samples/samplebase.h of vtr_samples (desktop layer 10)"),
    ("a library without its layer declared", "desktop/samples/CMakeLists.txt",
     "vtr_add_library(vtr_samples SOURCES samplebase.cpp DEPS vtr_docframe)\n",
     "desktop/samples/CMakeLists.txt:1: vtr_samples does not declare its layer"),
    ("a library missing from the table", "desktop/samples/CMakeLists.txt",
     "vtr_add_library(vtr_samples SOURCES samplebase.cpp)\nvtr_layer(vtr_samples)\n"
     "vtr_add_library(vtr_scripts SOURCES samplescript.cpp)\n",
     "desktop/samples/CMakeLists.txt:3: vtr_scripts has no layer in cmake/layers.txt"),
    ("a source in a folder without a library", "desktop/scripts/interpreterhome.cpp", "\n",
     "desktop/scripts/interpreterhome.cpp: in no library's folder"),
]


def write_tree(root, tree):
    for path, text in tree.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


class LayerCheck(unittest.TestCase):
    def test_cases(self):
        for what, path, text, fault in CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as root:
                tree = dict(TREE)
                if path:
                    tree[path] = text
                write_tree(root, tree)
                run = subprocess.run([sys.executable, LAYERS, "--check", "--root", root],
                                     capture_output=True, text=True)
                if fault is None:
                    self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                else:
                    self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
                    self.assertIn(fault, run.stdout)

    def test_listing(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, TREE)
            run = subprocess.run([sys.executable, LAYERS, "--root", root],
                                 capture_output=True, text=True, check=True)
            lines = [line.split() for line in run.stdout.splitlines()]
            docframe = next(l for l in lines if l[0] == "vtr_docframe")
            self.assertEqual(docframe[1:4], ["desktop/document/frame", "3", "lines"])
            self.assertIn("vtr_fileselector", docframe[-1])


if __name__ == "__main__":
    unittest.main()
