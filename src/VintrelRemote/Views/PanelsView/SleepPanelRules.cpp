/*
 * Words the sleep diagnosis for the panel: tone, headline, detail, pills, badges and timers. Each
 * function depends on its arguments alone, so the model can call them in any order and as often as
 * QML asks.
 */
#include "VintrelRemote/Views/PanelsView/SleepPanelRules.h"

#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelRemote/Views/PanelsView/PanelJoin.h"

namespace vintrel::panels {

std::string_view sleepTone(const SleepDiagnosis& diagnosis) {
    // The order decides when both flags are set: blocked system sleep outranks a display that is
    // merely kept on.
    if (diagnosis.systemSleepBlocked) return "warning";
    if (diagnosis.displaySleepBlocked) return "neutral";
    return "good";
}

std::string sleepHeadline(const SleepDiagnosis& diagnosis, std::string_view macName) {
    // Only the capitalised form: "keeping your Mac awake" reads right as it is.
    static constexpr std::string_view yourMac = "Your Mac";
    const std::string headline = diagnosis.headline();
    std::string text;
    std::size_t from = 0;
    // The search runs over the original headline and resumes behind each match, so a Mac whose
    // name itself contains "Your Mac" cannot cause an endless loop. "Your Mac is awake" with the
    // name Studio becomes "Studio is awake".
    for (auto at = headline.find(yourMac); at != std::string::npos; at = headline.find(yourMac, from)) {
        text.append(headline, from, at - from);
        text += macName;
        from = at + yourMac.size();
    }
    // Adds what follows the last match, or the whole headline when there was none.
    text.append(headline, from);
    return text;
}

std::optional<std::string> sleepDetail(const SleepDiagnosis& diagnosis) {
    if (diagnosis.macOSReportedBlockers.empty()) return std::nullopt;
    return "macOS says sleep is prevented by: " + joinedWith(diagnosis.macOSReportedBlockers, ", ");
}

BlockerPill blockerPill(const SleepAssertion& assertion) {
    // An assertion that prevents system sleep gets the warning role, which the model's row builder
    // also uses to choose the pill's fill.
    if (assertion.preventsSystemSleep()) return {"Blocks sleep", PaletteRole::warning};
    return {"Keeps display on", PaletteRole::accentStrong};
}

std::string assertionLine(const SleepAssertion& assertion) {
    return assertion.type + " \u00b7 \u201c" + assertion.name + "\u201d \u00b7 held for " + assertion.heldFor;
}

FindingBadge findingBadge(FindingBasis basis) {
    // Only an inference is marked as likely; any other basis counts as verified, including one
    // added to the enum later.
    if (basis == FindingBasis::inference) return {"Likely", PaletteRole::warning};
    return {"Verified", PaletteRole::good};
}

std::string minutesSetting(std::optional<std::int64_t> minutes) {
    if (!minutes) return "Not reported";
    // Zero stands for a timer that is switched off, so it reads "Never" and not "0 min"; an absent
    // value is kept apart from it.
    if (*minutes == 0) return "Never";
    return decimalText(*minutes) + " min";
}

}  // namespace vintrel::panels
