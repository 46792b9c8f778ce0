#include "SecretClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

namespace vintrel {

void copySecret(const QString& secret, std::chrono::milliseconds keep) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return;
    auto* data = new QMimeData;
    data->setText(secret);
    data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    clipboard->clear();
    clipboard->setMimeData(data);
    // Something the user copied since stays.
    QTimer::singleShot(keep, clipboard, [clipboard, secret] {
        if (clipboard->text() == secret) clipboard->clear();
    });
}

}  // namespace vintrel
