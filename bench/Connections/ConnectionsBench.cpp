// Tunnel throughput beside OpenSSH's port forwarding and plain loopback, all
// measured with iperf3 in one run, and sealed request round trips.
//
// The test agent runs as its own process and tunnels to an iperf3 server; the
// console's side is a loopback forwarder in this process whose every accepted
// connection gets a tunnel session of its own, then a worker-thread pump as in
// the console's tunnel manager, while the main thread only accepts and opens.
// `ssh -L` through a throwaway sshd forwards to the same server. Each figure
// is iperf3's received rate for one or four streams, upload (to the Mac) or
// download (-R); beside the tunnel's figures goes the main thread's CPU share
// during the transfer. The same tunnel also runs through the test relay (its
// own process, serving TLS, bridging to the agent), the route a Mac takes
// when it is not on the local network. The round trips go beside the
// machine's ceiling for them, a bare ping-pong between two processes.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

#include "../Support/Iperf.h"
#include "RemoteConsoleKit/Connection/ConnectionError.h"
#include "RemoteConsoleKit/Connection/FramedConnection.h"
#include "RemoteConsoleKit/Connection/TcpTransport.h"
#include "RemoteConsoleKit/Relay/RelayTransport.h"
#include "RemoteConsoleKit/Relay/WebSocketClient.h"
#include "RemoteConsoleKit/RemoteClient/RemoteClient.h"
#include "RemoteConsoleKit/Tunnel/TunnelPump.h"
#include "RemoteConsoleKit/Tunnel/TunnelSession.h"
#include "VintrelCore/Utilities/Base64.h"
#include "VintrelCore/Utilities/Uuid.h"
#include "Platform/EventLoop/MainEventLoop.h"

namespace vintrel {
namespace {

// Seconds each iperf3 run sends for.
constexpr int transferSeconds = 4;

struct Setup {
    std::unique_ptr<QProcess> agent;
    std::uint16_t agentPort = 0;
    std::uint16_t echoPort = 0;
    PublicIdentity mac;
    DeviceIdentity console{"Bench console"};
    std::unique_ptr<QProcess> iperfServer;
    std::uint16_t iperfPort = 0;
    std::unique_ptr<QTcpServer> forwarder;
    std::unique_ptr<QProcess> relay;
    RelayAccess relayAccess;
    std::unique_ptr<QTcpServer> relayForwarder;
    std::unique_ptr<TunnelPumpPool> pumps;
    std::unique_ptr<QSocketNotifier> pumpEvents;
    // Pumps running, kept until they end.
    std::map<TunnelPump*, std::shared_ptr<TunnelPump>> running;
    std::unique_ptr<QTemporaryDir> sshDir;
    std::unique_ptr<QProcess> sshd;
    std::unique_ptr<QProcess> ssh;
    std::uint16_t sshForwardPort = 0;
};

Setup* setup = nullptr;

bool startAgent(Setup& s) {
    s.agent = std::make_unique<QProcess>();
    s.agent->start(VINTREL_TEST_AGENT_PATH, {});
    if (!s.agent->waitForStarted(5000)) return false;
    std::optional<Bytes> key;
    while (s.agentPort == 0 || s.echoPort == 0 || !key) {
        if (!s.agent->canReadLine() && !s.agent->waitForReadyRead(5000)) return false;
        const QString line = QString::fromUtf8(s.agent->readLine()).trimmed();
        const QStringList words = line.split(' ');
        if (words.size() != 2) continue;
        if (words[0] == "port") s.agentPort = static_cast<std::uint16_t>(words[1].toUInt());
        if (words[0] == "echo-port") s.echoPort = static_cast<std::uint16_t>(words[1].toUInt());
        if (words[0] == "signing-key") key = base64::decode(words[1].toStdString());
    }
    s.mac = PublicIdentity{*key, "Bench Mac"};
    return true;
}

// ---- OpenSSH: a throwaway sshd on a loopback port and `ssh -N -L`.

bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitCode() == 0;
}

bool acceptsConnections(std::uint16_t port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(200);
}

bool startSsh(Setup& s) {
    s.sshDir = std::make_unique<QTemporaryDir>();
    const QString dir = s.sshDir->path();
    if (!run("ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", dir + "/host_key"}) ||
        !run("ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", dir + "/client_key"}) ||
        !QFile::copy(dir + "/client_key.pub", dir + "/authorized_keys")) {
        return false;
    }
    QDir().mkpath("/run/sshd");  // sshd's privilege-separation directory
    const std::uint16_t sshdPort = bench::freePort();
    QFile config(dir + "/sshd_config");
    config.open(QIODevice::WriteOnly);
    config.write(QString("Port %1\nListenAddress 127.0.0.1\nHostKey %2/host_key\nAuthorizedKeysFile %2/authorized_keys\n"
                         "PidFile %2/sshd.pid\nPasswordAuthentication no\nKbdInteractiveAuthentication no\nUsePAM no\n"
                         "StrictModes no\nAllowTcpForwarding yes\nPermitRootLogin yes\n")
                     .arg(sshdPort)
                     .arg(dir)
                     .toUtf8());
    config.close();
    s.sshd = std::make_unique<QProcess>();
    s.sshd->start("/usr/sbin/sshd", {"-D", "-e", "-f", dir + "/sshd_config"});
    if (!s.sshd->waitForStarted(5000)) return false;
    QElapsedTimer waited;
    waited.start();
    while (!acceptsConnections(sshdPort)) {
        if (waited.elapsed() > 10000) return false;
        QThread::msleep(50);
    }
    s.sshForwardPort = bench::freePort();
    const QString user = qEnvironmentVariable("USER", "root");
    s.ssh = std::make_unique<QProcess>();
    s.ssh->start("ssh", {"-N", "-p", QString::number(sshdPort), "-i", dir + "/client_key", "-o", "BatchMode=yes", "-o",
                         "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null", "-o", "ExitOnForwardFailure=yes",
                         "-L", QString("127.0.0.1:%1:127.0.0.1:%2").arg(s.sshForwardPort).arg(s.iperfPort),
                         user + "@127.0.0.1"});
    if (!s.ssh->waitForStarted(5000)) return false;
    waited.restart();
    while (!bench::listensOn(s.sshForwardPort)) {
        if (waited.elapsed() > 10000 || s.ssh->state() == QProcess::NotRunning) return false;
        QThread::msleep(50);
    }
    return true;
}

