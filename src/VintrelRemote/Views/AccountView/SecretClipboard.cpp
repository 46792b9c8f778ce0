/*
 * Copies a secret to the clipboard, marked for clipboard managers, and schedules its removal on
 * the given clock.
 */
#include "SecretClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

#include "VintrelLive/Clock.h"

namespace vintrel {

void copySecret(const QString& secret, Clock& clock, double keepSeconds) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return;
    auto* data = new QMimeData;
    data->setText(secret);
    data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    clipboard->clear();
    // The clipboard takes ownership of the data here, so it is not deleted in this function.
    clipboard->setMimeData(data);
    // Something the user copied since stays.
    clock.schedule(keepSeconds, [clipboard = QPointer<QClipboard>(clipboard), secret] {
        if (clipboard && clipboard->text() == secret) clipboard->clear();
    });
}

}  // namespace vintrel
