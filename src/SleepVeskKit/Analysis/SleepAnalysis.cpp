#include "SleepVeskKit/Analysis/SleepAnalysis.h"

#include <algorithm>

#include "VintrelCore/Utilities/JsonCoding.h"
#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelCore/Utilities/Text.h"

namespace vintrel {

namespace {

bool contains(std::string_view text, std::string_view phrase) { return text.find(phrase) != std::string_view::npos; }

// powerd holds these while the display is on and lets go when it sleeps.
bool isExpectedHold(const SleepAssertion& assertion) {
    return text::lowercased(assertion.processName) == "powerd" && contains(text::lowercased(assertion.name), "display is on");
}

std::optional<std::string> inferredCause(const SleepAssertion& assertion) {
    if (isExpectedHold(assertion)) return "Normal while the display is on. It is released once the display sleeps.";
    const std::string process = text::lowercased(assertion.processName);
    const std::string name = text::lowercased(assertion.name);
    if (process == "caffeinate") return "Likely started by a caffeinate command, from a Terminal session, script or app.";
    if (process == "coreaudiod" || contains(name, "audio")) return "Usually held while audio is playing or recording.";
    if (process == "backupd" || contains(name, "time machine")) return "Likely a Time Machine backup in progress.";
    return std::nullopt;
}

std::string statement(const SleepAssertion& a) {
    const std::string quoted = a.name.empty() ? "" : " \u201C" + a.name + "\u201D";
    return a.processName + " (PID " + decimalText(a.pid) + ") holds " + a.type + quoted + ", for " + a.heldFor + ".";
}

// System blockers first, then by process name without regard to case.
std::vector<SleepAssertion> inDiagnosisOrder(std::vector<SleepAssertion> candidates) {
    struct Keyed {
        std::string key;
        SleepAssertion assertion;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(candidates.size());
    for (auto& a : candidates) keyed.push_back({text::nfc(text::lowercased(a.processName)), std::move(a)});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& x, const Keyed& y) {
        const bool xs = x.assertion.preventsSystemSleep();
        const bool ys = y.assertion.preventsSystemSleep();
        if (xs != ys) return xs;
        return text::compareScalars(x.key, y.key) < 0;
    });
    std::vector<SleepAssertion> out;
    out.reserve(keyed.size());
    for (auto& k : keyed) out.push_back(std::move(k.assertion));
    return out;
}

}  // namespace

namespace SleepAnalysis {

std::vector<Finding> findings(const SleepAssertion& assertion) {
    std::vector<Finding> out{{Finding::Basis::verified, statement(assertion)}};
    for (const auto& line : assertion.details) out.push_back({Finding::Basis::verified, line});
    if (auto cause = inferredCause(assertion)) out.push_back({Finding::Basis::inference, std::move(*cause)});
    return out;
}

SleepDiagnosis diagnose(const AssertionReport& report, const std::optional<PowerSettings>& settings) {
    std::vector<SleepAssertion> candidates;
    std::copy_if(report.assertions.begin(), report.assertions.end(), std::back_inserter(candidates),
                 [](const SleepAssertion& a) { return a.blocksSleep(); });

    SleepDiagnosis diagnosis;
    for (auto& assertion : inDiagnosisOrder(std::move(candidates))) {
        const bool expected = isExpectedHold(assertion);
        SleepBlocker blocker{assertion, findings(assertion)};
        (expected ? diagnosis.expectedHolds : diagnosis.blockers).push_back(std::move(blocker));
    }

    // Counts come from the peer: the sum saturates rather than overflowing.
    std::int64_t systemCount = 0;
    for (const auto name : SleepAssertionTypes::system) systemCount = saturatingAdd(systemCount, report.count(name));
    const auto expectedCount = static_cast<std::int64_t>(std::count_if(
        diagnosis.expectedHolds.begin(), diagnosis.expectedHolds.end(),
        [](const SleepBlocker& b) { return b.assertion.preventsSystemSleep(); }));
    const auto anyBlocker = [&](bool (SleepAssertion::*test)() const) {
        return std::any_of(diagnosis.blockers.begin(), diagnosis.blockers.end(),
                           [test](const SleepBlocker& b) { return (b.assertion.*test)(); });
    };

    diagnosis.systemSleepBlocked = systemCount > expectedCount || anyBlocker(&SleepAssertion::preventsSystemSleep);
    diagnosis.displaySleepBlocked =
        std::any_of(SleepAssertionTypes::display.begin(), SleepAssertionTypes::display.end(),
                    [&](std::string_view name) { return report.count(name) > 0; }) ||
        anyBlocker(&SleepAssertion::preventsDisplaySleep);
    diagnosis.userActive = report.count("UserIsActive") > 0 ||
                           std::any_of(report.assertions.begin(), report.assertions.end(),
                                       [](const SleepAssertion& a) { return a.type == "UserIsActive"; });
    if (settings) {
        const auto sleep = settings->preventedBy.find("sleep");
        if (sleep != settings->preventedBy.end()) diagnosis.macOSReportedBlockers = sleep->second;
    }
    return diagnosis;
}

}  // namespace SleepAnalysis

