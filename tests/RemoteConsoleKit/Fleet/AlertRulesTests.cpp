#include <gtest/gtest.h>

#include <cmath>

#include "RemoteConsoleKit/Fleet/AlertRules.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {
namespace {

TEST(AlertRules, DefaultsEncodeEveryKey) {
    EXPECT_EQ(AlertRules{}, AlertRules::defaultRules);
    const Json json = Json::parse(encodeJson(AlertRules{}));
    EXPECT_EQ(json, Json::parse(R"({"cpuEnabled":true,"cpuThreshold":0.9,"cpuMinutes":5,"memoryEnabled":true,
        "diskEnabled":true,"diskThreshold":0.9,"offlineEnabled":true,"offlineMinutes":10,"notify":true})"));
}

TEST(AlertRules, OutOfRangeValuesRoundTripUnchanged) {
    AlertRules rules;
    rules.cpuThreshold = 1.5;
    rules.diskThreshold = -0.2;
    rules.cpuMinutes = 0;
    rules.offlineMinutes = -3;
    rules.notify = false;
    EXPECT_EQ(decodeJson<AlertRules>(encodeJson(rules)), rules);
    EXPECT_NE(rules, AlertRules{});
}

TEST(AlertRules, EveryKeyIsRequired) {
    const std::string complete = encodeJson(AlertRules{});
    for (const char* key : {"cpuEnabled", "cpuThreshold", "cpuMinutes", "memoryEnabled", "diskEnabled", "diskThreshold",
                            "offlineEnabled", "offlineMinutes", "notify"}) {
        Json json = Json::parse(complete);
        json.erase(key);
        EXPECT_THROW(decodeJson<AlertRules>(json.dump()), DecodingError) << key;
        json[key] = nullptr;
        EXPECT_THROW(decodeJson<AlertRules>(json.dump()), DecodingError) << key;
    }
    EXPECT_THROW(decodeJson<AlertRules>("{}"), DecodingError);
    Json wrongType = Json::parse(complete);
    wrongType["cpuMinutes"] = 5.5;
    EXPECT_THROW(decodeJson<AlertRules>(wrongType.dump()), DecodingError);
    Json extra = Json::parse(complete);
    extra["future"] = 1;
    EXPECT_EQ(decodeJson<AlertRules>(extra.dump()), AlertRules{});
}

}  // namespace
}  // namespace vintrel
