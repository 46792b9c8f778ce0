#include <gtest/gtest.h>

#include <QTimeZone>

#include "VintrelRemote/Views/AccountView/AccountTexts.h"

namespace vintrel {
namespace {

using Phase = AccountController::Phase;
using Step = AccountController::SetupStep;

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
    EXPECT_EQ(AccountTexts::sectionSubtitle(Phase::ready, QString()), generic);
    EXPECT_EQ(AccountTexts::sectionSubtitle(Phase::signedOut, QStringLiteral("dana@example.com")), generic);
}

TEST(AccountTexts, SyncStatusAndWords) {
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(AccountTexts::syncStatus(QDateTime(), locale), QStringLiteral("Your Macs, their names, alert rules and the appearance"));
    const QDateTime at(QDate(2026, 3, 4), QTime(14, 5), QTimeZone::systemTimeZone());
    EXPECT_EQ(AccountTexts::syncStatus(at, locale),
              QStringLiteral("Last synced %1. Your Macs, their names, alert rules and the appearance.")
                  .arg(locale.toString(QTime(14, 5), QLocale::ShortFormat)));
    const QStringList words{QStringLiteral("zebra"), QStringLiteral("apple"), QStringLiteral("moon")};
    // As delivered: not sorted, not trimmed.
    EXPECT_EQ(AccountTexts::joinedWords(words, true), QStringLiteral("zebra  \u00B7  apple  \u00B7  moon"));
    EXPECT_EQ(AccountTexts::joinedWords(words, false), QStringLiteral("zebra \u00B7 apple \u00B7 moon"));
}

TEST(AccountTexts, DeviceRows) {
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    const QDateTime seen(QDate(2026, 3, 4), QTime(9, 30), QTimeZone::systemTimeZone());
    const QString lastSeen = QStringLiteral("Last seen ") + locale.toString(seen, QLocale::ShortFormat);
    const QStringList words{QStringLiteral("apple"), QStringLiteral("moon")};
    struct Case {
        const char* status;
        bool current;
        QStringList words;
        AccountTexts::DeviceLook look;
    };
    const Case cases[] = {
        {"pending", false, words,
         {"Studio", "Waiting for approval", "questionmark.circle", "warning", "approveDeny",
          QStringLiteral("Approve only if that Mac shows: apple \u00B7 moon")}},
        {"pending", true, {}, {"Studio (this Mac)", "Waiting for approval", "questionmark.circle", "warning", "approveDeny", ""}},
        {"active", false, words, {"Studio", lastSeen, "laptopcomputer", "accent", "remove", ""}},
        {"active", true, {}, {"Studio (this Mac)", lastSeen, "laptopcomputer", "accent", "", ""}},
        {"revoked", false, {}, {"Studio", "Removed", "laptopcomputer", "textSecondary", "", ""}},
        {"Active", false, {}, {"Studio", lastSeen, "laptopcomputer", "textSecondary", "", ""}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.status);
        EXPECT_EQ(AccountTexts::deviceLook(QStringLiteral("Studio"), QLatin1String(item.status), item.current, seen,
                                           item.words, locale),
                  item.look);
    }
}

}  // namespace
}  // namespace vintrel
