/*
 * Signs a console in to the account service, opens or creates the account's sealed vault, and
 * manages the workspace keys, device certificates and revocation list that depend on it. The keys
 * form a chain: the vault key opens the vault, the member keys inside it unwrap the versioned
 * workspace keys and sign device certificates, and the workspace signing key vouches for
 * revocation lists. After sign-in, setup() tells the caller which step comes next; createVault,
 * recover and finishApproval each end with the vault's keys in the shared state and the workspace
 * key ensured. Methods that need those keys throw notReady or return early while they are absent.
 */
#include "RemoteConsoleKit/Account/CloudAccount.h"

#include <algorithm>
#include <chrono>

#include <openssl/crypto.h>

#include "RemoteConsoleKit/Account/CloudCryptoError.h"
#include "RemoteConsoleKit/Account/CloudError.h"
#include "RemoteConsoleKit/Account/CloudMessage.h"
#include "RemoteConsoleKit/Account/CloudSeal.h"
#include "RemoteConsoleKit/Account/SecretCoding.h"
#include "RemoteCrypto/SignedText.h"
#include "RemoteCrypto/WorkspaceGrant.h"

namespace vintrel {

namespace {

// Optimistic writes answered 409 are tried this many times in all.
constexpr int conflictAttempts = 3;

// Sealed vault contents; the JSON text holding the keys is wiped after use.
Bytes sealContents(const VaultContents& contents, std::span<const std::uint8_t> vaultKey, std::string_view userID) {
    // The context built from userID must be the one openContents builds, so both sides have to use
    // the same account id.
    std::string json = encodeJson(contents);
    Bytes box = CloudSeal::seal(crypto::bytesOf(json), vaultKey, CloudContext::vault(userID));
    // OPENSSL_cleanse rather than memset: a compiler may drop a plain memset on memory that is
    // about to be freed.
    OPENSSL_cleanse(json.data(), json.size());
    return box;
}

// A device's approval words, as the set-up and the device list keep them.
std::vector<std::string> approvalWordsOf(const std::string& userID, const std::string& deviceID,
                                         std::span<const std::uint8_t> signingKey,
                                         std::span<const std::uint8_t> agreementKey) {
    // The views are copied into owned strings, so the result does not depend on the storage behind
    // them.
    const std::vector<std::string_view> words = CloudMessage::approvalWords(userID, deviceID, signingKey, agreementKey);
    return {words.begin(), words.end()};
}

}  // namespace

// Gives the enumerator's own name. The switch has no default, so a compiler can warn when a new
// Code is added without a case here.
const char* CloudAccountError::what() const noexcept {
    switch (code_) {
    case Code::notReady: return "notReady";
    case Code::vaultExists: return "vaultExists";
    case Code::noVault: return "noVault";
    case Code::noRecoveryKeyOnFile: return "noRecoveryKeyOnFile";
    case Code::wrongRecoveryKey: return "wrongRecoveryKey";
    case Code::notApprovedYet: return "notApprovedYet";
    case Code::untrustedDevice: return "untrustedDevice";
    case Code::workspaceKeyMismatch: return "workspaceKeyMismatch";
    }
    // Reached only for a value outside the enumerators, which a cast could produce.
    return "CloudAccountError";
}

// Wall-clock time, since the value goes into signed messages that other machines read. It can step
// backwards when the system clock is adjusted, so it does not suit measuring durations.
std::int64_t CloudAccount::now() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// ---- Sign-in ----

QCoro::Task<CloudAccount> CloudAccount::signIn(std::shared_ptr<CloudTransport> transport, std::string token,
                                               std::string deviceName, std::optional<AccountState> previous) {
    // The token is not moved here because signInAs still needs it on the next line.
    CloudMe me = co_await CloudClient(transport, token).me();
    co_return co_await signInAs(std::move(transport), std::move(token), std::move(me), std::move(deviceName),
                                std::move(previous));
}

// Ends in one of two ways: the saved device is bound to the new token and its whole state carries
// over, or a new device is registered and nothing of `previous` is used. The caller must save the
// returned state, since a new device's private keys exist nowhere else.
QCoro::Task<CloudAccount> CloudAccount::signInAs(std::shared_ptr<CloudTransport> transport, std::string token,
                                                 CloudMe me, std::string deviceName,
                                                 std::optional<AccountState> previous) {
    // The token is not tied to a device yet, so this client carries no device id, unlike the one
    // client() builds.
    const CloudClient signing(transport, token);
    const std::optional<CloudWorkspace> personal = me.personalWorkspace();
    // Checked before any bind or registration, so an answer without a personal workspace leaves no
    // new device behind at the service.
    if (!personal) throw CloudError::invalidResponse();

    // A state saved for another user is passed over, as its device id and keys belong to that
    // other account.
    if (previous && previous->userID == me.user.id) {
        const std::int64_t timestamp = now();
        // Signing with the saved device key shows that this console still holds it. The signed
        // text and the request must carry the same timestamp, which is why it is read once.
        const Bytes signature =
            previous->deviceKeys.sign(CloudMessage::deviceBind(previous->userID, previous->deviceID, timestamp));
        // C++ forbids co_await inside a catch block, so the handler only notes the 404 and the
        // registration further down runs outside it.
        bool forgotten = false;
        try {
            co_await signing.bind(previous->deviceID, timestamp, signature);
        } catch (const CloudError& error) {
            // A device the service no longer knows registers anew.
            if (!error.isRefused(404)) throw;
            forgotten = true;
        }
        if (!forgotten) {
            // Device keys, vault key and workspace keys are kept as saved; only the profile and
            // the token come from this sign-in.
            AccountState state = std::move(*previous);
            state.email = me.user.email;
            state.name = me.user.name;
            state.token = std::move(token);
            co_return CloudAccount(std::move(state), std::move(transport));
        }
    }

    // The state built from here on holds no vault key or member keys. The console gets them later
    // through createVault, recover or finishApproval.
    AccountKeys keys = AccountKeys::generate();
    const CloudDevice device = co_await signing.registerDevice(std::move(deviceName), keys);
    AccountState state;
    state.email = me.user.email;
    state.name = me.user.name;
    state.token = std::move(token);
    state.userID = me.user.id;
    state.workspaceID = personal->id;
    state.deviceID = device.id;
    state.deviceKeys = std::move(keys);
    co_return CloudAccount(std::move(state), std::move(transport));
}

QCoro::Task<CloudAccount> CloudAccount::signInAmong(std::shared_ptr<CloudTransport> transport, std::string token,
                                                    std::string deviceName, std::vector<AccountState> candidates) {
    // The user has to be known before a candidate can be picked, so this request comes first and
    // its answer is handed on to signInAs.
    CloudMe me = co_await CloudClient(transport, token).me();
    std::optional<AccountState> previous;
    // The first match wins, so the order of the candidates matters: with states of users A, B, B
    // and B signed in, the second is resumed and the third ignored. With no match `previous` stays
    // empty and a new device is registered.
    for (AccountState& candidate : candidates) {
        if (candidate.userID == me.user.id) {
            previous = std::move(candidate);
            break;
        }
    }
    co_return co_await signInAs(std::move(transport), std::move(token), std::move(me), std::move(deviceName),
                                std::move(previous));
}

QCoro::Task<CloudAccount> CloudAccount::signInWithCode(std::shared_ptr<CloudTransport> transport, std::string email,
                                                       std::string code, std::optional<std::string> name,
                                                       std::string deviceName, std::optional<AccountState> previous) {
    // The code is exchanged through a client without a token, as the token is what this call
    // returns.
    std::string token = co_await CloudClient(transport).signIn(std::move(email), std::move(code), std::move(name));
    co_return co_await signIn(std::move(transport), std::move(token), std::move(deviceName), std::move(previous));
}

// ---- Vault ----

VaultContents CloudAccount::openContents(const CloudVault& vault, std::span<const std::uint8_t> vaultKey) const {
    // The order is decode, open, parse, compare; the contents are returned only after the last
    // check, so callers can adopt them without checking again.
    const std::optional<Bytes> box = base64::decode(vault.ciphertext);
    if (!box) throw CloudError::invalidResponse();
    const crypto::SecretBytes plaintext = CloudSeal::open(*box, vaultKey, CloudContext::vault(state.userID));
    VaultContents contents = decodeJson<VaultContents>(textOf(plaintext));
    // The sealed member key must be the one the service lists for the
    // account: a vault sealed by someone else is not opened as ours.
    const std::string sealedKey = base64::encode(contents.memberKeys.signingKey());
    // A vault listed without a member key is refused just like one with a different key. The
    // comparison is between Base64 texts, so the service must list the key in the same form
    // base64::encode writes.
    if (!vault.memberSigningKey || *vault.memberSigningKey != sealedKey) {
        throw CloudAccountError(CloudAccountError::Code::untrustedDevice);
    }
    return contents;
}

// Takes the member keys as an argument because createVault and recover certify this device before
// those keys are in the state. The same issuedAt goes into the signed text and the certificate;
// trustedSigningKeys rebuilds the text from the certificate and would reject a differing time.
CloudCertificate CloudAccount::certificate(const AccountKeys& member) const {
    const std::int64_t issuedAt = now();
    const Bytes signature = member.sign(CloudMessage::deviceCertificate(
        state.userID, state.deviceID, state.deviceKeys.signingKey(), state.deviceKeys.agreementKey(), issuedAt));
    return CloudCertificate{issuedAt, base64::encode(signature)};
}

// Sets the three values together so that they come from one vault. It checks nothing itself, so
// the contents must be freshly made or have passed openContents. The workspace signing key may be
// empty, which ensureWorkspaceKey fills in.
void CloudAccount::adoptContents(VaultContents contents, crypto::SecretBytes vaultKey) {
    state.vaultKey = std::move(vaultKey);
    state.memberKeys = std::move(contents.memberKeys);
    state.workspaceSigningKey = std::move(contents.workspaceSigningKey);
}

QCoro::Task<CloudAccount::Setup> CloudAccount::setup() const {
    // A console that already holds its keys gets its answer without a request.
    if (state.isReady()) co_return Setup{Setup::Kind::ready, {}};
    const std::optional<CloudVault> vault = co_await client().vault();
    if (!vault) co_return Setup{Setup::Kind::createVault, {}};
    // The words are computed from this device's id and public keys. devices() on an approving
    // console computes them from what the service lists, so equal words mean both see the same
    // keys.
    std::vector<std::string> words =
        approvalWordsOf(state.userID, state.deviceID, state.deviceKeys.signingKey(), state.deviceKeys.agreementKey());
    co_return Setup{Setup::Kind::approveOrRecover, std::move(words)};
}

// Makes all keys locally, sends the sealed vault with two copies of its key, and adopts the keys
// only once the service has accepted. The returned recovery key is not stored in the state, so
// losing the result loses that way back into the vault.
QCoro::Task<RecoveryKey> CloudAccount::createVault() {
    AccountKeys member = AccountKeys::generate();
    crypto::SecretBytes signingKey = WorkspaceKeys::newPrivateKey();
    crypto::SecretBytes vaultKey = CloudSeal::newKey();
    RecoveryKey recovery;

    // Copies of the member keys and signing key go into the box, since both are needed again for
    // adoptContents.
    const Bytes box = sealContents(VaultContents{member, signingKey}, vaultKey.bytes(), state.userID);
    std::vector<CloudWrappedKey> copies;
    // This copy is wrapped to the device's public agreement key. finishApproval rebuilds the same
    // context from user id, "device" and device id to open it.
    copies.push_back(CloudWrappedKey{
        "device", state.deviceID,
        base64::encode(CloudSeal::wrap(vaultKey.bytes(), state.deviceKeys.agreementKey(),
                                       CloudContext::vaultKey(state.userID, "device", state.deviceID)))});
    // This copy is sealed with a key taken from the recovery key. Both "recovery" strings are part
    // of the context and must match those in recover().
    copies.push_back(CloudWrappedKey{
        "recovery", "recovery",
        base64::encode(CloudSeal::seal(vaultKey.bytes(), recovery.wrappingKey().bytes(),
                                       CloudContext::vaultKey(state.userID, "recovery", "recovery")))});
    const CloudCertificate signedByMember = certificate(member);
    try {
        co_await client().createVault(box, member, std::move(copies), signedByMember);
    } catch (const CloudError& error) {
        // A 409 means that the account already has a vault, for instance from another console that
        // was quicker. The state is still untouched here.
        if (error.isRefused(409)) throw CloudAccountError(CloudAccountError::Code::vaultExists);
        throw;
    }
    // Must come before the next two calls: addWorkspaceKey throws notReady without member keys,
    // and ensureWorkspaceKey returns without doing anything.
    adoptContents(VaultContents{std::move(member), std::move(signingKey)}, std::move(vaultKey));
    co_await addWorkspaceKey();
    // The signing key is already in the state, so this call skips the vault loop and only
    // publishes the public key.
    co_await ensureWorkspaceKey();
    co_return recovery;
}

// Opens the vault with the recovery copy of its key, then certifies this device and gives it a
// copy of its own, so no other console has to approve it.
QCoro::Task<> CloudAccount::recover(RecoveryKey key) {
    const std::optional<CloudVault> vault = co_await client().vault();
    if (!vault) throw CloudAccountError(CloudAccountError::Code::noVault);
    std::optional<Bytes> copy;
    for (const CloudWrappedKey& wrapped : vault->keys) {
        if (wrapped.kind == "recovery") {
            copy = base64::decode(wrapped.ciphertext);
            break;
        }
    }
    // Covers both a vault without a recovery copy and one whose copy is not valid Base64, since
    // decode leaves `copy` empty.
    if (!copy) throw CloudAccountError(CloudAccountError::Code::noRecoveryKeyOnFile);
    crypto::SecretBytes vaultKey;
    // The try block holds just this step, so that failures of requests or of the vault box are not
    // reported as a wrong recovery key. A damaged copy does get that code, as the two cannot be
    // told apart here.
    try {
        vaultKey = CloudSeal::open(*copy, key.wrappingKey().bytes(),
                                   CloudContext::vaultKey(state.userID, "recovery", "recovery"));
    } catch (const std::exception&) {
        throw CloudAccountError(CloudAccountError::Code::wrongRecoveryKey);
    }
    // Runs before certify, so a vault that fails the member key check stops the recovery with
    // nothing sent.
    VaultContents contents = openContents(*vault, vaultKey.bytes());
    const CloudCertificate signedByMember = certificate(contents.memberKeys);
    const Bytes wrapped = CloudSeal::wrap(vaultKey.bytes(), state.deviceKeys.agreementKey(),
                                          CloudContext::vaultKey(state.userID, "device", state.deviceID));
    co_await client().certify(state.deviceID, signedByMember, wrapped);
    // Follows certify, so a refused request leaves the state as it was, and precedes
    // loadWorkspaceKeys, which needs the member keys.
    adoptContents(std::move(contents), std::move(vaultKey));
    co_await loadWorkspaceKeys();
    co_await ensureWorkspaceKey();
}

// Completes what approve() began on another console. No certify request is needed here, because
// approve() sent the certificate together with the wrapped vault key.
QCoro::Task<> CloudAccount::finishApproval() {
    const std::optional<CloudVault> vault = co_await client().vault();
    if (!vault) throw CloudAccountError(CloudAccountError::Code::noVault);
    std::optional<Bytes> copy;
    for (const CloudWrappedKey& wrapped : vault->keys) {
        // The vault lists copies for several holders, so both the kind and this device's id have
        // to match.
        if (wrapped.kind == "device" && wrapped.ref == state.deviceID) {
            copy = base64::decode(wrapped.ciphertext);
            break;
        }
    }
    // A copy that is not valid Base64 ends here too and looks like an approval still to come.
    if (!copy) throw CloudAccountError(CloudAccountError::Code::notApprovedYet);
    crypto::SecretBytes vaultKey = CloudSeal::unwrap(*copy, state.deviceKeys.agreementPrivateKey.bytes(),
                                                     CloudContext::vaultKey(state.userID, "device", state.deviceID));
    VaultContents contents = openContents(*vault, vaultKey.bytes());
    adoptContents(std::move(contents), std::move(vaultKey));
    co_await loadWorkspaceKeys();
    co_await ensureWorkspaceKey();
}

// ---- Workspace keys ----

QCoro::Task<> CloudAccount::addWorkspaceKey() {
    // Adds the next key version for the workspace and makes it current. The state changes only
    // after the service has accepted the version.
    if (!state.memberKeys) throw CloudAccountError(CloudAccountError::Code::notReady);
    // Versions count up from 1: a workspace without keys has version 0 and gets 1, one at version
    // 3 gets 4.
    const std::int64_t version = state.currentKeyVersion + 1;
    crypto::SecretBytes key = CloudSeal::newKey();
    // Wrapped to the member key rather than a device key, so each console that holds the vault can
    // unwrap it. The version is part of the context, so loadWorkspaceKeys must pass the version
    // the key was listed under.
    Bytes wrapped = CloudSeal::wrap(key.bytes(), state.memberKeys->agreementKey(),
                                    CloudContext::workspaceKey(state.workspaceID, version));
    std::vector<std::pair<std::string, Bytes>> copies;
    copies.emplace_back(state.userID, std::move(wrapped));
    co_await client().addWorkspaceKey(state.workspaceID, version, std::move(copies));
    // The map is keyed by the version as decimal text; recordKey looks it up in the same form.
    state.workspaceKeys.insert_or_assign(std::to_string(version), std::move(key));
    state.currentKeyVersion = version;
}

// Works in two stages: get a workspace signing key, from the vault or by adding one to it, then
// publish its public half once. Repeated calls are cheap, since both stages are skipped when
// already done.
QCoro::Task<> CloudAccount::ensureWorkspaceKey() {
    if (!state.vaultKey || !state.memberKeys) co_return;
    // The vault is read afresh on each pass, because a conflict means that someone else wrote it.
    // If that writer stored a signing key, it is adopted instead of a second one being made.
    for (int written = 0; !state.workspaceSigningKey;) {
        const std::optional<CloudVault> vault = co_await client().vault();
        if (!vault) throw CloudAccountError(CloudAccountError::Code::noVault);
        VaultContents contents = openContents(*vault, state.vaultKey->bytes());
        if (contents.workspaceSigningKey) {
            state.workspaceSigningKey = std::move(contents.workspaceSigningKey);
            break;
        }
        crypto::SecretBytes signingKey = WorkspaceKeys::newPrivateKey();
        // The contents just read are changed in this one field and written back whole, so the
        // member keys in the vault are preserved.
        contents.workspaceSigningKey = signingKey;
        const Bytes box = sealContents(contents, state.vaultKey->bytes(), state.userID);
        try {
            // Sends the version that was read, so the write is refused with 409 if the vault has
            // changed since.
            co_await client().putVault(box, vault->version);
            state.workspaceSigningKey = std::move(signingKey);
        } catch (const CloudError& error) {
            if (!error.isRefused(409)) throw;
            // Counts conflicts: after the first and second the loop reads and tries again, and the
            // third makes written equal to 3 and throws.
            if (++written == conflictAttempts) throw CloudError::refused(409, "conflict");
        }
    }
    Bytes publicKey = WorkspaceKeys::publicKey(state.workspaceSigningKey->bytes());
    // The key published last is remembered, so an unchanged key costs no request.
    if (state.publishedWorkspaceKey == publicKey) co_return;
    try {
        co_await client().putWorkspaceKey(state.workspaceID, publicKey);
    } catch (const CloudError& error) {
        // Only a 409 with this code becomes workspaceKeyMismatch; other refusals, other 409
        // answers included, pass on unchanged.
        if (error.isRefused(409) && error.code() == "key_exists") {
            throw CloudAccountError(CloudAccountError::Code::workspaceKeyMismatch);
        }
        throw;
    }
    // Set last, so that a failed publication is attempted again by the next call.
    state.publishedWorkspaceKey = std::move(publicKey);
}

// Merges the listed keys into those already held: listed versions are replaced, and versions
// absent from the list stay.
QCoro::Task<> CloudAccount::loadWorkspaceKeys() {
    if (!state.memberKeys) throw CloudAccountError(CloudAccountError::Code::notReady);
    const CloudWorkspaceKeys listed = co_await client().workspaceKeys(state.workspaceID);
    for (const CloudWorkspaceKeys::Key& entry : listed.keys) {
        const std::optional<Bytes> box = base64::decode(entry.ciphertext);
        if (!box) continue;
        try {
            state.workspaceKeys.insert_or_assign(
                std::to_string(entry.version),
                CloudSeal::unwrap(*box, state.memberKeys->agreementPrivateKey.bytes(),
                                  CloudContext::workspaceKey(state.workspaceID, entry.version)));
        } catch (const std::exception&) {
            // A version this member cannot open is left out.
        }
    }
    // Taken from the service even if that version could not be opened above. In that case write()
    // finds no key for a shared record and throws notReady.
    state.currentKeyVersion = listed.currentVersion;
    // Zero means that the workspace has no key yet. The line above has just set the state to 0, so
    // addWorkspaceKey creates version 1.
    if (listed.currentVersion == 0) co_await addWorkspaceKey();
}

// Builds the map in two passes: first the devices with a valid member signature, then the removal
// of revoked keys. `lastKnown` is not verified here, so it must be a list that revocations() or
// publishRevocation() returned.
QCoro::Task<std::map<std::string, Bytes>> CloudAccount::trustedSigningKeys(std::optional<RevocationList> lastKnown) const {
    if (!state.memberKeys) throw CloudAccountError(CloudAccountError::Code::notReady);
    const std::vector<CloudDevice> devices = co_await client().devices();
    const Bytes memberKey = state.memberKeys->signingKey();
    std::map<std::string, Bytes> trusted;
    for (const CloudDevice& device : devices) {
        if (!device.certificate) continue;
        const auto signingKey = base64::decode(device.signingKey);
        const auto agreementKey = base64::decode(device.agreementKey);
        const auto signature = base64::decode(device.certificate->signature);
        if (!signingKey || !agreementKey || !signature) continue;
        // The text is rebuilt from the listed values, so a changed id, key or issue time no longer
        // fits the signature and the device is left out.
        const std::string text = CloudMessage::deviceCertificate(state.userID, device.id, *signingKey, *agreementKey,
                                                                 device.certificate->issuedAt);
        if (!SignedText::isValid(*signature, text, memberKey)) continue;
        trusted.insert_or_assign(device.id, *signingKey);
    }
    // A revoked device signs nothing we accept, even while the service
    // still lists it with its certificate. A list that cannot be read, or an
    // older one, must not make a revoked device trusted again: the newest
    // verified list this console holds stands in for it.
    std::optional<RevocationList> read;
    try {
        // An empty result, for a list that does not verify, is treated like a failed request:
        // `lastKnown` takes its place.
        read = co_await revocations();
    } catch (const CloudError& error) {
        if (error.kind() == CloudError::Kind::unauthenticated) throw;
    } catch (const std::exception&) {
    }
    // On equal sequences the list just read is used: 5 held against 4 read picks the held one, 5
    // against 5 the read one. With neither, no device is removed.
    const bool lastIsNewer = lastKnown && (!read || lastKnown->sequence > read->sequence);
    const std::optional<RevocationList>& revoked = lastIsNewer ? lastKnown : read;
    if (revoked) {
        // Compares signing keys, not device ids, so a revoked key stays out under whichever id it
        // is listed.
        std::erase_if(trusted, [&](const auto& entry) {
            return std::find(revoked->revokedKeys.begin(), revoked->revokedKeys.end(), entry.second) !=
                   revoked->revokedKeys.end();
        });
    }
    co_return trusted;
}

// ---- Devices, revocations, Macs ----

QCoro::Task<std::vector<CloudDeviceEntry>> CloudAccount::devices() const {
    std::vector<CloudDevice> listed = co_await client().devices();
    // A stable sort keeps the service's order among devices with the same creation time.
    std::stable_sort(listed.begin(), listed.end(),
                     [](const CloudDevice& a, const CloudDevice& b) { return a.createdAt > b.createdAt; });
    std::vector<CloudDeviceEntry> entries;
    entries.reserve(listed.size());
    for (CloudDevice& device : listed) {
        std::vector<std::string> words;
        const auto signingKey = base64::decode(device.signingKey);
        const auto agreementKey = base64::decode(device.agreementKey);
        // A device whose keys cannot be decoded stays in the list with no words. The words must be
        // made before the device is moved into its entry.
        if (signingKey && agreementKey) words = approvalWordsOf(state.userID, device.id, *signingKey, *agreementKey);
        entries.push_back(CloudDeviceEntry{std::move(device), std::move(words)});
    }
    co_return entries;
}

QCoro::Task<> CloudAccount::approve(CloudDevice device) const {
    // Signing the certificate takes the member keys and wrapping takes the vault key, so a console
    // without both cannot approve.
    if (!state.memberKeys || !state.vaultKey) throw CloudAccountError(CloudAccountError::Code::notReady);
    const auto signingKey = base64::decode(device.signingKey);
    const auto agreementKey = base64::decode(device.agreementKey);
    if (!signingKey || !agreementKey) throw CloudError::invalidResponse();
    const std::int64_t issuedAt = now();
    // Signs the keys in the record passed in, so the caller must pass the very entry whose
    // approval words were compared.
    const Bytes signature = state.memberKeys->sign(
        CloudMessage::deviceCertificate(state.userID, device.id, *signingKey, *agreementKey, issuedAt));
    // Wrapped to the waiting device's agreement key under that device's id, which is what
    // finishApproval expects when it runs there.
    Bytes wrapped = CloudSeal::wrap(state.vaultKey->bytes(), *agreementKey,
                                    CloudContext::vaultKey(state.userID, "device", device.id));
    // Named rather than a temporary in the awaited call: g++ 12 destroys
    // such a temporary twice.
    CloudCertificate signedByMember{issuedAt, base64::encode(signature)};
    co_await client().certify(device.id, std::move(signedByMember), std::move(wrapped));
}

QCoro::Task<std::optional<RevocationList>> CloudAccount::revoke(CloudDevice device) const {
    // The list the caller showed may be stale: a device approved since, here
    // or elsewhere, may hold the vault key and must reach the Macs' list.
    const std::vector<CloudDevice> listed = co_await client().devices();
    const auto fresh = std::find_if(listed.begin(), listed.end(), [&](const CloudDevice& d) { return d.id == device.id; });
    // A device no longer listed keeps the caller's copy, and the revoke request below is still
    // sent for it.
    if (fresh != listed.end()) device = *fresh;
    std::optional<RevocationList> published;
    const auto signingKey = base64::decode(device.signingKey);
    // Without the workspace signing key this console cannot sign a list. The service is still
    // asked to revoke, and the caller gets no list back.
    if (device.status == "active" && signingKey && state.workspaceSigningKey) {
        std::vector<Bytes> adding{*signingKey};
        // Publishing comes first: if it throws, the service has not yet been asked to revoke, and
        // the whole call can be repeated.
        published = co_await publishRevocation(std::move(adding));
    }
    co_await client().revoke(device.id);
    co_return published;
}

// Reads the current list, signs a successor that includes `adding`, and stores it, starting over
// when another console has published in between.
QCoro::Task<RevocationList> CloudAccount::publishRevocation(std::vector<Bytes> adding) const {
    const std::optional<WorkspaceCredentials> credentials = state.workspaceCredentials("", now());
    if (!credentials) throw CloudAccountError(CloudAccountError::Code::notReady);
    for (int attempt = 1;; ++attempt) {
        // Read again on each attempt, since a stale sequence means that the list used last time
        // has been replaced.
        const std::optional<RevocationList> current = co_await revocations();
        RevocationList list = credentials->revocations(current, adding);
        bool stale = false;
        try {
            co_await client().putRevocations(state.workspaceID, list);
        } catch (const CloudError& error) {
            // Only a stale sequence is worth another try, on attempts 1 and 2. The third one
            // throws, as does any other error at once.
            if (!(error.isRefused(409) && error.code() == "stale_sequence") || attempt == conflictAttempts) throw;
            stale = true;
        }
        if (!stale) co_return list;
    }
}

// Request errors are thrown, while a list that is absent, malformed or wrongly signed gives an
// empty result. Callers therefore cannot tell "no list" from "a list that does not verify".
QCoro::Task<std::optional<RevocationList>> CloudAccount::revocations() const {
    const CloudRevocations listed = co_await client().revocations(state.workspaceID);
    if (listed.sequence < 1 || !listed.signature || !state.workspaceSigningKey) co_return std::nullopt;
    std::optional<Bytes> signature = base64::decode(*listed.signature);
    if (!signature) co_return std::nullopt;
    RevocationList list;
    list.workspaceID = state.workspaceID;
    list.sequence = listed.sequence;
    for (const std::string& text : listed.revokedKeys) {
        // A key that is not valid Base64 is dropped, and the signature check below judges the list
        // as rebuilt without it.
        if (auto key = base64::decode(text)) list.revokedKeys.push_back(std::move(*key));
    }
    list.signature = std::move(*signature);
    // Derived from the private key this console holds, so the check does not depend on a public
    // key supplied by the service.
    const Bytes workspaceKey = WorkspaceKeys::publicKey(state.workspaceSigningKey->bytes());
    if (!list.isValid(state.workspaceID, workspaceKey)) co_return std::nullopt;
    co_return list;
}

QCoro::Task<> CloudAccount::upload(MacClaim claim) const {
    // A claim for another workspace is skipped without an error, so returning normally does not
    // tell the caller that it was sent.
    if (claim.workspaceID != state.workspaceID) co_return;
    // Only a claim the Mac itself signed reaches the service.
    if (!claim.isValid()) co_return;
    co_await client().claimMac(state.workspaceID, claim);
}

QCoro::Task<> CloudAccount::removeClaim(Bytes macKey) const {
    // The service is given the hex SHA-256 digest of the Mac's key to name the claim, not the key
    // itself.
    co_await client().deleteMac(state.workspaceID, Digest::sha256Hex(macKey));
}

}  // namespace vintrel
