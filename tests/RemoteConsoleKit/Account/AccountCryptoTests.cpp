/*
 * Checks the account cryptography against recorded test vectors and then against freshly generated
 * keys. The vector tests pass in fixed nonces and keys so that sealing, wrapping, key derivation
 * and signing must reproduce the recorded bytes exactly. The later tests use random keys and look
 * at what has to fail: a wrong context, a wrong key, a changed byte or a bad length. Contexts link
 * the two parts, since the text given when a box is sealed must be given again to open it.
 */
#include <gtest/gtest.h>

#include <string>

#include "RemoteConsoleKit/Account/AccountKeys.h"
#include "RemoteConsoleKit/Account/CloudCryptoError.h"
#include "RemoteConsoleKit/Account/CloudMessage.h"
#include "RemoteConsoleKit/Account/CloudSeal.h"
#include "RemoteCrypto/SignedText.h"
#include "RemoteCrypto/TestVectors.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {
namespace {

using testing::fromHex;
using testing::VectorRecord;

// The static is filled on the first call and lives until the program ends, so the references that
// vector() hands out stay valid.
const std::vector<VectorRecord>& accountVectors() {
    static const auto records = testing::readVectors("vectors/account.txt");
    return records;
}

// Throws on an unknown name, because a reference has to refer to something and a misspelt vector
// should fail the test loudly.
const VectorRecord& vector(const std::string& name) {
    for (const auto& record : accountVectors()) {
        if (record.name() == name) return record;
    }
    throw std::runtime_error("no vector " + name);
}

// The vectors write a line break as a backslash and an n, while the signed texts hold real ones.
// Each replacement shrinks two characters to one, so the search goes on at `at + 1`, just behind
// the new line break.
std::string unescaped(std::string text) {
    for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1)) {
        text.replace(at, 2, "\n");
    }
    return text;
}

// Copies the secret into plain bytes so that it can be compared with the expected ones.
Bytes bytesOf(const crypto::SecretBytes& secret) { return Bytes(secret.bytes().begin(), secret.bytes().end()); }

// Returns nullopt when the body does not throw, so an operation that wrongly succeeds differs from
// any expected code. Other exception types pass through and fail the test.
template <class F>
std::optional<CloudCryptoError::Code> cryptoFailure(F&& body) {
    try {
        body();
    } catch (const CloudCryptoError& error) {
        return error.code();
    }
    return std::nullopt;
}

constexpr auto invalidBox = CloudCryptoError::Code::invalidBox;
constexpr auto invalidKey = CloudCryptoError::Code::invalidKey;

// These texts are bound into the boxes, so a change in their wording would make existing boxes
// impossible to open. The workspace key case uses -1 to fix how a negative number is written, and
// the two record cases differ in the flag for personal or shared.
TEST(AccountCryptoVectors, ContextsMatchTheFixedTexts) {
    EXPECT_EQ(CloudContext::vault("user-1"), vector("context.vault").text("text"));
    EXPECT_EQ(CloudContext::vaultKey("user-1", "device", "dev-7"), vector("context.vaultKey").text("text"));
    EXPECT_EQ(CloudContext::workspaceKey("ws-1", -1), vector("context.workspaceKey").text("text"));
    EXPECT_EQ(CloudContext::record("ws-1", "prefs", "preferences", true), vector("context.recordPersonal").text("text"));
    EXPECT_EQ(CloudContext::record("ws-1", "mac-1", "macSettings", false), vector("context.recordShared").text("text"));
}

TEST(AccountCryptoVectors, SealedBoxesMatchAndOpen) {
    for (const std::string name : {"seal.empty", "seal.record"}) {
        SCOPED_TRACE(name);
        const auto& v = vector(name);
        // The fixed variant takes the nonce from the caller, which makes the box repeatable; the
        // ordinary seal() gives a different box on each call.
        const Bytes box = CloudSeal::fixed::seal(fromHex(v.text("plaintext")), fromHex(v.text("key")),
                                                 v.text("context"), fromHex(v.text("nonce")));
        EXPECT_EQ(box, v.hex("box"));
        EXPECT_EQ(box.size(), v.hex("plaintext").size() + CloudSeal::sealOverhead);
        EXPECT_EQ(bytesOf(CloudSeal::open(box, v.hex("key"), v.text("context"))), v.hex("plaintext"));
    }
}

