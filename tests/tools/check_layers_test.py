#!/usr/bin/env python3
"""The layer check refuses the uses its table does not allow, on small trees
laid out like the repository, and passes the repository itself."""
import importlib.util
import pathlib
import sys
import tempfile
import unittest
from unittest import mock

REPOSITORY = pathlib.Path(__file__).resolve().parents[2]
_spec = importlib.util.spec_from_file_location("check_layers", REPOSITORY / "tools" / "check_layers.py")
check_layers = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(check_layers)

# The frame every tree shares: src/ is where headers are found, as in the
# repository, and each folder has a library of its own.
FRAME = {
    "src/base/CMakeLists.txt":
        "add_library(nupera_base STATIC error.cpp)\n"
        "target_include_directories(nupera_base PUBLIC ${PROJECT_SOURCE_DIR}/src)\n",
    "src/base/error.h": "#pragma once\n",
    "src/formats/xls/CMakeLists.txt": "add_library(nupera_xls STATIC workbook.cpp)\n"
                                      "target_link_libraries(nupera_xls PUBLIC nupera_base)\n",
    "src/formats/xls/workbook.h": '#pragma once\n#include "base/error.h"\n#include <QString>\n',
    "src/formats/xls/workbook.cpp": '#include "formats/xls/workbook.h"\n#include "sheet_cells.h"\n',
    "src/formats/xls/sheet_cells.h": "#pragma once\n",
    "src/formats/xlsx/CMakeLists.txt": "add_library(nupera_xlsx STATIC limits.cpp)\n",
    "src/formats/xlsx/limits.h": "#pragma once\n",
    "src/refdb/CMakeLists.txt": "add_library(nupera_refdb STATIC store.cpp)\n",
    "src/refdb/store.h": "#pragma once\n",
    "src/engine/CMakeLists.txt": "add_library(nupera_engine STATIC run.cpp)\n"
                                 "target_link_libraries(nupera_engine PUBLIC nupera_refdb nupera_base)\n",
    "src/engine/run.h": '#pragma once\n#include <refdb/store.h>\n',
    "src/gui/shell/CMakeLists.txt": "add_library(nupera_windows STATIC main_window.cpp)\n"
                                    "target_link_libraries(nupera_windows PUBLIC nupera_engine)\n",
    "src/gui/shell/main_window.h": "#pragma once\n",
    "src/gui/settings/CMakeLists.txt": "target_sources(nupera_windows PRIVATE run_command.cpp)\n",
    "src/gui/settings/run_command.cpp": '#include "gui/shell/main_window.h"\n',
    "src/cli/CMakeLists.txt": "add_executable(nupera-convert main.cpp)\n"
                              "target_link_libraries(nupera-convert PRIVATE nupera_engine)  # not nupera_windows\n",
    "tests/engine/fake_sheet.h": "#pragma once\n",
    "tests/tools/CMakeLists.txt": "add_executable(shipped_check check.cpp)\n"
                                  "target_link_libraries(shipped_check PRIVATE nupera_engine GTest::gtest_main)\n",
    "tests/tools/check.cpp": '#include "../engine/fake_sheet.h"\n#include "engine/run.h"\n',
}


def problems_in(extra_files):
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        for path, text in {**FRAME, **extra_files}.items():
            (root / path).parent.mkdir(parents=True, exist_ok=True)
            (root / path).write_text(text, encoding="utf-8")
        return check_layers.check(root)


