#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace vintrel::testing {

// A UDP socket of this process bound to a loopback address, on `port` or on
// a free one (0). Binding may fail (the port is taken, or below 1024 without
// privileges): bound() says so. Closed with the object.
class BoundUDPSocket {
public:
    explicit BoundUDPSocket(const char* address = "127.0.0.1", std::uint16_t port = 0)
        : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(port);
        socklen_t length = sizeof where;
        bound_ = fd_ >= 0 && ::inet_pton(AF_INET, address, &where.sin_addr) == 1 &&
                 ::bind(fd_, reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0 &&
                 ::getsockname(fd_, reinterpret_cast<sockaddr*>(&where), &length) == 0;
        port_ = ntohs(where.sin_port);
    }
    ~BoundUDPSocket() {
        if (fd_ >= 0) ::close(fd_);
    }
    BoundUDPSocket(const BoundUDPSocket&) = delete;
    BoundUDPSocket& operator=(const BoundUDPSocket&) = delete;

    bool bound() const { return bound_; }
    int fd() const { return fd_; }
    int port() const { return port_; }

private:
    int fd_;
    bool bound_ = false;
    int port_ = 0;
};

}  // namespace vintrel::testing
