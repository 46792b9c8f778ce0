#include <gtest/gtest.h>

#include <QLocalSocket>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "agent/EventLoopWait.h"
#include "VintrelRemote/App/Account/CallbackAddresses.h"

namespace vintrel {
namespace {

using testing::processUntil;

const QString signInAddress = "vintrelremote://connected?code=abc";

TEST(CallbackAddressesTest, PicksCallbackAddressesOutOfArguments) {
    const QStringList arguments{"/usr/bin/vintrel-remote", "--demo", signInAddress, "https://example.com",
                                "VintrelRemote://connected?code=2", "vintrelremote-other://x",
                                "vintrelremote://x\nvintrelremote://y", "vintrelremote://" + QString(9000, 'a')};
    EXPECT_EQ(CallbackAddresses::addressesIn(arguments),
              (QStringList{signInAddress, "VintrelRemote://connected?code=2"}));
}

TEST(CallbackAddressesTest, HeldUntilAttachedThenDeliveredOnceInOrder) {
    CallbackAddresses callbacks;
    callbacks.deliver("vintrelremote://first");
    callbacks.deliver("https://not-ours.example.com");
    callbacks.deliver("vintrelremote://second");
    QStringList seen;
    callbacks.attach([&](const QString& address) { seen.push_back(address); });
    EXPECT_EQ(seen, (QStringList{"vintrelremote://first", "vintrelremote://second"}));

    callbacks.deliver("vintrelremote://third");
    callbacks.attach([&](const QString& address) { seen.push_back("again " + address); });
    EXPECT_EQ(seen, (QStringList{"vintrelremote://first", "vintrelremote://second", "vintrelremote://third"}));
}

TEST(CallbackAddressesTest, HoldsOnlyTheNewestAddresses) {
    CallbackAddresses callbacks;
    for (std::size_t i = 0; i < CallbackAddresses::maximumHeld + 3; ++i) {
        callbacks.deliver("vintrelremote://connected?code=" + QString::number(i));
    }
    QStringList seen;
    callbacks.attach([&](const QString& address) { seen.push_back(address); });
    ASSERT_EQ(seen.size(), qsizetype(CallbackAddresses::maximumHeld));
    EXPECT_EQ(seen.front(), "vintrelremote://connected?code=3");
}

class CallbackHandOffTest : public ::testing::Test {
protected:
    QString name() const { return folder.filePath("callbacks"); }

    // A second console process, as far as the socket can tell: its own
    // thread, blocking, with no event loop.
    bool handOffFromAnotherProcess(const QStringList& addresses) {
        std::atomic<bool> done = false;
        bool handed = false;
        std::thread second([&] {
            handed = CallbackAddresses::handOff(name(), addresses);
            done = true;
        });
        processUntil([&] { return done.load(); });
        second.join();
        return handed;
    }

    QTemporaryDir folder;
};

TEST_F(CallbackHandOffTest, ASecondProcessHandsItsAddressToTheRunningConsole) {
    CallbackAddresses running;
    ASSERT_TRUE(running.listen(name()));
    int shows = 0;
    QObject::connect(&running, &CallbackAddresses::showRequested, [&] { ++shows; });
    ASSERT_TRUE(handOffFromAnotherProcess({}));
    EXPECT_EQ(shows, 1) << "a launch without addresses only asks for the window";
    QStringList seen;
    // Before the controller is attached the address waits.
    ASSERT_TRUE(handOffFromAnotherProcess({signInAddress}));
    running.attach([&](const QString& address) { seen.push_back(address); });
    EXPECT_EQ(seen, QStringList{signInAddress});

    ASSERT_TRUE(handOffFromAnotherProcess({"vintrelremote://connected?code=2", "vintrelremote://connected?code=3"}));
    EXPECT_EQ(seen, (QStringList{signInAddress, "vintrelremote://connected?code=2", "vintrelremote://connected?code=3"}));
    EXPECT_EQ(shows, 3);

    // One running console per user: the second one cannot take the socket.
    CallbackAddresses second;
    EXPECT_FALSE(second.listen(name()));
}

TEST(CallbackAddressesTest, OneSocketPerDataFolder) {
    QTemporaryDir home;
    const std::string folder = home.filePath("Vintrel Remote").toStdString();
    EXPECT_EQ(CallbackAddresses::serverNameFor(folder), CallbackAddresses::serverNameFor(folder + "/"));
    EXPECT_EQ(CallbackAddresses::serverNameFor(folder),
              CallbackAddresses::serverNameFor(home.filePath("demo/../Vintrel Remote").toStdString()));
    EXPECT_NE(CallbackAddresses::serverNameFor(folder),
              CallbackAddresses::serverNameFor(home.filePath("demo/Vintrel Remote").toStdString()));
    // However deep the folder, the name is as short (a socket path holds 108 bytes).
    const std::string deep = folder + "/" + std::string(300, 'd');
    EXPECT_EQ(CallbackAddresses::serverNameFor(deep).size(), CallbackAddresses::serverNameFor(folder).size());
}

TEST_F(CallbackHandOffTest, NoRunningConsoleMeansNoHandOff) {
    EXPECT_FALSE(CallbackAddresses::handOff(name(), {signInAddress}, 1000));
}

TEST_F(CallbackHandOffTest, ASocketLeftByAConsoleThatEndedIsTakenOver) {
    // A bound socket nobody listens on, as a crashed console leaves it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = name().toUtf8();
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);

    CallbackAddresses running;
    ASSERT_TRUE(running.listen(name()));
    QStringList seen;
    running.attach([&](const QString& received) { seen.push_back(received); });
    ASSERT_TRUE(handOffFromAnotherProcess({signInAddress}));
    EXPECT_EQ(seen, QStringList{signInAddress});
}

TEST_F(CallbackHandOffTest, AnEndlessLineIsCutOff) {
    CallbackAddresses running;
    ASSERT_TRUE(running.listen(name()));
    QStringList seen;
    running.attach([&](const QString& received) { seen.push_back(received); });
    QLocalSocket peer;
    peer.connectToServer(name());
    ASSERT_TRUE(processUntil([&] { return peer.state() == QLocalSocket::ConnectedState; }));
    peer.write(QByteArray(CallbackAddresses::maximumAddressLength * 4 + 100, 'a'));
    EXPECT_TRUE(processUntil([&] { return peer.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_TRUE(seen.isEmpty());
}

}  // namespace
}  // namespace vintrel
