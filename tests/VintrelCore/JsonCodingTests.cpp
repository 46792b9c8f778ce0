#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

enum class Thermal { nominal, fair, serious };
template <>
struct RawValues<Thermal> {
    static constexpr CaseTable<Thermal, 3> table{{{Thermal::nominal, "nominal"}, {Thermal::fair, "fair"}, {Thermal::serious, "serious"}}};
};

enum class Engine { running, stopped };
template <>
struct KeyedCases<Engine> {
    static constexpr CaseTable<Engine, 2> table{{{Engine::running, "running"}, {Engine::stopped, "stopped"}}};
};

struct Sample {
    std::string name;
    std::optional<std::int32_t> count;
    Thermal thermal = Thermal::nominal;
    Engine engine = Engine::running;
    Bytes key;
    std::map<int, std::string> labels;
    friend bool operator==(const Sample&, const Sample&) = default;
};

constexpr auto sampleFields = coding::fields(coding::member("name", &Sample::name), coding::member("count", &Sample::count),
                                             coding::member("thermal", &Sample::thermal), coding::member("engine", &Sample::engine),
                                             coding::member("key", &Sample::key), coding::member("labels", &Sample::labels));

void to_json(Json& json, const Sample& s) { coding::encodeFields(json, s, sampleFields); }
void from_json(const Json& json, Sample& s) { coding::decodeFields(json, s, sampleFields); }

