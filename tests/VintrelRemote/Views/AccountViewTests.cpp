/*
 * Pins down the exact words and small rules behind the account page and its report form. The
 * AccountTexts tests call static functions with a phase, date or device and compare the text or
 * look that comes back; the ReportForm tests do the same for ReportModel and also drive one live
 * form. Nothing here opens a view or a connection. Expected strings are written out in full, so a
 * change of wording has to be made here too. Tests that format times first fix the locale and
 * zone.
 */
#include <gtest/gtest.h>

#include <QTimeZone>

#include "RemoteConsoleKit/Account/CloudError.h"
#include "VintrelRemote/Views/AccountView/AccountTexts.h"
#include "VintrelRemote/Views/AccountView/ReportModel.h"
#include "../../support/LocalClockScope.h"

namespace vintrel {
namespace {

using Phase = AccountController::Phase;
using Step = AccountController::SetupStep;

// The step counts only during setup: signedOut and showRecoveryKey are paired with Step::ready
// here and still give their own cards.
TEST(AccountTexts, PhaseChoosesTheCard) {
    struct Case {
        Phase phase;
        Step step;
        const char* view;
    };
    const Case cases[] = {
        {Phase::signedOut, Step::ready, "signedOut"},
        {Phase::setup, Step::createVault, "createVault"},
        {Phase::setup, Step::approveOrRecover, "approveOrRecover"},
        {Phase::setup, Step::ready, "ready"},
        {Phase::showRecoveryKey, Step::ready, "recoveryKey"},
        {Phase::ready, Step::ready, "ready"},
    };
    for (const Case& item : cases) EXPECT_EQ(AccountTexts::phaseView(item.phase, item.step), QLatin1String(item.view));
}

TEST(AccountTexts, SubtitleNamesTheAddressOnlyWhenSignedIn) {
    const QString generic =
        QStringLiteral("Keep Mac names, alert rules and the appearance the same on all your consoles, end-to-end encrypted");
    EXPECT_EQ(AccountTexts::sectionSubtitle(Phase::ready, QStringLiteral("dana@example.com")),
              QStringLiteral("Signed in as dana@example.com"));
    EXPECT_EQ(AccountTexts::sectionSubtitle(Phase::setup, QStringLiteral("dana@example.com")),
              QStringLiteral("Signed in as dana@example.com"));
    // A signed-in phase with no address falls back to the general sentence rather than ending in
    // "as" and nothing.
    EXPECT_EQ(AccountTexts::sectionSubtitle(Phase::ready, QString()), generic);
    // An address still at hand after signing out must not be shown.
    EXPECT_EQ(AccountTexts::sectionSubtitle(Phase::signedOut, QStringLiteral("dana@example.com")), generic);
}

TEST(AccountTexts, SyncStatusAndWords) {
    // The short time of the user's locale and zone, as the dates beside it.
    const testing::LocalClockScope clock("en_US", "GMT");
    // A null date stands for no sync yet, so the sentence has no time in it.
    EXPECT_EQ(AccountTexts::syncStatus(QDateTime()), QStringLiteral("Your Macs, their names, alert rules and the appearance"));
    // With the zone fixed to GMT, 14:05:30 UTC reads as 2:05 PM: the seconds are dropped. The
    // expected text has a narrow no-break space before PM, not a plain one.
    const QDateTime at(QDate(2026, 3, 4), QTime(14, 5, 30), QTimeZone::utc());
    EXPECT_EQ(AccountTexts::syncStatus(at),
              QStringLiteral("Last synced 2:05\u202FPM. Your Macs, their names, alert rules and the appearance."));
    // Out of alphabetical order on purpose, so that sorting would change the result.
    const QStringList words{QStringLiteral("zebra"), QStringLiteral("apple"), QStringLiteral("moon")};
    // As delivered: not sorted, not trimmed.
    EXPECT_EQ(AccountTexts::joinedWords(words, true), QStringLiteral("zebra  \u00B7  apple  \u00B7  moon"));
    // The flag sets the blanks on each side of the dot: two when true, one when false.
    EXPECT_EQ(AccountTexts::joinedWords(words, false), QStringLiteral("zebra \u00B7 apple \u00B7 moon"));
}

// The texts about this console's own computer never call it a Mac.
TEST(AccountTexts, CardsNameThisComputer) {
    // A missing key would read as an empty string, so a renamed one fails the comparison as well.
    const QVariantMap texts = AccountTexts::cardTexts();
    EXPECT_EQ(texts.value("firstSync").toString(),
              QStringLiteral("This is your first computer with sync. It makes your account's keys and a recovery key."));
    EXPECT_EQ(texts.value("approveTitle").toString(), QStringLiteral("Approve this computer from another one"));
    EXPECT_EQ(texts.value("approveSubtitle").toString(),
              QStringLiteral("On a computer that already syncs, open Account, and approve this computer if it shows these words."));
    EXPECT_EQ(texts.value("removeThisComputer").toString(), QStringLiteral("Remove This Computer"));
}

// Each row gives a device's status, whether it is this computer, and its words, then the full
// look: title, detail, icon, colour, actions and hint.
TEST(AccountTexts, DeviceRows) {
    // The abbreviated date and the short time, in the user's locale and zone.
    const testing::LocalClockScope clock("en_US", "GMT");
    const QDateTime seen(QDate(2026, 3, 4), QTime(9, 30), QTimeZone::utc());
    const QString lastSeen = QStringLiteral("Last seen Mar 4, 2026, 9:30\u202FAM");
    const QStringList words{QStringLiteral("apple"), QStringLiteral("moon")};
    struct Case {
        const char* status;
        bool current;
        QStringList words;
        AccountTexts::DeviceLook look;
    };
    // The words show only while a device is pending; the active row is given them too and has no
    // hint. The current computer gets its suffix, and when active offers no removal. "Active" with
    // a capital isn't known as active: it keeps the last-seen line but turns grey and offers
    // nothing, so the status is matched by exact case.
    const Case cases[] = {
        {"pending", false, words,
         {"Studio", "Waiting for approval", "questionmark.circle", "warning", "approveDeny",
          QStringLiteral("Approve only if that computer shows: apple \u00B7 moon")}},
        {"pending", true, {}, {"Studio (this computer)", "Waiting for approval", "questionmark.circle", "warning", "approveDeny", ""}},
        {"active", false, words, {"Studio", lastSeen, "laptopcomputer", "accent", "remove", ""}},
        {"active", true, {}, {"Studio (this computer)", lastSeen, "laptopcomputer", "accent", "", ""}},
        {"revoked", false, {}, {"Studio", "Removed", "laptopcomputer", "textSecondary", "", ""}},
        {"Active", false, {}, {"Studio", lastSeen, "laptopcomputer", "textSecondary", "", ""}},
    };
    for (const Case& item : cases) {
        // Names the status in a failure message, since the check itself is the same line for all
        // rows.
        SCOPED_TRACE(item.status);
        EXPECT_EQ(AccountTexts::deviceLook(QStringLiteral("Studio"), QLatin1String(item.status), item.current, seen,
                                           item.words),
                  item.look);
    }
}

TEST(ReportForm, AddressAndDescriptionRules) {
    struct Case {
        const char* accountEmail;
        const char* typed;
        bool looksRight;
    };
    // Refused are a domain without a dot, a blank inside, a second at sign, nothing before the at
    // sign, and an empty field. A leading blank is refused too, so the address isn't trimmed
    // first. In the last row the account already has an address, and the empty field is accepted.
    const Case cases[] = {
        {"", "dana@example.com", true},      {"", "dana@example", false},  {"", "da na@example.com", false},
        {"", "dana@exa@mple.com", false},    {"", "@example.com", false},  {"", "", false},
        {"", " dana@example.com", false},    {"dana@example.com", "", true},
    };
    for (const Case& item : cases) {
        EXPECT_EQ(ReportModel::emailLooksRight(QString::fromUtf8(item.accountEmail), QString::fromUtf8(item.typed)),
                  item.looksRight)
            << item.typed;
    }
    // Blanks and line breaks at the ends don't count: this is 16 characters as typed but 9 after
    // trimming, one short of the ten needed. The next line has ten letters and passes.
    EXPECT_FALSE(ReportModel::longEnough(QStringLiteral("\n\n  abcdefghi \t\n")));
    EXPECT_TRUE(ReportModel::longEnough(QStringLiteral("\n\n  abcdefghij \t\n")));
    // User-perceived characters: ten flags are ten, not twenty code points.
    EXPECT_TRUE(ReportModel::longEnough(QString::fromUtf8("🇫🇷🇫🇷🇫🇷🇫🇷🇫🇷🇫🇷🇫🇷🇫🇷🇫🇷🇫🇷")));
    // Nine flags are 18 code points and 36 UTF-16 units, so counting either of those would wrongly
    // let them pass.
    EXPECT_FALSE(ReportModel::longEnough(QString::fromUtf8("🇫🇷🇫🇷🇫🇷🇫🇷🇫🇷🇫🇷🇫🇷🇫🇷🇫🇷")));
}

TEST(ReportForm, OnlyTheFirstFiveThousandCharactersGo) {
    const QString exact(5000, QLatin1Char('x'));
    // The letters are plain ASCII, so the length in bytes equals the number of characters.
    EXPECT_EQ(ReportModel::sentMessage(exact).size(), 5000u);
    // The one different letter at the end shows that the cut takes the tail and keeps the start.
    EXPECT_EQ(ReportModel::sentMessage(exact + QStringLiteral("y")), exact.toStdString());
    // Cut, not trimmed: blanks around the text travel as typed.
    EXPECT_EQ(ReportModel::sentMessage(QStringLiteral("  hi  ")), "  hi  ");

    // The form keeps what was typed beyond the limit, so the counter can show 5001; only
    // sentMessage cuts. Exactly 5000 is still within the limit.
    ReportModel form;
    form.setMessage(QString(5001, QLatin1Char('x')));
    EXPECT_EQ(form.counter(), QStringLiteral("5001/5000"));
    EXPECT_TRUE(form.overLimit());
    form.setMessage(exact);
    EXPECT_EQ(form.counter(), QStringLiteral("5000/5000"));
    EXPECT_FALSE(form.overLimit());
    // No category has been set yet, so this is the title of the one a new form starts with.
    EXPECT_EQ(form.categoryTitle(), QStringLiteral("Something is broken"));
    // An unknown category gives an empty title, not the starting one.
    form.setCategory(QStringLiteral("nothing"));
    EXPECT_EQ(form.categoryTitle(), QString());
}

// Only the 429 refusal gets the advice to wait an hour. A server error, a missing sign-in and an
// exception that isn't a CloudError share the general sentence, and none of their own text, such
// as "connection refused", reaches the user.
TEST(ReportForm, FailureSentences) {
    const QString tooMany = QStringLiteral("Too many reports just now. Try again in an hour, or email support@vintrel.app.");
    const QString other = QStringLiteral("It could not be sent. Check your connection, or email support@vintrel.app.");
    EXPECT_EQ(ReportModel::failureText(std::make_exception_ptr(CloudError::refused(429, "rate_limited"))), tooMany);
    EXPECT_EQ(ReportModel::failureText(std::make_exception_ptr(CloudError::refused(500, "HTTP 500"))), other);
    EXPECT_EQ(ReportModel::failureText(std::make_exception_ptr(CloudError::unauthenticated())), other);
    EXPECT_EQ(ReportModel::failureText(std::make_exception_ptr(std::runtime_error("connection refused"))), other);
}

}  // namespace
}  // namespace vintrel
