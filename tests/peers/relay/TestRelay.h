#pragma once

#include <QByteArray>
#include <QSslConfiguration>
#include <QString>

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vintrel {

// The relay's WebSocket endpoint on 127.0.0.1, for tests and manual runs.
// It checks each upgrade (path /v1/macs/<64 hex>/relay, no query or
// "tunnel=1", the bearer token, the device id), can refuse with a chosen
// status, can accept and then never answer (no pongs), and bridges each
// accepted console to a TCP peer: binary messages go to the peer unchanged,
// the peer's bytes come back as binary messages of at most 64 KiB. It can
// send text, close with a chosen code and reason, or drop the connection.
// Main thread only.
class TestRelay {
public:
    struct Settings {
        std::string token = "relay-test-token";
        std::string deviceID = "relay-test-device";
        // Refuse every upgrade that passes the checks with this status; 0 accepts.
        int refusal = 0;
        // false: upgrades complete, but nothing the console sends is answered
        // (no pongs) and nothing is bridged.
        bool answers = true;
        // Where accepted consoles are bridged to; port 0 bridges nowhere.
        QString bridgeHost = "127.0.0.1";
        quint16 bridgePort = 0;
        // Consoles asking for one of these Macs (by the relay's id of the Mac,
        // the lower-case hex SHA-256 of its signing key) go to its port on
        // `bridgeHost` instead, so one relay can front a whole fleet.
        std::map<std::string, quint16> macBridges;
    };

    struct Request {
        std::string method;
        std::string path;
        std::string query;
        // Header names in lower case.
        std::map<std::string, std::string> headers;
        // 101 for an accepted upgrade.
        int status = 0;
    };

    // What one accepted console did.
    struct Console {
        std::string path;
        bool tunnel = false;
        std::vector<std::size_t> binarySizes;
        std::vector<std::string> texts;
        // Bytes received since the upgrade while not answering.
        std::size_t ignoredBytes = 0;
        // Answers to the relay's pings.
        int pongs = 0;
        // The close code and reason it sent; absent while open or when it
        // went without one.
        std::optional<std::pair<int, std::string>> close;
        bool open = true;
    };

    TestRelay();
    explicit TestRelay(Settings settings);
    ~TestRelay();
    TestRelay(const TestRelay&) = delete;
    TestRelay& operator=(const TestRelay&) = delete;

    bool listen(quint16 port = 0);
    // TLS with the given server configuration (certificate and key).
    bool listenSecurely(const QSslConfiguration& configuration, quint16 port = 0);
    quint16 port() const;
    // The account-service base URL that leads a console here:
    // "http://127.0.0.1:<port>", or https when listening securely.
    std::string apiBaseURL() const;

    // Applies to upgrades from now on.
    Settings& settings();
    const std::vector<Request>& requests() const;
    const std::vector<Console>& consoles() const;
    std::size_t openConsoles() const;

    void pingConsoles();
    void sendText(const QString& text);
    void sendBinary(const QByteArray& bytes);
    void closeConsoles(int code, const QString& reason);
    // Ends every console's TCP connection without a close frame.
    void dropConsoles();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vintrel
