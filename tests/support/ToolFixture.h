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

}  // namespace vintrel::testing
