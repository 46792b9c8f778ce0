#pragma once

// Test agents served by a child process (this program started again with
// --serve-agents N), so that the CPU time and memory a benchmark measures are
// the console's alone.

#include <QProcess>

#include <cstdint>
#include <optional>
#include <vector>

#include "RemoteCrypto/Identity.h"
#include "VintrelRemote/App/Sessions/MacConnector.h"

namespace vintrel::bench {

// In the child: N agents, one line per agent ("port key") on stdout, then
// "ready"; serves until stdin closes. Returns the process's exit code.
int serveAgents(int count);
// main()'s check for the child's arguments: the exit code when this process
// is the child, else none.
std::optional<int> serveAgentsIfAsked(int argc, char** argv);

struct AgentPeer {
    std::uint16_t port = 0;
    PublicIdentity identity;
};

// In the parent: starts the child and reads its agents; empty when they did
// not start within 30 s. Closing the child's stdin ends it.
std::vector<AgentPeer> startAgents(QProcess& child, int count);

// Opens the agent whose port is the Mac's service name, over loopback.
MacConnector::LocalOpener loopbackOpener();

// Runs the event loop for a while, sleeping while idle: the processEvents
// overload with a time limit never waits, so a loop around it would spin and
// count as load.
void turnFor(double seconds);

}  // namespace vintrel::bench
