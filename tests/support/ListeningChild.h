#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace vintrel::testing {

// A forked child that listens on a free TCP port of 127.0.0.1 and waits to be
// ended. Its kernel name is `name` (at most 15 bytes). It may ignore SIGTERM,
// like a tool that has to be killed. The destructor kills and reaps it.
class ListeningChild {
public:
    explicit ListeningChild(const char* name = "vintrel-listen", bool ignoreTerminate = false) {
        int report[2];
        if (::pipe(report) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork");
        if (pid_ == 0) {
            ::close(report[0]);
            ::prctl(PR_SET_NAME, name);
            if (ignoreTerminate) ::signal(SIGTERM, SIG_IGN);
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t length = sizeof address;
            if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0 ||
                ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
                ::_exit(1);
            }
            const std::uint16_t port = ntohs(address.sin_port);
            if (::write(report[1], &port, sizeof port) != sizeof port) ::_exit(1);
            ::close(report[1]);
            while (true) ::pause();
        }
        ::close(report[1]);
        std::uint16_t port = 0;
        const auto got = ::read(report[0], &port, sizeof port);
        ::close(report[0]);
        if (got != sizeof port) throw std::runtime_error("the listening child did not start");
        port_ = port;
    }
    ListeningChild(const ListeningChild&) = delete;
    ListeningChild& operator=(const ListeningChild&) = delete;
    ~ListeningChild() {
        ::kill(pid_, SIGKILL);
        reap();
    }

    pid_t pid() const { return pid_; }
    int port() const { return port_; }
    // Collects the exit once the child has ended (a zombie until then).
    void reap() {
        if (reaped_) return;
        ::waitpid(pid_, nullptr, 0);
        reaped_ = true;
    }

private:
    pid_t pid_ = -1;
    int port_ = 0;
    bool reaped_ = false;
};

}  // namespace vintrel::testing
