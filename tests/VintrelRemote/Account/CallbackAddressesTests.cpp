#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "agent/EventLoopWait.h"
#include "VintrelRemote/App/Account/CallbackAddresses.h"
#include "VintrelRemote/App/Console/ConsoleInstance.h"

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

using HandOff = CallbackAddresses::HandOff;

// A second console process of this user, as far as the socket can tell: its
// own thread, blocking, with no event loop.
HandOff handOffFromAnotherProcess(const QString& serverName, const QStringList& addresses) {
    std::atomic<bool> done = false;
    HandOff handed = HandOff::unanswered;
    std::thread second([&] {
        handed = CallbackAddresses::handOff(serverName, addresses);
        done = true;
    });
    processUntil([&] { return done.load(); });
    second.join();
    return handed;
}

class CallbackHandOffTest : public ::testing::Test {
protected:
    QString name() const { return folder.filePath("callbacks"); }

    QTemporaryDir folder;
};

TEST_F(CallbackHandOffTest, ASecondProcessHandsItsAddressToTheRunningConsole) {
    CallbackAddresses running;
    ASSERT_TRUE(running.listen(name()));
    int shows = 0;
    QObject::connect(&running, &CallbackAddresses::showRequested, [&] { ++shows; });
    ASSERT_EQ(handOffFromAnotherProcess(name(), {}), HandOff::taken);
    EXPECT_EQ(shows, 1) << "a launch without addresses only asks for the window";
    QStringList seen;
    // Before the controller is attached the address waits.
    ASSERT_EQ(handOffFromAnotherProcess(name(), {signInAddress}), HandOff::taken);
    running.attach([&](const QString& address) { seen.push_back(address); });
    EXPECT_EQ(seen, QStringList{signInAddress});

    ASSERT_EQ(handOffFromAnotherProcess(name(), {"vintrelremote://connected?code=2", "vintrelremote://connected?code=3"}),
              HandOff::taken);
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
    EXPECT_EQ(CallbackAddresses::handOff(name(), {signInAddress}, 1000), HandOff::unanswered);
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
    ASSERT_EQ(handOffFromAnotherProcess(name(), {signInAddress}), HandOff::taken);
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

constexpr uid_t nobody = 65534;

// The address Qt's local sockets use for a server name: a path, or else a
// name in the abstract namespace (a leading zero byte, no terminator).
struct LocalAddress {
    sockaddr_un address{};
    socklen_t length = 0;
};

LocalAddress localAddress(const QString& serverName) {
    LocalAddress local;
    local.address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(serverName);
    const bool path = serverName.startsWith(QLatin1Char('/'));
    const std::size_t start = path ? 0 : 1;
    std::memcpy(local.address.sun_path + start, name.constData(), std::size_t(name.size()));
    local.length = socklen_t(offsetof(sockaddr_un, sun_path) + start + std::size_t(name.size()) + (path ? 1 : 0));
    return local;
}

// A process of another user ("nobody"), as far as a local socket can tell:
// forked, its user changed before it touches a socket, and nothing but
// system calls made in it. It reports what it hears through a pipe. Needs
// root.
class OtherUser {
public:
    enum class Role {
        listens,  // on the name, acknowledging every line as a console would
        speaks,   // to the name: says its text and reads the answer
    };

    OtherUser(Role role, const QString& serverName, const QByteArray& text = {}) {
        const LocalAddress local = localAddress(serverName);
        int report[2];
        if (::pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork");
        if (pid_ == 0) run(role, local, text, report[1]);
        ::close(report[1]);
        report_ = report[0];
    }
    ~OtherUser() {
        end();
        ::close(report_);
    }
    OtherUser(const OtherUser&) = delete;
    OtherUser& operator=(const OtherUser&) = delete;

    // Waits (boundedly) until the report begins with `line`.
    bool began(const std::string& line) {
        while (heard_.size() < line.size()) {
            pollfd ready{report_, POLLIN, 0};
            if (::poll(&ready, 1, 10000) != 1 || !readReport()) break;
        }
        return heard_.starts_with(line);
    }
    // Runs this thread's event loop until the process has ended by itself.
    bool ends() {
        return processUntil([&] {
            if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;
            return pid_ <= 0;
        });
    }
    // Everything it reported, once ended.
    std::string heard() {
        end();
        while (readReport()) {
        }
        return heard_;
    }

private:
    [[noreturn]] static void run(Role role, const LocalAddress& local, const QByteArray& text, int report) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const auto reportText = [report](const char* line) { (void)!::write(report, line, std::strlen(line)); };
        char buffer[4096];
        ssize_t count = 0;
        if (role == Role::listens) {
            if (::bind(fd, reinterpret_cast<const sockaddr*>(&local.address), local.length) != 0 || ::listen(fd, 8) != 0) ::_exit(3);
            reportText("listening\n");
            for (;;) {
                const int peer = ::accept(fd, nullptr, nullptr);
                while (peer >= 0 && (count = ::read(peer, buffer, sizeof buffer)) > 0) {
                    (void)!::write(report, buffer, std::size_t(count));
                    for (ssize_t i = 0; i < count; ++i) {
                        if (buffer[i] == '\n') ::send(peer, "ok\n", 3, MSG_NOSIGNAL);
                    }
                }
                if (peer >= 0) ::close(peer);
            }
        }
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&local.address), local.length) != 0) {
            reportText("refused\n");
            ::_exit(0);
        }
        reportText("connected\n");
        ::send(fd, text.constData(), std::size_t(text.size()), MSG_NOSIGNAL);
        while ((count = ::read(fd, buffer, sizeof buffer)) > 0) (void)!::write(report, buffer, std::size_t(count));
        ::_exit(0);
    }
    bool readReport() {
        char buffer[4096];
        const ssize_t count = ::read(report_, buffer, sizeof buffer);
        if (count <= 0) return false;
        heard_.append(buffer, std::size_t(count));
        return true;
    }
    void end() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    pid_t pid_ = -1;
    int report_ = -1;
    std::string heard_;
};

