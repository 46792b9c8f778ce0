#pragma once

// Test agents served by a child process (this program started again with
// --serve-agents N), so that the CPU time and memory a benchmark measures are
// the console's alone.

#include <QProcess>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "RemoteCrypto/Identity.h"
#include "VintrelRemote/App/Sessions/MacConnector.h"

namespace vintrel::bench {

// In the child: N agents, one line per agent ("port key") on stdout, then
// "ready"; serves until stdin closes. With `wandering`, each Mac's processor
// load wanders around a level of its own, so that its readings change from
// one second to the next; otherwise they hold steady. Returns the process's
// exit code.
int serveAgents(int count, bool wandering);
// main()'s check for the child's arguments: the exit code when this process
// is the child, else none.
std::optional<int> serveAgentsIfAsked(int argc, char** argv);

struct AgentPeer {
    std::uint16_t port = 0;
    PublicIdentity identity;
};

// In the parent: starts the child and reads its agents; empty when they did
// not start within 30 s. Closing the child's stdin ends it.
std::vector<AgentPeer> startAgents(QProcess& child, int count, bool wandering = false);

// The agents of a child process, for as long as this lives.
struct ServedAgents {
    QProcess child;
    std::vector<AgentPeer> peers;
    explicit ServedAgents(int count, bool wandering = false) : peers(startAgents(child, count, wandering)) {}
    ~ServedAgents();
};

// A data folder of its own whose paired list holds the agents, each a Mac
// named after its port, whose service name is that port; removed with it.
struct PairedFolder {
    std::string path;
    explicit PairedFolder(const std::vector<AgentPeer>& peers);
    ~PairedFolder();
};

// Opens the agent whose port is the Mac's service name, over loopback.
MacConnector::LocalOpener loopbackOpener();

// Runs the event loop for a while, sleeping while idle: the processEvents
// overload with a time limit never waits, so a loop around it would spin and
// count as load.
void turnFor(double seconds);

}  // namespace vintrel::bench
