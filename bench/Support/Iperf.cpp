#include "Iperf.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QThread>

#include <cstdio>

namespace vintrel::bench {

std::uint16_t freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool listensOn(std::uint16_t port) {
    QFile table("/proc/net/tcp");
    if (!table.open(QIODevice::ReadOnly)) return false;
    const QByteArray local = QString("0100007F:%1").arg(port, 4, 16, QChar('0')).toUpper().toLatin1();
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 3 && fields[1] == local && fields[3] == "0A") return true;
    }
    return false;
}

std::unique_ptr<QProcess> startIperfServer(std::uint16_t& port) {
    port = freePort();
    auto server = std::make_unique<QProcess>();
    server->start("iperf3", {"-s", "-B", "127.0.0.1", "-p", QString::number(port)});
    if (!server->waitForStarted(5000)) return nullptr;
    QElapsedTimer waited;
    waited.start();
    while (!listensOn(port)) {
        if (waited.elapsed() > 10000) return nullptr;
        QThread::msleep(50);
    }
    return server;
}

bool startIperfClient(QProcess& client, std::uint16_t port, int seconds, int streams, bool download) {
    QStringList arguments{"-c", "127.0.0.1", "-p", QString::number(port), "-t", QString::number(seconds),
                          "-P", QString::number(streams), "-J"};
    if (download) arguments << "-R";
    client.start("iperf3", arguments);
    return client.waitForStarted(5000);
}

bool runIperfClient(QProcess& client, std::uint16_t port, int seconds, int streams, bool download,
                    const std::function<void()>& settle) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (!startIperfClient(client, port, seconds, streams, download)) return false;
        settle();
        if (client.state() != QProcess::NotRunning || client.exitCode() == 0) return true;
        bool busy = false;
        iperfReceivedRate(client, busy);
        if (!busy) return false;
        QThread::msleep(500);
    }
    return false;
}

std::optional<double> iperfReceivedRate(QProcess& client, bool& busy) {
    const QJsonObject report = QJsonDocument::fromJson(client.readAllStandardOutput()).object();
    const QJsonObject received = report.value("end").toObject().value("sum_received").toObject();
    busy = false;
    if (client.exitCode() != 0 || !received.contains("bits_per_second")) {
        const QString error = report.value("error").toString();
        busy = error.contains("busy");
        if (!busy) std::fprintf(stderr, "iperf3 failed: %s\n", error.toUtf8().constData());
        return std::nullopt;
    }
    return received.value("bits_per_second").toDouble();
}

}  // namespace vintrel::bench
