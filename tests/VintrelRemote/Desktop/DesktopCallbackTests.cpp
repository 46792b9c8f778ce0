#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUuid>

#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <map>
#include <vector>

#include "ControllerHarness.h"
#include "VintrelRemote/App/Account/CallbackAddresses.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"
#include "agent/EventLoopWait.h"

// The console as the desktop knows it, in the home of its own that the test
// runs in (tests/support/in-private-session.sh): registered by
// scripts/register-desktop, then given the account site's callback address
// through xdg-open, as a browser does at the end of a sign-in.
namespace vintrel {
namespace {

using testing::processUntil;

const QString program = QStringLiteral(VINTREL_CONSOLE_PROGRAM);
const QString entryName = QStringLiteral("com.vintrel.remote.desktop");

QString dataHome() { return qEnvironmentVariable("XDG_DATA_HOME", QDir::homePath() + "/.local/share"); }
QString entryPath() { return dataHome() + "/applications/" + entryName; }

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Ran {
    int exitCode = -1;  // -1: did not end normally in time
    QString output;
};

// Runs a command to its end with this process's event loop turning, so that
// a console in this process can answer it.
Ran run(const QString& command, const QStringList& arguments,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(command, arguments);
    const bool ended = processUntil([&] { return process.state() == QProcess::NotRunning; }, 60000);
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    const bool normal = ended && process.exitStatus() == QProcess::NormalExit;
    return {normal ? process.exitCode() : -1, QString::fromUtf8(process.readAll())};
}

Ran registerConsole() { return run(QStringLiteral(VINTREL_REGISTER_SCRIPT), {program, QStringLiteral(VINTREL_ICON_TREE)}); }

// xdg-open on no desktop in particular, so it follows the user's
// mimeapps.list to the registered entry and runs its Exec itself, rather
// than handing the address to a desktop's own tool or a browser. It only
// asks whether a display is set; the consoles it starts draw offscreen.
QProcessEnvironment desktopEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID",
                             "DESKTOP_SESSION", "BROWSER", "DISPLAY"}) {
        environment.remove(QString::fromLatin1(name));
    }
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("X-Generic"));
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("vintrel-test-no-display"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

// The processes below `root` running the console program.
std::vector<pid_t> consolesBelow(pid_t root) {
    std::map<pid_t, std::vector<pid_t>> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const pid_t pid = entry.toInt(&numeric);
        if (!numeric) continue;
        // "pid (name) state ppid …": the name may hold spaces and parentheses.
        const QByteArray stat = contentsOf("/proc/" + entry + "/stat");
        const qsizetype close = stat.lastIndexOf(')');
        if (close < 0) continue;
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() > 1) children[pid_t(fields.at(1).toInt())].push_back(pid);
    }
    const QString wanted = QFileInfo(program).canonicalFilePath();
    std::vector<pid_t> consoles;
    std::vector<pid_t> pending{root};
    while (!pending.empty()) {
        const pid_t pid = pending.back();
        pending.pop_back();
        for (const pid_t child : children[pid]) {
            if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(child)).canonicalFilePath() == wanted) consoles.push_back(child);
            pending.push_back(child);
        }
    }
    return consoles;
}

QString commandLineOf(pid_t pid) {
    QByteArray line = contentsOf(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return QString::fromUtf8(line.replace('\0', ' '));
}

// A console that xdg-open started for an address; ended by its process id
// when the test is done.
class OpenedConsole {
public:
    OpenedConsole(const QString& address, const std::string& apiURL) {
        QProcessEnvironment environment = desktopEnvironment();
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("com.vintrel.remote.account.debug=true"));
        environment.insert(QStringLiteral("VINTREL_API_URL"), QString::fromStdString(apiURL));
        opener_.setProcessEnvironment(environment);
        opener_.setProcessChannelMode(QProcess::MergedChannels);
        opener_.start(QStringLiteral("xdg-open"), {address});
    }
    ~OpenedConsole() {
        for (const pid_t pid : consolesBelow(pid_t(opener_.processId()))) ::kill(pid, SIGTERM);
        if (!opener_.waitForFinished(30000)) opener_.kill();
    }
    OpenedConsole(const OpenedConsole&) = delete;
    OpenedConsole& operator=(const OpenedConsole&) = delete;

    bool says(const QString& line, int milliseconds) {
        return processUntil(
            [&] {
                output_ += QString::fromUtf8(opener_.readAll());
                return output_.contains(line) || opener_.state() == QProcess::NotRunning;
            },
            milliseconds) &&
               output_.contains(line);
    }
    std::vector<pid_t> consoles() const { return consolesBelow(pid_t(opener_.processId())); }
    const QString& output() const { return output_; }

private:
    QProcess opener_;
    QString output_;
};

