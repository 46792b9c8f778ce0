#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <clocale>

#include "Platform/Preferences/Preferences.h"

namespace vintrel {
namespace {

TEST(Preferences, ReadsEachValueBackAsStoredAndSignalsOnlyChanges) {
    QTemporaryDir folder;
    const QString path = folder.filePath("settings.ini");
    std::vector<QString> changed;
    {
        Preferences preferences(path);
        QObject::connect(&preferences, &Preferences::changed, [&](const QString& key) { changed.push_back(key); });
        EXPECT_FALSE(preferences.value("appearance").isValid());
        EXPECT_FALSE(preferences.text("appearance"));
        EXPECT_FALSE(preferences.number("refreshInterval"));

        preferences.setValue("appearance", QStringLiteral("dark"));
        preferences.setValue("appearance", QStringLiteral("dark"));  // unchanged: no signal
        preferences.setValue("refreshInterval", 2.5);
        preferences.setValue("colorTheme", QStringLiteral("1.5"));  // a text that looks like a number stays a text
        EXPECT_EQ(changed, (std::vector<QString>{"appearance", "refreshInterval", "colorTheme"}));
        EXPECT_EQ(preferences.text("appearance"), "dark");
        EXPECT_FALSE(preferences.number("appearance"));
        EXPECT_EQ(preferences.number("refreshInterval"), 2.5);
        EXPECT_FALSE(preferences.text("refreshInterval"));
        EXPECT_EQ(preferences.text("colorTheme"), "1.5");
        EXPECT_FALSE(preferences.number("colorTheme"));
    }
    // Another instance reads the same file, types and all, whatever the locale.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    Preferences reopened(path);
    EXPECT_EQ(reopened.number("refreshInterval"), 2.5);
    EXPECT_EQ(reopened.text("appearance"), "dark");
    changed.clear();
    QObject::connect(&reopened, &Preferences::changed, [&](const QString& key) { changed.push_back(key); });
    reopened.remove("appearance");
    reopened.remove("appearance");
    EXPECT_EQ(changed, std::vector<QString>{"appearance"});
    EXPECT_FALSE(reopened.text("appearance"));
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace
}  // namespace vintrel
