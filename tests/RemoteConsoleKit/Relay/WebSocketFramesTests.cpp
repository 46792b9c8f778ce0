#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RemoteConsoleKit/Relay/WebSocketFrames.h"

namespace vintrel::websocket {
namespace {

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The examples of RFC 6455 section 5.7, and the length encodings.
TEST(WebSocketFrames, EncodesTheStandardExamples) {
    EXPECT_EQ(encodeFrame(Opcode::text, bytesOf("Hello"), std::nullopt),
              (Bytes{0x81, 0x05, 0x48, 0x65, 0x6c, 0x6c, 0x6f}));
    EXPECT_EQ(encodeFrame(Opcode::text, bytesOf("Hello"), MaskKey{0x37, 0xfa, 0x21, 0x3d}),
              (Bytes{0x81, 0x85, 0x37, 0xfa, 0x21, 0x3d, 0x7f, 0x9f, 0x4d, 0x51, 0x58}));
    EXPECT_EQ(encodeFrame(Opcode::ping, bytesOf("Hello"), std::nullopt),
              (Bytes{0x89, 0x05, 0x48, 0x65, 0x6c, 0x6c, 0x6f}));

    struct Length {
        std::size_t size;
        Bytes header;
    };
    const Length lengths[] = {
        {0, {0x82, 0x80}},
        {125, {0x82, 0x80 | 125}},
        {126, {0x82, 0x80 | 126, 0x00, 0x7E}},
        {256, {0x82, 0x80 | 126, 0x01, 0x00}},
        {65535, {0x82, 0x80 | 126, 0xFF, 0xFF}},
        {65536, {0x82, 0x80 | 127, 0, 0, 0, 0, 0, 0x01, 0x00, 0x00}},
    };
    const MaskKey mask{1, 2, 3, 4};
    for (const auto& l : lengths) {
        const Bytes frame = encodeFrame(Opcode::binary, Bytes(l.size, 0), mask);
        ASSERT_EQ(frame.size(), l.header.size() + 4 + l.size) << l.size;
        EXPECT_EQ(Bytes(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(l.header.size())), l.header) << l.size;
    }
}

TEST(WebSocketFrames, AcceptKeyAndClosePayload) {
    EXPECT_EQ(acceptKey("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");

    EXPECT_EQ(closePayload(1000, ""), (Bytes{0x03, 0xE8}));
    EXPECT_EQ(closePayload(4001, "bye"), (Bytes{0x0F, 0xA1, 'b', 'y', 'e'}));
    // A control frame holds 125 bytes: the reason is cut to 123, never inside a character.
    const std::string longReason = std::string(122, 'a') + "\xC3\xA9";  // 124 bytes, the last character two wide
    const Bytes cut = closePayload(1000, longReason);
    EXPECT_EQ(cut.size(), 2u + 122u);
    EXPECT_EQ(closePayload(1000, std::string(300, 'x')).size(), 125u);
}

TEST(WebSocketFrames, UTF8Validity) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain", true},
        {"\xC3\xA9\xE2\x96\xB8\xF0\x9F\x98\x80", true},
        {"\xC3", false},              // cut short
        {"\xC0\xAF", false},          // overlong
        {"\xE0\x80\xAF", false},      // overlong
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"\xFF", false},
        {"\x80", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isValidUTF8(bytesOf(c.bytes)), c.valid) << c.bytes;
}

std::vector<MessageReader::Event> readAll(MessageReader& reader) {
    std::vector<MessageReader::Event> events;
    while (auto event = reader.next()) events.push_back(std::move(*event));
    return events;
}

TEST(MessageReader, JoinsFragmentsAroundControlFramesWhateverTheChunking) {
    // "Hel" + ping + "lo" as a fragmented text message, then a 300-byte binary
    // message with a 16-bit length, then a close.
    const Bytes stream = joined({
        {0x01, 0x03, 'H', 'e', 'l'},
        {0x89, 0x02, 'h', 'i'},
        {0x80, 0x02, 'l', 'o'},
        encodeFrame(Opcode::binary, Bytes(300, 0xAB), std::nullopt),
        {0x88, 0x05, 0x0F, 0xA1, 'b', 'y', 'e'},
    });
    for (const std::size_t chunk : {stream.size(), std::size_t(1), std::size_t(7)}) {
        MessageReader reader(1048576);
        std::vector<MessageReader::Event> events;
        for (std::size_t at = 0; at < stream.size(); at += chunk) {
            const std::size_t size = std::min(chunk, stream.size() - at);
            reader.append(std::span(stream).subspan(at, size));
            auto more = readAll(reader);
            events.insert(events.end(), more.begin(), more.end());
        }
        ASSERT_EQ(events.size(), 4u) << "chunk " << chunk;
        EXPECT_EQ(events[0].opcode, Opcode::ping);
        EXPECT_EQ(events[0].payload, bytesOf("hi"));
        EXPECT_EQ(events[1].opcode, Opcode::text);
        EXPECT_EQ(events[1].payload, bytesOf("Hello"));
        EXPECT_EQ(events[2].opcode, Opcode::binary);
        EXPECT_EQ(events[2].payload, Bytes(300, 0xAB));
        EXPECT_EQ(events[3].opcode, Opcode::close);
        const CloseFrame close = MessageReader::parseClose(events[3].payload);
        EXPECT_EQ(close.code, 4001);
        EXPECT_EQ(close.reason, "bye");
        EXPECT_EQ(reader.bufferedBytes(), 0u);
    }
}

TEST(MessageReader, MessagesUpToTheLimitPass) {
    MessageReader reader(1000);
    reader.append(joined({{0x02, 126, 0x01, 0xF4}, Bytes(500, 1), {0x80, 126, 0x01, 0xF4}, Bytes(500, 2)}));
    const auto events = readAll(reader);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].payload.size(), 1000u);
}

