#include "AccountTexts.h"

#include "VintrelRemote/Views/Theme/Format.h"

namespace vintrel::AccountTexts {

QString phaseView(AccountController::Phase phase, AccountController::SetupStep step) {
    using Phase = AccountController::Phase;
    using Step = AccountController::SetupStep;
    switch (phase) {
    case Phase::signedOut: return QStringLiteral("signedOut");
    case Phase::showRecoveryKey: return QStringLiteral("recoveryKey");
    case Phase::ready: return QStringLiteral("ready");
    case Phase::setup:
        if (step == Step::createVault) return QStringLiteral("createVault");
        if (step == Step::approveOrRecover) return QStringLiteral("approveOrRecover");
        return QStringLiteral("ready");
    }
    return QStringLiteral("signedOut");
}

QString sectionSubtitle(AccountController::Phase phase, const QString& email) {
    if (!email.isEmpty() && phase != AccountController::Phase::signedOut) return QStringLiteral("Signed in as ") + email;
    return QStringLiteral("Keep Mac names, alert rules and the appearance the same on all your consoles, end-to-end encrypted");
}

QString syncStatus(const QDateTime& lastSync) {
    if (!lastSync.isValid()) return QStringLiteral("Your Macs, their names, alert rules and the appearance");
    return QStringLiteral("Last synced %1. Your Macs, their names, alert rules and the appearance.")
        .arg(QString::fromStdString(Format::time(Date::fromUnix(lastSync.toMSecsSinceEpoch() / 1000.0))));
}

QVariantMap cardTexts() {
    return {
        {QStringLiteral("firstSync"),
         QStringLiteral("This is your first computer with sync. It makes your account's keys and a recovery key.")},
        {QStringLiteral("approveTitle"), QStringLiteral("Approve this computer from another one")},
        {QStringLiteral("approveSubtitle"),
         QStringLiteral("On a computer that already syncs, open Account, and approve this computer if it shows these words.")},
        {QStringLiteral("removeThisComputer"), QStringLiteral("Remove This Computer")},
    };
}

QString joinedWords(const QStringList& words, bool wide) {
    return words.join(wide ? QStringLiteral("  \u00B7  ") : QStringLiteral(" \u00B7 "));
}

DeviceLook deviceLook(const QString& name, const QString& status, bool current, const QDateTime& lastSeen,
                      const QStringList& words) {
    DeviceLook look;
    look.title = current ? name + QStringLiteral(" (this computer)") : name;
    const QString seen = QStringLiteral("Last seen ") +
                         QString::fromStdString(Format::dateTime(Date::fromUnix(lastSeen.toMSecsSinceEpoch() / 1000.0)));
    look.icon = QStringLiteral("laptopcomputer");
    look.tint = QStringLiteral("textSecondary");
    look.subtitle = seen;
    if (status == QLatin1String("pending")) {
        look.icon = QStringLiteral("questionmark.circle");
        look.tint = QStringLiteral("warning");
        look.subtitle = QStringLiteral("Waiting for approval");
        look.controls = QStringLiteral("approveDeny");
        if (!words.isEmpty()) look.words = QStringLiteral("Approve only if that computer shows: ") + joinedWords(words, false);
    } else if (status == QLatin1String("active")) {
        look.tint = QStringLiteral("accent");
        if (!current) look.controls = QStringLiteral("remove");
    } else if (status == QLatin1String("revoked")) {
        look.subtitle = QStringLiteral("Removed");
    }
    return look;
}

}  // namespace vintrel::AccountTexts
