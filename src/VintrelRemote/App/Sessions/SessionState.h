#pragma once

#include <optional>
#include <string>
#include <variant>

#include "DNSVeskKit/Models/ServerProbe.h"
#include "VintrelCore/Utilities/Date.h"
#include "VintrelCore/Utilities/Uuid.h"

namespace vintrel {

// The connection status of one Mac session.
struct SessionStatus {
    enum class Kind { offline, connecting, online };

    Kind kind = Kind::offline;
    // Why the session is offline; only an offline status carries one.
    std::optional<std::string> reason;

    static SessionStatus offline(std::optional<std::string> reason = std::nullopt) {
        return {Kind::offline, std::move(reason)};
    }
    static SessionStatus connecting() { return {Kind::connecting, std::nullopt}; }
    static SessionStatus online() { return {Kind::online, std::nullopt}; }

    bool isOnline() const { return kind == Kind::online; }

    friend bool operator==(const SessionStatus&, const SessionStatus&) = default;
};

// The state of one panel's data. The value shown before stays visible while
// a new request runs and after one failed.
template <class T>
class PanelLoad {
public:
    enum class Kind { idle, loading, loaded, failed };

    PanelLoad() = default;
    static PanelLoad idle() { return {}; }
    static PanelLoad loading(std::optional<T> previous) { return PanelLoad(Kind::loading, std::move(previous), {}, {}); }
    static PanelLoad loaded(T value, Date at) { return PanelLoad(Kind::loaded, std::move(value), at, {}); }
    static PanelLoad failed(std::string text, std::optional<T> previous) {
        return PanelLoad(Kind::failed, std::move(previous), {}, std::move(text));
    }

    Kind kind() const { return kind_; }
    // The loaded value, or the one carried while loading or after a failure.
    const std::optional<T>& value() const { return value_; }
    // When a loaded value arrived.
    std::optional<Date> at() const { return kind_ == Kind::loaded ? std::optional<Date>(at_) : std::nullopt; }
    // The sentence of a failure.
    std::optional<std::string> error() const { return kind_ == Kind::failed ? std::optional(text_) : std::nullopt; }

    friend bool operator==(const PanelLoad&, const PanelLoad&) = default;

private:
    PanelLoad(Kind kind, std::optional<T> value, Date at, std::string text)
        : kind_(kind), value_(std::move(value)), at_(at), text_(std::move(text)) {}

    Kind kind_ = Kind::idle;
    std::optional<T> value_;
    Date at_{0};
    std::string text_;
};

// The banner after an action. Every message has a new id, so a banner with
// the same text as the last one still counts as new.
struct ActionMessage {
    Uuid id;
    std::string text;
    bool isError = false;

    static ActionMessage make(std::string text, bool isError) { return {Uuid::random(), std::move(text), isError}; }

    friend bool operator==(const ActionMessage&, const ActionMessage&) = default;
};

// One DNS server probe.
struct DNSProbeState {
    enum class Kind { running, done, failed };

    Kind kind = Kind::running;
    std::optional<ServerProbe> probe;
    std::string error;

    static DNSProbeState running() { return {}; }
    static DNSProbeState done(ServerProbe probe) { return {Kind::done, std::move(probe), {}}; }
    static DNSProbeState failed(std::string text) { return {Kind::failed, std::nullopt, std::move(text)}; }

    friend bool operator==(const DNSProbeState&, const DNSProbeState&) = default;
};

// Names for a Mac model identifier such as "MacBookPro18,3".
namespace ModelName {
// The symbol image of the Mac's kind.
std::string symbol(const std::optional<std::string>& identifier);
// "MacBook Pro", "Mac mini", … ; an unknown family shows the identifier.
std::optional<std::string> friendly(const std::optional<std::string>& identifier);
}  // namespace ModelName

}  // namespace vintrel
