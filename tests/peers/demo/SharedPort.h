#pragma once

#include <QObject>
#include <QTcpServer>

#include <string>

class QTcpSocket;

namespace vintrel::demo {

// One loopback port in front of the test account service and the test relay.
// The console finds the relay at the account service's own host and port
// (only an "api." host name would differ), so both must answer there: each
// connection goes whole to the relay when its first request asks for a Mac's
// relay socket, and to the account service otherwise. Main thread only.
class SharedPort {
public:
    SharedPort(quint16 servicePort, quint16 relayPort);
    ~SharedPort();
    SharedPort(const SharedPort&) = delete;
    SharedPort& operator=(const SharedPort&) = delete;

    // 127.0.0.1, any free port.
    bool listen();
    // "http://127.0.0.1:<port>"
    std::string baseURL() const;

    // The path of an HTTP request line ("GET /v1/macs/…/relay HTTP/1.1") asks
    // for a Mac's relay socket.
    static bool isRelayRequest(const QByteArray& requestLine);

private:
    void examine(QTcpSocket* client);
    void splice(QTcpSocket* client, quint16 port);

    quint16 servicePort_;
    quint16 relayPort_;
    QTcpServer server_;
    // Parent and receiver of every spliced socket; declared last so that it
    // goes first.
    QObject context_;
};

}  // namespace vintrel::demo
