#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "ConsoleHarness.h"
#include "Platform/Desktop/DesktopLauncher.h"
#include "agent/EventLoopWait.h"
#include "support/TempTree.h"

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

// Desktop programs of the test's own on a search path of its own: each
// records its arguments, one a line, in a file named after itself, then ends
// as told. The shared launcher waits only briefly for them to fail.
class RemoteSheetTest : public testing::TempTree {
protected:
    void SetUp() override {
        TempTree::SetUp();
        savedPath_ = qgetenv("PATH");
        std::filesystem::create_directories(root / "bin");
        qputenv("PATH", QByteArray::fromStdString((root / "bin").string()));
        DesktopLauncher::shared().setSettleTime(std::chrono::milliseconds(300));
    }
    void TearDown() override {
        qputenv("PATH", savedPath_);
        TempTree::TearDown();
    }

    void installProgram(const std::string& name, const std::string& ending) {
        const auto path = root / "bin" / name;
        std::filesystem::remove(root / (name + ".args"));
        std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << (root / (name + ".args")).string()
                            << "'\n" << ending << "\n";
        ::chmod(path.c_str(), 0755);
    }
    std::vector<std::string> argumentsOf(const std::string& name) const {
        std::ifstream in(root / (name + ".args"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    QByteArray savedPath_;
};

}  // namespace vintrel
