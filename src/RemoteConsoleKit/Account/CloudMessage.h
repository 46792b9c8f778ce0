#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The associated-data strings that bind a sealed box to its slot, and the
// texts that are signed or hashed. Every console must build them byte for
// byte alike: a context is its label and the fields, each after a "|"; a
// text is its label and the fields on lines joined by single line feeds,
// keys as padded Base64 of their raw bytes, integers in plain decimal.
namespace vintrel::CloudContext {

std::string vault(std::string_view userID);
std::string vaultKey(std::string_view userID, std::string_view kind, std::string_view ref);
std::string workspaceKey(std::string_view workspaceID, std::int64_t version);
std::string record(std::string_view workspaceID, std::string_view recordID, std::string_view kind, bool personal);

}  // namespace vintrel::CloudContext

namespace vintrel::CloudMessage {

using Key = std::span<const std::uint8_t>;

// The four words two consoles compare before one approves the other.
std::vector<std::string_view> approvalWords(std::string_view userID, std::string_view deviceID, Key signingKey,
                                            Key agreementKey);
// The text the member key signs to certify a device.
std::string deviceCertificate(std::string_view userID, std::string_view deviceID, Key signingKey, Key agreementKey,
                              std::int64_t issuedAt);
// The text a device signs to attach itself to a new session.
std::string deviceBind(std::string_view userID, std::string_view deviceID, std::int64_t timestamp);
// The text the writing device signs for one record version. The ciphertext
// is the Base64 text that travels (empty for a deletion); its SHA-256 stands
// in the text.
std::string record(std::string_view workspaceID, std::string_view recordID, std::string_view kind, bool personal,
                   std::int64_t keyVersion, bool deleted, std::string_view ciphertext);

}  // namespace vintrel::CloudMessage
