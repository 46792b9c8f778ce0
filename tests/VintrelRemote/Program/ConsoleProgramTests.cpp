/*
 * Runs the real console executable as a child process and checks how it treats a data folder that
 * another console holds, and how it ends on a signal. The fixture points the XDG variables at a
 * temporary home before a test body starts, so the folder lock, socket name and files used here
 * are the child's as well. A test prepares the folder, launches the program, waits for it to end
 * or to answer on its socket, then reads the exit status, the error output and the files.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <map>

#include "RemoteConsoleKit/Fleet/AlertHistory.h"
#include "RemoteConsoleKit/Storage/DataFile.h"
#include "RemoteConsoleKit/Storage/FolderLock.h"
#include "RemoteConsoleKit/Storage/PrivateFile.h"
#include "VintrelRemote/App/Account/CallbackAddresses.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"
#include "agent/EventLoopWait.h"

namespace vintrel {
namespace {

using testing::processUntil;

// Sanitizer builds of the whole program start slowly.
constexpr int programMilliseconds = 60000;

// The program's data, settings and runtime folders, private to one test: the
// program finds them as any desktop program does, through the XDG variables,
// which this process shares so that it names the same folder and socket.
class ConsoleProgram : public ::testing::Test {
protected:
    // The variables have to be set before folder() or serverName() is called, because both follow
    // from them. QProcess hands this process's environment on, so the child gets the same values.
    ConsoleProgram() {
        QDir(home.path()).mkpath("data");
        QDir(home.path()).mkpath("config");
        QDir(home.path()).mkpath("run");
        // The XDG base directory specification asks for a runtime folder that its owner alone can
        // access.
        QFile::setPermissions(home.filePath("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        for (const auto& [name, value] : variables()) {
            // A variable that was not set gives a null array, which the destructor turns back into
            // an unset variable rather than an empty one.
            saved[name] = qgetenv(name);
            qputenv(name, value);
        }
    }
    // A test that stops at a failed assertion can leave the program running, so it is killed and
    // waited for before its home folder is removed.
    ~ConsoleProgram() override {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
        for (const auto& [name, value] : saved) {
            if (value.isNull()) {
                qunsetenv(name);
            } else {
                qputenv(name, value);
            }
        }
    }

    std::map<const char*, QByteArray> variables() const {
        return {{"XDG_DATA_HOME", home.filePath("data").toUtf8()},
                {"XDG_CONFIG_HOME", home.filePath("config").toUtf8()},
                {"XDG_RUNTIME_DIR", home.filePath("run").toUtf8()},
                {"QT_QPA_PLATFORM", "offscreen"}};
    }
    std::string folder() const { return ConsoleEnvironment::dataFolder(); }
    QString serverName() const { return CallbackAddresses::serverNameFor(folder()); }

    // Waits until the process exists, not until the console is up. A test that needs a console it
    // can reach calls answers() next.
    void launch(const QStringList& arguments = {}) {
        program.setProgram(QStringLiteral(VINTREL_REMOTE_PROGRAM));
        program.setArguments(arguments);
        program.start();
        ASSERT_TRUE(program.waitForStarted());
    }
    // Runs this process's event loop meanwhile: a console in this process
    // may have to answer.
    bool ended() {
        return processUntil([&] { return program.state() == QProcess::NotRunning; }, programMilliseconds);
    }
    // Each round tries a fresh socket, as an attempt made before the program listens fails and
    // says nothing about the next one.
    bool answers() {
        return processUntil(
            [&] {
                QLocalSocket probe;
                probe.connectToServer(serverName());
                return probe.waitForConnected(100);
            },
            programMilliseconds);
    }

    QTemporaryDir home;
    std::map<const char*, QByteArray> saved;
    QProcess program;
};

// Names, sizes, times and contents of everything in a folder.
std::map<QString, QString> contents(const QString& folder) {
    std::map<QString, QString> seen;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        QFile file(info.filePath());
        // A folder, or a file that cannot be read, counts as empty bytes; its path, size and time
        // still take part in the comparison.
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        seen[info.filePath()] =
            QString::number(info.size()) + " " + info.lastModified().toString(Qt::ISODateWithMs) + " " + bytes.toHex();
    }
    return seen;
}

TEST(FolderLock, OneHolderAtATimeUntilItLetsGo) {
    QTemporaryDir home;
    // Both levels of the path are missing, so the parent folder has to be made too.
    const std::string folder = home.filePath("new/Vintrel Remote").toStdString();
    auto first = FolderLock::take(folder);
    ASSERT_TRUE(first) << "a missing folder is made";
    EXPECT_EQ(QFileInfo(QString::fromStdString(folder)).permissions() & QFileDevice::ReadOther, 0);
    // The second attempt comes from the same process and must fail all the same; resetting the
    // first holder is what frees the folder.
    EXPECT_FALSE(FolderLock::take(folder));
    first.reset();
    EXPECT_TRUE(FolderLock::take(folder));
}

// This process plays the running console: it holds the lock and listens under the folder's socket
// name.
TEST_F(ConsoleProgram, ALaterLaunchHandsItsWorkToTheConsoleOnTheFolderAndEnds) {
    const QStringList cases[] = {{}, {"vintrelremote://connected?code=abc", "--other"}};
    auto held = FolderLock::take(folder());
    ASSERT_TRUE(held);
    // Taken after the lock, so that whatever the lock puts in the folder is part of both
    // snapshots.
    const auto before = contents(QString::fromStdString(folder()));
    CallbackAddresses running;
    ASSERT_TRUE(running.listen(serverName()));
    QStringList seen;
    running.attach([&](const QString& address) { seen.push_back(address); });
    int shows = 0;
    QObject::connect(&running, &CallbackAddresses::showRequested, [&] { ++shows; });

    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        seen.clear();
        shows = 0;
        launch(arguments);
        ASSERT_TRUE(ended());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
        // With no arguments, mid(0, 0) expects nothing; otherwise mid(0, 1) expects the address
        // alone, and "--other" must not arrive. The window is asked for once in both cases.
        EXPECT_EQ(seen, arguments.mid(0, arguments.isEmpty() ? 0 : 1));
        EXPECT_EQ(shows, 1);
    }
    EXPECT_EQ(contents(QString::fromStdString(folder())), before);
}

TEST_F(ConsoleProgram, AConsoleThatCannotTakeTheFolderSaysSoAndTouchesNothing) {
    // A holder that does not answer: hung, or another build of the console.
    auto held = FolderLock::take(folder());
    ASSERT_TRUE(held);
    privateFile::write(folder() + "/paired-macs.json", "[]");
    // A program that read and repaired its files before it had the folder would rewrite or move
    // this one, and the snapshots would differ.
    privateFile::write(folder() + "/alert-rules.json", "not even JSON");
    const auto before = contents(QString::fromStdString(folder()));

    launch({"vintrelremote://connected?code=abc"});
    ASSERT_TRUE(ended());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_NE(program.readAllStandardError().indexOf("is already running on the data folder"), -1);
    EXPECT_EQ(contents(QString::fromStdString(folder())), before);
}

// Logout, shutdown, `kill` and Ctrl+C end the console like closing its window:
// everything is saved and open alerts are closed.
TEST_F(ConsoleProgram, QuitSignalsSaveLikeClosingTheWindow) {
    const Date opened = Clock::system().now().adding(-600);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        AlertHistory history;
        history.update({FleetAlert{.macID = Bytes(32, 7), .macName = "Studio", .kind = FleetAlert::Kind::offline,
                                   .message = "Studio is offline.", .since = opened}},
                       opened);
        // Saved anew in each round, so every signal meets one alert that is still open and began
        // ten minutes ago.
        DataFile<AlertHistory>(folder(), "alert-history.json").save(history);

        launch();
        // A signal that came before the program handles it would kill it outright, and the exit
        // status would not be normal.
        ASSERT_TRUE(answers());
        ASSERT_EQ(::kill(pid_t(program.processId()), signal), 0);
        ASSERT_TRUE(ended());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);

        const auto saved = DataFile<AlertHistory>(folder(), "alert-history.json").load(Clock::system().now());
        ASSERT_TRUE(saved.value);
        // Still one record: the open alert is closed in place, with the note for quitting, and not
        // joined by a second.
        ASSERT_EQ(saved.value->records().size(), 1u);
        EXPECT_FALSE(saved.value->records()[0].isActive());
        EXPECT_EQ(saved.value->records()[0].endNote, ConsoleModel::quitNote);
    }
}

}  // namespace
}  // namespace vintrel
