/*
 * Registers the icon provider under its id once per engine; the engine takes ownership of it.
 */
#include "EngineSetup.h"

#include <QQmlEngine>

#include "IconProvider.h"

namespace vintrel {

void prepareEngine(QQmlEngine& engine) {
    const QString providerId = QStringLiteral("vintrelicon");
    if (!engine.imageProvider(providerId)) engine.addImageProvider(providerId, new IconProvider);
}

}  // namespace vintrel
