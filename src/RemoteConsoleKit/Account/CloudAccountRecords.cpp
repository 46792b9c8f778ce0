/*
 * Seals and signs settings records for the service, and mirrors the service's feed into a
 * SyncStore. write() and readRecord() are counterparts that must build the same signed text and
 * the same sealing context. pull() checks each record against the trusted device keys, stores what
 * opens, and defers what lacks a signer or key so that a later pull can go back for it. push()
 * writes one record on top of the version the store knows and rebases it on a conflict. Both
 * replace a store that belongs to another workspace with an empty one.
 */
#include <algorithm>

#include "RemoteConsoleKit/Account/CloudAccount.h"
#include "RemoteConsoleKit/Account/CloudError.h"
#include "RemoteConsoleKit/Account/CloudMessage.h"
#include "RemoteConsoleKit/Account/CloudSeal.h"
#include "RemoteCrypto/ProtocolTexts.h"
#include "RemoteCrypto/SignedText.h"

// The record side of the account engine: sealed, signed settings records and
// the store that mirrors them.
namespace vintrel {

namespace {

// Counts the first write too, so a conflict leads to at most two more.
constexpr int recordWriteAttempts = 3;

// A store with no workspace id counts as foreign and is reset by the callers.
bool sameWorkspace(const SyncStore& store, const std::string& workspaceID) {
    return store.workspaceID && *store.workspaceID == workspaceID;
}

// An emptied map is reset as well, so that "nothing deferred" is stored in one form only.
void forgetDeferred(SyncStore& store, const std::string& id) {
    if (!store.deferred) return;
    store.deferred->erase(id);
    if (store.deferred->empty()) store.deferred.reset();
}

}  // namespace

// Personal records share one key derived from the vault key, whatever keyVersion says; shared
// records use the workspace key of exactly that version. Empty means that this console lacks the
// key.
std::optional<crypto::SecretBytes> CloudAccount::recordKey(bool personal, std::int64_t keyVersion) const {
    if (personal) {
        if (!state.vaultKey) return std::nullopt;
        return CloudSeal::derive(state.vaultKey->bytes(), protocolTexts::cloudPersonalRecordLabel);
    }
    const auto key = state.workspaceKeys.find(std::to_string(keyVersion));
    if (key == state.workspaceKeys.end()) return std::nullopt;
    return key->second;
}

CloudRecordWrite CloudAccount::write(const std::string& id, const std::string& kind, bool personal,
                                     const std::optional<Bytes>& payload, std::int64_t baseVersion) const {
    const std::int64_t keyVersion = personal ? 0 : state.currentKeyVersion;
    std::string ciphertext;
    // A deletion carries no ciphertext, so it needs no key and works even where sealing would
    // throw notReady.
    if (payload) {
        const std::optional<crypto::SecretBytes> key = recordKey(personal, keyVersion);
        if (!key) throw CloudAccountError(CloudAccountError::Code::notReady);
        ciphertext = base64::encode(
            CloudSeal::seal(*payload, key->bytes(), CloudContext::record(state.workspaceID, id, kind, personal)));
    }
    const bool deleted = !payload;
    // The signature covers the ciphertext and the deleted flag but not baseVersion, which serves
    // only to detect conflicts.
    const Bytes signature = state.deviceKeys.sign(
        CloudMessage::record(state.workspaceID, id, kind, personal, keyVersion, deleted, ciphertext));
    return CloudRecordWrite{kind, personal, deleted, baseVersion, keyVersion, std::move(ciphertext),
                            base64::encode(signature)};
}

std::variant<SyncStore::Entry, CloudAccount::Unread> CloudAccount::readRecord(
    const CloudRecord& record, const std::map<std::string, Bytes>& trusted) const {
    // The signer and signature are checked before anything is opened. Unread tells pull() what to
    // do: an unknown signer or absent key may turn up later, while an invalid record is given up.
    const auto signer = trusted.find(record.deviceId);
    if (signer == trusted.end()) return Unread::unknownSigner;
    const std::optional<Bytes> signature = base64::decode(record.signature);
    if (!signature) return Unread::invalid;
    const std::string text = CloudMessage::record(state.workspaceID, record.id, record.kind, record.personal,
                                                  record.keyVersion, record.deleted, record.ciphertext);
    if (!SignedText::isValid(*signature, text, signer->second)) return Unread::invalid;
    // Returned before the key lookup, so a signed deletion takes effect even on a console without
    // the record's key.
    if (record.deleted) return SyncStore::Entry{record.kind, record.personal, record.version, true, std::nullopt};
    const std::optional<crypto::SecretBytes> key = recordKey(record.personal, record.keyVersion);
    if (!key) return Unread::noKey;
    const std::optional<Bytes> box = base64::decode(record.ciphertext);
    if (!box) return Unread::invalid;
    try {
        const crypto::SecretBytes opened = CloudSeal::open(
            *box, key->bytes(), CloudContext::record(state.workspaceID, record.id, record.kind, record.personal));
        return SyncStore::Entry{record.kind, record.personal, record.version, false,
                                Bytes(opened.bytes().begin(), opened.bytes().end())};
    } catch (const std::exception&) {
        return Unread::invalid;
    }
}

std::optional<SyncStore::Entry> CloudAccount::read(const CloudRecord& record,
                                                   const std::map<std::string, Bytes>& trusted) const {
    auto outcome = readRecord(record, trusted);
    if (auto* entry = std::get_if<SyncStore::Entry>(&outcome)) return std::move(*entry);
    return std::nullopt;
}

QCoro::Task<std::set<std::string>> CloudAccount::pull(SyncStore& store, std::optional<RevocationList> lastKnown) {
    if (!state.vaultKey || !state.memberKeys) throw CloudAccountError(CloudAccountError::Code::notReady);
    // Entries and cursor of another workspace mean nothing here, so the feed is read from the
    // start.
    if (!sameWorkspace(store, state.workspaceID)) store = SyncStore(state.workspaceID);
    std::map<std::string, Bytes> trusted = co_await trustedSigningKeys(lastKnown);

    // Records left out earlier are read again once their signer and key are known.
    if (store.deferred) {
        const bool needsKeys = std::any_of(store.deferred->begin(), store.deferred->end(), [&](const auto& d) {
            return !d.second.personal && !state.workspaceKeys.contains(std::to_string(d.second.keyVersion));
        });
        if (needsKeys) co_await loadWorkspaceKeys();
        std::optional<std::int64_t> from;
        for (auto it = store.deferred->begin(); it != store.deferred->end();) {
            const SyncStore::Deferred& d = it->second;
            if (trusted.contains(d.deviceId) && recordKey(d.personal, d.keyVersion)) {
                // The feed is asked for changes after the cursor, so reading a record again means
                // starting one before it. Deferred records at 12 and 9 give 11, then 8.
                from = std::min(from.value_or(d.seq - 1), d.seq - 1);
                // Erased in advance; the loop below defers the record again if it still cannot be
                // read.
                it = store.deferred->erase(it);
            } else {
                ++it;
            }
        }
        if (store.deferred->empty()) store.deferred.reset();
        // The cursor only moves back here: at 20 with from 8 it becomes 8, and at 5 it stays 5.
        if (from) store.cursor = std::max<std::int64_t>(0, std::min(store.cursor, *from));
    }

    std::set<std::string> changed;
    int restarts = 0;
    for (;;) {
        CloudRecordPage page;
        bool resync = false;
        try {
            page = co_await client().records(state.workspaceID, store.cursor);
        } catch (const CloudError& error) {
            // Three restarts are allowed, and a fourth 410 in the same pull is passed to the
            // caller.
            if (error.kind() != CloudError::Kind::resyncRequired || restarts == resyncLimit) throw;
            resync = true;
        }
        if (resync) {
            ++restarts;
            // Drops entries and deferred records too, since the feed is now read again from the
            // beginning.
            store = SyncStore(state.workspaceID);
            continue;
        }
        const bool needsKeys = std::any_of(page.records.begin(), page.records.end(), [&](const CloudRecord& r) {
            return !r.personal && !state.workspaceKeys.contains(std::to_string(r.keyVersion));
        });
        if (needsKeys) co_await loadWorkspaceKeys();
        for (const CloudRecord& record : page.records) {
            // The signer may have been approved after the map was built, so the map is fetched
            // anew before the record is judged.
            if (!trusted.contains(record.deviceId)) trusted = co_await trustedSigningKeys(lastKnown);
            auto outcome = readRecord(record, trusted);
            if (auto* entry = std::get_if<SyncStore::Entry>(&outcome)) {
                store.entries.insert_or_assign(record.id, std::move(*entry));
                forgetDeferred(store, record.id);
                changed.insert(record.id);
            } else if (std::get<Unread>(outcome) == Unread::invalid) {
                // An older entry for the same id stays in the store; only the wait for this record
                // ends.
                forgetDeferred(store, record.id);
            } else {
                if (!store.deferred) store.deferred.emplace();
                store.deferred->insert_or_assign(
                    record.id, SyncStore::Deferred{record.seq, record.deviceId, record.personal, record.keyVersion});
            }
        }
        // A feed that says "more" without moving on would hold the pass, and
        // a sign-out waiting for it, for ever.
        if (page.more && page.cursor <= store.cursor) throw CloudError::invalidResponse();
        // Moved after the whole page is handled, so an error in the middle makes the next pull
        // read this page again.
        store.cursor = page.cursor;
        if (!page.more) break;
    }
    co_return changed;
}

QCoro::Task<> CloudAccount::push(std::string id, std::string kind, bool personal, std::optional<Bytes> payload,
                                 SyncStore& store) const {
    if (!sameWorkspace(store, state.workspaceID)) store = SyncStore(state.workspaceID);
    const auto known = store.entries.find(id);
    // Zero is the base version for a record this store has not seen.
    std::int64_t baseVersion = known == store.entries.end() ? 0 : known->second.version;
    for (int attempt = 1;; ++attempt) {
        CloudRecordWrite request = write(id, kind, personal, payload, baseVersion);
        const CloudClient::WriteResult result = co_await client().putRecord(state.workspaceID, id, std::move(request));
        if (result.kind == CloudClient::WriteResult::Kind::written) {
            // If the answer holds no record, the new version is taken to be one above the base:
            // base 4 gives 5.
            const std::int64_t version = result.record ? result.record->version : baseVersion + 1;
            const bool deleted = !payload;
            store.entries.insert_or_assign(id, SyncStore::Entry{kind, personal, version, deleted, std::move(payload)});
            co_return;
        }
        // Without the service's record there is no version to rebase on, so the conflict is
        // reported at once.
        if (!result.record || attempt == recordWriteAttempts) throw CloudError::refused(409, "conflict");
        // The next attempt signs the same payload on top of the service's version, so the local
        // value replaces the one it conflicted with.
        baseVersion = result.record->version;
    }
}

}  // namespace vintrel
