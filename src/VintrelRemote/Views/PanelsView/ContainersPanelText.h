#pragma once

#include <QString>
#include <QVariantMap>

#include "PanelLooks.h"
#include "PanelRules.h"
#include "VintrelRemote/Views/Theme/ColorThemes.h"

// The containers panel, its images pane and the run sheet hand QML the
// panel chrome's words in one shape.
namespace vintrel::panels {

// What the load status and the Refresh button of a pane show; "Updated …"
// is apart, since it changes with the time as well.
template <class T>
QVariantMap loadChrome(const PanelLoad<T>& load) {
    return {{"look", loadLookName(load)},
            {"error", qtext(load.error().value_or(""))},
            {"loading", load.kind() == PanelLoad<T>::Kind::loading}};
}

template <class T>
QString updatedChrome(const PanelLoad<T>& load, Date now) {
    return qtext(updatedText(load.at(), now).value_or(""));
}

}  // namespace vintrel::panels
