#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

#include "VintrelCore/Utilities/LooseJSON.h"

namespace vintrel {
namespace {

using Json = nlohmann::json;

TEST(LooseJSON, Parse) {
    EXPECT_EQ(LooseJSON::parse(""), std::nullopt);
    EXPECT_EQ(LooseJSON::parse(" \n\t\r\n"), std::nullopt);
    EXPECT_EQ(LooseJSON::parse("42"), Json(42));
    EXPECT_EQ(LooseJSON::parse("\n \"text\" \n"), Json("text"));
    const auto null = LooseJSON::parse("null");
    ASSERT_TRUE(null.has_value());
    EXPECT_TRUE(null->is_null());
    EXPECT_EQ(LooseJSON::parse(" {\"a\":[1,true]}\n"), Json::parse(R"({"a":[1,true]})"));
    EXPECT_EQ(LooseJSON::parse("{\"a\":"), std::nullopt);
    EXPECT_EQ(LooseJSON::parse("{} {}"), std::nullopt);
    EXPECT_EQ(LooseJSON::parse("\"\xff\""), std::nullopt);  // not UTF-8
    EXPECT_EQ(LooseJSON::parse("1e400"), std::nullopt);     // out of range
    // Tool output is outside input too: the coding layer's bounds hold here.
    EXPECT_EQ(LooseJSON::parse(std::string(64, '[') + std::string(64, ']')), Json::parse(std::string(64, '[') + std::string(64, ']')));
    EXPECT_EQ(LooseJSON::parse(std::string(2000, '[') + std::string(2000, ']')), std::nullopt);
    EXPECT_TRUE(LooseJSON::objects("{\"a\":" + std::string(2000, '[') + std::string(2000, ']') + "}\n{\"b\":1}") ==
                std::vector<Json>{Json::parse(R"({"b":1})")});
}

TEST(LooseJSON, Objects) {
    struct Case {
        const char* what;
        const char* text;
        const char* expected;  // a JSON list of the objects
    };
    const Case cases[] = {
        {"list with a number", R"([{"a":1},2,{"b":2}])", R"([{"a":1},{"b":2}])"},
        {"single object", R"( {"a":1} )", R"([{"a":1}])"},
        {"one object per line", "{\"a\":1}\n{\"b\":2}\n", R"([{"a":1},{"b":2}])"},
        {"a line that is not JSON is skipped", "{\"a\":1}\nwarning: slow\n[1]\n{\"b\":2}", R"([{"a":1},{"b":2}])"},
        {"empty list does not try the lines", "[]", "[]"},
        {"list without objects", "[1,\"x\"]", "[]"},
        {"blank lines", "\n\n  \n", "[]"},
        {"a fragment", "42", "[]"},
        {"other line breaks", "{\"a\":1}\r\n{\"b\":2}\r{\"c\":3}\v{\"d\":4}\f{\"e\":5}\xC2\x85{\"f\":6}\xE2\x80\xA8{\"g\":7}\xE2\x80\xA9{\"h\":8}",
         R"([{"a":1},{"b":2},{"c":3},{"d":4},{"e":5},{"f":6},{"g":7},{"h":8}])"},
        {"lines are trimmed", "  {\"a\":1}  \n\t{\"b\":2}", R"([{"a":1},{"b":2}])"},
    };
    for (const auto& c : cases) {
        const auto objects = LooseJSON::objects(c.text);
        EXPECT_EQ(Json(objects), Json::parse(c.expected)) << c.what;
    }
}

const Json looseSample = Json::parse(R"({
    "text": "hello", "padded": "  hello \n", "blank": " \n ", "empty": "",
    "port": 8080, "negative": -3, "fraction": 12.5, "wholeFloat": 8080.0, "big": 18446744073709551615,
    "yes": true, "no": false, "nothing": null,
    "list": [{"a":1}, 2, "three", {"b":2}, "four"], "object": {"k":"v"}
})");

TEST(LooseJSON, StringAndText) {
    struct Case {
        const char* key;
        std::optional<std::string> string;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"text", "hello", "hello"},
        {"padded", "  hello \n", "hello"},
        {"blank", " \n ", std::nullopt},
        {"empty", "", std::nullopt},
        {"port", "8080", "8080"},
        {"negative", "-3", "-3"},
        {"fraction", "12.5", "12.5"},
        {"wholeFloat", "8080", "8080"},
        {"big", "18446744073709551615", "18446744073709551615"},
        {"yes", std::nullopt, std::nullopt},
        {"nothing", std::nullopt, std::nullopt},
        {"missing", std::nullopt, std::nullopt},
        {"list", std::nullopt, std::nullopt},
        {"object", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LooseJSON::string(looseSample, c.key), c.string) << c.key;
        EXPECT_EQ(LooseJSON::text(looseSample, c.key), c.text) << c.key;
    }
    // Not an object: no value, no failure.
    EXPECT_EQ(LooseJSON::string(Json::array({1}), "0"), std::nullopt);
    EXPECT_EQ(LooseJSON::string(Json("text"), "text"), std::nullopt);
}

