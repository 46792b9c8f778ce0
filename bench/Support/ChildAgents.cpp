/*
 * Serves test agents from a child process and gives the parent what it needs to reach them. The
 * child prints a port and signing key for each agent; startAgents parses those lines into peers,
 * and PairedFolder stores each port as a service name, which loopbackOpener turns back into a port
 * to connect to. The parent's hold on the child is its standard input: closing it ends the serving
 * loop.
 */
#include "ChildAgents.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "RemoteConsoleKit/Connection/TcpTransport.h"
#include "RemoteConsoleKit/Storage/FilePairedMacStore.h"
#include "VintrelCore/Utilities/Base64.h"
#include "VintrelLive/Clock.h"
#include "agent/TestAgent.h"
#include "agent/WanderingLoad.h"

namespace vintrel::bench {

void turnFor(double seconds) {
    QEventLoop loop;
    // Fractions of a millisecond are cut off, so 0.5 becomes 500 and 0.0005 becomes 0.
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

int serveAgents(int count, bool wandering) {
    std::vector<std::unique_ptr<testing::TestAgent>> agents;
    // Kept in step with agents by index: loads[i] drives agents[i]. Mac 1, for example, starts
    // from 0.05 + 0.9 * 37 / 100 = 0.383.
    std::vector<testing::WanderingLoad> loads;
    for (int i = 0; i < count; ++i) {
        auto agent = std::make_unique<testing::TestAgent>(DeviceIdentity("Mac " + std::to_string(i)));
        if (!agent->listen()) return 1;
        std::cout << agent->port() << ' ' << base64::encode(agent->identity().signingKey) << '\n';
        agents.push_back(std::move(agent));
        // Levels spread between 5 and 95 %, a different one for each Mac.
        loads.emplace_back(8, 0.05 + 0.9 * ((i * 37) % 100) / 100.0, i);
    }
    QElapsedTimer clock;
    clock.start();
    // Passes the total time since the clock started, not the step since the last call.
    const auto advance = [&] {
        const double seconds = static_cast<double>(clock.elapsed()) / 1000;
        for (std::size_t i = 0; i < agents.size(); ++i) agents[i]->fixtures().set("cpu.snapshot", loads[i].advance(seconds));
    };
    QTimer wander;
    QObject::connect(&wander, &QTimer::timeout, advance);
    if (wandering) {
        // The first levels are set before "ready" goes out, not 500 ms later at the timer's first
        // tick.
        advance();
        wander.start(500);
    }
    // The flush matters: the port lines end in a plain newline and may still sit in the buffer of
    // a pipe.
    std::cout << "ready" << std::endl;
    // Serve until the console closes our standard input.
    for (;;) {
        turnFor(1);
        pollfd input{STDIN_FILENO, POLLIN, 0};
        // The zero timeout keeps this from blocking the agents, so a closed input is noticed after
        // about a second. Bytes that do arrive are dropped; only end of file or a read error ends
        // the loop.
        if (::poll(&input, 1, 0) > 0) {
            char byte = 0;
            if (::read(STDIN_FILENO, &byte, 1) <= 0) break;
        }
    }
    return 0;
}

std::optional<int> serveAgentsIfAsked(int argc, char** argv) {
    if (argc < 3 || argc > 4 || std::string(argv[1]) != "--serve-agents") return std::nullopt;
    const bool wandering = argc == 4 && std::string(argv[3]) == "--wandering";
    // The agents' sockets need an application's event loop.
    std::optional<QCoreApplication> app;
    if (!QCoreApplication::instance()) app.emplace(argc, argv);
    return serveAgents(std::atoi(argv[2]), wandering);
}

namespace {
QCoro::Task<std::shared_ptr<ConsoleTransport>> openLoopback(std::uint16_t port, double timeout) {
    std::shared_ptr<ConsoleTransport> transport =
        co_await TcpTransport::connect("127.0.0.1", port, Clock::system(), timeout);
    co_return transport;
}
}  // namespace

MacConnector::LocalOpener loopbackOpener() {
    return [](std::string service, double timeout) {
        return openLoopback(static_cast<std::uint16_t>(std::stoi(service)), timeout);
    };
}

std::vector<AgentPeer> startAgents(QProcess& child, int count, bool wandering) {
    QStringList arguments{"--serve-agents", QString::number(count)};
    if (wandering) arguments << "--wandering";
    child.start(QCoreApplication::applicationFilePath(), arguments);
    std::vector<AgentPeer> peers;
    for (;;) {
        // The 30 s start again with each wait, so they bound a silence, not the whole start. Peers
        // already read are discarded on failure.
        if (!child.canReadLine() && !child.waitForReadyRead(30000)) return {};
        while (child.canReadLine()) {
            const std::string line = child.readLine().trimmed().toStdString();
            if (line == "ready") return peers;
            const auto space = line.find(' ');
            AgentPeer peer{static_cast<std::uint16_t>(std::stoi(line.substr(0, space))), {}};
            peer.identity.signingKey = *base64::decode(line.substr(space + 1));
            peer.identity.name = "Mac";
            peers.push_back(peer);
        }
    }
}

ServedAgents::~ServedAgents() {
    // Closing first lets the child leave its loop by itself; QProcess's destructor would kill one
    // still running.
    child.closeWriteChannel();
    child.waitForFinished(10000);
}

PairedFolder::PairedFolder(const std::vector<AgentPeer>& peers) {
    std::string pattern = (std::filesystem::temp_directory_path() / "window-bench-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so the pattern must be a writable string.
    path = ::mkdtemp(pattern.data());
    std::vector<PairedMac> paired;
    for (const AgentPeer& peer : peers) {
        PairedMac mac;
        mac.identity = peer.identity;
        mac.identity.name = "Mac " + std::to_string(peer.port);
        mac.serviceName = std::to_string(peer.port);
        mac.pairedAt = Clock::system().now();
        paired.push_back(std::move(mac));
    }
    FilePairedMacStore(path).save(paired);
}

PairedFolder::~PairedFolder() { std::filesystem::remove_all(path); }

}  // namespace vintrel::bench
