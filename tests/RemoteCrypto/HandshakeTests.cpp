#include <gtest/gtest.h>

#include <functional>

#include "RemoteCrypto/HandshakeKeys.h"
#include "RemoteCrypto/ProtocolTexts.h"
#include "RemoteCrypto/SecureSession.h"
#include "RemoteCrypto/SessionError.h"
#include "Failures.h"
#include "TestVectors.h"
#include "VintrelCore/Utilities/JsonCoding.h"
#include "WorkspaceFixture.h"

namespace vintrel {
namespace {

constexpr auto handshakeFailure = testing::failureOf<SessionError>;

using handshake::HandshakeKeys;
using testing::readVectors;
using testing::toHex;
using Code = SessionError::Code;

const testing::VectorRecord& session() {
    static const auto records = readVectors("vectors/session.txt");
    return records.front();
}

crypto::SecretBytes secretField(const char* name) { return crypto::SecretBytes(session().hex(name)); }
std::string hexOf(const crypto::SecretBytes& secret) { return toHex(Bytes(secret.bytes().begin(), secret.bytes().end())); }
std::string hexOf(const std::array<std::uint8_t, 32>& bytes) { return toHex(Bytes(bytes.begin(), bytes.end())); }

DeviceIdentity consoleIdentity() { return DeviceIdentity("Console", session().hex("consoleSeed")); }
DeviceIdentity macIdentity() { return DeviceIdentity("Studio", session().hex("macSeed")); }

// Both halves with the fixed ephemeral keys of the vector file.
ConsoleHandshake fixedConsole(std::optional<WorkspaceChain> chain = std::nullopt) {
    return ConsoleHandshake(consoleIdentity(), std::move(chain), secretField("consoleEphemeral"));
}
MacHandshake fixedMac() { return MacHandshake(macIdentity(), secretField("macEphemeral")); }

HandshakeKeys fixedKeys() {
    return HandshakeKeys::derive(secretField("shared"), session().hex("consoleKey"), session().hex("macKey"));
}

ConsoleHandshake::Trust trustKey(const Bytes& key) {
    return [key](const PublicIdentity& presented) { return presented.signingKey == key; };
}
const Bytes& pairedMacKey() {
    static const Bytes key = macIdentity().publicIdentity().signingKey;
    return key;
}
MacHandshake::Trust anyConsole() {
    return [](const PublicIdentity&) { return true; };
}


TEST(HandshakeKeys, TranscriptAndKeysArePinnedAndMatchTheirDefinition) {
    const HandshakeKeys keys = fixedKeys();
    EXPECT_EQ(hexOf(keys.transcript), session().text("transcript"));
    EXPECT_EQ(hexOf(keys.replyKey), session().text("replyKey"));
    EXPECT_EQ(hexOf(keys.finishKey), session().text("finishKey"));
    EXPECT_EQ(hexOf(keys.consoleToMac), session().text("consoleToMac"));
    EXPECT_EQ(hexOf(keys.macToConsole), session().text("macToConsole"));

    // The same values written out from the primitives, with the texts spelled
    // here rather than taken from the shared header.
    Bytes hashed = testing::fromHex("76696e7472656c2d73657373696f6e2d7631");  // "vintrel-session-v1"
    for (const char* key : {"consoleKey", "macKey"}) {
        const Bytes part = session().hex(key);
        hashed.insert(hashed.end(), part.begin(), part.end());
    }
    EXPECT_EQ(hashed.size(), 82u);
    EXPECT_EQ(crypto::sha256(hashed), keys.transcript);
    const auto derive = [&](std::string_view info) {
        return crypto::hkdfSha256(session().hex("shared"), keys.transcript, crypto::bytesOf(info), 32);
    };
    EXPECT_EQ(derive("reply"), keys.replyKey);
    EXPECT_EQ(derive("finish"), keys.finishKey);
    EXPECT_EQ(derive("vintrel console to mac"), keys.consoleToMac);
    EXPECT_EQ(derive("vintrel mac to console"), keys.macToConsole);
}

TEST(HandshakeKeys, SignedDataIsLabelRoleTranscript) {
    const Bytes transcript = session().hex("transcript");
    const Bytes mac = handshake::signedData(protocolTexts::macRole, transcript);
    const Bytes console = handshake::signedData(protocolTexts::consoleRole, transcript);
    EXPECT_EQ(toHex(mac), session().text("macSignedData"));
    EXPECT_EQ(toHex(console), session().text("consoleSignedData"));
    EXPECT_EQ(mac.size(), 31u + 32u);
    EXPECT_EQ(console.size(), 35u + 32u);
}

TEST(HandshakeKeys, SealedIdentitiesArePinned) {
    const HandshakeKeys keys = fixedKeys();
    const Bytes nonce = session().hex("sealNonce");
    EXPECT_EQ(toHex(handshake::sealIdentity(macIdentity(), protocolTexts::macRole, keys.transcript, keys.replyKey,
                                            std::nullopt, nonce)),
              session().text("macSealedIdentity"));
    EXPECT_EQ(toHex(handshake::sealIdentity(consoleIdentity(), protocolTexts::consoleRole, keys.transcript,
                                            keys.finishKey, std::nullopt, nonce)),
              session().text("consoleSealedIdentity"));

    const handshake::SignedIdentity opened = handshake::openSigned(session().hex("macSealedIdentity"),
                                                                   protocolTexts::macRole, keys.transcript, keys.replyKey);
    EXPECT_EQ(opened.identity, macIdentity().publicIdentity());
    EXPECT_EQ(opened.chain, std::nullopt);
}

TEST(Handshake, FixedRunProducesThePinnedMessagesAndChannels) {
    ConsoleHandshake console = fixedConsole();
    MacHandshake mac = fixedMac();

    const HandshakeMessage::Hello hello = console.hello();
    EXPECT_EQ(hello.version, 1);
    EXPECT_EQ(toHex(hello.ephemeralKey), session().text("consoleKey"));
    EXPECT_EQ(console.hello(), hello);

    const HandshakeMessage::Reply reply = mac.reply(hello);
    EXPECT_EQ(toHex(reply.ephemeralKey), session().text("macKey"));
    EXPECT_EQ(reply.sealedIdentity.size(), session().hex("macSealedIdentity").size());  // only the nonce is random

    ConsoleHandshake::Finished finished = console.finish(reply, trustKey(pairedMacKey()));
    EXPECT_EQ(finished.mac, macIdentity().publicIdentity());
    MacHandshake::Accepted accepted = mac.accept(finished.finish, anyConsole());
    EXPECT_EQ(accepted.console, consoleIdentity().publicIdentity());

    EXPECT_EQ(toHex(finished.channel.seal(Bytes{'p', 'i', 'n', 'g'})), session().text("firstConsoleMessage"));
    EXPECT_EQ(toHex(accepted.channel.seal(Bytes{'p', 'o', 'n', 'g'})), session().text("firstMacMessage"));
    EXPECT_EQ(accepted.channel.open(session().hex("firstConsoleMessage")), (Bytes{'p', 'i', 'n', 'g'}));
    EXPECT_EQ(finished.channel.open(session().hex("firstMacMessage")), (Bytes{'p', 'o', 'n', 'g'}));
}

TEST(Handshake, RandomRunGivesMatchingChannelsOnlyBetweenItsOwnEnds) {
    const DeviceIdentity consoleId("Console");
    const DeviceIdentity macId("Studio");
    ConsoleHandshake console(consoleId, std::nullopt);
    MacHandshake mac(macId);
    auto finished = console.finish(mac.reply(console.hello()), trustKey(macId.publicIdentity().signingKey));
    auto accepted = mac.accept(finished.finish, anyConsole());

    for (int i = 0; i < 3; ++i) {
        const Bytes request{static_cast<std::uint8_t>(i), 1};
        EXPECT_EQ(accepted.channel.open(finished.channel.seal(request)), request);
        const Bytes reply{static_cast<std::uint8_t>(i), 2};
        EXPECT_EQ(finished.channel.open(accepted.channel.seal(reply)), reply);
    }

    // A second run between the same devices has other keys.
    ConsoleHandshake console2(consoleId, std::nullopt);
    MacHandshake mac2(macId);
    auto finished2 = console2.finish(mac2.reply(console2.hello()), trustKey(macId.publicIdentity().signingKey));
    EXPECT_EQ(handshakeFailure([&] { mac.accept(finished2.finish, anyConsole()); }), Code::unexpectedMessage);
    auto accepted2 = mac2.accept(finished2.finish, anyConsole());
    const Bytes sealed = finished2.channel.seal(Bytes{7});
    EXPECT_EQ(handshakeFailure([&] { accepted.channel.open(sealed); }), Code::decryptionFailed);
    EXPECT_EQ(accepted2.channel.open(sealed), Bytes{7});
}

// Tampering with the reply on its way to the console.
TEST(Handshake, ConsoleRefusesTamperedReplies) {
    const HandshakeKeys keys = fixedKeys();
    const auto sealMac = [&](const DeviceIdentity& who, std::string_view role, const crypto::SecretBytes& key) {
        return handshake::sealIdentity(who, role, keys.transcript, key, std::nullopt);
    };
    const Bytes macKey = session().hex("macKey");
    const Bytes goodIdentity = session().hex("macSealedIdentity");
    const auto plaintextSealed = [&](std::string_view text) {
        const Bytes nonce(12, 3);
        Bytes out = nonce;
        const Bytes box = crypto::chachaPoly::seal(keys.replyKey, nonce, crypto::bytesOf(text));
        out.insert(out.end(), box.begin(), box.end());
        return out;
    };

    // A Mac that signs with its own key but presents the paired key.
    const DeviceIdentity impostor("Studio", Bytes(32, 0x99));
    const handshake::SignedIdentity forged{macIdentity().publicIdentity(),
                                           impostor.signature(handshake::signedData(protocolTexts::macRole, keys.transcript)),
                                           std::nullopt};
    const Bytes forgedSealed = plaintextSealed(encodeJson(forged));

    struct Case {
        const char* what;
        HandshakeMessage::Reply reply;
        Code expected;
    };
    const Case cases[] = {
        {"swapped Mac ephemeral key", {crypto::x25519::publicKey(crypto::SecretBytes(Bytes(32, 5))), goodIdentity},
         Code::decryptionFailed},
        {"ephemeral key of 31 bytes", {Bytes(macKey.begin(), macKey.end() - 1), goodIdentity}, Code::invalidKey},
        {"ephemeral key of low order", {Bytes(32, 0), goodIdentity}, Code::invalidKey},
        {"identity signed with the console role", {macKey, sealMac(macIdentity(), protocolTexts::consoleRole, keys.replyKey)},
         Code::invalidSignature},
        {"identity sealed with the finish key", {macKey, sealMac(macIdentity(), protocolTexts::macRole, keys.finishKey)},
         Code::decryptionFailed},
        {"identity of 27 bytes", {macKey, Bytes(goodIdentity.begin(), goodIdentity.begin() + 27)}, Code::decryptionFailed},
        {"identity missing its last byte", {macKey, Bytes(goodIdentity.begin(), goodIdentity.end() - 1)},
         Code::decryptionFailed},
        {"empty identity", {macKey, {}}, Code::decryptionFailed},
        {"authentic but not JSON", {macKey, plaintextSealed("not json")}, Code::decryptionFailed},
        {"authentic JSON without a signature", {macKey, plaintextSealed(R"({"identity":{"name":"a","signingKey":""}})")},
         Code::decryptionFailed},
        {"paired key signed by a foreign key", {macKey, forgedSealed}, Code::invalidSignature},
        {"a Mac that is not the paired one", {macKey, sealMac(impostor, protocolTexts::macRole, keys.replyKey)},
         Code::untrustedPeer},
    };
    for (const Case& c : cases) {
        ConsoleHandshake console = fixedConsole();
        EXPECT_EQ(handshakeFailure([&] { console.finish(c.reply, trustKey(pairedMacKey())); }), c.expected) << c.what;
    }
}

TEST(Handshake, ReplyFromAnotherHandshakeDoesNotOpen) {
    MacHandshake otherMac(macIdentity());
    ConsoleHandshake otherConsole(consoleIdentity(), std::nullopt);
    const HandshakeMessage::Reply foreign = otherMac.reply(otherConsole.hello());

    ConsoleHandshake console = fixedConsole();
    MacHandshake mac = fixedMac();
    HandshakeMessage::Reply reply = mac.reply(console.hello());
    reply.sealedIdentity = foreign.sealedIdentity;
    EXPECT_EQ(handshakeFailure([&] { console.finish(reply, trustKey(pairedMacKey())); }), Code::decryptionFailed);
}

TEST(Handshake, PairedKeyUnderANewNameIsAccepted) {
    ConsoleHandshake console = fixedConsole();
    MacHandshake mac(DeviceIdentity("Studio (new name)", session().hex("macSeed")));
    const auto finished = console.finish(mac.reply(console.hello()), trustKey(pairedMacKey()));
    EXPECT_EQ(finished.mac.name, "Studio (new name)");
}

TEST(Handshake, MacRefusesTamperedHellosAndFinishes) {
    // Another version.
    {
        MacHandshake mac = fixedMac();
        HandshakeMessage::Hello hello = fixedConsole().hello();
        hello.version = 2;
        try {
            mac.reply(hello);
            FAIL() << "accepted version 2";
        } catch (const SessionError& error) {
            EXPECT_EQ(error, SessionError::unsupportedVersion(2));
        }
        // The failed hello stored nothing: a good one still gets a reply.
        EXPECT_NO_THROW(mac.reply(fixedConsole().hello()));
    }
    // Malformed console ephemeral keys.
    for (const Bytes& key : {Bytes(31, 9), Bytes(32, 0), Bytes{}}) {
        MacHandshake mac = fixedMac();
        EXPECT_EQ(handshakeFailure([&] { mac.reply({1, key}); }), Code::invalidKey);
    }
    // A console ephemeral key swapped on the way to the Mac: the Mac's reply
    // no longer opens at the console.
    {
        ConsoleHandshake console = fixedConsole();
        MacHandshake mac = fixedMac();
        const HandshakeMessage::Hello swapped{1, crypto::x25519::publicKey(crypto::SecretBytes(Bytes(32, 6)))};
        EXPECT_EQ(handshakeFailure([&] { console.finish(mac.reply(swapped), trustKey(pairedMacKey())); }),
                  Code::decryptionFailed);
    }
    // Finishes that must not be accepted.
    const HandshakeKeys keys = fixedKeys();
    const Bytes good = session().hex("consoleSealedIdentity");
    struct Case {
        const char* what;
        Bytes sealedIdentity;
        Code expected;
    };
    const Case cases[] = {
        {"console identity signed with the Mac role",
         handshake::sealIdentity(consoleIdentity(), protocolTexts::macRole, keys.transcript, keys.finishKey, std::nullopt),
         Code::invalidSignature},
        {"sealed with the reply key",
         handshake::sealIdentity(consoleIdentity(), protocolTexts::consoleRole, keys.transcript, keys.replyKey,
                                 std::nullopt),
         Code::decryptionFailed},
        {"truncated", Bytes(good.begin(), good.end() - 20), Code::decryptionFailed},
    };
    for (const Case& c : cases) {
        MacHandshake mac = fixedMac();
        mac.reply(fixedConsole().hello());
        EXPECT_EQ(handshakeFailure([&] { mac.accept({c.sealedIdentity}, anyConsole()); }), c.expected) << c.what;
    }
    {
        MacHandshake mac = fixedMac();
        mac.reply(fixedConsole().hello());
        EXPECT_EQ(handshakeFailure([&] { mac.accept({good}, [](const PublicIdentity&) { return false; }); }),
                  Code::untrustedPeer);
        EXPECT_NO_THROW(mac.accept({good}, anyConsole()));
    }
}

TEST(Handshake, StepsOutOfOrderAreUnexpected) {
    ConsoleHandshake console = fixedConsole();
    MacHandshake mac = fixedMac();
    const Bytes good = session().hex("consoleSealedIdentity");
    EXPECT_EQ(handshakeFailure([&] { mac.accept({good}, anyConsole()); }), Code::unexpectedMessage);

    const HandshakeMessage::Reply reply = mac.reply(console.hello());
    EXPECT_EQ(handshakeFailure([&] { mac.reply(console.hello()); }), Code::unexpectedMessage);

    // A refused trust test stores no keys, so the console may still finish.
    EXPECT_EQ(handshakeFailure([&] { console.finish(reply, [](const PublicIdentity&) { return false; }); }),
              Code::untrustedPeer);
    const auto finished = console.finish(reply, trustKey(pairedMacKey()));
    EXPECT_EQ(handshakeFailure([&] { console.finish(reply, trustKey(pairedMacKey())); }), Code::unexpectedMessage);

    mac.accept(finished.finish, anyConsole());
    // A second channel would reuse the keys from counter 0.
    EXPECT_EQ(handshakeFailure([&] { mac.accept(finished.finish, anyConsole()); }), Code::unexpectedMessage);
}

TEST(Handshake, ConsoleChainTravelsInsideItsSealedIdentity) {
    const testing::WorkspaceFixture f;
    const DeviceIdentity console("Console", f.device.privateKey.bytes());
    const WorkspaceChain chain = f.oneMemberChain(WorkspaceRole::operatorRole);

    const auto run = [&](std::optional<WorkspaceChain> presented) {
        ConsoleHandshake handshake(console, std::move(presented), secretField("consoleEphemeral"));
        MacHandshake mac = fixedMac();
        return std::pair{handshake.finish(mac.reply(handshake.hello()), trustKey(pairedMacKey())), std::move(mac)};
    };
    const auto plaintextOf = [&](const Bytes& sealed) {
        const auto opened = crypto::chachaPoly::open(fixedKeys().finishKey, std::span(sealed).first(12),
                                                     std::span(sealed).subspan(12));
        EXPECT_TRUE(opened);
        return coding::parse(std::string(opened->begin(), opened->end()));
    };

    auto [withChain, mac] = run(chain);
    EXPECT_TRUE(plaintextOf(withChain.finish.sealedIdentity).contains("chain"));
    std::optional<WorkspaceRole> role;
    const auto accepted = mac.accept(withChain.finish, [&](const PublicIdentity& presented,
                                                           const std::optional<WorkspaceChain>& presentedChain) {
        if (!presentedChain) return false;
        role = presentedChain->verify(f.workspaceID, f.workspace.publicKey, presented.signingKey, {});
        return mayAct(*role);
    });
    EXPECT_EQ(accepted.chain, chain);
    EXPECT_EQ(role, WorkspaceRole::operatorRole);

    auto [withoutChain, mac2] = run(std::nullopt);
    EXPECT_FALSE(plaintextOf(withoutChain.finish.sealedIdentity).contains("chain"));
    EXPECT_EQ(mac2.accept(withoutChain.finish, [](const PublicIdentity&, const std::optional<WorkspaceChain>& c) {
                      return !c.has_value();
                  }).chain,
              std::nullopt);
}

}  // namespace
}  // namespace vintrel
