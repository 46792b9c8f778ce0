#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

#include "RemoteProtocol/Messages/EnvelopeBody.h"

namespace vintrel::fixtures {

inline std::string fixtureText(const std::string& name) {
    std::ifstream in(std::string(VINTREL_TEST_DATA_DIR) + "/fixtures/" + name, std::ios::binary);
    if (!in) throw std::runtime_error("missing fixture " + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline Json fixture(const std::string& name) { return coding::parse(fixtureText(name)); }

inline Bytes jsonBytes(const Json& json) {
    const std::string text = json.dump();
    return Bytes(text.begin(), text.end());
}

// A body read from its fixture must encode back to the same JSON (nothing lost
// or added) and travel through a request and a reply envelope unchanged. With
// `requiredKeys`, leaving out any one top-level key of the fixture except the
// optional ones must fail, directly and as the envelope's invalid-payload error.
struct RequiredKeys {
    bool checked = false;
    std::set<std::string> optional;
};

template <class Body>
void checkBody(const Operation& operation, const std::string& file, const RequiredKeys& requiredKeys) {
    SCOPED_TRACE(file);
    const Json original = fixture(file);
    const Body value = coding::decode<Body>(original);
    EXPECT_EQ(coding::encode(value), original);

    const Envelope request = Envelope::request(operation, value, "7D444840-9DC0-11D1-B245-5FFDCE74FAD2");
    const Envelope received = decodeJson<Envelope>(encodeJson(request));
    EXPECT_EQ(received.body<Body>(), value);
    EXPECT_EQ(received.response(value).template body<Body>(), value);

    if (!requiredKeys.checked) return;
    for (const auto& [key, _] : original.items()) {
        if (requiredKeys.optional.contains(key)) continue;
        Json missing = original;
        missing.erase(key);
        EXPECT_THROW(coding::decode<Body>(missing), DecodingError) << key;
        Envelope incomplete = Envelope::request(operation, "id");
        incomplete.payload = jsonBytes(missing);
        EXPECT_THROW(incomplete.body<Body>(), RemoteError) << key;
    }
}

}  // namespace vintrel::fixtures
