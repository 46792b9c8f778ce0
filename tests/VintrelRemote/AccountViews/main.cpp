// The screens' tests run under a QApplication, as the console program runs
// them, offscreen and drawn in software: no display and no GPU.
#include <QApplication>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include "Platform/EventLoop/MainEventLoop.h"
#include "VintrelRemote/Views/QmlModules.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    vintrel::installMainEventLoop();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
