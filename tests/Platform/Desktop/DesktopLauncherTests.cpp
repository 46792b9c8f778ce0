#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sys/stat.h>

#include "Platform/Desktop/DesktopLauncher.h"
#include "Platform/Desktop/SSHTerminal.h"
#include "support/FakePrograms.h"
#include "agent/EventLoopWait.h"

namespace vintrel {
namespace {

TEST(SSHTerminalPreference, ReadsOnlyItsOwnRawValues) {
    const std::vector<std::pair<std::optional<std::string>, SSHTerminal>> cases = {
        {std::nullopt, SSHTerminal::system},
        {"system", SSHTerminal::system},
        {"terminal", SSHTerminal::terminal},
        {"Terminal", SSHTerminal::system},
        {"iTerm", SSHTerminal::system},
        {"", SSHTerminal::system},
    };
    for (const auto& [stored, expected] : cases) {
        EXPECT_EQ(sshTerminalPreference(stored), expected) << stored.value_or("(none)");
    }
    EXPECT_EQ(rawValue(SSHTerminal::terminal), "terminal");
    EXPECT_EQ(title(SSHTerminal::system), "Default app for ssh:// links");
    EXPECT_EQ(allSSHTerminals(), (std::vector<SSHTerminal>{SSHTerminal::system, SSHTerminal::terminal}));
}

TEST(SSHLaunchPlan, ChoosesTheProgramAndItsExactArguments) {
    const std::string url = "ssh://me@127.0.0.1:2222";
    const std::vector<std::string> command = {"ssh", "-p", "2222", "me@127.0.0.1"};
    struct Case {
        SSHTerminal choice;
        std::set<std::string> installed;
        LaunchPlan expected;
    };
    const std::vector<Case> cases = {
        {SSHTerminal::system, {"x-terminal-emulator", "xdg-open"}, {"xdg-open", {url}}},
        {SSHTerminal::terminal, {"x-terminal-emulator", "xterm"},
         {"/bin/x-terminal-emulator", {"-e", "ssh", "-p", "2222", "me@127.0.0.1"}}},
        {SSHTerminal::terminal, {"gnome-terminal", "xterm"},
         {"/bin/gnome-terminal", {"--", "ssh", "-p", "2222", "me@127.0.0.1"}}},
        {SSHTerminal::terminal, {"xfce4-terminal"}, {"/bin/xfce4-terminal", {"-x", "ssh", "-p", "2222", "me@127.0.0.1"}}},
        {SSHTerminal::terminal, {"kitty"}, {"/bin/kitty", {"ssh", "-p", "2222", "me@127.0.0.1"}}},
        {SSHTerminal::terminal, {"xterm"}, {"/bin/xterm", {"-e", "ssh", "-p", "2222", "me@127.0.0.1"}}},
        // No terminal installed: the login still opens, through the default handler.
        {SSHTerminal::terminal, {}, {"xdg-open", {url}}},
    };
    for (const Case& c : cases) {
        const ProgramFinder find = [&](const std::string& name) -> std::optional<std::string> {
            if (c.installed.count(name) == 0) return std::nullopt;
            return "/bin/" + name;
        };
        EXPECT_EQ(sshLaunchPlan(c.choice, url, command, find), c.expected) << c.expected.program;
    }
}

// The launcher over programs of the test's own.
class DesktopLauncherTest : public testing::FakeProgramsTest {
protected:
    void SetUp() override {
        FakeProgramsTest::SetUp();
        launcher.setSettleTime(std::chrono::milliseconds(400));
    }

    bool run(QCoro::Task<bool> task) {
        auto outcome = testing::start(std::move(task));
        EXPECT_TRUE(testing::processUntil([&] { return outcome->done; }));
        return outcome->done && outcome->get();
    }

    DesktopLauncher launcher;
};

TEST_F(DesktopLauncherTest, AStartIsALaunchUnlessTheProgramIsMissingOrFailsAtOnce) {
    installProgram("xdg-open", "exit 0");
    EXPECT_TRUE(run(launcher.openURL(QStringLiteral("http://localhost:8080"))));
    EXPECT_EQ(argumentsOf("xdg-open"), (std::vector<std::string>{"http://localhost:8080"}));

    // Still running when the settle time is over: the handler is up.
    installProgram("xdg-open", "exec /bin/sleep 2");
    EXPECT_TRUE(run(launcher.openURL(QStringLiteral("http://localhost:8080"))));

    installProgram("xdg-open", "exit 4");
    EXPECT_FALSE(run(launcher.openURL(QStringLiteral("http://localhost:8080"))));

    std::filesystem::remove(root / "bin" / "xdg-open");
    EXPECT_FALSE(run(launcher.openURL(QStringLiteral("http://localhost:8080"))));
}

TEST_F(DesktopLauncherTest, AnSSHLoginRunsInTheFirstTerminalFoundWithTheCommandAsWords) {
    installProgram("xdg-open", "exit 0");
    installProgram("xterm", "exit 0");
    const std::vector<std::string> command = {"ssh", "-p", "2222", "me@127.0.0.1"};
    EXPECT_TRUE(run(launcher.openSSH(SSHTerminal::terminal, "ssh://me@127.0.0.1:2222", command)));
    EXPECT_EQ(argumentsOf("xterm"), (std::vector<std::string>{"-e", "ssh", "-p", "2222", "me@127.0.0.1"}));
    EXPECT_TRUE(argumentsOf("xdg-open").empty());

    EXPECT_TRUE(run(launcher.openSSH(SSHTerminal::system, "ssh://me@127.0.0.1:2222", command)));
    EXPECT_EQ(argumentsOf("xdg-open"), (std::vector<std::string>{"ssh://me@127.0.0.1:2222"}));

    installProgram("xterm", "exit 1");
    EXPECT_FALSE(run(launcher.openSSH(SSHTerminal::terminal, "ssh://me@127.0.0.1:2222", command)));
}

// The desktop's file manager, as the test's own service on the private bus.
class RecordingFileManager final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList shown;

public slots:
    void ShowItems(const QStringList& uris, const QString&) { shown += uris; }
};

TEST_F(DesktopLauncherTest, AFolderGoesToTheFileManagerElseToItsDefaultHandler) {
    installProgram("xdg-open", "exit 0");
    const QString folder = QString::fromStdString((root / "Vintrel Remote").string());
    EXPECT_TRUE(run(launcher.showFolder(folder)));
    EXPECT_EQ(argumentsOf("xdg-open"), (std::vector<std::string>{"file://" + (root / "Vintrel%20Remote").string()}));

    std::filesystem::remove(root / "xdg-open.args");
    QDBusConnection serverBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "file-manager");
    ASSERT_TRUE(serverBus.isConnected());
    RecordingFileManager manager;
    ASSERT_TRUE(serverBus.registerObject("/org/freedesktop/FileManager1", &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(serverBus.registerService("org.freedesktop.FileManager1"));
    EXPECT_TRUE(run(launcher.showFolder(folder)));
    EXPECT_EQ(manager.shown, QStringList{QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded)});
    EXPECT_TRUE(argumentsOf("xdg-open").empty());
    serverBus.unregisterService("org.freedesktop.FileManager1");
    QDBusConnection::disconnectFromBus("file-manager");
}

}  // namespace
}  // namespace vintrel

#include "DesktopLauncherTests.moc"
