#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VintrelRemote/App/Sessions/MacSession.h"
#include "VintrelRemote/Views/PanelsView/PanelRules.h"

// How a panel model hands its decided texts, headlines and load states to QML.
namespace vintrel::panels {

inline QString qtext(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline QVariantList qtexts(const std::vector<std::string>& lines) {
    QVariantList list;
    for (const auto& line : lines) list.append(qtext(line));
    return list;
}

// {tone, icon, role, text, detail}, as Headline draws it.
inline QVariantMap headlineLook(Tone tone, std::string_view text, const std::vector<std::string>& detail) {
    const auto look = toneLook(tone);
    return {{"tone", qtext(toneName(tone))},
            {"icon", qtext(look.icon)},
            {"role", qtext(roleName(look.role))},
            {"text", qtext(text)},
            {"detail", qtexts(detail)}};
}

// "asking", "failed" or "nothing", as LoadStatus takes it.
template <class T>
QString loadLookName(const PanelLoad<T>& load) {
    switch (loadLook(load)) {
    case LoadLook::asking: return QStringLiteral("asking");
    case LoadLook::failed: return QStringLiteral("failed");
    case LoadLook::nothing: break;
    }
    return QStringLiteral("nothing");
}

// The look and failure text of one of the session's loads; asking until the
// session is found.
template <class T>
QString loadLookOf(const MacSession* session, const PanelLoad<T>& (MacSession::*load)() const) {
    return session ? loadLookName((session->*load)()) : QStringLiteral("asking");
}
template <class T>
QString loadErrorOf(const MacSession* session, const PanelLoad<T>& (MacSession::*load)() const) {
    return session ? qtext((session->*load)().error().value_or("")) : QString();
}

// A fraction for QML, or undefined when there is none.
inline QVariant qfraction(const std::optional<double>& fraction) { return fraction ? QVariant(*fraction) : QVariant(); }

}  // namespace vintrel::panels