// The test relay, serving TLS with a certificate this process trusts, and
// bridging every console to the agent.
bool startRelay(Setup& s) {
    s.relay = std::make_unique<QProcess>();
    s.relay->start(VINTREL_TEST_RELAY_PATH, {"--tls", "--bridge", QString("127.0.0.1:%1").arg(s.agentPort)});
    if (!s.relay->waitForStarted(5000)) return false;
    QByteArray pem;
    std::string base;
    while (base.empty() || !pem.contains("-----END CERTIFICATE-----")) {
        if (!s.relay->canReadLine() && !s.relay->waitForReadyRead(10000)) return false;
        const QByteArray line = s.relay->readLine();
        if (line.startsWith("test relay at ")) {
            base = line.mid(14).trimmed().toStdString();
        } else {
            pem += line;
        }
    }
    QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    trusting.addCaCertificates(QSslCertificate::fromData(pem));
    QSslConfiguration::setDefaultConfiguration(trusting);
    s.relayAccess = RelayAccess{base, "relay-test-token", "relay-test-device"};
    return true;
}

bool startIperfServer(Setup& s) {
    s.iperfServer = bench::startIperfServer(s.iperfPort);
    return s.iperfServer != nullptr;
}

// ---- The console's side of a tunnel.

QCoro::Task<> forward(Setup& s, std::shared_ptr<TcpTransport> local) {
    try {
        std::shared_ptr<TcpTransport> toMac = co_await TcpTransport::connect("127.0.0.1", s.agentPort, Clock::system(), 5);
        auto tunnel = co_await TunnelSession::open(std::make_shared<FramedConnection>(toMac), s.console, s.mac,
                                                   std::nullopt, s.iperfPort);
        std::optional<TunnelWire> wire = tunnel->releaseWire();
        std::optional<ReleasedSocket> plain = local->releaseSocket();
        if (!wire || !plain) throw std::runtime_error("the connections could not be handed to a pump");
        auto pump = s.pumps->start(std::move(*plain), std::move(*wire), TunnelPump::Role::console);
        s.running.emplace(pump.get(), pump);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tunnel did not open: %s\n", error.what());
        local->abort();
    }
}

