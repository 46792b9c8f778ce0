#include "ProcessVeskKit/Analysis/KillAdvice.h"

#include <algorithm>

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

namespace {

using Level = KillAdvice::Level;

class Verdict {
public:
    void raise(Level to) { level_ = std::max(level_, to); }
    void add(std::string reason) { reasons_.push_back(std::move(reason)); }
    bool hasReasons() const { return !reasons_.empty(); }

    KillAdvice result() && {
        std::erase_if(reasons_, [](const auto& r) { return r.empty(); });
        return KillAdvice{level_, std::move(reasons_)};
    }

private:
    Level level_ = Level::likelySafe;
    std::vector<std::string> reasons_;
};

void judgeOrigin(const ProcessOrigin& origin, Verdict& verdict) {
    switch (origin.kind) {
    case ProcessOrigin::Kind::launchdJob:
        if (origin.details && origin.details->keepAlive == true) {
            verdict.raise(Level::caution);
            verdict.add("launchd keeps this job alive, so it will be started again right away. Unload the job instead to stop it for good.");
        } else {
            verdict.add("It is a launchd job (" + (origin.job ? origin.job->label : std::string()) +
                        "); it may start again at next login or on demand.");
        }
        break;
    case ProcessOrigin::Kind::application:
        verdict.raise(Level::caution);
        verdict.add("It is an app: quitting it from the app (\u2318Q) lets it save its work first.");
        break;
    case ProcessOrigin::Kind::descendant: verdict.add(origin.summary()); break;
    case ProcessOrigin::Kind::launchdOther:
        verdict.raise(Level::caution);
        verdict.add("systemd started it as a service; services are usually restarted on demand.");
        break;
    case ProcessOrigin::Kind::other: break;
    }
}

}  // namespace

std::string KillAdvice::headline() const {
    switch (level) {
    case Level::likelySafe: return "Probably safe to end";
    case Level::caution: return "Check before ending";
    case Level::avoid: break;
    }
    return "Avoid ending this";
}

KillAdvice KillAdvice::assess(const ProcessEntry& entry, const ProcessSnapshot& snapshot, const std::optional<ProcessOrigin>& origin,
                              std::int64_t currentUID) {
    Verdict verdict;
    const bool ownProcess = entry.pid >= 2 && entry.uid != 0 && entry.uid == currentUID;
    if (!ownProcess) {
        verdict.raise(Level::avoid);
        verdict.add(entry.uid == currentUID ? "It is a core system process."
                                            : "It belongs to " + entry.user +
                                                  ", not you; Linux will not let you end it, and it is often a system service.");
    }
    const std::string name = entry.name();
    if (name == "loginwindow" || name == "launchd") {
        verdict.raise(Level::avoid);
        verdict.add(*entry.sessionWarning());
    }
    if (const auto n = snapshot.children(entry.pid).size(); n > 0) {
        verdict.raise(Level::caution);
        verdict.add("It has " + decimalText(static_cast<std::uint64_t>(n)) + " child process" + (n == 1 ? "" : "es") +
                    ", which usually end with it or are left orphaned.");
    }
    if (origin) judgeOrigin(*origin, verdict);
    if (!entry.state.empty() && entry.state.front() == 'Z') {
        verdict.add("It is a zombie: it has already exited and only its parent can clear it.");
    }
    if (!verdict.hasReasons()) verdict.add("Your own process, started from a terminal or another program, with no children.");
    return std::move(verdict).result();
}

constexpr auto killAdviceFields = coding::fields(
    coding::member("level", &KillAdvice::level),
    coding::member("reasons", &KillAdvice::reasons));

void to_json(Json& json, const KillAdvice& value) { coding::encodeFields(json, value, killAdviceFields); }
void from_json(const Json& json, KillAdvice& value) { coding::decodeFields(json, value, killAdviceFields); }

}  // namespace vintrel
