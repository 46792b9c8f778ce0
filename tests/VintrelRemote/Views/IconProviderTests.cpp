/*
 * Asks the icon provider for symbols by the ids the screens use, a name followed by one or two hex
 * colours, and looks inside the SVG text that comes back. An id that cannot be served yields empty
 * data, so a misspelt or absent symbol fails the colour check instead of going unnoticed. When a
 * screen starts to use a new symbol, its name belongs in one of the lists.
 */
#include <gtest/gtest.h>

#include "VintrelRemote/Views/Theme/IconProvider.h"

namespace vintrel {
namespace {

TEST(Icons, EachSymbolTheScreensNameExists) {
    for (const char* name : {"exclamationmark.triangle.fill", "gauge.with.dots.needle.33percent", "lock.shield", "trash",
                             "tray", "desktopcomputer", "bolt.fill", "checkmark.circle",
                             // the buttons' symbols and the connectivity card's
                             "folder.badge.plus", "plus", "terminal", "arrow.left.arrow.right", "square.and.arrow.down",
                             "antenna.radiowaves.left.and.right"}) {
        SCOPED_TRACE(name);
        // The id carries the colour without a hash sign, while the painted SVG must contain it
        // with one.
        const QByteArray svg = IconProvider::paintedSvg(QString::fromLatin1(name) + "/527c18");
        EXPECT_TRUE(svg.contains("#527c18"));
        // Any currentColor left over would be a part of the drawing that did not take the
        // requested colour.
        EXPECT_FALSE(svg.contains("currentColor"));
    }
}

// The settings, account, join and report screens' symbols.
TEST(Icons, EachSettingsAndAccountSymbolExists) {
    for (const char* name :
         {"person.crop.circle.fill", "paintbrush.fill", "circle.lefthalf.filled", "sun.max.fill", "moon.fill",
          "checkmark.circle.fill", "speedometer", "timer", "chevron.up.chevron.down", "bell.badge.fill", "cpu",
          "memorychip", "internaldrive", "wifi.slash", "app.badge", "externaldrive.fill", "chart.xyaxis.line",
          "macmini", "clock.arrow.circlepath", "folder", "key.fill", "key", "laptopcomputer", "touchid", "doc.on.doc",
          "checkmark", "info.circle", "arrow.triangle.2.circlepath", "flask.fill", "terminal.fill", "macwindow",
          "keyboard.fill", "person.crop.circle", "person.crop.circle.badge.plus", "checkmark.shield",
          "person.text.rectangle", "questionmark.circle", "desktopcomputer.and.arrow.down", "exclamationmark.bubble",
          "plus.circle"}) {
        SCOPED_TRACE(name);
        // Empty data cannot contain the colour, so this one check covers both that the symbol
        // exists and that it is painted.
        EXPECT_TRUE(IconProvider::paintedSvg(QString::fromLatin1(name) + "/527c18").contains("#527c18"));
    }
}

TEST(Icons, GradientAndRefusedRequests) {
    const QByteArray painted = IconProvider::paintedSvg("lock.shield/527c18/168b70");
    // A second colour turns the fill into a gradient, which the shapes refer to by its id inside
    // the SVG.
    EXPECT_TRUE(painted.contains("url(#paint)"));
    EXPECT_TRUE(painted.contains("#168b70"));
    // Refused in turn are a path that climbs out of the icon folder, an id without a colour, a
    // colour that is not hex, an unknown name, a third colour and capital letters in the name.
    for (const char* id : {"../Theme/qmldir/527c18", "lock.shield", "lock.shield/nothex", "nosuchicon/527c18",
                           "lock.shield/527c18/168b70/ffffff", "LOCK.shield/527c18"}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(IconProvider::paintedSvg(id).isEmpty());
    }
}

}  // namespace
}  // namespace vintrel
