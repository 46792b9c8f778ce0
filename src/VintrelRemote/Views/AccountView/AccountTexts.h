#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <string>

#include "VintrelRemote/App/Account/AccountController.h"

namespace vintrel::AccountTexts {

// Which card the account section shows for the controller's phase:
// "signedOut", "createVault", "approveOrRecover", "recoveryKey" or "ready".
QString phaseView(AccountController::Phase phase, AccountController::SetupStep step);

// "Signed in as …" while an address is known and the phase is not signed
// out, else the sentence about sync.
QString sectionSubtitle(AccountController::Phase phase, const QString& email);

// The "Sync" row's subtitle: the short time of the last sync, in the user's
// locale, when there was one.
QString syncStatus(const QDateTime& lastSync);

// The cards' texts that name this console's own computer: "computer", since
// it need not be a Mac.
QVariantMap cardTexts();

// Matching words with a middle dot between them: `wide` puts two spaces on
// each side (the approve-or-recover card), else one (a device row).
QString joinedWords(const QStringList& words, bool wide);

// One device of the account as its row shows it.
struct DeviceLook {
    QString title;
    QString subtitle;
    QString icon;
    QString tint;      // a palette role: "warning", "accent" or "textSecondary"
    QString controls;  // "approveDeny", "remove" or ""
    QString words;     // "Approve only if that computer shows: …", or ""
    friend bool operator==(const DeviceLook&, const DeviceLook&) = default;
};
// "Last seen" with the abbreviated date and the short time of the user's
// locale, as the history and device tabs write their dates.
DeviceLook deviceLook(const QString& name, const QString& status, bool current, const QDateTime& lastSeen,
                      const QStringList& words);

}  // namespace vintrel::AccountTexts