// A stream that cannot be handed to a worker is pumped on this thread, as
// the tunnel manager does with one.
QCoro::Task<> pumpUpHere(std::shared_ptr<TcpTransport> local, std::shared_ptr<TunnelSession> tunnel) {
    try {
        while (std::optional<Bytes> bytes = co_await local->receive()) {
            if (!bytes->empty()) co_await tunnel->send(std::move(*bytes));
        }
        co_await tunnel->finish();
    } catch (const std::exception&) {
        tunnel->close();
    }
}

QCoro::Task<> pumpDownHere(std::shared_ptr<TcpTransport> local, std::shared_ptr<TunnelSession> tunnel) {
    try {
        while (std::optional<Bytes> bytes = co_await tunnel->receive()) co_await local->send(std::move(*bytes));
    } catch (const std::exception&) {
    }
    tunnel->close();
    local->close();
}

QCoro::Task<> forwardThroughRelay(Setup& s, std::shared_ptr<TcpTransport> local) {
    try {
        std::unique_ptr<WebSocketClient> socket = co_await WebSocketClient::connect(s.mac, s.relayAccess, true, 10);
        auto toMac = std::make_shared<RelayTransport>(std::move(socket));
        auto tunnel = co_await TunnelSession::open(std::make_shared<FramedConnection>(toMac), s.console, s.mac,
                                                   std::nullopt, s.iperfPort);
        if (std::optional<TunnelWire> wire = tunnel->releaseWire()) {
            std::optional<ReleasedSocket> plain = local->releaseSocket();
            if (!plain) throw std::runtime_error("the local connection could not be handed to a pump");
            auto pump = s.pumps->start(std::move(*plain), std::move(*wire), TunnelPump::Role::console);
            s.running.emplace(pump.get(), pump);
        } else {
            pumpUpHere(local, tunnel);
            pumpDownHere(local, tunnel);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "relay tunnel did not open: %s\n", error.what());
        local->abort();
    }
}

void startForwarder(Setup& s) {
    s.pumps = std::make_unique<TunnelPumpPool>();
    s.pumpEvents = std::make_unique<QSocketNotifier>(s.pumps->eventDescriptor(), QSocketNotifier::Read);
    QObject::connect(s.pumpEvents.get(), &QSocketNotifier::activated, s.pumpEvents.get(), [&s] {
        for (const auto& [pump, event] : s.pumps->takeEvents()) {
            if (event == TunnelPump::Event::ended) s.running.erase(pump.get());
        }
    });
    s.forwarder = std::make_unique<QTcpServer>();
    s.forwarder->listen(QHostAddress::LocalHost, 0);
    QObject::connect(s.forwarder.get(), &QTcpServer::newConnection, s.forwarder.get(), [&s] {
        while (QTcpSocket* socket = s.forwarder->nextPendingConnection()) forward(s, std::make_shared<TcpTransport>(socket));
    });
    s.relayForwarder = std::make_unique<QTcpServer>();
    s.relayForwarder->listen(QHostAddress::LocalHost, 0);
    QObject::connect(s.relayForwarder.get(), &QTcpServer::newConnection, s.relayForwarder.get(), [&s] {
        while (QTcpSocket* socket = s.relayForwarder->nextPendingConnection()) {
            forwardThroughRelay(s, std::make_shared<TcpTransport>(socket));
        }
    });
}

// ---- iperf3 as the client, while this thread's event loop turns (it sleeps
// when it has nothing to do, as the console's would).

double threadSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct Transfer {
    double bitsPerSecond = 0;
    double mainThreadShare = 0;  // of one core, while the transfer ran
};

std::optional<Transfer> iperf(std::uint16_t port, int streams, bool download) {
    QProcess client;
    double cpu = 0, seconds = 0;
    const bool ran = bench::runIperfClient(client, port, transferSeconds, streams, download, [&] {
        QEventLoop loop;
        QObject::connect(&client, &QProcess::finished, &loop, &QEventLoop::quit);
        QElapsedTimer wall;
        wall.start();
        const double cpuBefore = threadSeconds();
        loop.exec();
        cpu = threadSeconds() - cpuBefore;
        seconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    });
    if (!ran) return std::nullopt;
    bool busy = false;
    const std::optional<double> bits = bench::iperfReceivedRate(client, busy);
    if (!bits) return std::nullopt;
    return Transfer{*bits, seconds > 0 ? cpu / seconds : 0};
}

