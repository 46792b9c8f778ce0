/*
 * Runs the GoogleTest tests while a QCoreApplication lives, constructed only after
 * installMainEventLoop() has returned.
 */
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "Platform/EventLoop/MainEventLoop.h"

int main(int argc, char** argv) {
    vintrel::installMainEventLoop();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
