// A test account service on a loopback port, for trying the console by hand:
//   vintrel-test-account-service --port 8092 --user me@example.com
// then point the console's VINTREL_API_URL at the printed address and its
// VINTREL_ACCOUNT_URL at that address followed by /account/.
#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

#include "account/TestAccountService.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("The account service on 127.0.0.1, for tests.");
    parser.addHelpOption();
    const QCommandLineOption port("port", "Port to listen on (0 picks one).", "port", "0");
    const QCommandLineOption user("user", "E-mail address of the user the account site signs in.", "email",
                                  "demo@example.com");
    parser.addOptions({port, user});
    parser.process(app);

    vintrel::TestAccountService service;
    if (!service.listen(parser.value(port).toUShort())) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%s\n", qPrintable(parser.value(port)));
        return 1;
    }
    const auto account = service.addUser(parser.value(user).toStdString());
    std::printf("test account service at %s\n", service.baseURL().c_str());
    std::printf("account site at %s/account/ signs in %s (workspace %s)\n", service.baseURL().c_str(),
                account.email.c_str(), account.workspaceID.c_str());
    std::fflush(stdout);
    return app.exec();
}
