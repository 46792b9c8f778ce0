#pragma once

// The screens' QML modules are static: a program that shows them includes
// this header in one source file (beside linking VintrelViews) so that each
// module's plugin is registered before the first engine imports it. The list
// matches the one in Views/CMakeLists.txt.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VintrelRemote_ThemePlugin)
Q_IMPORT_QML_PLUGIN(VintrelRemote_WelcomeViewPlugin)
Q_IMPORT_QML_PLUGIN(VintrelRemote_OverviewViewPlugin)
Q_IMPORT_QML_PLUGIN(VintrelRemote_SettingsViewPlugin)
Q_IMPORT_QML_PLUGIN(VintrelRemote_AccountViewPlugin)
Q_IMPORT_QML_PLUGIN(VintrelRemote_MacsViewPlugin)
Q_IMPORT_QML_PLUGIN(VintrelRemote_MacDetailViewPlugin)
Q_IMPORT_QML_PLUGIN(VintrelRemote_PanelsViewPlugin)
Q_IMPORT_QML_PLUGIN(VintrelRemote_LogsViewPlugin)
Q_IMPORT_QML_PLUGIN(VintrelRemote_PaletteViewPlugin)
Q_IMPORT_QML_PLUGIN(VintrelRemote_AlertsViewPlugin)
Q_IMPORT_QML_PLUGIN(VintrelRemote_ActivityViewPlugin)
Q_IMPORT_QML_PLUGIN(VintrelRemote_RemoteViewPlugin)
Q_IMPORT_QML_PLUGIN(VintrelRemote_RootViewPlugin)
