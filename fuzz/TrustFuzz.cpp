// Feeds what a Mac presents about itself and its workspace: the sealed
// identity of its handshake reply (opened with the handshake's key, then
// decoded and checked), a workspace chain checked against a workspace key,
// and the workspace status and claim of its replies. Besides the sanitizers
// it checks that every failure is the documented one and that whatever
// decodes encodes back to an equal value.
//
// Input: the first byte picks the decoder, the rest is its text.

#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <string_view>

#include "FuzzCheck.h"
#include "RemoteCrypto/Crypto.h"
#include "RemoteCrypto/HandshakeKeys.h"
#include "RemoteCrypto/MacClaim.h"
#include "RemoteCrypto/ProtocolTexts.h"
#include "RemoteCrypto/SessionError.h"
#include "RemoteCrypto/WorkspaceChain.h"
#include "RemoteCrypto/WorkspaceError.h"
#include "RemoteCrypto/WorkspaceStatus.h"

namespace {

using vintrel::Bytes;
using vintrel::fuzz::check;
using vintrel::fuzz::decodedRoundTrip;
using vintrel::fuzz::roundTrips;

// The sealed identity as the Mac sends it: nonce, then the JSON sealed
// under the handshake's reply key.
void fuzzSealedIdentity(std::span<const std::uint8_t> text) {
    static const vintrel::crypto::SecretBytes key(Bytes(32, 0x42));
    static const Bytes transcript(32, 0x17);
    const Bytes nonce(12, 0x09);
    Bytes sealed = nonce;
    const Bytes box = vintrel::crypto::chachaPoly::seal(key, nonce, text);
    sealed.insert(sealed.end(), box.begin(), box.end());
    try {
        const auto opened = vintrel::handshake::openSigned(sealed, vintrel::protocolTexts::macRole, transcript, key);
        check(opened.signature.size() == 64);
    } catch (const vintrel::SessionError&) {
    }
}

void fuzzChain(std::string_view text) {
    const auto chain = decodedRoundTrip<vintrel::WorkspaceChain>(text);
    if (!chain) return;
    static const Bytes workspaceKey(32, 0x33);
    try {
        chain->verify("workspace", workspaceKey, chain->device.signingKey, std::set<Bytes>{});
    } catch (const vintrel::WorkspaceError&) {
    }
}

void fuzzClaim(std::string_view text) {
    if (const auto claim = decodedRoundTrip<vintrel::MacClaim>(text)) claim->isValid();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    const std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());
    switch (data[0] % 5) {
    case 0: fuzzSealedIdentity(rest); break;
    case 1: roundTrips<vintrel::handshake::SignedIdentity>(text); break;
    case 2: fuzzChain(text); break;
    case 3: roundTrips<vintrel::WorkspaceStatus>(text); break;
    default: fuzzClaim(text); break;
    }
    return 0;
}
