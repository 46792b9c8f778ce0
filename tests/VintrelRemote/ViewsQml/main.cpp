// Runs the QML tests of the screens under a QApplication, as the console
// program runs them; the scene graph draws in software, so the tests and the
// pictures need no GPU.
#include <QApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtQuickTest>

#include "../Shots/DemoFleet.h"
#include "GeometryCheck.h"
#include "Platform/EventLoop/MainEventLoop.h"
#include "VintrelRemote/Views/QmlModules.h"
#include "VintrelRemote/Views/Theme/EngineSetup.h"

class ViewsTestSetup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        vintrel::prepareEngine(*engine);
        // Consoles over a few paired Macs in temporary folders.
        engine->rootContext()->setContextProperty(QStringLiteral("demo"), &fleet);
        engine->rootContext()->setContextProperty(QStringLiteral("geometry"), &geometry);
    }

private:
    vintrel::DemoFleet fleet;
    vintrel::GeometryCheck geometry;
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    vintrel::installMainEventLoop();
    QApplication app(argc, argv);
    ViewsTestSetup setup;
    return quick_test_main_with_setup(argc, argv, "VintrelRemoteViews", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "main.moc"
