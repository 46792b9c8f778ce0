#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "support/TempTree.h"

namespace vintrel::testing {

// Desktop programs of the test's own (xdg-open, terminals) on a search path
// of its own: each records its arguments, one a line, in a file named after
// itself, then ends as told.
class FakeProgramsTest : public TempTree {
protected:
    void SetUp() override {
        TempTree::SetUp();
        savedPath_ = qgetenv("PATH");
        std::filesystem::create_directories(root / "bin");
        qputenv("PATH", QByteArray::fromStdString((root / "bin").string()));
    }
    void TearDown() override {
        qputenv("PATH", savedPath_);
        TempTree::TearDown();
    }

    // Installs the program afresh: what an earlier one recorded is gone.
    void installProgram(const std::string& name, const std::string& ending) {
        const auto path = root / "bin" / name;
        std::filesystem::remove(root / (name + ".args"));
        std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << (root / (name + ".args")).string()
                            << "'\n" << ending << "\n";
        ::chmod(path.c_str(), 0755);
    }
    // What the program was last started with; nothing when it was not.
    std::vector<std::string> argumentsOf(const std::string& name) const {
        std::ifstream in(root / (name + ".args"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

private:
    QByteArray savedPath_;
};

}  // namespace vintrel::testing
