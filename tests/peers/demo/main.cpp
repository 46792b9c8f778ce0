// The peers of `scripts/run --demo`, on loopback only: the test account
// service and the test relay behind one port, and a fleet of test agents. It
// seeds a ready account into the Secret Service of the session bus it runs on
// and pairs the fleet in the given data folder, then prints what the console
// needs and serves until it is ended:
//   VINTREL_API_URL=http://127.0.0.1:<port>
//   mac <name>          (one line per Mac)
//   ready
// Run it only on a private session bus with a private data folder (see
// tests/peers/demo/run-demo.sh): it writes both.
#include <QCommandLineParser>
#include <QCoreApplication>

#include <sys/prctl.h>

#include <csignal>
#include <cstdio>
#include <exception>

#include "DemoPeers.h"

namespace {

QCoro::Task<> serve(vintrel::demo::DemoPeers& peers, int macCount, std::string dataFolder) {
    try {
        co_await peers.start(macCount, std::move(dataFolder));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vintrel-demo-peers: %s\n", error.what());
        QCoreApplication::exit(1);
        co_return;
    }
    std::printf("VINTREL_API_URL=%s\n", peers.apiBaseURL().c_str());
    for (const std::string& name : peers.macNames()) std::printf("mac %s\n", name.c_str());
    std::printf("ready\n");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    // Ends with whoever started it, however that one ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("The test peers of the demo console, on 127.0.0.1.");
    parser.addHelpOption();
    const QCommandLineOption macs("macs", "How many Macs (5 to 8).", "count", "6");
    const QCommandLineOption data("data", "The console's data folder, where the fleet is paired.", "folder");
    parser.addOptions({macs, data});
    parser.process(app);
    if (!parser.isSet(data)) {
        std::fputs("vintrel-demo-peers: --data is required\n", stderr);
        return 2;
    }

    vintrel::demo::DemoPeers peers;
    auto serving = serve(peers, parser.value(macs).toInt(), parser.value(data).toStdString());
    return QCoreApplication::exec();
}
