// A test agent on a loopback port, for manual runs and benchmarks: it prints
// its port, its signing key and the port of its echo service, then serves
// until it is ended. With --live its reads come from this machine.
#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

#include "Platform/EventLoop/MainEventLoop.h"
#include "VintrelCore/Utilities/Base64.h"
#include "agent/EchoServer.h"
#include "agent/TestAgent.h"

int main(int argc, char** argv) {
    // The console's own event loop, so that a benchmark against this agent
    // meets on this side what it meets on the console's.
    vintrel::installMainEventLoop();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption portOption("port", "Loopback port to listen on (0: any).", "port", "0");
    const QCommandLineOption nameOption("name", "The Mac's name.", "name", "Test Mac");
    const QCommandLineOption liveOption("live", "Answer read operations from this machine's own readers (actions stay simulated).");
    parser.addOption(portOption);
    parser.addOption(nameOption);
    parser.addOption(liveOption);
    parser.process(app);

    vintrel::testing::TestAgent agent(vintrel::DeviceIdentity(parser.value(nameOption).toStdString()));
    if (parser.isSet(liveOption)) agent.config().live = std::make_shared<vintrel::testing::LiveReadings>();
    vintrel::testing::EchoServer echo;
    if (!agent.listen(static_cast<std::uint16_t>(parser.value(portOption).toUInt())) || !echo.listen()) {
        std::fputs("cannot listen on 127.0.0.1\n", stderr);
        return 1;
    }
    const std::string key = vintrel::base64::encode(agent.identity().signingKey);
    std::printf("port %u\nsigning-key %s\necho-port %u\n", static_cast<unsigned>(agent.port()), key.c_str(),
                static_cast<unsigned>(echo.port()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}
