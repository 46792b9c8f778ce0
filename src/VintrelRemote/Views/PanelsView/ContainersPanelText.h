#pragma once

#include <QString>
#include <QVariantMap>

#include <string_view>

#include "PanelRules.h"
#include "VintrelRemote/Views/Theme/ColorThemes.h"

// The containers panel, its images pane and the run sheet hand QML the
// panel chrome's words in one shape.
namespace vintrel::panels {

inline QString qtText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

template <class T>
QString loadLookName(const PanelLoad<T>& load) {
    switch (loadLook(load)) {
    case LoadLook::asking: return QStringLiteral("asking");
    case LoadLook::failed: return QStringLiteral("failed");
    case LoadLook::nothing: break;
    }
    return QStringLiteral("nothing");
}

// What the load status and the Refresh button of a pane show.
template <class T>
QVariantMap loadChrome(const PanelLoad<T>& load, Date now) {
    return {{"look", loadLookName(load)},
            {"error", qtText(load.error().value_or(""))},
            {"loading", load.kind() == PanelLoad<T>::Kind::loading},
            {"updated", qtText(updatedText(load.at(), now).value_or(""))}};
}

}  // namespace vintrel::panels