std::string SleepDiagnosis::headline() const {
    if (systemSleepBlocked) return "Something is keeping your Mac awake";
    if (displaySleepBlocked) return "Something is keeping the display awake";
    if (!expectedHolds.empty()) return "Your Mac stays awake while the display is on";
    if (userActive) return "Your Mac is awake because you are using it";
    return "Nothing is blocking sleep right now";
}

std::string SleepDiagnosis::copyText() const {
    std::vector<std::string> lines{headline()};
    if (!macOSReportedBlockers.empty()) {
        std::string line = "macOS reports sleep is prevented by: ";
        for (std::size_t i = 0; i < macOSReportedBlockers.size(); ++i) line += (i ? ", " : "") + macOSReportedBlockers[i];
        lines.push_back(std::move(line));
    }
    for (const auto* group : {&blockers, &expectedHolds}) {
        for (const auto& blocker : *group) {
            lines.emplace_back();
            for (const auto& finding : blocker.findings) {
                const char* label = finding.basis == Finding::Basis::verified ? "reported by macOS" : "inference";
                lines.push_back(std::string("[") + label + "] " + finding.text);
            }
        }
    }
    std::string out = lines.front();
    for (std::size_t i = 1; i < lines.size(); ++i) out += "\n" + lines[i];
    return out;
}

// ---- JSON ----

constexpr auto findingFields = coding::fields(
    coding::member("basis", &Finding::basis),
    coding::member("text", &Finding::text));

void to_json(Json& json, const Finding& value) { coding::encodeFields(json, value, findingFields); }
void from_json(const Json& json, Finding& value) { coding::decodeFields(json, value, findingFields); }

constexpr auto sleepBlockerFields = coding::fields(
    coding::member("assertion", &SleepBlocker::assertion),
    coding::member("findings", &SleepBlocker::findings));

void to_json(Json& json, const SleepBlocker& value) { coding::encodeFields(json, value, sleepBlockerFields); }
void from_json(const Json& json, SleepBlocker& value) { coding::decodeFields(json, value, sleepBlockerFields); }

constexpr auto sleepDiagnosisFields = coding::fields(
    coding::member("systemSleepBlocked", &SleepDiagnosis::systemSleepBlocked),
    coding::member("displaySleepBlocked", &SleepDiagnosis::displaySleepBlocked),
    coding::member("userActive", &SleepDiagnosis::userActive),
    coding::member("blockers", &SleepDiagnosis::blockers),
    coding::member("expectedHolds", &SleepDiagnosis::expectedHolds),
    coding::member("macOSReportedBlockers", &SleepDiagnosis::macOSReportedBlockers));

void to_json(Json& json, const SleepDiagnosis& value) { coding::encodeFields(json, value, sleepDiagnosisFields); }
void from_json(const Json& json, SleepDiagnosis& value) { coding::decodeFields(json, value, sleepDiagnosisFields); }

}  // namespace vintrel
