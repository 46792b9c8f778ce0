#include "RemoteProtocol/Messages/WireMessage.h"

#include <array>
#include <string_view>
#include <type_traits>

#include "VintrelCore/Utilities/Base64.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

namespace {

// In the order of the variant's alternatives.
constexpr std::array<std::string_view, 5> caseNames{"hello", "reply", "finish", "sealed", "refused"};

template <class T>
Json unlabelled(const T& payload) {
    Json json = Json::object();
    coding::put(json, "_0", payload);
    return json;
}

}  // namespace

void to_json(Json& json, const WireMessage& value) {
    const std::string_view name = caseNames[value.payload.index()];
    json = std::visit(
        [&](const auto& payload) {
            using T = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<T, WireMessage::Sealed>) {
                return coding::keyed(name, unlabelled(payload.bytes));
            } else if constexpr (std::is_same_v<T, WireMessage::Refused>) {
                return coding::keyed(name, unlabelled(payload.reason));
            } else {
                return coding::keyed(name, unlabelled(payload));
            }
        },
        value.payload);
}

void from_json(const Json& json, WireMessage& value) {
    const coding::KeyedCase found = coding::keyedCase(json, caseNames);
    try {
        if (found.name == "hello") {
            value.payload = coding::required<HandshakeMessage::Hello>(found.payload, "_0");
        } else if (found.name == "reply") {
            value.payload = coding::required<HandshakeMessage::Reply>(found.payload, "_0");
        } else if (found.name == "finish") {
            value.payload = coding::required<HandshakeMessage::Finish>(found.payload, "_0");
        } else if (found.name == "sealed") {
            value.payload = WireMessage::Sealed{coding::required<Bytes>(found.payload, "_0")};
        } else {
            value.payload = WireMessage::Refused{coding::required<std::string>(found.payload, "_0")};
        }
    } catch (const DecodingError& error) {
        coding::rethrowAt(error, found.name);
    }
}

namespace {

// Every request and reply after the handshake is a sealed message, whose text
// is always this prefix, the Base64 (which needs no escaping) and the suffix:
// it is written and read here directly, byte for byte what the general
// coding makes of it, instead of through a JSON tree each time.
constexpr std::string_view sealedPrefix = R"({"sealed":{"_0":")";
constexpr std::string_view sealedSuffix = R"("}})";

}  // namespace

Bytes WireMessage::encoded() const {
    if (const auto* sealed = get<Sealed>()) {
        const std::string base64 = base64::encode(sealed->bytes);
        Bytes out;
        out.reserve(sealedPrefix.size() + base64.size() + sealedSuffix.size());
        out.insert(out.end(), sealedPrefix.begin(), sealedPrefix.end());
        out.insert(out.end(), base64.begin(), base64.end());
        out.insert(out.end(), sealedSuffix.begin(), sealedSuffix.end());
        return out;
    }
    const std::string text = encodeJson(*this);
    return Bytes(text.begin(), text.end());
}

WireMessage WireMessage::decoded(std::span<const std::uint8_t> body) {
    const std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
    if (text.size() >= sealedPrefix.size() + sealedSuffix.size() && text.starts_with(sealedPrefix) &&
        text.ends_with(sealedSuffix)) {
        const std::string_view inside =
            text.substr(sealedPrefix.size(), text.size() - sealedPrefix.size() - sealedSuffix.size());
        // Strict Base64 holds no quote, backslash or blank, so a text that
        // decodes here is the whole string; anything else goes the general
        // way, which also words the failure.
        if (auto bytes = base64::decode(inside)) return WireMessage::sealed(std::move(*bytes));
    }
    return decodeJson<WireMessage>(text);
}

}  // namespace vintrel
