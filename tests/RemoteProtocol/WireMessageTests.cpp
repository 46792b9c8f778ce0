#include <gtest/gtest.h>

#include <string>

#include "RemoteProtocol/Messages/WireMessage.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {
namespace {

Bytes textBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }
std::string bytesText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

Bytes key(std::uint8_t first) {
    Bytes out(32);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(first + i);
    return out;
}

TEST(WireMessage, EncodesEachCaseInTheKeyedForm) {
    struct Case {
        WireMessage message;
        const char* json;
    };
    const Case cases[] = {
        {WireMessage::hello({1, Bytes{1, 2, 3}}), R"({"hello":{"_0":{"ephemeralKey":"AQID","version":1}}})"},
        {WireMessage::reply({Bytes{0xFF}, Bytes{0, 1}}), R"({"reply":{"_0":{"ephemeralKey":"/w==","sealedIdentity":"AAE="}}})"},
        {WireMessage::finish({Bytes{0xFB, 0xFF}}), R"({"finish":{"_0":{"sealedIdentity":"+/8="}}})"},
        {WireMessage::sealed(Bytes{0, 0, 0}), R"({"sealed":{"_0":"AAAA"}})"},
        {WireMessage::sealed(Bytes{}), R"({"sealed":{"_0":""}})"},
        {WireMessage::refused("This console is not paired — ask the owner."),
         R"({"refused":{"_0":"This console is not paired — ask the owner."}})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bytesText(c.message.encoded()), c.json);
        EXPECT_EQ(WireMessage::decoded(textBytes(c.json)), c.message) << c.json;
    }
}

TEST(WireMessage, KindAndAccessorsFollowTheCase) {
    const auto hello = WireMessage::hello({1, key(0)});
    EXPECT_EQ(hello.kind(), WireMessage::Kind::hello);
    ASSERT_NE(hello.get<HandshakeMessage::Hello>(), nullptr);
    EXPECT_EQ(hello.get<HandshakeMessage::Hello>()->ephemeralKey, key(0));
    EXPECT_EQ(hello.get<WireMessage::Sealed>(), nullptr);
    EXPECT_EQ(WireMessage::reply({}).kind(), WireMessage::Kind::reply);
    EXPECT_EQ(WireMessage::finish({}).kind(), WireMessage::Kind::finish);
    EXPECT_EQ(WireMessage::sealed({}).kind(), WireMessage::Kind::sealed);
    EXPECT_EQ(WireMessage::refused("no").kind(), WireMessage::Kind::refused);
}

TEST(WireMessage, EqualityComparesCaseAndPayload) {
    EXPECT_EQ(WireMessage::sealed({1}), WireMessage::sealed({1}));
    EXPECT_NE(WireMessage::sealed({1}), WireMessage::sealed({2}));
    EXPECT_NE(WireMessage::finish({Bytes{1}}), WireMessage::sealed({1}));
    EXPECT_NE(WireMessage::hello({1, key(0)}), WireMessage::hello({2, key(0)}));
}

TEST(WireMessage, HandshakeMessagesRoundTripWithFullKeys) {
    const WireMessage messages[] = {
        WireMessage::hello({HandshakeMessage::version, key(1)}),
        WireMessage::reply({key(2), Bytes(120, 0x5A)}),
        WireMessage::finish({Bytes(300, 0xC3)}),
    };
    for (const auto& m : messages) EXPECT_EQ(WireMessage::decoded(m.encoded()), m);
}

// Sealed messages are written and read without a JSON tree: the text must be
// the general coding's to the byte, and every other spelling of the same
// message must still read the same.
TEST(WireMessage, SealedMessagesMatchTheGeneralCodingByteForByte) {
    for (std::size_t size : {0, 1, 2, 3, 4, 5, 16, 17, 63, 64, 65, 300, 4096}) {
        Bytes payload(size);
        for (std::size_t i = 0; i < size; ++i) payload[i] = static_cast<std::uint8_t>(i * 37 + 251);
        const WireMessage message = WireMessage::sealed(payload);
        const Bytes text = message.encoded();
        EXPECT_EQ(bytesText(text), coding::serialize(coding::encode(message))) << size;
        EXPECT_EQ(WireMessage::decoded(text), message) << size;
    }
    const struct {
        const char* json;
        WireMessage message;
    } spellings[] = {
        {R"({"sealed":{"_0":"\/w=="}})", WireMessage::sealed({0xFF})},
        {R"({ "sealed" : { "_0" : "/w==" } })", WireMessage::sealed({0xFF})},
        {R"({"sealed":{"_0":"AQ=="}})", WireMessage::sealed({1})},
    };
    for (const auto& c : spellings) {
        EXPECT_EQ(WireMessage::decoded(textBytes(c.json)), coding::decodeGenerally<WireMessage>(c.json)) << c.json;
        EXPECT_EQ(WireMessage::decoded(textBytes(c.json)), c.message) << c.json;
    }
}

TEST(WireMessage, DecodingAcceptsUnknownKeysBesideTheCase) {
    const struct {
        const char* json;
        WireMessage message;
    } cases[] = {
        {R"({"sealed":{"_0":"AQ=="},"note":true})", WireMessage::sealed({1})},
        {R"({"sealed":{"_0":"AQ==","_1":5}})", WireMessage::sealed({1})},
        {R"({"refused":{"_0":""}})", WireMessage::refused("")},
        {R"({"hello":{"_0":{"version":7,"ephemeralKey":"","extra":1}}})", WireMessage::hello({7, {}})},
    };
    for (const auto& c : cases) EXPECT_EQ(WireMessage::decoded(textBytes(c.json)), c.message) << c.json;
}

TEST(WireMessage, MalformedBodiesDoNotDecode) {
    const char* const bodies[] = {
        "",
        "{}",
        "[]",
        "\"sealed\"",
        "null",
        R"({"hello":{"_0":{"version":1,"ephemeralKey":"AA=="}},"sealed":{"_0":"AA=="}})",
        R"({"Sealed":{"_0":"AA=="}})",
        R"({"sealed":{}})",
        R"({"sealed":{"_0":null}})",
        R"({"sealed":"AA=="})",
        R"({"sealed":{"_0":"AA"}})",
        R"({"sealed":{"_0":"AA=\n"}})",
        R"({"sealed":{"_0":5}})",
        R"({"refused":{"_0":5}})",
        R"({"hello":{"_0":{"ephemeralKey":"AA=="}}})",
        R"({"hello":{"_0":{"version":true,"ephemeralKey":"AA=="}}})",
        R"({"hello":{"_0":{"version":1.5,"ephemeralKey":"AA=="}}})",
        R"({"hello":{"_0":{"version":1}}})",
        R"({"reply":{"_0":{"ephemeralKey":"AA=="}}})",
        R"({"reply":{"_0":{"sealedIdentity":"AA=="}}})",
        R"({"finish":{"_0":{}}})",
        R"({"finish":{"_0":"AA=="}})",
        R"({"sealed":{"_0":"AA=="})",
    };
    for (const char* body : bodies) EXPECT_THROW(WireMessage::decoded(textBytes(body)), DecodingError) << body;
}

TEST(WireMessage, BytesThatAreNotUtf8JsonDoNotDecode) {
    const Bytes bodies[] = {
        Bytes{0xFF, 0xFE},
        textBytes("{\"refused\":{\"_0\":\"\xC3\"}}"),
        Bytes{'{', 0, '}'},
    };
    for (const auto& body : bodies) EXPECT_THROW(WireMessage::decoded(body), DecodingError);
}

TEST(WireMessage, ReasonThatIsNotUtf8CannotBeEncoded) {
    EXPECT_THROW(WireMessage::refused("\xFF").encoded(), EncodingError);
}

}  // namespace
}  // namespace vintrel