enum Route { tunnel, openSSH, plainLoopback, relayTunnel };
const char* const routeNames[] = {"tunnel", "ssh -L", "loopback", "tunnel through the relay"};

// Every rate of the run in bytes per second, for the comparison printed at its end.
std::map<std::string, double> rates;

std::string rateKey(int route, bool download, int streams) {
    return std::to_string(route) + (download ? "d" : "u") + std::to_string(streams);
}

void Iperf(benchmark::State& state) {
    const auto route = static_cast<Route>(state.range(0));
    const int streams = static_cast<int>(state.range(1));
    const bool download = state.range(2) != 0;
    const std::uint16_t port = route == tunnel        ? static_cast<std::uint16_t>(setup->forwarder->serverPort())
                               : route == openSSH     ? setup->sshForwardPort
                               : route == relayTunnel ? static_cast<std::uint16_t>(setup->relayForwarder->serverPort())
                                                      : setup->iperfPort;
    if (port == 0) {
        state.SkipWithError("sshd or ssh could not be started");
        return;
    }
    if (route == relayTunnel && !setup->relay) {
        state.SkipWithError("the test relay could not be started");
        return;
    }
    double bits = 0;
    double share = 0;
    for (auto _ : state) {
        const std::optional<Transfer> transfer = iperf(port, streams, download);
        if (!transfer) {
            state.SkipWithError("iperf3 did not finish");
            return;
        }
        bits += transfer->bitsPerSecond;
        share = std::max(share, transfer->mainThreadShare);
    }
    const double rate = bits / static_cast<double>(state.iterations()) / 8;
    state.counters["GB/s"] = rate / 1e9;
    if (route == tunnel || route == relayTunnel) state.counters["main_thread_cpu"] = share;
    state.SetLabel(std::string(routeNames[route]) + (download ? " download, " : " upload, ") + std::to_string(streams) +
                   (streams == 1 ? " stream" : " streams"));
    rates[rateKey(route, download, streams)] = rate;
}

void printComparison() {
    std::printf("\nThe tunnel beside ssh -L and plain loopback (iperf3's received rates):\n");
    for (const bool download : {false, true}) {
        for (const int streams : {1, 4}) {
            const double ours = rates[rateKey(tunnel, download, streams)];
            const double ssh = rates[rateKey(openSSH, download, streams)];
            const double plain = rates[rateKey(plainLoopback, download, streams)];
            const double relayed = rates[rateKey(relayTunnel, download, streams)];
            std::printf("  %-8s %d stream%s: tunnel %.2f GB/s, %.2fx ssh -L, %.0f%% of loopback; through the relay "
                        "%.0f MB/s\n",
                        download ? "download" : "upload", streams, streams == 1 ? " " : "s", ours / 1e9,
                        ssh > 0 ? ours / ssh : 0.0, plain > 0 ? 100 * ours / plain : 0.0, relayed / 1e6);
        }
    }
}

// Runs the task in an event loop that sleeps while it waits, as the
// console's does, and gives its value or throws its failure.
template <class T>
T runToEnd(QCoro::Task<T> task) {
    QEventLoop loop;
    std::optional<std::variant<T, std::exception_ptr>> outcome;
    [](QCoro::Task<T> work, auto& result, QEventLoop& waiting) -> QCoro::Task<> {
        try {
            result.emplace(std::in_place_index<0>, co_await std::move(work));
        } catch (...) {
            result.emplace(std::in_place_index<1>, std::current_exception());
        }
        waiting.quit();
    }(std::move(task), outcome, loop);
    if (!outcome) loop.exec();
    if (outcome->index() == 1) std::rethrow_exception(std::get<1>(*outcome));
    return std::get<0>(std::move(*outcome));
}

// CPU time the agent's process has used so far, in seconds, from the
// scheduler's per-thread figures.
double agentCpuSeconds() {
    const QDir tasks(QString("/proc/%1/task").arg(setup->agent->processId()));
    double seconds = 0;
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + "/schedstat"));
        if (stat.open(QIODevice::ReadOnly)) seconds += QString::fromLatin1(stat.readAll()).split(' ').value(0).toDouble() / 1e9;
    }
    return seconds;
}

