#include "VintrelRemote/App/Sessions/MacConnector.h"

#include <QLoggingCategory>

#include "RemoteConsoleKit/LocalNetwork/NetworkTransport.h"
#include "RemoteConsoleKit/Relay/RelayTransport.h"
#include "RemoteConsoleKit/Relay/WebSocketClient.h"

namespace vintrel {

namespace {

Q_LOGGING_CATEGORY(connectionsCategory, "com.vintrel.remote.connections")

QCoro::Task<std::shared_ptr<ConsoleTransport>> openLocal(std::string serviceName, double timeout) {
    std::shared_ptr<ConsoleTransport> transport = co_await NetworkTransport::connect(std::move(serviceName), timeout);
    co_return transport;
}

QCoro::Task<std::shared_ptr<ConsoleTransport>> openRelay(PublicIdentity mac, RelayAccess access, bool tunnel,
                                                         double timeout) {
    std::unique_ptr<WebSocketClient> socket =
        co_await WebSocketClient::connect(std::move(mac), std::move(access), tunnel, timeout);
    co_return std::make_shared<RelayTransport>(std::move(socket));
}

}  // namespace

ConnectionLogSink systemConnectionLog() {
    return [](LogLevel level, const std::string& source, const std::string& message) {
        const QString line = QString::fromStdString(source) + QStringLiteral(": ") + QString::fromStdString(message);
        switch (level) {
            case LogLevel::info: qCInfo(connectionsCategory).noquote() << line; break;
            case LogLevel::warning: qCWarning(connectionsCategory).noquote() << line; break;
            case LogLevel::error: qCCritical(connectionsCategory).noquote() << line; break;
        }
    };
}

MacConnector MacConnector::system() {
    return MacConnector{
        .local = [](std::string serviceName, double timeout) { return openLocal(std::move(serviceName), timeout); },
        .relay = [](PublicIdentity mac, RelayAccess access, bool tunnel,
                    double timeout) { return openRelay(std::move(mac), std::move(access), tunnel, timeout); },
        .requestClock = &Clock::system(),
    };
}

}  // namespace vintrel