TEST(MessageReader, RefusesWhatAServerMayNotSend) {
    struct Case {
        const char* what;
        Bytes stream;
        std::uint16_t code;
    };
    const Case cases[] = {
        {"masked frame", {0x82, 0x81, 1, 2, 3, 4, 0}, closeCode::protocolError},
        {"reserved bit", {0xC2, 0x00}, closeCode::protocolError},
        {"unknown opcode", {0x83, 0x00}, closeCode::protocolError},
        {"unknown control opcode", {0x8B, 0x00}, closeCode::protocolError},
        {"fragmented ping", {0x09, 0x00}, closeCode::protocolError},
        {"long ping", joined({{0x89, 126, 0x00, 126}, Bytes(126, 0)}), closeCode::protocolError},
        {"continuation first", {0x80, 0x01, 'x'}, closeCode::protocolError},
        {"new message inside a fragmented one", {0x02, 0x01, 'x', 0x82, 0x01, 'y'}, closeCode::protocolError},
        {"declared too long", {0x82, 127, 0, 0, 0, 0, 0, 0x10, 0x00, 0x01}, closeCode::tooBig},
        {"64-bit length with the top bit", {0x82, 127, 0x80, 0, 0, 0, 0, 0, 0, 0}, closeCode::tooBig},
        {"fragments too long together", joined({{0x02, 126, 0x02, 0x00}, Bytes(512, 0), {0x80, 126, 0x02, 0x00}}),
         closeCode::tooBig},
        {"text not UTF-8", {0x81, 0x02, 0xC3, 0x28}, closeCode::invalidData},
        {"text not UTF-8 across fragments", {0x01, 0x01, 0xC3, 0x80, 0x01, 0x28}, closeCode::invalidData},
    };
    for (const auto& c : cases) {
        MessageReader reader(1000);
        reader.append(c.stream);
        try {
            readAll(reader);
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const ProtocolViolation& violation) {
            EXPECT_EQ(violation.code(), c.code) << c.what;
        }
    }
}

TEST(MessageReader, ClosePayloads) {
    EXPECT_EQ(MessageReader::parseClose({}).code, std::nullopt);
    const Bytes normal{0x03, 0xE8};
    EXPECT_EQ(MessageReader::parseClose(normal).code, 1000);
    EXPECT_EQ(MessageReader::parseClose(normal).reason, "");
    const Bytes broken{0x0F, 0xA0, 'o', 0xFF, 'k'};
    EXPECT_EQ(MessageReader::parseClose(broken).reason, "o\xEF\xBF\xBDk") << "invalid UTF-8 is repaired";
    const Bytes oneByte{0x03};
    EXPECT_THROW(MessageReader::parseClose(oneByte), ProtocolViolation);
}

}  // namespace
}  // namespace vintrel::websocket