ino_t inodeOf(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

// This user's runtime folder, where a running console takes callback
// addresses: a fresh one, so that no console of the real session answers.
void useOwnRuntimeFolder() {
    const QString runtime = QDir::homePath() + "/runtime";
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_TRUE(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
}

TEST(DesktopRegistration, NamesTheBuiltConsoleTheCallbackHandlerAndKeepsToItsOwnFiles) {
    // Another program that says it opens these addresses too, as an older
    // install might: the registered console has to win over it.
    const QString other = dataHome() + "/applications/another-remote.desktop";
    {
        ASSERT_TRUE(QDir().mkpath(dataHome() + "/applications"));
        QFile file(other);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[Desktop Entry]\nType=Application\nName=Other\nExec=true %u\nMimeType=x-scheme-handler/vintrelremote;\n");
    }
    const Ran registered = registerConsole();
    ASSERT_EQ(registered.exitCode, 0) << registered.output.toStdString();
    EXPECT_EQ(registered.output.count('\n'), 1) << registered.output.toStdString();
    EXPECT_TRUE(registered.output.contains(program)) << registered.output.toStdString();

    const QByteArray entry = contentsOf(entryPath());
    EXPECT_TRUE(entry.contains("\nExec=" + QFile::encodeName(program) + " %u\n")) << entry.toStdString();
    const Ran validated = run(QStringLiteral("desktop-file-validate"), {entryPath()});
    EXPECT_EQ(validated.exitCode, 0) << validated.output.toStdString();
    for (const char* icon : {"scalable/apps/com.vintrel.remote.svg", "16x16/apps/com.vintrel.remote.png",
                             "48x48/apps/com.vintrel.remote.png", "512x512/apps/com.vintrel.remote.png"}) {
        EXPECT_TRUE(QFile::exists(dataHome() + "/icons/hicolor/" + icon)) << icon;
    }
    const Ran handler = run(QStringLiteral("xdg-mime"), {"query", "default", "x-scheme-handler/vintrelremote"},
                            desktopEnvironment());
    EXPECT_EQ(handler.output.trimmed().toStdString(), entryName.toStdString());

    // Registering the same build again leaves its entry as it was.
    const ino_t written = inodeOf(entryPath());
    ASSERT_EQ(registerConsole().exitCode, 0);
    EXPECT_EQ(inodeOf(entryPath()), written);

    // An entry it did not write (an install into ~/.local, say) stays.
    const QByteArray installed = "[Desktop Entry]\nType=Application\nName=Vintrel Remote\nExec=vintrel-remote %u\n";
    {
        QFile file(entryPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(installed);
    }
    const Ran refused = registerConsole();
    EXPECT_EQ(refused.exitCode, 0);
    EXPECT_TRUE(refused.output.contains("left")) << refused.output.toStdString();
    EXPECT_EQ(contentsOf(entryPath()), installed);
    QFile::remove(entryPath());
    QFile::remove(other);
}

class DesktopCallback : public AnnasAccount {
protected:
    void SetUp() override {
        AnnasAccount::SetUp();
        useOwnRuntimeFolder();
        const Ran registered = registerConsole();
        ASSERT_EQ(registered.exitCode, 0) << registered.output.toStdString();
    }
};

TEST_F(DesktopCallback, AnAddressTheDesktopOpensReachesTheRunningConsolesAccount) {
    ControllerHarness h(service);
    ASSERT_TRUE(h.startBoth());
    CallbackAddresses callbacks;
    // Where the program the desktop starts looks for a console on its folder.
    ASSERT_TRUE(callbacks.listen(CallbackAddresses::serverNameFor(ConsoleEnvironment::dataFolder())));
    callbacks.attach([&](const QString& address) { h.controller->handleCallback(address); });
    h.controller->signInOnWeb(false);
    const QString address = QString::fromStdString("vintrelremote://connected?code=" + h.codeForLastPage(anna.id));

    // The program the desktop starts hands the address over and ends.
    const Ran opened = run(QStringLiteral("xdg-open"), {address}, desktopEnvironment());
    EXPECT_EQ(opened.exitCode, 0) << opened.output.toStdString();
    ASSERT_TRUE(h.settled());
    EXPECT_TRUE(h.controller->signedIn());
    EXPECT_EQ(h.controller->email(), "anna@example.com");
    EXPECT_EQ(h.broughtForward, 1);
}

TEST_F(DesktopCallback, AnAddressOpenedWhileNoConsoleRunsStartsOneThatHoldsItForItsAccount) {
    const QString address = "vintrelremote://connected?code=" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    OpenedConsole console(address, service.baseURL());
    // Said by the account once the window attached it, not before.
    ASSERT_TRUE(console.says(QStringLiteral("Sign-in callback received."), 60000)) << console.output().toStdString();
    const std::vector<pid_t> started = console.consoles();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_TRUE(commandLineOf(started.front()).endsWith(address + " ")) << commandLineOf(started.front()).toStdString();

    // Now that it runs, the next address goes to it.
    const Ran later = run(QStringLiteral("xdg-open"), {QStringLiteral("vintrelremote://settings")}, desktopEnvironment());
    EXPECT_EQ(later.exitCode, 0) << later.output.toStdString();
    EXPECT_TRUE(console.says(QStringLiteral("Callback address received."), 30000)) << console.output().toStdString();
    EXPECT_EQ(console.consoles(), started);
}

}  // namespace
}  // namespace vintrel
