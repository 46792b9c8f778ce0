#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <chrono>
#include <string>
#include <vector>

#include "ConsoleHarness.h"
#include "Platform/Desktop/DesktopLauncher.h"
#include "agent/EventLoopWait.h"
#include "support/FakePrograms.h"

namespace vintrel {

// A TCP service that answers every connection with a fixed text as soon as
// it is accepted (an SSH server's greeting), or once a request has arrived
// (a one-shot HTTP server), and counts its connections.
class FixedAnswerServer final : public QObject {
public:
    enum class When { onAccept, afterRequest };

    FixedAnswerServer(QByteArray answer, When when) : answer_(std::move(answer)), when_(when) {
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                ++connections;
                socket->setParent(this);
                if (when_ == When::onAccept) {
                    socket->write(answer_);
                    continue;
                }
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    request_ += socket->readAll();
                    if (!request_.contains("\r\n\r\n")) return;
                    socket->write(answer_);
                    socket->disconnectFromHost();
                });
            }
        });
    }

    bool listen(const QHostAddress& address, quint16 port = 0) { return server_.listen(address, port); }
    quint16 port() const { return server_.serverPort(); }

    int connections = 0;

private:
    QTcpServer server_;
    QByteArray answer_;
    QByteArray request_;
    When when_;
};

inline const QByteArray sshGreeting = "SSH-2.0-OpenSSH_9.6\r\n";

// What a client reads from a loopback port until the other end closes or
// the text holds `until`.
inline QByteArray exchange(quint16 port, const QByteArray& request, const QByteArray& until) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    QByteArray received;
    testing::processUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000);
    if (!request.isEmpty()) socket.write(request);
    testing::processUntil([&] {
        received += socket.readAll();
        return received.contains(until) || socket.state() == QAbstractSocket::UnconnectedState;
    }, 10000);
    received += socket.readAll();
    return received;
}

// The sheets over desktop programs of the test's own; the shared launcher
// waits only briefly for them to fail.
class RemoteSheetTest : public testing::FakeProgramsTest {
protected:
    void SetUp() override {
        FakeProgramsTest::SetUp();
        DesktopLauncher::shared().setSettleTime(std::chrono::milliseconds(300));
    }
};

}  // namespace vintrel
