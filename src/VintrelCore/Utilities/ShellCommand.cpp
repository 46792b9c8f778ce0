#include "VintrelCore/Utilities/ShellCommand.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "VintrelCore/Utilities/Text.h"

extern char** environ;

namespace vintrel {

namespace {

using RunClock = std::chrono::steady_clock;

class OwnedFd {
public:
    OwnedFd() = default;
    explicit OwnedFd(int fd) : fd_(fd) {}
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    ~OwnedFd() { reset(); }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

[[noreturn]] void throwErrno(int error, const std::string& what) {
    throw std::system_error(error, std::generic_category(), what);
}

void makePipe(OwnedFd& readEnd, OwnedFd& writeEnd) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throwErrno(errno, "pipe");
    readEnd.reset(fds[0]);
    writeEnd.reset(fds[1]);
}

// The spawn attributes and file actions, released however the launch ends.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// A launched child that is always reaped: if the run ends by an exception
// before the child exited, it is killed and waited for here.
class Child {
public:
    explicit Child(pid_t pid) : pid_(pid) {
        const long fd = ::syscall(SYS_pidfd_open, pid, 0);
        if (fd >= 0) pidfd_.reset(static_cast<int>(fd));
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (reaped_) return;
        signal(SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }

    // Through the process's descriptor where the kernel offers one; the child
    // is not reaped before the run ends, so its pid cannot be reused meanwhile.
    void signal(int number) const {
        if (pidfd_.valid() && ::syscall(SYS_pidfd_send_signal, pidfd_.get(), number, nullptr, 0) == 0) return;
        ::kill(pid_, number);
    }

    // Reaps the child when it has exited; true once it has.
    bool tryReap() {
        if (reaped_) return true;
        int status = 0;
        pid_t got = 0;
        do {
            got = ::waitpid(pid_, &status, WNOHANG);
        } while (got < 0 && errno == EINTR);
        if (got == pid_) {
            reaped_ = true;
            status_ = WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status);
        } else if (got < 0) {
            // Someone else reaped it (a SIGCHLD handler set to ignore): it is gone.
            reaped_ = true;
            status_ = -1;
        }
        return reaped_;
    }

    bool reaped() const { return reaped_; }
    int status() const { return status_; }
    int pidfd() const { return pidfd_.get(); }

private:
    pid_t pid_;
    OwnedFd pidfd_;
    bool reaped_ = false;
    int status_ = 0;
};

pid_t launch(const std::string& executable, const std::vector<std::string>& arguments, int outWrite, int errWrite) {
    OwnedFd devNull(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (!devNull.valid()) throwErrno(errno, "/dev/null");

    SpawnSetup setup;
    posix_spawn_file_actions_adddup2(&setup.actions, devNull.get(), 0);
    posix_spawn_file_actions_adddup2(&setup.actions, outWrite, 1);
    posix_spawn_file_actions_adddup2(&setup.actions, errWrite, 2);
    // Descriptors another thread opened without close-on-exec stay ours.
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);

    // The tool starts with default signal handling and nothing blocked, whatever
    // the host program set up for itself.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigfillset(&defaults);
    sigdelset(&defaults, SIGKILL);
    sigdelset(&defaults, SIGSTOP);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, executable.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
    if (error != 0) throwErrno(error, executable);
    return pid;
}

// Reads what is there; false at end of file (or a read error, which ends the
// stream just the same).
bool drain(int fd, std::string& into) {
    char buffer[65536];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            into.append(buffer, static_cast<std::size_t>(got));
            if (static_cast<std::size_t>(got) < sizeof buffer) return true;
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno == EAGAIN) return true;
        return false;
    }
}

int pollMilliseconds(std::optional<RunClock::time_point> until, RunClock::time_point now) {
    if (!until) return -1;
    if (*until <= now) return 0;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(*until - now).count();
    return ms > 60'000 ? 60'000 : static_cast<int>(ms);
}

}  // namespace