void SealedRoundTrips(benchmark::State& state) {
    std::shared_ptr<TcpTransport> transport =
        runToEnd(TcpTransport::connect("127.0.0.1", setup->agentPort, Clock::system(), 5));
    auto client = runToEnd(
        RemoteClient::connect(std::make_shared<FramedConnection>(transport), setup->console, setup->mac, std::nullopt));
    const double agentBefore = agentCpuSeconds();
    // One coroutine runs every round trip, so that what is measured is the
    // connection, not a loop and a task set up per request; still one request
    // at a time, each with an id of its own.
    runToEnd([](benchmark::State& rounds, std::shared_ptr<RemoteClient> link) -> QCoro::Task<bool> {
        for (auto _ : rounds) {
            const Envelope reply = co_await link->send(Envelope::request(Operation::cpuTopology, Uuid::random().text()));
            benchmark::DoNotOptimize(reply);
        }
        co_return true;
    }(state, client));
    state.SetItemsProcessed(state.iterations());
    // The other half of each round trip, beside this process's CPU time.
    state.counters["agent_cpu_us"] = (agentCpuSeconds() - agentBefore) * 1e6 / static_cast<double>(state.iterations());
    client->close();
}

// The machine's own ceiling for the round trips above: two processes
// bouncing a request-sized and a reply-sized message over loopback TCP
// (TCP_NODELAY, blocking reads and writes), with nothing else between them.
// The child only reads and writes until the stream ends.
bool exchange(int fd, std::uint8_t* buffer, std::size_t in, std::size_t out) {
    for (std::size_t got = 0; got < in;) {
        const ssize_t n = ::read(fd, buffer + got, in - got);
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return out == 0 || ::write(fd, buffer, out) == static_cast<ssize_t>(out);
}

void LoopbackPingPong(benchmark::State& state) {
    // A sealed request for an operation without body, and the reply of the
    // round trips above, as framed on the wire.
    constexpr std::size_t requestSize = 180, replySize = 436;
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::listen(listener, 1);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const int ours = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    if (::connect(ours, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        state.SkipWithError("no loopback connection");
        return;
    }
    const int theirs = ::accept(listener, nullptr, nullptr);
    ::close(listener);
    ::setsockopt(ours, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    ::setsockopt(theirs, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    std::array<std::uint8_t, replySize> buffer{};
    const pid_t peer = ::fork();
    if (peer == 0) {
        ::close(ours);
        while (exchange(theirs, buffer.data(), requestSize, replySize)) {
        }
        ::_exit(0);
    }
    ::close(theirs);
    for (auto _ : state) {
        if (::write(ours, buffer.data(), requestSize) != static_cast<ssize_t>(requestSize) ||
            !exchange(ours, buffer.data(), replySize, 0)) {
            state.SkipWithError("the loopback peer went away");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    ::close(ours);
    ::waitpid(peer, nullptr, 0);
}

// Each case's three routes run one after the other, so they share the
// machine's load.
BENCHMARK(Iperf)
    ->ArgNames({"route", "streams", "download"})
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (const int streams : {1, 4}) {
            for (const int download : {0, 1}) {
                for (const int route : {tunnel, openSSH, plainLoopback, relayTunnel}) b->Args({route, streams, download});
            }
        }
    })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(SealedRoundTrips)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(LoopbackPingPong)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace vintrel

int main(int argc, char** argv) {
    vintrel::installMainEventLoop();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    vintrel::Setup s;
    vintrel::setup = &s;
    if (!vintrel::startAgent(s)) {
        std::fputs("the test agent did not start\n", stderr);
        return 1;
    }
    if (!vintrel::startIperfServer(s)) {
        std::fputs("iperf3 did not start (scripts/setup installs it)\n", stderr);
        return 1;
    }
    if (!vintrel::startRelay(s)) {
        std::fputs("the test relay did not start; its figures are skipped\n", stderr);
        s.relay.reset();
    }
    vintrel::startForwarder(s);
    if (!vintrel::startSsh(s)) std::fputs("OpenSSH forwarding is not available; its figures are skipped\n", stderr);
    benchmark::RunSpecifiedBenchmarks();
    vintrel::printComparison();
    s.pumps->stop();
    for (QProcess* process : {s.ssh.get(), s.sshd.get(), s.iperfServer.get(), s.relay.get(), s.agent.get()}) {
        if (process == nullptr) continue;
        process->terminate();
        process->waitForFinished(5000);
    }
    benchmark::Shutdown();
    return 0;
}
