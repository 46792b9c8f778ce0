/*
 * Sends one cloud request through Qt's network stack and turns the reply into a plain status, body
 * and header map. The address is checked before anything is sent, and the request is built with
 * caching, cookies and redirects turned off, so each call stands alone. While the reply arrives, a
 * handler stops it once it passes the size limit. What happened is then sorted out in a fixed
 * order: oversized reply, missing HTTP status, ordinary response.
 */
#include "RemoteConsoleKit/Account/NetworkCloudTransport.h"

#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>

#include <qcoro/qcoronetworkreply.h>

#include "RemoteConsoleKit/Account/CloudError.h"

namespace vintrel {

namespace {

// Neither sends nor keeps a cookie.
class ForgetfulCookieJar : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

// Qt's HTTP stack removes "." and ".." segments (also when written %2E)
// before sending, which would lead the request to another path.
bool hasDotSegment(const QUrl& url) {
    const QStringList segments = url.path(QUrl::FullyEncoded).split(QLatin1Char('/'));
    return segments.contains(QStringLiteral(".")) || segments.contains(QStringLiteral(".."));
}

std::string lowerCased(QByteArray name) { return name.toLower().toStdString(); }

QNetworkRequest networkRequest(const QUrl& url, const CloudRequest& request, std::chrono::milliseconds timeout) {
    QNetworkRequest out(url);
    // Qt measures this as time without any bytes moving, not as the length of the whole request;
    // zero sets no limit.
    out.setTransferTimeout(static_cast<int>(timeout.count()));
    out.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    out.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // A redirect is not followed, so the caller sees the 3xx status itself and the token is not
    // carried on to another address.
    out.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    out.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    out.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    if (request.body) out.setRawHeader("Content-Type", "application/json");
    if (request.token) out.setRawHeader("Authorization", "Bearer " + QByteArray::fromStdString(*request.token));
    if (request.deviceID) out.setRawHeader("X-Device-Id", QByteArray::fromStdString(*request.deviceID));
    // Set last: setRawHeader replaces a header of the same name, so the request's own headers
    // override those above.
    for (const auto& [name, value] : request.headers) {
        out.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    }
    return out;
}

}  // namespace

NetworkCloudTransport::NetworkCloudTransport(QString baseURL, std::chrono::milliseconds timeout, QObject* parent)
    : QObject(parent), baseURL_(std::move(baseURL)), timeout_(timeout) {
    // The manager takes ownership of the jar, so it is not deleted here.
    manager_.setCookieJar(new ForgetfulCookieJar(&manager_));
    manager_.setCache(nullptr);
    manager_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

QCoro::Task<CloudResponse> NetworkCloudTransport::send(CloudRequest request) {
    // Base and path are joined as plain text, so the slash between them must come from exactly one
    // side. Strict mode makes a malformed address invalid where Qt would otherwise repair it.
    const QUrl url(baseURL_ + QString::fromStdString(request.path), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty() || hasDotSegment(url)) {
        throw CloudError::invalidResponse();
    }

    const QNetworkRequest prepared = networkRequest(url, request, timeout_);
    const QByteArray verb = QByteArray::fromStdString(request.method);
    // The reply is released with deleteLater because Qt may still be delivering its signals when
    // this coroutine leaves. A request with an empty body still takes the first branch; only an
    // absent body takes the second.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        request.body ? manager_.sendCustomRequest(prepared, verb, QByteArray::fromStdString(*request.body))
                     : manager_.sendCustomRequest(prepared, verb),
        [](QNetworkReply* r) { r->deleteLater(); });
    // Shared with the handler, which lives as long as the reply and so can outlast this
    // coroutine's frame.
    auto oversized = std::make_shared<bool>(false);
    QNetworkReply* watched = reply.get();
    QObject::connect(watched, &QNetworkReply::downloadProgress, watched, [watched, oversized](qint64 received, qint64) {
        // A reply of exactly replyLimit bytes passes; one byte more aborts it. Aborting finishes
        // the reply, which ends the wait below, and the flag tells this abort from a network
        // failure.
        if (received > replyLimit && !*oversized) {
            *oversized = true;
            watched->abort();
        }
    });
    co_await qCoro(watched).waitForFinished();
    // Checked before the status, because an aborted reply may already have a valid one along with
    // only part of its body.
    if (*oversized) throw CloudError::invalidResponse();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The status decides, not error(): Qt also reports an error for replies such as 404, which
    // must still reach the caller as responses.
    if (!status.isValid()) {
        if (reply->error() != QNetworkReply::NoError) {
            throw CloudNetworkError(static_cast<int>(reply->error()), reply->errorString().toStdString());
        }
        throw CloudError::invalidResponse();
    }
    CloudResponse response;
    response.status = status.toInt();
    response.body = reply->readAll().toStdString();
    // HTTP header names ignore case, so lower-casing them lets callers look each one up under a
    // single spelling.
    for (const auto& [name, value] : reply->rawHeaderPairs()) response.headers[lowerCased(name)] = value.toStdString();
    co_return response;
}

}  // namespace vintrel
