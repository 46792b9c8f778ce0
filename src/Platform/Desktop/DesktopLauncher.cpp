#include "Platform/Desktop/DesktopLauncher.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QPointer>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcorosignal.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

extern char** environ;

namespace vintrel {

namespace {

// One started program, watched through its process descriptor: it says once
// whether the start held (no failing exit within the settle time), then stays
// until the program ends, so that it is reaped and leaves no zombie.
class ChildWatch final : public QObject {
    Q_OBJECT

public:
    ChildWatch(pid_t pid, int pidfd, std::chrono::milliseconds settleTime) : pid_(pid), pidfd_(pidfd) {
        notifier_ = new QSocketNotifier(pidfd_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &ChildWatch::reap);
        QTimer::singleShot(settleTime, this, [this] { settle(true); });
    }
    ~ChildWatch() override { ::close(pidfd_); }

signals:
    void settled(bool launched);

private:
    void reap() {
        notifier_->setEnabled(false);
        int status = 0;
        pid_t got = 0;
        do {
            got = ::waitpid(pid_, &status, 0);
        } while (got < 0 && errno == EINTR);
        const bool success = got == pid_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        settle(success);
        deleteLater();
    }

    void settle(bool launched) {
        if (settled_) return;
        settled_ = true;
        emit settled(launched);
    }

    pid_t pid_;
    int pidfd_;
    QSocketNotifier* notifier_ = nullptr;
    bool settled_ = false;
};

// Starts the program in a session of its own with no input; its output goes
// where the console's goes. Nothing when it could not be started.
std::optional<std::pair<pid_t, int>> spawn(const std::string& path, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) return std::nullopt;

    const long pidfd = ::syscall(SYS_pidfd_open, pid, 0);
    if (pidfd < 0) {
        // Without a descriptor to watch, the start counts; the child is
        // reaped by nobody until the console ends, a rare old-kernel cost.
        return std::pair<pid_t, int>{pid, -1};
    }
    return std::pair<pid_t, int>{pid, static_cast<int>(pidfd)};
}

}  // namespace

DesktopLauncher::DesktopLauncher(QObject* parent) : QObject(parent) {}

ProgramFinder DesktopLauncher::searchPath() {
    return [](const std::string& name) -> std::optional<std::string> {
        const QString found = QStandardPaths::findExecutable(QString::fromStdString(name));
        if (found.isEmpty()) return std::nullopt;
        return found.toStdString();
    };
}

DesktopLauncher& DesktopLauncher::shared() {
    static DesktopLauncher launcher;
    return launcher;
}

QCoro::Task<bool> DesktopLauncher::launch(LaunchPlan plan) {
    std::string path = plan.program;
    if (path.find('/') == std::string::npos) {
        std::optional<std::string> found = searchPath()(plan.program);
        if (!found) co_return false;
        path = std::move(*found);
    }
    const auto started = spawn(path, plan.arguments);
    if (!started) co_return false;
    if (started->second < 0) co_return true;

    auto* watch = new ChildWatch(started->first, started->second, settleTime_);
    const bool launched = co_await qCoro(watch, &ChildWatch::settled);
    co_return launched;
}

QCoro::Task<bool> DesktopLauncher::openURL(QString url) {
    LaunchPlan plan = defaultHandlerPlan(url.toStdString());
    co_return co_await launch(std::move(plan));
}

QCoro::Task<bool> DesktopLauncher::openSSH(SSHTerminal choice, std::string url, std::vector<std::string> command) {
    LaunchPlan plan = sshLaunchPlan(choice, url, command, searchPath());
    co_return co_await launch(std::move(plan));
}

QCoro::Task<bool> DesktopLauncher::showFolder(QString path) {
    const QString address = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("ShowItems"));
    call << QStringList{address} << QString();
    QPointer<DesktopLauncher> self(this);
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 5000), this);
    co_await qCoro(watcher, &QDBusPendingCallWatcher::finished);
    const bool shown = !watcher->isError();
    watcher->deleteLater();
    if (shown) co_return true;
    if (!self) co_return false;
    co_return co_await self->openURL(address);
}

}  // namespace vintrel

#include "DesktopLauncher.moc"
