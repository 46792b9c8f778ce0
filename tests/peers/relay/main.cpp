// A test relay on a loopback port, for trying the console by hand:
//   vintrel-test-relay --port 8091 --bridge 127.0.0.1:7000
// then point the console's VINTREL_API_URL at http://127.0.0.1:8091.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSslConfiguration>

#include <cstdio>

#include "relay/LoopbackCertificate.h"
#include "relay/TestRelay.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("The relay's WebSocket endpoint on 127.0.0.1, for tests.");
    parser.addHelpOption();
    const QCommandLineOption port("port", "Port to listen on (0 picks one).", "port", "0");
    const QCommandLineOption bridge("bridge", "host:port each accepted console is bridged to.", "host:port");
    const QCommandLineOption token("token", "The bearer token consoles must present.", "token", "relay-test-token");
    const QCommandLineOption device("device-id", "The device id consoles must present.", "id", "relay-test-device");
    const QCommandLineOption refuse("refuse", "Refuse every upgrade with this HTTP status.", "status", "0");
    const QCommandLineOption silent("silent", "Accept upgrades but answer nothing, not even pings.");
    const QCommandLineOption tls("tls",
                                 "Serve TLS with a fresh certificate for 127.0.0.1, printed in PEM after the address "
                                 "for the console to trust.");
    parser.addOptions({port, bridge, token, device, refuse, silent, tls});
    parser.process(app);

    vintrel::TestRelay::Settings settings;
    settings.token = parser.value(token).toStdString();
    settings.deviceID = parser.value(device).toStdString();
    settings.refusal = parser.value(refuse).toInt();
    settings.answers = !parser.isSet(silent);
    if (parser.isSet(bridge)) {
        const QString target = parser.value(bridge);
        const auto colon = target.lastIndexOf(':');
        settings.bridgeHost = target.left(colon);
        settings.bridgePort = target.mid(colon + 1).toUShort();
        if (colon <= 0 || settings.bridgePort == 0) {
            std::fprintf(stderr, "--bridge wants host:port\n");
            return 2;
        }
    }
    vintrel::TestRelay relay(settings);
    vintrel::LoopbackCertificate identity;
    if (parser.isSet(tls)) identity = vintrel::LoopbackCertificate::make();
    bool listening = false;
    if (parser.isSet(tls)) {
        QSslConfiguration server = QSslConfiguration::defaultConfiguration();
        server.setLocalCertificate(identity.certificate);
        server.setPrivateKey(identity.key);
        listening = relay.listenSecurely(server, parser.value(port).toUShort());
    } else {
        listening = relay.listen(parser.value(port).toUShort());
    }
    if (!listening) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%s\n", qPrintable(parser.value(port)));
        return 1;
    }
    std::printf("test relay at %s\n", relay.apiBaseURL().c_str());
    if (parser.isSet(tls)) std::printf("%s", identity.certificate.toPem().constData());
    std::fflush(stdout);
    return app.exec();
}
