#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace vintrel::testing {

// The bytes of tests/<Module>/fixtures/<name> of the test program that
// includes this (VINTREL_TEST_DATA_DIR is its test folder).
inline std::string fixtureText(const std::string& name) {
    std::ifstream in(std::string(VINTREL_TEST_DATA_DIR) + "/fixtures/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace vintrel::testing
