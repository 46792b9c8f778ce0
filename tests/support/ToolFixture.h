#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace vintrel::testing {

// A captured tool output under the test folder's fixtures/, byte for byte.
inline std::string toolFixture(std::string_view relativePath) {
    const std::string path = std::string(VINTREL_TEST_DATA_DIR) + "/fixtures/" + std::string(relativePath);
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file.good()) << "missing fixture " << path;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The JSON report with a harmless key added that nests deeper than any tool
// output goes (and deeper than the readers accept).
inline std::string nestedTooDeep(const std::string& report) {
    return "{\"x\":" + std::string(65, '[') + std::string(65, ']') + "," + report.substr(report.find('{') + 1);
}

}  // namespace vintrel::testing