class LayerCheckTest(unittest.TestCase):
    def test_the_frame_breaks_no_rule(self):
        # Downward includes, quoted and <…>, a header beside the file, one
        # reached by "../", a system header, links and a library two window
        # folders share.
        self.assertEqual(problems_in({}), [])

    def test_refuses_the_uses_the_table_does_not_allow(self):
        cases = [
            ("a sibling engine's header",
             {"src/formats/xls/biff.cpp": '#include "formats/xlsx/limits.h"\n'},
             "src/formats/xls/biff.cpp:1: includes formats/xlsx/limits.h: src/formats/xls may not use "
             "src/formats/xlsx"),
            ("the other sibling engine's header",
             {"src/formats/xlsx/styles.cpp": '#include "formats/xls/workbook.h"\n'},
             "src/formats/xlsx/styles.cpp:1: includes formats/xls/workbook.h: src/formats/xlsx may not use "
             "src/formats/xls"),
            ("an engine's header from the command line",
             {"src/cli/arguments.cpp": '#include "base/error.h"\n#include "formats/xlsx/limits.h"\n'},
             "src/cli/arguments.cpp:2: includes formats/xlsx/limits.h: src/cli may not use src/formats/xlsx"),
            ("the store's header in the machine's probes",
             {"src/system/desktop_environment.cpp": '#include "refdb/store.h"\n'},
             "src/system/desktop_environment.cpp:1: includes refdb/store.h: src/system may not use src/refdb"),
            ("a header above, included with <…>",
             {"src/refdb/store.cpp": "#include <engine/run.h>\n"},
             "src/refdb/store.cpp:1: includes engine/run.h: src/refdb may not use src/engine"),
            ("a window's header in the engine, through \"../\"",
             {"src/engine/report.cpp": '#include "../gui/shell/main_window.h"\n'},
             "src/engine/report.cpp:1: includes ../gui/shell/main_window.h: src/engine may not use "
             "src/gui/{shell,workbook,settings}"),
            ("a test reaching past what it tests",
             {"tests/formats/xls/read_test.cpp": '#include "formats/xlsx/limits.h"\n'},
             "tests/formats/xls/read_test.cpp:1: includes formats/xlsx/limits.h: tests/formats/xls may not use "
             "src/formats/xlsx"),
            ("a tool using the windows",
             {"tools/refdb_build/main.cpp": '#include "gui/shell/main_window.h"\n'},
             "tools/refdb_build/main.cpp:1: includes gui/shell/main_window.h: tools/refdb_build may not use "
             "src/gui/{shell,workbook,settings}"),
            ("a link upward",
             {"src/system/CMakeLists.txt": "add_library(nupera_system STATIC probe.cpp)\n"
                                           "target_link_libraries(nupera_system\n  PRIVATE nupera_engine)\n"},
             "src/system/CMakeLists.txt:2: links nupera_engine: src/system may not use src/engine"),
            ("sources added to a library above",
             {"src/system/CMakeLists.txt": "target_sources(nupera_windows PRIVATE probe.cpp)\n"},
             "src/system/CMakeLists.txt:1: adds sources to nupera_windows: src/system may not use "
             "src/gui/{shell,workbook,settings}"),
            ("a file in a folder the table does not know",
             {"src/platform/excel.cpp": '#include "base/error.h"\n'},
             "src/platform/excel.cpp: lies in no folder of the table in tools/check_layers.py"),
        ]
        for name, files, expected in cases:
            with self.subTest(name):
                self.assertEqual(problems_in(files), [expected])

    def test_refuses_libraries_that_link_one_another_in_a_circle(self):
        # Allowed folder by folder (the window folders are one), yet a circle.
        problems = problems_in({
            "src/gui/workbook/CMakeLists.txt":
                "add_library(nupera_gui_workbook STATIC chooser.cpp)\n"
                "target_link_libraries(nupera_gui_workbook PUBLIC nupera_gui_settings)\n",
            "src/gui/settings/CMakeLists.txt":
                "add_library(nupera_gui_settings STATIC panel.cpp)\n"
                "target_link_libraries(nupera_gui_settings PUBLIC nupera_gui_workbook nupera_engine)\n",
        })
        self.assertEqual(problems, ["the targets link one another in a circle: "
                                    "nupera_gui_settings → nupera_gui_workbook → nupera_gui_settings"])

    def test_refuses_a_table_that_goes_round_in_a_circle(self):
        with mock.patch.dict(check_layers.ALLOWED, {"src/base": ["src/cli"]}):
            problems = problems_in({})
        self.assertEqual(len(problems), 1)
        self.assertIn("the table goes round in a circle", problems[0])
        self.assertIn("src/base → src/cli", problems[0])

    def test_the_repository_keeps_its_table(self):
        self.assertEqual(check_layers.check(REPOSITORY), [])


if __name__ == "__main__":
    sys.exit(unittest.main())
