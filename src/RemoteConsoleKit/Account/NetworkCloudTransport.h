#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

#include <chrono>
#include <stdexcept>

#include "RemoteConsoleKit/Account/CloudTransport.h"

namespace vintrel {

// A failure below HTTP: no connection, time-out, TLS. `code` is Qt's
// QNetworkReply::NetworkError; the text names no credentials.
class CloudNetworkError : public std::runtime_error {
public:
    CloudNetworkError(int code, const std::string& text) : std::runtime_error(text), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

// The account service over HTTP: one network access manager that keeps no
// cookies and no cache, follows no redirect (a bearer token must not travel
// on to another address) and gives each transfer 30 seconds. The base
// address is joined to each path as text; Qt's HTTP stack then merges
// repeated slashes, and a path with a "." or ".." segment is refused before
// any traffic, as it would reach another path. Main thread; it must outlive
// the requests it carries.
class NetworkCloudTransport : public QObject, public CloudTransport {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultTimeout{30000};
    // Replies above this size are dropped as unreadable.
    static constexpr qint64 replyLimit = 32 * 1024 * 1024;

    explicit NetworkCloudTransport(QString baseURL, std::chrono::milliseconds timeout = defaultTimeout,
                                   QObject* parent = nullptr);

    const QString& baseURL() const { return baseURL_; }
    QCoro::Task<CloudResponse> send(CloudRequest request) override;

private:
    QString baseURL_;
    std::chrono::milliseconds timeout_;
    QNetworkAccessManager manager_;
};

}  // namespace vintrel
