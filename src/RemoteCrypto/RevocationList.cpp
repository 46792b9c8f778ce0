#include "RemoteCrypto/RevocationList.h"

#include <algorithm>

#include "RemoteCrypto/ProtocolTexts.h"
#include "RemoteCrypto/SignedText.h"
#include "RemoteCrypto/WorkspaceError.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

namespace {

// Base64 texts in ascending byte order ('+' < '/' < digits < '=' < capitals < small letters).
std::vector<std::string> sortedTexts(const std::vector<Bytes>& keys) {
    std::vector<std::string> texts;
    texts.reserve(keys.size());
    for (const Bytes& key : keys) texts.push_back(base64::encode(key));
    std::sort(texts.begin(), texts.end());
    return texts;
}

}  // namespace

std::string RevocationList::message(std::string_view workspaceID, std::int64_t sequence,
                                    const std::vector<Bytes>& revokedKeys) {
    std::string keysLine;
    for (const std::string& text : sortedTexts(revokedKeys)) {
        if (!keysLine.empty()) keysLine.push_back(',');
        keysLine += text;
    }
    return SignedText::compose({protocolTexts::revocationLabel, workspaceID, SignedText::line(sequence), keysLine});
}

RevocationList RevocationList::issue(std::string workspaceID, std::int64_t sequence, std::vector<Bytes> revokedKeys,
                                     std::span<const std::uint8_t> workspacePrivateKey) {
    // Base64 text order is not byte order ("+" stands for 62 yet sorts
    // first), so order by the texts the keys line uses.
    std::vector<std::pair<std::string, Bytes>> keyed;
    keyed.reserve(revokedKeys.size());
    for (Bytes& key : revokedKeys) keyed.emplace_back(base64::encode(key), std::move(key));
    std::sort(keyed.begin(), keyed.end());
    keyed.erase(std::unique(keyed.begin(), keyed.end()), keyed.end());

    RevocationList list{std::move(workspaceID), sequence, {}, {}};
    for (auto& entry : keyed) list.revokedKeys.push_back(std::move(entry.second));
    list.signature = SignedText::sign(message(list.workspaceID, list.sequence, list.revokedKeys), workspacePrivateKey);
    return list;
}

bool RevocationList::isValid(std::string_view expectedWorkspaceID, std::span<const std::uint8_t> workspaceKey) const {
    if (workspaceID != expectedWorkspaceID || sequence < 1) return false;
    try {
        return SignedText::isValid(signature, message(workspaceID, sequence, revokedKeys), workspaceKey);
    } catch (const WorkspaceError&) {
        return false;
    }
}

constexpr auto revocationListFields = coding::fields(
    coding::member("workspaceID", &RevocationList::workspaceID),
    coding::member("sequence", &RevocationList::sequence),
    coding::member("revokedKeys", &RevocationList::revokedKeys),
    coding::member("signature", &RevocationList::signature));

void to_json(Json& json, const RevocationList& value) { coding::encodeFields(json, value, revocationListFields); }
void from_json(const Json& json, RevocationList& value) { coding::decodeFields(json, value, revocationListFields); }

}  // namespace vintrel