namespace {

const char* const goodSample =
    R"({"name":"a","count":3,"thermal":"fair","engine":{"stopped":{}},"key":"AQID","labels":{"2":"two","-1":"minus"},"extra":[1]})";

TEST(JsonCoding, RecordRoundTripsAndIgnoresUnknownKeys) {
    const auto s = decodeJson<Sample>(goodSample);
    EXPECT_EQ(s.name, "a");
    EXPECT_EQ(s.count, 3);
    EXPECT_EQ(s.thermal, Thermal::fair);
    EXPECT_EQ(s.engine, Engine::stopped);
    EXPECT_EQ(s.key, (Bytes{1, 2, 3}));
    EXPECT_EQ(s.labels, (std::map<int, std::string>{{-1, "minus"}, {2, "two"}}));
    EXPECT_EQ(decodeJson<Sample>(encodeJson(s)), s);
    EXPECT_EQ(encodeJson(s),
              R"({"count":3,"engine":{"stopped":{}},"key":"AQID","labels":{"-1":"minus","2":"two"},"name":"a","thermal":"fair"})");
}

TEST(JsonCoding, AbsentOptionalIsLeftOutAndNullReadsAsAbsent) {
    Sample s = decodeJson<Sample>(goodSample);
    s.count.reset();
    const Json json = coding::parse(encodeJson(s));
    EXPECT_FALSE(json.contains("count"));
    Json withNull = json;
    withNull["count"] = nullptr;
    EXPECT_EQ(coding::decode<Sample>(withNull).count, std::nullopt);
}

struct FailureCase {
    const char* what;
    const char* key;
    const char* value;  // JSON text replacing the key's value; nullptr removes the key
    const char* message;
};

TEST(JsonCoding, RequiredFieldFailuresRejectTheWholeRecord) {
    const FailureCase cases[] = {
        {"missing", "name", nullptr, "No value associated with key \"name\"."},
        {"null", "name", "null", "No value associated with key \"name\"."},
        {"wrong type", "name", "5", "name: Expected a string but found a number instead."},
        {"unknown raw value", "thermal", "\"hot\"", "thermal: Cannot initialize from invalid raw value \"hot\"."},
        {"raw value of wrong type", "thermal", "1", "thermal: Expected a string but found a number instead."},
        {"keyed: no case", "engine", "{\"paused\":{}}", "engine: Invalid number of keys found, expected one."},
        {"keyed: two cases", "engine", "{\"running\":{},\"stopped\":{}}", "engine: Invalid number of keys found, expected one."},
        {"keyed: empty object", "engine", "{}", "engine: Invalid number of keys found, expected one."},
        {"keyed: payload not an object", "engine", "{\"running\":1}", "engine.running: Expected an object but found a number instead."},
        {"keyed: not an object", "engine", "\"running\"", "engine: Expected an object but found a string instead."},
        {"bad base64", "key", "\"AQI\"", "key: Encountered Data is not valid Base64."},
        {"integer key not integer", "labels", "{\"x\":\"y\"}", "labels: Key \"x\" is not an integer in range."},
        {"integer key with blank", "labels", "{\" 1\":\"y\"}", "labels: Key \" 1\" is not an integer in range."},
        {"map value wrong type", "labels", "{\"1\":2}", "labels.1: Expected a string but found a number instead."},
        {"optional of wrong type", "count", "\"3\"", "count: Expected an integer but found a string instead."},
    };
    for (const auto& c : cases) {
        Json json = coding::parse(goodSample);
        if (c.value == nullptr) {
            json.erase(c.key);
        } else {
            json[c.key] = coding::parse(c.value);
        }
        try {
            coding::decode<Sample>(json);
            ADD_FAILURE() << c.what << ": decoded";
        } catch (const DecodingError& error) {
            EXPECT_EQ(std::string(error.what()), c.message) << c.what;
        }
    }
}

TEST(JsonCoding, TableReportsTheFirstFailingKeyInItsOrderAndLeavesTheValueAsItWas) {
    Json json = coding::parse(goodSample);
    json["thermal"] = "hot";
    json["labels"] = 1;
    json["name"] = 5;
    Sample kept = decodeJson<Sample>(goodSample);
    const Sample before = kept;
    try {
        from_json(json, kept);
        ADD_FAILURE() << "decoded";
    } catch (const DecodingError& error) {
        EXPECT_EQ(std::string(error.what()), "name: Expected a string but found a number instead.");
    }
    json["name"] = "b";
    try {
        from_json(json, kept);
        ADD_FAILURE() << "decoded";
    } catch (const DecodingError& error) {
        EXPECT_EQ(std::string(error.what()), "thermal: Cannot initialize from invalid raw value \"hot\".");
    }
    EXPECT_EQ(kept, before);
}

TEST(JsonCoding, KeyedFormIgnoresKeysThatNameNoCase) {
    EXPECT_EQ(coding::decode<Engine>(coding::parse(R"({"note":1,"running":{"x":2}})")), Engine::running);
    EXPECT_EQ(coding::encode(Engine::running).dump(), R"({"running":{}})");
}

template <class T>
bool decodesAs(const char* text, T expected) {
    try {
        return coding::decode<T>(coding::parse(text)) == expected;
    } catch (const DecodingError&) {
        return false;
    }
}

template <class T>
bool fails(const char* text) {
    try {
        coding::decode<T>(coding::parse(text));
        return false;
    } catch (const DecodingError&) {
        return true;
    }
}

TEST(JsonCoding, StrictIntegers) {
    // Accepted.
    EXPECT_TRUE(decodesAs<std::int32_t>("-2147483648", INT32_MIN));
    EXPECT_TRUE(decodesAs<std::int32_t>("2147483647", INT32_MAX));
    EXPECT_TRUE(decodesAs<std::int64_t>("9223372036854775807", INT64_MAX));
    EXPECT_TRUE(decodesAs<std::uint64_t>("18446744073709551615", UINT64_MAX));
    EXPECT_TRUE(decodesAs<std::uint8_t>("255", std::uint8_t{255}));
    EXPECT_TRUE(decodesAs<std::int32_t>("3.0", 3));
    EXPECT_TRUE(decodesAs<std::int32_t>("1e3", 1000));
    EXPECT_TRUE(decodesAs<std::int64_t>("-0.0", 0));
    // Refused: booleans, fractions, negatives for unsigned, out of range, other types.
    const char* const refusedSigned[] = {"true", "false", "1.5", "-0.5", "2147483648", "-2147483649", "1e10", "\"1\"", "null", "[1]"};
    for (const char* text : refusedSigned) EXPECT_TRUE(fails<std::int32_t>(text)) << text;
    const char* const refusedUnsigned[] = {"-1", "-1.0", "18446744073709551616", "1.8446744073709552e19", "0.1", "true"};
    for (const char* text : refusedUnsigned) EXPECT_TRUE(fails<std::uint64_t>(text)) << text;
    EXPECT_TRUE(fails<std::int64_t>("9223372036854775808"));
    EXPECT_TRUE(fails<std::int64_t>("9.3e18"));
    EXPECT_TRUE(fails<std::uint8_t>("256"));
    EXPECT_TRUE(fails<std::uint16_t>("-1"));
}

TEST(JsonCoding, FloatsBooleansAndStrings) {
    EXPECT_TRUE(decodesAs<double>("5", 5.0));
    EXPECT_TRUE(decodesAs<double>("-1.25e-3", -0.00125));
    EXPECT_TRUE(fails<double>("true"));
    EXPECT_TRUE(fails<double>("\"1\""));
    EXPECT_TRUE(fails<float>("1e39"));
    EXPECT_TRUE(decodesAs<float>("0.5", 0.5f));
    EXPECT_TRUE(fails<bool>("1"));
    EXPECT_TRUE(fails<std::string>("null"));
    EXPECT_THROW(coding::encode(std::numeric_limits<double>::infinity()), EncodingError);
    EXPECT_THROW(coding::encode(std::nan("")), EncodingError);
}

TEST(JsonCoding, DoublesRoundTripBitForBit) {
    const double values[] = {0.1, 1.0 / 3.0, 718916645.123456789, -2.2250738585072014e-308, 1.7976931348623157e308,
                             5e-324, 978307200.5, 1e21, 123456789012345678.0};
    for (const double v : values) {
        const std::string text = coding::serialize(coding::encode(v));
        const double back = coding::decode<double>(coding::parse(text));
        EXPECT_EQ(std::memcmp(&v, &back, sizeof v), 0) << text;
    }
}

TEST(JsonCoding, DatesAndUuids) {
    EXPECT_EQ(coding::encode(Date{12.5}).dump(), "12.5");
    EXPECT_EQ(Date::fromUnix(978307200.0).secondsSince2001, 0.0);
    const auto uuid = coding::decode<Uuid>(coding::parse(R"("e621e1f8-c36c-495a-93fc-0c247a3e6e5f")"));
    EXPECT_EQ(coding::encode(uuid).dump(), R"("E621E1F8-C36C-495A-93FC-0C247A3E6E5F")");
    const char* const badUuids[] = {R"("E621E1F8C36C495A93FC0C247A3E6E5F")", R"("{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}")",
                                    R"("E621E1F8-C36C-495A-93FC-0C247A3E6E5G")", R"("E621E1F8-C36C-495A-93FC_0C247A3E6E5F")", "7"};
    for (const char* text : badUuids) EXPECT_TRUE(fails<Uuid>(text)) << text;
    const Uuid random = Uuid::random();
    EXPECT_EQ(random.text()[14], '4');
    EXPECT_NE(random, Uuid::random());
}

TEST(JsonCoding, InvalidJsonTextIsADecodingError) {
    EXPECT_THROW(decodeJson<Sample>("{\"name\":"), DecodingError);
    EXPECT_THROW(decodeJson<Sample>("[]"), DecodingError);
    EXPECT_THROW(decodeJson<std::string>("\"\xff\""), DecodingError);
}

// The fast reader must give exactly the values, types and failures of
// nlohmann's, whose parser is the reference here.
TEST(JsonCoding, ParsingAgreesWithTheReferenceParser) {
    const std::string texts[] = {
        "0", "-0", "-0.0", "7", "-7", "9223372036854775807", "9223372036854775808", "18446744073709551615",
        "18446744073709551616", "-9223372036854775808", "-9223372036854775809", "1e2", "1E400", "-1e-400", "0.1",
        "5e-324", R"("caf\u00e9 \ud83d\ude00 \u0000")", "\"\xc3\xa9\"", "\"\xff\"", R"("\ud800")", R"("\udc00x")",
        "\xEF\xBB\xBF{\"a\":1}", R"({"a":1,"a":[true,false,null]})", R"({"b":{},"a":[]})", " [1, 2.5, \"x\"] ",
        "[1,]", "{} x", "", "nul", "\"\t\"", "{\"k\":" + std::string(63, '[') + "1" + std::string(63, ']') + "}",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        Json expected;
        try {
            expected = Json::parse(text);
        } catch (const Json::exception&) {
            EXPECT_THROW(coding::parse(text), DecodingError);
            continue;
        }
        const Json parsed = coding::parse(text);
        EXPECT_EQ(parsed, expected);
        EXPECT_EQ(parsed.dump(), expected.dump());
        if (text != "-0") {
            EXPECT_EQ(parsed.type(), expected.type());
        }
    }
}

// A small text must not make the reader build a large tree, whichever of the
// two parsers reads it: simdjson refuses depths beyond its own limit and
// hands such texts to nlohmann's parser.
TEST(JsonCoding, DepthAndValueCountAreBounded) {
    const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    const auto values = [](std::size_t count) {
        std::string text = "[0";
        for (std::size_t i = 1; i < count; ++i) text += ",0";
        return text + "]";
    };
    const auto emptyLists = [](std::size_t count) {
        std::string text = "[[]";
        for (std::size_t i = 1; i < count; ++i) text += ",[]";
        return text + "]";
    };
    EXPECT_EQ(coding::parse(nested(coding::maximumDepth)), Json::parse(nested(coding::maximumDepth)));
    EXPECT_EQ(coding::parse(values(coding::maximumValues - 1)).size(), coding::maximumValues - 1);
    EXPECT_EQ(coding::parse(R"(["[[[[,,,,", "\"[[[,"])"), Json::parse(R"(["[[[[,,,,", "\"[[[,"])"))
        << "brackets and commas inside texts count for nothing";

    const struct {
        std::string name;
        std::string text;
        std::string reason;
    } refused[] = {
        {"one level too deep", nested(coding::maximumDepth + 1), "nests more than 64 levels deep"},
        {"deeper than simdjson reads", nested(2001), "nests more than 64 levels deep"},
        {"deep inside an object", "{\"k\":" + nested(500) + "}", "nests more than 64 levels deep"},
        {"deep and unfinished", std::string(100000, '['), "nests more than 64 levels deep"},
        {"too many values", values(coding::maximumValues + 1), "holds more than 1048576 values"},
        {"too many empty lists", emptyLists(coding::maximumValues / 2 + 1), "holds more than 1048576 values"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        try {
            coding::parse(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const DecodingError& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
    }
}

TEST(Base64, StrictDecodingWithPadding) {
    struct Case {
        const char* text;
        std::optional<Bytes> bytes;
    };
    const Case cases[] = {
        {"", Bytes{}},
        {"AA==", Bytes{0}},
        {"AAE=", Bytes{0, 1}},
        {"AAEC", Bytes{0, 1, 2}},
        {"+/+/", Bytes{0xFB, 0xFF, 0xBF}},
        {"AA", std::nullopt},          // no padding
        {"AA=", std::nullopt},         // short padding
        {"A===", std::nullopt},        // too much padding
        {"AA==AA==", std::nullopt},    // padding in the middle
        {"AB==", std::nullopt},        // stray bits
        {"AAF=", std::nullopt},        // stray bits
        {"AA E", std::nullopt},        // white space
        {"AA-_", std::nullopt},        // URL alphabet
        {"AAEC\n", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(base64::decode(c.text), c.bytes) << c.text;
    for (std::size_t n = 0; n < 10; ++n) {
        Bytes bytes(n);
        for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(0xF0 + i * 7);
        EXPECT_EQ(base64::decode(base64::encode(bytes)), bytes);
    }
}

}  // namespace
}  // namespace vintrel