// A variable of this process's environment, set for one test and put back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::optional<QString>& value) : name_(name), saved_(qgetenv(name)) {
        if (value) {
            qputenv(name, QFile::encodeName(*value));
        } else {
            qunsetenv(name);
        }
    }
    ~ScopedVariable() {
        if (saved_.isNull()) {
            qunsetenv(name_);
        } else {
            qputenv(name_, saved_);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    QByteArray saved_;
};

// Where the console's socket goes, in a home of the test's own: the runtime
// folder the desktop may give the session, and a shared temporary folder
// (open to everyone, like /tmp) beneath Qt's fallback for a runtime folder.
class CallbackSocketPlace : public ::testing::Test {
protected:
    CallbackSocketPlace() {
        ::chmod(QFile::encodeName(home.path()).constData(), 0755);
        QDir(home.path()).mkpath("shared");
        ::chmod(QFile::encodeName(shared()).constData(), 01777);
    }

    QString shared() const { return home.filePath("shared"); }
    std::string dataFolder() const { return home.filePath("data/Vintrel Remote").toStdString(); }
    // The fallback runtime folder in the shared folder, made first by another
    // user (where there is no other user, something that is no folder).
    void takeFallbackAsAnotherUser() const {
        const QString fallback = shared() + "/runtime-" + QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
        const QByteArray path = QFile::encodeName(fallback);
        if (QFileInfo::exists(fallback)) return;
        if (::geteuid() == 0) {
            ASSERT_EQ(::mkdir(path.constData(), 0700), 0);
            ASSERT_EQ(::chown(path.constData(), nobody, nobody), 0);
        } else {
            QFile file(fallback);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    // Sockets anywhere in the shared folder.
    QStringList sharedSockets() const {
        QStringList found;
        QDirIterator it(shared(), QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            struct stat info{};
            const QString path = it.next();
            if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISSOCK(info.st_mode)) found.push_back(path);
        }
        return found;
    }

    QTemporaryDir home;
    ScopedVariable temporary{"TMPDIR", shared()};
    ScopedVariable runtime{"XDG_RUNTIME_DIR", std::nullopt};
};

// Never a name in the shared temporary folder, where anyone could listen
// first: the user's own runtime folder, else the abstract namespace.
TEST_F(CallbackSocketPlace, TheSocketIsInTheUsersOwnFolderOrTheAbstractNamespace) {
    const QString own = home.filePath("own");
    const QString open = home.filePath("open");
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool inOwnFolder;
    };
    const std::vector<Case> cases{
        {"a runtime folder of the user's own",
         [&] {
             QDir().mkpath(own);
             ::chmod(QFile::encodeName(own).constData(), 0700);
             qputenv("XDG_RUNTIME_DIR", QFile::encodeName(own));
         },
         true},
        {"a runtime folder open to others",
         [&] {
             QDir().mkpath(open);
             ::chmod(QFile::encodeName(open).constData(), 0755);
             qputenv("XDG_RUNTIME_DIR", QFile::encodeName(open));
             takeFallbackAsAnotherUser();
         },
         false},
        {"no runtime folder, and the fallback taken by another user",
         [&] {
             qunsetenv("XDG_RUNTIME_DIR");
             takeFallbackAsAnotherUser();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        const QString name = CallbackAddresses::serverNameFor(dataFolder());
        EXPECT_EQ(name.startsWith(own + "/"), c.inOwnFolder) << name.toStdString();
        EXPECT_EQ(name.startsWith(QLatin1Char('/')), c.inOwnFolder) << name.toStdString();

        CallbackAddresses running;
        ASSERT_TRUE(running.listen(name));
        QStringList seen;
        running.attach([&](const QString& address) { seen.push_back(address); });
        EXPECT_EQ(handOffFromAnotherProcess(name, {signInAddress}), HandOff::taken);
        EXPECT_EQ(seen, QStringList{signInAddress});
        EXPECT_TRUE(sharedSockets().isEmpty()) << sharedSockets().join(", ").toStdString();
    }
}

// Another user listening first on the console's name learns nothing, and the
// console starts on its own and says why later launches cannot reach it.
TEST_F(CallbackSocketPlace, AListenerOfAnotherUserIsHandedNothingAndTheConsoleStartsOnItsOwn) {
    if (::geteuid() != 0) GTEST_SKIP() << "another user takes root";
    takeFallbackAsAnotherUser();
    const QString name = CallbackAddresses::serverNameFor(dataFolder());
    OtherUser listener(OtherUser::Role::listens, name);
    ASSERT_TRUE(listener.began("listening\n"));
    // Also where a bare name would lead a local socket: the shared folder.
    OtherUser inShared(OtherUser::Role::listens, shared() + "/" + name);
    ASSERT_TRUE(inShared.began("listening\n"));

    FolderClaim claim = claimDataFolder(dataFolder(), {signInAddress});
    EXPECT_EQ(claim.outcome, FolderClaim::Outcome::running);
    EXPECT_TRUE(claim.lock);
    EXPECT_NE(claim.notice.find("Another user listens on \"" + name.toStdString() + "\""), std::string::npos) << claim.notice;
    EXPECT_NE(claim.notice.find("This console starts on its own"), std::string::npos) << claim.notice;
    CallbackAddresses console;
    EXPECT_FALSE(console.listen(name));
    EXPECT_EQ(listener.heard(), "listening\n");
    EXPECT_EQ(inShared.heard(), "listening\n");
}

// In the abstract namespace anyone can reach the console's socket: another
// user's lines are dropped unheard and unanswered.
TEST_F(CallbackSocketPlace, AConsoleTakesNothingFromAnotherUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "another user takes root";
    takeFallbackAsAnotherUser();
    const QString name = CallbackAddresses::serverNameFor(dataFolder());
    CallbackAddresses running;
    ASSERT_TRUE(running.listen(name));
    QStringList seen;
    running.attach([&](const QString& address) { seen.push_back(address); });
    int shows = 0;
    QObject::connect(&running, &CallbackAddresses::showRequested, [&] { ++shows; });

    OtherUser speaker(OtherUser::Role::speaks, name, signInAddress.toUtf8() + "\nshow\n");
    ASSERT_TRUE(speaker.ends());
    EXPECT_EQ(speaker.heard(), "connected\n") << "reached the console, which answered nothing";
    testing::processFor(50);
    EXPECT_EQ(seen, QStringList{});
    EXPECT_EQ(shows, 0);

    // This user's launches still get through.
    EXPECT_EQ(handOffFromAnotherProcess(name, {signInAddress}), HandOff::taken);
    EXPECT_EQ(seen, QStringList{signInAddress});
}

}  // namespace
}  // namespace vintrel
