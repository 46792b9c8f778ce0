#include "RemoteConsoleKit/LocalNetwork/NearbyMacBrowser.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "Platform/Discovery/AvahiBrowser.h"
#include "VintrelCore/Utilities/Text.h"

namespace vintrel {

struct NearbyMacBrowser::State : std::enable_shared_from_this<State> {
    ChangeHandler onChange;
    ProblemHandler onProblem;
    Clock& clock;
    ServiceBrowserFactory makeBrowser;
    std::unique_ptr<ServiceBrowser> browser;
    // Tells the current browser from the ones that came before it.
    std::uint64_t generation = 0;
    bool running = false;
    std::shared_ptr<ScheduledCall> retry;
    // The problem said last, until browsing works again: without a daemon
    // every retry fails alike, and each line would push a real one out of
    // the connection log.
    std::optional<std::string> lastProblem;

    State(ChangeHandler onChange, ProblemHandler onProblem, Clock& clock, ServiceBrowserFactory makeBrowser)
        : onChange(std::move(onChange)), onProblem(std::move(onProblem)), clock(clock),
          makeBrowser(std::move(makeBrowser)) {}

    void begin() {
        if (!running || browser) return;
        const std::uint64_t mine = ++generation;
        const std::weak_ptr<State> weak = weak_from_this();
        ServiceBrowser::Handlers handlers;
        handlers.resultsChanged = [weak, mine, report = onChange](const std::vector<BrowsedService>& results) {
            if (auto self = weak.lock(); self && self->generation == mine) self->lastProblem.reset();
            if (report) report(nearbyMacs(results));
        };
        handlers.failed = [weak, mine](const std::string& description) {
            if (auto self = weak.lock()) self->browserFailed(mine, description);
        };
        handlers.waiting = [weak, mine](const std::string& description) {
            auto self = weak.lock();
            if (!self || self->generation != mine || !self->browser) return;
            auto report = self->problemToReport(waitingSentence(description));
            self.reset();
            if (report) report();
        };
        browser = makeBrowser(std::string(serviceType), std::move(handlers));
    }

    void browserFailed(std::uint64_t failed, const std::string& description) {
        if (generation != failed || !browser) return;
        const std::weak_ptr<State> weak = weak_from_this();
        retry = clock.schedule(restartDelay, [weak, failed] {
            auto self = weak.lock();
            if (!self || self->generation != failed || !self->browser) return;
            self->browser.reset();
            if (self->onChange) self->onChange({});
            self->begin();
        });
        if (auto report = problemToReport(failureSentence(description))) report();
    }

    // The call that reports `sentence`, or none when it was the last one said.
    std::function<void()> problemToReport(std::string sentence) {
        if (sentence == lastProblem || !onProblem) return {};
        lastProblem = sentence;
        return [report = onProblem, sentence = std::move(sentence)] { report(sentence); };
    }
};

NearbyMacBrowser::NearbyMacBrowser(ChangeHandler onChange, ProblemHandler onProblem, Clock& clock,
                                   ServiceBrowserFactory makeBrowser)
    : state_(std::make_shared<State>(std::move(onChange), std::move(onProblem), clock, std::move(makeBrowser))) {}

NearbyMacBrowser::~NearbyMacBrowser() {
    state_->running = false;
    if (state_->retry) state_->retry->cancel();
    state_->browser.reset();
}

void NearbyMacBrowser::start() {
    state_->running = true;
    state_->begin();
}

void NearbyMacBrowser::stop() {
    state_->running = false;
    state_->browser.reset();
}

void NearbyMacBrowser::restart() {
    if (!state_->running) return;
    state_->browser.reset();
    state_->begin();
}

std::vector<NearbyMac> NearbyMacBrowser::nearbyMacs(const std::vector<BrowsedService>& results) {
    std::vector<std::string> names;
    names.reserve(results.size());
    for (const auto& result : results) names.push_back(result.name);
    // Exact duplicates only: the same Mac seen on two interfaces or over both
    // IP versions.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return text::compareLikeFileNames(a, b) < 0; });
    std::vector<NearbyMac> macs;
    macs.reserve(names.size());
    for (auto& name : names) macs.push_back(NearbyMac{std::move(name)});
    return macs;
}

std::string NearbyMacBrowser::failureSentence(std::string_view description) {
    return "Looking for Macs on the local network failed (" + std::string(description) + "); trying again.";
}

std::string NearbyMacBrowser::waitingSentence(std::string_view description) {
    return "Cannot look for Macs on the local network: " + std::string(description) + ".";
}

ServiceBrowserFactory NearbyMacBrowser::defaultBrowserFactory() { return AvahiBrowser::factory(); }

}  // namespace vintrel
