// The Theme module's QML plugin: registers its types and gives every engine
// that imports it the icon provider.
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>

#include "EngineSetup.h"

extern void qml_register_types_VintrelRemote_Theme();
Q_GHS_KEEP_REFERENCE(qml_register_types_VintrelRemote_Theme)

class VintrelRemote_ThemePlugin : public QQmlEngineExtensionPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlEngineExtensionInterface_iid)
public:
    explicit VintrelRemote_ThemePlugin(QObject* parent = nullptr) : QQmlEngineExtensionPlugin(parent) {
        volatile auto registration = &qml_register_types_VintrelRemote_Theme;
        Q_UNUSED(registration)
    }

    void initializeEngine(QQmlEngine* engine, const char*) override { vintrel::prepareEngine(*engine); }
};

#include "ThemePlugin.moc"
