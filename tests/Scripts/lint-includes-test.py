#!/usr/bin/env python3
"""scripts/lint-includes over a small tree: each file below is either one the
release build (no unity batches) fails to compile on its own, and must be
reported as shown, or one that compiles and must pass."""

import os
import subprocess
import sys
import tempfile

LINT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "lint-includes")

# path -> (text, the lines reported for it)
TREE = {
    # Through its own header, as the build's include path finds it.
    "src/Demo/Launcher.h": ("#pragma once\n#include <QUrl>\nQUrl launcherAddress();\n", []),
    "src/Demo/Launcher.cpp": ('#include "Demo/Launcher.h"\n'
                              'QUrl launcherAddress() { return QUrl("demo://"); }\n', []),
    # QUrl reached this file only through another file of its batch.
    "tests/Demo/OpenerTests.cpp": ('#include <QString>\n\n'
                                   'QString opened() { return QUrl("demo://").toString(); }\n',
                                   ["3: uses QUrl; include <QUrl>"]),
    # Named by pointer only, declared by the Qt base class; then used.
    "src/Demo/Painted.h": ("#pragma once\n#include <QQuickPaintedItem>\n"
                           "class Painted : public QQuickPaintedItem {\n"
                           "    void paint(QPainter* painter) override;\n};\n", []),
    "src/Demo/Painted.cpp": ('#include "Painted.h"\n\n'
                             "void Painted::paint(QPainter* painter) { painter->drawRect(0, 0, 1, 1); }\n",
                             ["3: uses QPainter; include <QPainter>"]),
    # A header another system's branch includes is not reached here.
    "src/Demo/Platform.h": ("#pragma once\n#ifdef _WIN32\n#include <QUrl>\n#endif\n"
                            "#if defined(__linux__) || defined(_WIN32)\n#include <QTimer>\n#endif\n", []),
    "src/Demo/Platform.cpp": ('#include "Platform.h"\n\nQTimer timer;\nQUrl address;\n',
                              ["4: uses QUrl; include <QUrl>"]),
    # json_fwd.hpp declares the type; a function body returning one needs it whole.
    "src/Demo/Record.h": ("#pragma once\n#include <nlohmann/json_fwd.hpp>\n"
                          "struct Record {\n    nlohmann::json toJson() const;\n};\n", []),
    "src/Demo/Record.cpp": ('#include "Demo/Record.h"\n\nnlohmann::json Record::toJson() const { return {}; }\n',
                            ["3: uses nlohmann::json as a complete type; include <nlohmann/json.hpp>"]),
    "tests/Demo/RecordTests.cpp": ('#include <gtest/gtest.h>\n#include <nlohmann/json.hpp>\n'
                                   '#include "Demo/Record.h"\n\n'
                                   'TEST(Record, Parses) { EXPECT_TRUE(nlohmann::json::parse("{}").is_object()); }\n',
                                   []),
    # Standard names: std::move comes with every libstdc++ header, std::optional does not.
    "src/Demo/Names.cpp": ("#include <string>\n\nstd::string kept(std::string s) { return std::move(s); }\n"
                           "std::optional<int> none() { return {}; }\n",
                           ["4: uses std::optional; include <optional>"]),
    # The project's own classes; a test suite's name is not one.
    "src/Demo/Gauge.h": ("#pragma once\n\nnamespace vintrel {\n\nclass Gauge {\npublic:\n"
                         "    int level() const { return 1; }\n};\n\n}\n", []),
    "src/Demo/Dial.cpp": ("namespace vintrel {\n\nint dial() { return Gauge{}.level(); }\n\n}\n",
                          ['3: uses Gauge; include "Gauge.h"']),
    "tests/Demo/GaugeTests.cpp": ("#include <gtest/gtest.h>\n\nTEST(Gauge, Reads) {}\n", []),
    # POSIX calls and the test macros.
    "src/Demo/Descriptor.cpp": ("#include <string>\n\nvoid shut(int fd) { ::close(fd); }\n",
                                ["3: uses ::close; include <unistd.h>"]),
    "tests/Demo/Harness.h": ("#pragma once\n\ninline void expectOne(int n) { EXPECT_EQ(n, 1); }\n",
                             ["3: uses the test macros; include <gtest/gtest.h>"]),
}


def main():
    with tempfile.TemporaryDirectory(prefix="lint-includes-") as root:
        for path, (text, _) in TREE.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        expected = sorted(f"{path}:{line}" for path, (_, lines) in TREE.items() for line in lines)
        done = subprocess.run([LINT, "--root", root], capture_output=True, text=True)
        reported = sorted(done.stdout.splitlines())
        failures = []
        if reported != expected:
            failures.append("reported:\n  " + "\n  ".join(reported) +
                            "\nexpected:\n  " + "\n  ".join(expected))
        if done.returncode != 1:
            failures.append(f"exit status {done.returncode} with misses, expected 1\n{done.stderr}")
        clean = [os.path.join(root, path) for path, (_, lines) in TREE.items() if not lines]
        done = subprocess.run([LINT, "--root", root] + clean, capture_output=True, text=True)
        if done.returncode != 0 or done.stdout:
            failures.append(f"the files that compile: exit status {done.returncode}\n{done.stdout}{done.stderr}")
    print("\n".join(failures) if failures else f"lint-includes: {len(TREE)} files as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