TEST(AccountCryptoVectors, WrappedBoxMatchesAndUnwraps) {
    // Wrapping needs a fixed ephemeral private key as well as a fixed nonce before its output can
    // be compared. The box is made with the recipient's public key and opened with the private
    // one.
    const auto& v = vector("wrap.vaultKey");
    const Bytes box = CloudSeal::fixed::wrap(v.hex("plaintext"), v.hex("recipientPublic"), v.text("context"),
                                             crypto::SecretBytes(v.hex("ephemeralPrivate")), v.hex("nonce"));
    EXPECT_EQ(box, v.hex("box"));
    EXPECT_EQ(box.size(), 92u);
    EXPECT_EQ(bytesOf(CloudSeal::unwrap(box, v.hex("recipientPrivate"), v.text("context"))), v.hex("plaintext"));
}

TEST(AccountCryptoVectors, DeriveIsHkdfWithEmptySalt) {
    const auto& v = vector("derive");
    EXPECT_EQ(bytesOf(CloudSeal::derive(v.hex("input"), v.text("info"))), v.hex("output"));
}

TEST(AccountCryptoVectors, SignedTextsAndSignatures) {
    const auto& bind = vector("text.bind");
    // The second key is 32 bytes of 0x11 and does not affect the signatures. The agreement key in
    // the certificate text comes from the vector instead.
    const AccountKeys keys = AccountKeys::fromKeys(bind.hex("signingSeed"), fromHex(std::string(64, '1')));
    // If the public key derived from the seed were wrong, every signature below would fail too, so
    // the test stops here.
    ASSERT_EQ(keys.signingKey(), bind.hex("signingKey"));
    const Bytes agreementKey = bind.hex("agreementKey");
    const struct {
        std::string name;
        std::string text;
    } cases[] = {
        {"text.bind", CloudMessage::deviceBind("user-1", "dev-7", 1700000000123)},
        {"text.bindNegative", CloudMessage::deviceBind("user-1", "dev-7", -1)},
        {"text.certificate",
         CloudMessage::deviceCertificate("user-1", "dev-7", keys.signingKey(), agreementKey, 1700000000123)},
        {"text.recordDeleted", CloudMessage::record("ws-1", "prefs", "preferences", true, 0, true, "")},
        {"text.recordLive", CloudMessage::record("ws-1", "mac-1", "macSettings", false, 3, false, "c2VhbGVk")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& v = vector(c.name);
        EXPECT_EQ(c.text, unescaped(v.text("text")));
        // Comparing signatures byte for byte relies on signing being deterministic: the same key
        // and text must give the same signature.
        EXPECT_EQ(keys.sign(c.text), v.hex("signature"));
        EXPECT_TRUE(SignedText::isValid(v.hex("signature"), c.text, keys.signingKey()));
    }
}

// The words come from the same user, device and public keys as the certificate vector, so two
// sides holding the same keys see the same four words.
TEST(AccountCryptoVectors, ApprovalWordsAreTheDigestsFirstFourWords) {
    const auto& text = vector("text.certificate");
    const auto words = CloudMessage::approvalWords("user-1", "dev-7", text.hex("signingKey"), text.hex("agreementKey"));
    ASSERT_EQ(words.size(), 4u);
    EXPECT_EQ(std::string(words[0]) + " " + std::string(words[1]) + " " + std::string(words[2]) + " " +
                  std::string(words[3]),
              vector("words").text("words"));
}

// Equal inputs must give different boxes that both open. Each of the four other contexts changes
// one field of the original, namely the workspace, the id, the kind or the flag, which shows that
// every one of them is bound to the box.
TEST(CloudSeal, BoxesAreFreshAndBoundToTheirContext) {
    const auto key = CloudSeal::newKey();
    const Bytes plaintext{1, 2, 3};
    const std::string context = CloudContext::record("ws", "id", "kind", true);
    const Bytes first = CloudSeal::seal(plaintext, key.bytes(), context);
    const Bytes second = CloudSeal::seal(plaintext, key.bytes(), context);
    EXPECT_NE(first, second);
    EXPECT_EQ(bytesOf(CloudSeal::open(first, key.bytes(), context)), plaintext);
    EXPECT_EQ(bytesOf(CloudSeal::open(second, key.bytes(), context)), plaintext);
    for (const std::string& other :
         {CloudContext::record("ws2", "id", "kind", true), CloudContext::record("ws", "id2", "kind", true),
          CloudContext::record("ws", "id", "kind2", true), CloudContext::record("ws", "id", "kind", false)}) {
        EXPECT_EQ(cryptoFailure([&] { CloudSeal::open(first, key.bytes(), other); }), invalidBox) << other;
    }
    Bytes altered = first;
    // A single flipped bit in the last byte is enough for the box to be rejected.
    altered.back() ^= 1;
    EXPECT_EQ(cryptoFailure([&] { CloudSeal::open(altered, key.bytes(), context); }), invalidBox);
}

TEST(CloudSeal, MalformedKeysAndBoxes) {
    const auto key = CloudSeal::newKey();
    const Bytes shortKey(16, 7);
    EXPECT_EQ(cryptoFailure([&] { CloudSeal::seal({}, shortKey, "c"); }), invalidKey);
    // The 40 zero bytes are no valid box either, so invalidKey shows that the key's length is
    // checked before the box is opened.
    EXPECT_EQ(cryptoFailure([&] { CloudSeal::open(Bytes(40), shortKey, "c"); }), invalidKey);
    EXPECT_EQ(cryptoFailure([&] { CloudSeal::open(Bytes(27), key.bytes(), "c"); }), invalidBox);
    EXPECT_EQ(cryptoFailure([&] { CloudSeal::wrap({}, Bytes(31), "c"); }), invalidKey);

    const AccountKeys device = AccountKeys::generate();
    const AccountKeys other = AccountKeys::generate();
    const Bytes wrapped = CloudSeal::wrap(Bytes(32, 9), device.agreementKey(), "ctx");
    // Wrapping 32 bytes gives 92, so a wrapped box is 60 bytes longer than its plaintext. The cuts
    // below to 32, 33 and 59 bytes are all shorter than even an empty plaintext would give, and
    // they must be refused as boxes without being read past their end.
    EXPECT_EQ(wrapped.size(), 92u);
    EXPECT_EQ(bytesOf(CloudSeal::unwrap(wrapped, device.agreementPrivateKey.bytes(), "ctx")), Bytes(32, 9));
    EXPECT_EQ(cryptoFailure([&] { CloudSeal::unwrap(wrapped, other.agreementPrivateKey.bytes(), "ctx"); }), invalidBox);
    EXPECT_EQ(cryptoFailure([&] { CloudSeal::unwrap(wrapped, device.agreementPrivateKey.bytes(), "other"); }),
              invalidBox);
    EXPECT_EQ(cryptoFailure([&] { CloudSeal::unwrap(Bytes(wrapped.begin(), wrapped.begin() + 32),
                                                    device.agreementPrivateKey.bytes(), "ctx"); }),
              invalidBox);
    for (const std::size_t size : {33u, 59u}) {
        EXPECT_EQ(cryptoFailure([&] { CloudSeal::unwrap(Bytes(wrapped.begin(), wrapped.begin() + long(size)),
                                                        device.agreementPrivateKey.bytes(), "ctx"); }),
                  invalidBox)
            << size;
    }
    // A private key of the wrong length is reported by unwrap() as invalidBox, unlike seal(),
    // open() and wrap(), which answer invalidKey.
    EXPECT_EQ(cryptoFailure([&] { CloudSeal::unwrap(wrapped, Bytes(31), "ctx"); }), invalidBox);
}

TEST(AccountKeys, CheckedKeysSignaturesAndJson) {
    const AccountKeys keys = AccountKeys::generate();
    EXPECT_EQ(keys.signingKey().size(), 32u);
    EXPECT_NE(keys, AccountKeys::generate());
    // Each half is checked for exactly 32 bytes: the first call has a short signing key, the
    // second a long agreement key.
    EXPECT_EQ(cryptoFailure([] { AccountKeys::fromKeys(Bytes(31), Bytes(32)); }), invalidKey);
    EXPECT_EQ(cryptoFailure([] { AccountKeys::fromKeys(Bytes(32), Bytes(33)); }), invalidKey);

    const Bytes signature = keys.sign("text");
    EXPECT_EQ(signature.size(), 64u);
    EXPECT_TRUE(SignedText::isValid(signature, "text", keys.signingKey()));
    EXPECT_FALSE(SignedText::isValid(signature, "texts", keys.signingKey()));
    // A public key of the wrong length makes the check answer false instead of throwing.
    EXPECT_FALSE(SignedText::isValid(signature, "text", Bytes(31)));

    const Json json = coding::encode(keys);
    EXPECT_EQ(json.size(), 2u);
    EXPECT_EQ(json.at("signingPrivateKey").get<std::string>(), base64::encode(keys.signingPrivateKey.bytes()));
    EXPECT_EQ(coding::decode<AccountKeys>(json), keys);
    // "AAAA" decodes to three bytes and the second entry is absent; the caller sees a
    // DecodingError here, not a CloudCryptoError.
    EXPECT_THROW(coding::decode<AccountKeys>(Json{{"signingPrivateKey", "AAAA"}}), DecodingError);
}

}  // namespace
}  // namespace vintrel
