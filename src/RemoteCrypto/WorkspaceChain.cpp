#include "RemoteCrypto/WorkspaceChain.h"

#include <algorithm>

#include "RemoteCrypto/ProtocolTexts.h"
#include "RemoteCrypto/SignedText.h"
#include "RemoteCrypto/WorkspaceError.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

namespace {

[[noreturn]] void refuse(WorkspaceError::Code code) { throw WorkspaceError(code); }

bool equalBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace

// ---- MemberCertificate ----

std::string MemberCertificate::message(std::string_view workspaceID, std::string_view memberID,
                                       std::span<const std::uint8_t> signingKey, WorkspaceRole role,
                                       std::int64_t issuedAt) {
    return SignedText::compose({protocolTexts::memberLabel, workspaceID, memberID, SignedText::line(signingKey),
                                rawValue(role), SignedText::line(issuedAt)});
}

std::string MemberCertificate::signedMessage() const {
    return message(workspaceID, memberID, signingKey, role, issuedAt);
}

MemberCertificate MemberCertificate::issue(std::string workspaceID, std::string memberID, Bytes signingKey,
                                           WorkspaceRole role, std::int64_t issuedAt,
                                           std::span<const std::uint8_t> issuerPrivateKey) {
    MemberCertificate certificate{std::move(workspaceID), std::move(memberID), std::move(signingKey), role, issuedAt, {}};
    certificate.signature = SignedText::sign(certificate.signedMessage(), issuerPrivateKey);
    return certificate;
}

// ---- DeviceCertificate ----

std::string DeviceCertificate::message(std::string_view workspaceID, std::string_view memberID,
                                       std::string_view deviceID, std::span<const std::uint8_t> signingKey,
                                       std::string_view name, std::int64_t issuedAt) {
    return SignedText::compose({protocolTexts::deviceLabel, workspaceID, memberID, deviceID,
                                SignedText::line(signingKey), name, SignedText::line(issuedAt)});
}

std::string DeviceCertificate::signedMessage() const {
    return message(workspaceID, memberID, deviceID, signingKey, name, issuedAt);
}

DeviceCertificate DeviceCertificate::issue(std::string workspaceID, std::string memberID, std::string deviceID,
                                           Bytes signingKey, std::string name, std::int64_t issuedAt,
                                           std::span<const std::uint8_t> memberPrivateKey) {
    std::replace(name.begin(), name.end(), '\r', ' ');
    std::replace(name.begin(), name.end(), '\n', ' ');
    DeviceCertificate certificate{std::move(workspaceID), std::move(memberID), std::move(deviceID), std::move(signingKey),
                                  std::move(name),        issuedAt,            {}};
    certificate.signature = SignedText::sign(certificate.signedMessage(), memberPrivateKey);
    return certificate;
}

// ---- WorkspaceChain ----

WorkspaceRole WorkspaceChain::verify(std::string_view workspaceID, std::span<const std::uint8_t> workspaceKey,
                                     std::span<const std::uint8_t> deviceKey, const std::set<Bytes>& revoked) const {
    if (members.empty()) refuse(WorkspaceError::Code::invalidSignature);
    if (members.size() > 2) refuse(WorkspaceError::Code::chainTooLong);

    const auto isRevoked = [&revoked](const Bytes& key) { return revoked.contains(key); };

    std::span<const std::uint8_t> issuerKey = workspaceKey;
    for (std::size_t index = 0; index < members.size(); ++index) {
        const MemberCertificate& member = members[index];
        if (member.workspaceID != workspaceID) refuse(WorkspaceError::Code::wrongWorkspace);
        if (index == 1 && (!mayCertifyMembers(members[0].role) || member.role == WorkspaceRole::owner)) {
            refuse(WorkspaceError::Code::issuerMayNotCertify);
        }
        if (!SignedText::isValid(member.signature, member.signedMessage(), issuerKey)) {
            refuse(WorkspaceError::Code::invalidSignature);
        }
        if (isRevoked(member.signingKey)) refuse(WorkspaceError::Code::revoked);
        issuerKey = member.signingKey;
    }

    const MemberCertificate& last = members.back();
    if (device.workspaceID != workspaceID) refuse(WorkspaceError::Code::wrongWorkspace);
    if (device.memberID != last.memberID) refuse(WorkspaceError::Code::wrongDevice);
    if (!equalBytes(device.signingKey, deviceKey)) refuse(WorkspaceError::Code::wrongDevice);
    if (!SignedText::isValid(device.signature, device.signedMessage(), last.signingKey)) {
        refuse(WorkspaceError::Code::invalidSignature);
    }
    if (isRevoked(device.signingKey)) refuse(WorkspaceError::Code::revoked);
    return last.role;
}

// ---- JSON ----

constexpr auto memberCertificateFields = coding::fields(
    coding::member("workspaceID", &MemberCertificate::workspaceID),
    coding::member("memberID", &MemberCertificate::memberID),
    coding::member("signingKey", &MemberCertificate::signingKey),
    coding::member("role", &MemberCertificate::role),
    coding::member("issuedAt", &MemberCertificate::issuedAt),
    coding::member("signature", &MemberCertificate::signature));

void to_json(Json& json, const MemberCertificate& value) {
    coding::encodeFields(json, value, memberCertificateFields);
}
void from_json(const Json& json, MemberCertificate& value) {
    coding::decodeFields(json, value, memberCertificateFields);
}

constexpr auto deviceCertificateFields = coding::fields(
    coding::member("workspaceID", &DeviceCertificate::workspaceID),
    coding::member("memberID", &DeviceCertificate::memberID),
    coding::member("deviceID", &DeviceCertificate::deviceID),
    coding::member("signingKey", &DeviceCertificate::signingKey),
    coding::member("name", &DeviceCertificate::name),
    coding::member("issuedAt", &DeviceCertificate::issuedAt),
    coding::member("signature", &DeviceCertificate::signature));

void to_json(Json& json, const DeviceCertificate& value) {
    coding::encodeFields(json, value, deviceCertificateFields);
}
void from_json(const Json& json, DeviceCertificate& value) {
    coding::decodeFields(json, value, deviceCertificateFields);
}

constexpr auto workspaceChainFields = coding::fields(
    coding::member("members", &WorkspaceChain::members),
    coding::member("device", &WorkspaceChain::device));

void to_json(Json& json, const WorkspaceChain& value) { coding::encodeFields(json, value, workspaceChainFields); }
void from_json(const Json& json, WorkspaceChain& value) { coding::decodeFields(json, value, workspaceChainFields); }

}  // namespace vintrel
