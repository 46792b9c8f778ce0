#include "RemoteConsoleKit/Account/WebSignIn.h"

#include <QUrlQuery>

#include "RemoteCrypto/Crypto.h"
#include "VintrelCore/Utilities/Base64.h"

namespace vintrel {

std::string Base64URL::encode(std::span<const std::uint8_t> bytes) {
    std::string text = base64::encode(bytes);
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '+') {
            out += '-';
        } else if (c == '/') {
            out += '_';
        } else if (c != '=') {
            out += c;
        }
    }
    return out;
}

WebSignIn::WebSignIn(std::optional<std::string> given) {
    if (given) {
        verifier = std::move(*given);
    } else {
        const crypto::SecretBytes secret = crypto::randomSecret(32);
        verifier = Base64URL::encode(secret.bytes());
    }
    challenge = Base64URL::encode(crypto::sha256(crypto::bytesOf(verifier)));
}

QUrl WebSignIn::accountURL(std::string_view apiBaseURL, const std::optional<QString>& override) {
    if (override) {
        const QUrl url(*override, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty()) return url;
    }
    QUrl url(QString::fromUtf8(builtInAccountAddress.data(), qsizetype(builtInAccountAddress.size())));
    if (apiBaseURL.find("staging") != std::string_view::npos) url.setQuery(QStringLiteral("env=staging"));
    return url;
}

QUrl WebSignIn::connectURL(const QUrl& account, const QString& deviceName, bool creating) const {
    QUrl url = account;
    QString path = url.path(QUrl::FullyEncoded);
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    url.setPath(path + QStringLiteral("connect/"), QUrl::TolerantMode);

    // Each value encoded whole, so that "&", "=", "+" or "#" in a device
    // name stay part of the name.
    const auto item = [](const char* name, const QString& value) {
        return QString::fromLatin1(name) + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value));
    };
    QStringList items;
    if (account.hasQuery() && !account.query(QUrl::FullyEncoded).isEmpty()) items << account.query(QUrl::FullyEncoded);
    items << item("challenge", QString::fromStdString(challenge)) << item("device", deviceName)
          << item("start", creating ? QStringLiteral("create") : QStringLiteral("sign-in"));
    url.setQuery(items.join(QLatin1Char('&')), QUrl::StrictMode);
    return url;
}

std::optional<std::string> WebSignIn::code(const QString& address) {
    // Scheme and host are compared as written: QUrl would lower-case both.
    const QString prefix = QString::fromLatin1(callbackScheme.data(), qsizetype(callbackScheme.size())) + "://";
    if (!address.startsWith(prefix, Qt::CaseSensitive)) return std::nullopt;
    const QString rest = address.mid(prefix.size());
    qsizetype authorityEnd = rest.size();
    for (const QChar c : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype at = rest.indexOf(c);
        if (at >= 0 && at < authorityEnd) authorityEnd = at;
    }
    QString host = rest.left(authorityEnd);
    host = host.mid(host.lastIndexOf(QLatin1Char('@')) + 1);
    if (const qsizetype colon = host.indexOf(QLatin1Char(':')); colon >= 0) host = host.left(colon);
    if (host != QLatin1String("connected")) return std::nullopt;

    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || !url.hasQuery()) return std::nullopt;
    const QUrlQuery query(url);
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (name != QLatin1String("code")) continue;
        if (value.isEmpty()) return std::nullopt;
        return value.toStdString();
    }
    return std::nullopt;
}

}  // namespace vintrel
