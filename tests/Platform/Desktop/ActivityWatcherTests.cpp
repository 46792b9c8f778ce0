#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QObject>

#include "Platform/Activity/ActivityWatcher.h"

namespace vintrel {
namespace {

TEST(ActivityWatcher, CountsKeysButNotOtherEvents) {
    ActivityWatcher watcher;
    int inputs = 0;
    QObject::connect(&watcher, &ActivityWatcher::input, [&] { ++inputs; });
    QObject target;
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(&target, &key);
    EXPECT_EQ(inputs, 1);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(&target, &release);
    QEvent move(QEvent::MouseMove);
    QCoreApplication::sendEvent(&target, &move);
    EXPECT_EQ(inputs, 1);
    EXPECT_TRUE(ActivityWatcher::applicationIsActive()) << "no GUI application: counts as active";
}

}  // namespace
}  // namespace vintrel