std::optional<double> doubleOf(const Json& value) { return LooseJSON::doubleValue(Json{{"k", value}}, "k"); }
std::optional<std::int64_t> intOf(const Json& value) { return LooseJSON::intValue(Json{{"k", value}}, "k"); }
std::optional<std::uint64_t> uint64Of(const Json& value) { return LooseJSON::uint64(Json{{"k", value}}, "k"); }
std::optional<bool> boolOf(const Json& value) { return LooseJSON::boolValue(Json{{"k", value}}, "k"); }

TEST(LooseJSON, Double) {
    const std::pair<Json, std::optional<double>> cases[] = {
        {3.5, 3.5},
        {7, 7.0},
        {" 3.5 ", 3.5},
        {"\t-2e3\t", -2000.0},
        {"0x10", 16.0},
        {"3.5\n", std::nullopt},
        {"\n3.5", std::nullopt},
        {"12 MB", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"1,5", std::nullopt},
        {true, std::nullopt},
        {nullptr, std::nullopt},
        {Json::array({1}), std::nullopt},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(doubleOf(value), expected) << value.dump();
    EXPECT_TRUE(std::isinf(*doubleOf("inf")));
    EXPECT_TRUE(std::isnan(*doubleOf("nan")));
    EXPECT_EQ(LooseJSON::doubleValue(looseSample, "missing"), std::nullopt);
}

TEST(LooseJSON, IntAndUInt64) {
    const std::pair<Json, std::optional<std::int64_t>> ints[] = {
        {9e15, std::nullopt}, {9e15 - 1, 8999999999999999}, {-9e15, std::nullopt}, {-9e15 + 1, -8999999999999999},
        {"7.9", 7},           {12.9, 12},                   {-3.7, -3},           {"inf", std::nullopt},
        {"nan", std::nullopt}, {false, std::nullopt},       {"x", std::nullopt},
    };
    for (const auto& [value, expected] : ints) EXPECT_EQ(intOf(value), expected) << value.dump();

    const std::pair<Json, std::optional<std::uint64_t>> unsigneds[] = {
        {-1, std::nullopt},  {-0.5, std::nullopt},         {1.8e19, std::nullopt}, {1.7999999999999998e19, 17999999999999997952u},
        {0, 0u},             {"42.99", 42u},               {"inf", std::nullopt},  {"nan", std::nullopt},
        {true, std::nullopt}, {18446744073709551615u, std::nullopt},
    };
    for (const auto& [value, expected] : unsigneds) EXPECT_EQ(uint64Of(value), expected) << value.dump();
}

TEST(LooseJSON, Bool) {
    const std::pair<Json, std::optional<bool>> cases[] = {
        {true, true},   {false, false},          {0, false},      {2, true},       {-1, true},
        {0.5, true},    {0.0, false},            {"YES", true},   {"True", true},  {"1", true},
        {"no", false},  {"FALSE", false},        {"0", false},    {" true", std::nullopt},
        {"off", std::nullopt}, {"", std::nullopt}, {nullptr, std::nullopt}, {Json::object(), std::nullopt},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(boolOf(value), expected) << value.dump();
}

TEST(LooseJSON, ObjectArrayAndStrings) {
    EXPECT_EQ(LooseJSON::object(looseSample, "object"), Json::parse(R"({"k":"v"})"));
    EXPECT_EQ(LooseJSON::object(looseSample, "list"), std::nullopt);
    EXPECT_EQ(LooseJSON::object(looseSample, "missing"), std::nullopt);

    EXPECT_EQ(Json(LooseJSON::array(looseSample, "list")), Json::parse(R"([{"a":1},{"b":2}])"));
    EXPECT_TRUE(LooseJSON::array(looseSample, "object").empty());
    EXPECT_TRUE(LooseJSON::array(looseSample, "nothing").empty());

    EXPECT_EQ(LooseJSON::strings(looseSample, "list"), (std::vector<std::string>{"three", "four"}));
    EXPECT_EQ(LooseJSON::strings(looseSample, "text"), (std::vector<std::string>{"hello"}));
    EXPECT_TRUE(LooseJSON::strings(looseSample, "port").empty());
    EXPECT_TRUE(LooseJSON::strings(looseSample, "missing").empty());
}

}  // namespace
}  // namespace vintrel