ShellCommand::ShellCommand(std::chrono::duration<double> timeout) {
    constexpr double longest = 86400;
    const double seconds = timeout.count();
    timeout_ = std::chrono::duration<double>(seconds > 0 ? (seconds < longest ? seconds : longest) : 0.0);
}

CommandOutput ShellCommand::run(const std::string& executable, const std::vector<std::string>& arguments,
                                std::stop_token cancel) const {
    if (cancel.stop_requested()) throw CommandError::cancelled();
    if (executable.empty() || executable.front() != '/') throwErrno(ENOENT, executable + " is not an absolute path");

    OwnedFd outRead, outWrite, errRead, errWrite;
    makePipe(outRead, outWrite);
    makePipe(errRead, errWrite);
    OwnedFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake.valid()) throwErrno(errno, "eventfd");
    ::fcntl(outRead.get(), F_SETFL, O_NONBLOCK);
    ::fcntl(errRead.get(), F_SETFL, O_NONBLOCK);

    // Declared after `wake`, so it is unregistered before the descriptor closes.
    std::stop_callback onCancel(cancel, [fd = wake.get()] {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(fd, &one, sizeof one);
    });
    if (cancel.stop_requested()) throw CommandError::cancelled();

    Child child(launch(executable, arguments, outWrite.get(), errWrite.get()));
    const auto launched = RunClock::now();
    outWrite.reset();
    errWrite.reset();

    const auto deadline = launched + std::chrono::duration_cast<RunClock::duration>(timeout_);
    std::string out, err;
    bool timedOut = false, cancelled = false;
    std::optional<RunClock::time_point> killAt;

    while (!child.reaped() || outRead.valid() || errRead.valid()) {
        const auto now = RunClock::now();
        if (!timedOut && !cancelled) {
            if (cancel.stop_requested()) {
                cancelled = true;
            } else if (now >= deadline) {
                timedOut = true;
            }
            if ((cancelled || timedOut) && !child.tryReap()) {
                child.signal(SIGTERM);
                killAt = now + killGrace;
            }
        }
        // Once stopped and gone, its output no longer matters: a grandchild
        // still holding the pipes open must not keep the run alive.
        if ((timedOut || cancelled) && child.tryReap()) break;
        if (killAt && now >= *killAt) {
            child.signal(SIGKILL);
            killAt.reset();
        }

        pollfd fds[4];
        nfds_t count = 0;
        const auto add = [&](int fd) { fds[count++] = pollfd{fd, POLLIN, 0}; };
        if (outRead.valid()) add(outRead.get());
        if (errRead.valid()) add(errRead.get());
        const bool watchExit = !child.reaped() && child.pidfd() >= 0;
        if (watchExit) add(child.pidfd());
        const bool watchCancel = !timedOut && !cancelled;
        if (watchCancel) add(wake.get());

        std::optional<RunClock::time_point> until;
        if (watchCancel) until = deadline;
        if (killAt && (!until || *killAt < until)) until = killAt;
        int wait = pollMilliseconds(until, now);
        // Without a process descriptor an exit shows only by asking.
        if (!child.reaped() && !watchExit && (wait < 0 || wait > 50)) wait = 50;

        if (::poll(fds, count, wait) < 0 && errno != EINTR) throwErrno(errno, "poll");
        for (nfds_t i = 0; i < count; ++i) {
            if (fds[i].revents == 0) continue;
            if (fds[i].fd == outRead.get()) {
                if (!drain(outRead.get(), out)) outRead.reset();
            } else if (fds[i].fd == errRead.get()) {
                if (!drain(errRead.get(), err)) errRead.reset();
            }
        }
        if (!child.reaped()) child.tryReap();
    }

    if (timedOut) throw CommandError::timedOut(lastPathComponent(executable));
    if (cancelled) throw CommandError::cancelled();
    return CommandOutput{text::repairedUtf8(out), text::repairedUtf8(err), child.status()};
}

}  // namespace vintrel
