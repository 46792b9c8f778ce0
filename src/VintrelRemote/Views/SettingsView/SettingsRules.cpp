/*
 * Stateless helpers that turn settings values into display text or a menu position, and typed text
 * back into a number, with an empty optional where nothing fits.
 */
#include "SettingsRules.h"

#include <algorithm>
#include <cmath>

#include <QLocale>
#include <QString>

#include "VintrelRemote/App/Sessions/SessionSchedule.h"

namespace vintrel::SettingsRules {

std::string refreshTitle(double seconds) {
    if (seconds == 1) return "Every second";
    if (seconds == 60) return "Every minute";
    return "Every " + std::to_string(std::llround(seconds)) + " seconds";
}

std::optional<int> presetIndex(double rate) {
    for (std::size_t index = 0; index < RefreshRate::presets.size(); ++index) {
        // The match is exact: a rate that lies close to a preset still counts as custom.
        if (RefreshRate::presets[index] == rate) return static_cast<int>(index);
    }
    return std::nullopt;
}

std::optional<double> typedRate(std::string_view typed) {
    const QString text = QString::fromUtf8(typed.data(), static_cast<qsizetype>(typed.size())).trimmed();
    bool ok = false;
    double value = QLocale().toDouble(text, &ok);
    // With a comma as the locale's decimal sign, "2,5" is read above as 2.5; the plain form is
    // tried only after the locale has refused the text.
    if (!ok) value = QLocale::c().toDouble(text, &ok);
    if (!ok) return std::nullopt;
    return value;
}

std::string percentChip(double fraction) {
    const double percent = fraction <= 0 ? 0 : std::round(fraction * 100);
    return std::to_string(static_cast<long long>(percent)) + "%";
}

std::string minutesChip(std::int64_t minutes) { return std::to_string(minutes) + " min"; }

std::string consoleName(const std::optional<std::string>& hostName) {
    if (!hostName || hostName->empty()) return "Vintrel Remote";
    return *hostName;
}

std::string folderText(const std::string& folder, const std::string& home) {
    if (home.empty() || home == "/") return folder;
    if (folder == home) return "~";
    // The slash check keeps siblings apart: with home "/home/me", "/home/me/data" becomes "~/data"
    // but "/home/media" stays whole.
    if (folder.starts_with(home) && folder.size() > home.size() && folder[home.size()] == '/')
        return "~" + folder.substr(home.size());
    return folder;
}

}  // namespace vintrel::SettingsRules
