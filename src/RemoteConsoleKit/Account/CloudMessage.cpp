/*
 * Builds the strings that the account engine uses as associated data, signs or hashes. Each
 * function puts a protocol label first, then its fields in a fixed order, and hands them to one
 * joining helper: contexts use "|" and messages use line feeds. Reordering the fields or changing
 * the words for a flag changes the bytes, so existing boxes no longer open and existing signatures
 * no longer verify.
 */
#include "RemoteConsoleKit/Account/CloudMessage.h"

#include <initializer_list>

#include "RemoteCrypto/Crypto.h"
#include "RemoteCrypto/MatchingWords.h"
#include "RemoteCrypto/ProtocolTexts.h"
#include "RemoteCrypto/SignedText.h"

namespace vintrel {

namespace {

// Puts the separator between parts, not after the last. An empty part keeps its place: "a", "",
// "b" with '|' gives "a||b".
std::string joined(std::initializer_list<std::string_view> parts, char separator) {
    std::string text;
    // A flag and not a test for empty text, since an empty first part must still be followed by a
    // separator.
    bool first = true;
    for (const std::string_view part : parts) {
        if (!first) text += separator;
        text += part;
        first = false;
    }
    return text;
}

std::string_view personalWord(bool personal) { return personal ? "personal" : "shared"; }

}  // namespace

std::string CloudContext::vault(std::string_view userID) {
    return joined({protocolTexts::cloudVaultLabel, userID}, '|');
}

std::string CloudContext::vaultKey(std::string_view userID, std::string_view kind, std::string_view ref) {
    return joined({protocolTexts::cloudVaultKeyLabel, userID, kind, ref}, '|');
}

std::string CloudContext::workspaceKey(std::string_view workspaceID, std::int64_t version) {
    // Temporaries made by SignedText::line live until the full expression ends, so the views in
    // the list stay valid while joined() copies them.
    return joined({protocolTexts::cloudWorkspaceKeyLabel, workspaceID, SignedText::line(version)}, '|');
}

std::string CloudContext::record(std::string_view workspaceID, std::string_view recordID, std::string_view kind,
                                 bool personal) {
    // Shares its label with CloudMessage::record but takes neither key version nor deletion state,
    // so the context stays the same across versions of one record.
    return joined({protocolTexts::cloudRecordLabel, workspaceID, recordID, kind, personalWord(personal)}, '|');
}

std::vector<std::string_view> CloudMessage::approvalWords(std::string_view userID, std::string_view deviceID,
                                                          Key signingKey, Key agreementKey) {
    // The signing key comes before the agreement key; swapping them on one console would give it a
    // different hash to draw words from.
    const std::string text = joined({protocolTexts::cloudDeviceWordsLabel, userID, deviceID,
                                     SignedText::line(signingKey), SignedText::line(agreementKey)},
                                    '\n');
    return MatchingWords::words(crypto::sha256(crypto::bytesOf(text)));
}

std::string CloudMessage::deviceCertificate(std::string_view userID, std::string_view deviceID, Key signingKey,
                                            Key agreementKey, std::int64_t issuedAt) {
    return joined({protocolTexts::cloudDeviceCertificateLabel, userID, deviceID, SignedText::line(signingKey),
                   SignedText::line(agreementKey), SignedText::line(issuedAt)},
                  '\n');
}

std::string CloudMessage::deviceBind(std::string_view userID, std::string_view deviceID, std::int64_t timestamp) {
    return joined({protocolTexts::cloudDeviceBindLabel, userID, deviceID, SignedText::line(timestamp)}, '\n');
}

std::string CloudMessage::record(std::string_view workspaceID, std::string_view recordID, std::string_view kind,
                                 bool personal, std::int64_t keyVersion, bool deleted, std::string_view ciphertext) {
    // Hashes the Base64 characters, not the bytes they decode to. A deletion hashes the empty
    // text, so the digest line is still there and the message keeps its eight lines.
    const auto digest = crypto::sha256(crypto::bytesOf(ciphertext));
    return joined({protocolTexts::cloudRecordLabel, workspaceID, recordID, kind, personalWord(personal),
                   SignedText::line(keyVersion), deleted ? "deleted" : "live", SignedText::line(digest)},
                  '\n');
}

}  // namespace vintrel
