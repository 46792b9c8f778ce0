/*
 * Fetches one reply from a server on this machine over a raw socket. get checks its arguments,
 * connects, sends the request, reads until the peer closes and hands the bytes to bodyOf, which
 * checks status and framing and returns the body. One deadline is fixed at the start and each wait
 * goes through waitFor with it, so a peer cannot stretch the call by sending a little at a time.
 */
#include "ModelVeskKit/Services/LoopbackAPIClient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <system_error>

#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelCore/Utilities/Text.h"

namespace vintrel {

namespace {

using Clock = std::chrono::steady_clock;

// Owns one descriptor and closes it on each way out of get, exceptions included; a copy would
// close it twice. The socket is non-blocking, so connect, send and recv return at once and the
// waiting is left to waitFor.
class Socket {
public:
    Socket() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {
        if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "socket");
    }
    ~Socket() { ::close(fd_); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// Waits for `events` until the deadline; throws when it passes.
void waitFor(int fd, short events, Clock::time_point deadline) {
    // An interrupted or expired poll goes round again with the time left worked out afresh. The
    // cap of 60,000 ms keeps a long time-out within an int. Less than one millisecond left is cut
    // to zero and counts as passed. An error or hang-up also makes poll return above zero, and the
    // caller's next socket call then meets it.
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) throw std::system_error(ETIMEDOUT, std::generic_category(), "local API");
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(std::min<long long>(left, 60'000)));
        if (ready > 0) return;
        if (ready < 0 && errno != EINTR) throw std::system_error(errno, std::generic_category(), "poll");
    }
}

// A non-ASCII byte fails whether char is signed or not: it is either negative, so below 0x20, or
// above 0x7f.
bool isPlainPathCharacter(char c) { return c > 0x20 && c < 0x7f && c != '@' && c != '#'; }

// Parsing stops at the first character that is not a hexadecimal digit, so "1a;name=x" gives 26
// and a chunk extension is ignored. No digit at all, or a number too large for size_t, gives an
// absent result.
std::optional<std::size_t> hexadecimalSize(std::string_view text) {
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    return value;
}

std::string lowered(std::string_view text) { return text::lowercased(text); }

// The body of a chunked reply; absent when the framing is broken. A chunk
// size is compared against what is left, never added to: a size near the top
// of the range must not wrap into a small one.
std::optional<std::string> dechunked(std::string_view data) {
    // For "4\r\nabcd\r\n0\r\n\r\n" the first size line gives 4, "abcd" is copied, six characters
    // are dropped with its line break, and the size 0 ends the body. What follows that last size
    // line is not looked at.
    std::string body;
    for (;;) {
        const auto lineEnd = data.find("\r\n");
        if (lineEnd == std::string_view::npos) return std::nullopt;
        const auto size = hexadecimalSize(data.substr(0, lineEnd));
        if (!size) return std::nullopt;
        data.remove_prefix(lineEnd + 2);
        if (*size == 0) return body;
        if (data.size() < 2 || *size > data.size() - 2 || data.substr(*size, 2) != "\r\n") return std::nullopt;
        body.append(data.substr(0, *size));
        data.remove_prefix(*size + 2);
    }
}

}  // namespace

std::string LoopbackAPIClient::bodyOf(std::string_view response) {
    if (response.size() > maximumResponseBytes) throw LocalAPIError::badResponse();
    const auto headerEnd = response.find("\r\n\r\n");
    if (!response.starts_with("HTTP/1.") || headerEnd == std::string_view::npos) throw LocalAPIError::badResponse();
    const std::string_view head = response.substr(0, headerEnd);
    const auto firstSpace = head.find(' ');
    int status = 0;
    // Without a space the start is the end of the head, so from_chars finds no digits and the
    // reply is refused.
    const char* statusStart = head.data() + (firstSpace == std::string_view::npos ? head.size() : firstSpace + 1);
    const auto [statusEnd, statusError] = std::from_chars(statusStart, head.data() + head.size(), status);
    if (statusError != std::errc() || statusEnd - statusStart != 3) throw LocalAPIError::badResponse();
    if (status < 200 || status > 299) throw LocalAPIError::badStatus(status);

    // The closing line break lets every header's value end at a "\r\n".
    const std::string headers = lowered(head) + "\r\n";
    const std::string_view body = response.substr(headerEnd + 4);
    // Tested before the length, so a reply that carries both headers is read as chunked.
    if (headers.find("\r\ntransfer-encoding: chunked") != std::string::npos) {
        auto decoded = dechunked(body);
        if (!decoded) throw LocalAPIError::badResponse();
        return std::move(*decoded);
    }
    if (const auto at = headers.find("\r\ncontent-length:"); at != std::string::npos) {
        // The search starts at `at + 2` to pass the line break that the match itself begins with;
        // 17 is the length of that break and "content-length:" together. For a blank value both
        // positions land on the closing break, and the reply is refused.
        const auto valueEnd = headers.find("\r\n", at + 2);
        const auto valueStart = headers.find_first_not_of(" \t", at + 17);
        if (valueStart >= valueEnd) throw LocalAPIError::badResponse();
        std::size_t length = 0;
        const auto [end, error] = std::from_chars(headers.data() + valueStart, headers.data() + valueEnd, length);
        // Blanks may follow the digits but nothing else: "12 " is accepted, "12, 12" is not. A
        // length above what arrived means the reply was cut short; surplus bytes are dropped.
        const auto rest = headers.find_first_not_of(" \t", static_cast<std::size_t>(end - headers.data()));
        if (error != std::errc() || rest != valueEnd || length > body.size()) throw LocalAPIError::badResponse();
        return std::string(body.substr(0, length));
    }
    return std::string(body);
}

LocalAPIError LocalAPIError::badStatus(int status) {
    return LocalAPIError(Kind::badStatus, status, "answered with HTTP " + decimalText(status));
}

std::string LoopbackAPIClient::get(int port, const std::string& path) const {
    // Only a plain absolute path reaches the request line: a blank, a line
    // break or a non-ASCII byte could otherwise change what is asked.
    if (!path.starts_with("/") || port < 1 || port > 65535 || !std::all_of(path.begin(), path.end(), isPlainPathCharacter)) {
        throw LocalAPIError::invalidPath();
    }
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(timeout_);
    Socket socket;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS) throw std::system_error(errno, std::generic_category(), "connect");
        waitFor(socket.fd(), POLLOUT, deadline);
        // A socket also turns writable when the connection attempt has failed, so the outcome must
        // be read from SO_ERROR.
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0) throw std::system_error(error, std::generic_category(), "connect");
    }

    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + decimalText(port) +
                                "\r\nAccept: application/json\r\nConnection: close\r\n\r\n";
    std::size_t sent = 0;
    while (sent < request.size()) {
        waitFor(socket.fd(), POLLOUT, deadline);
        // send may take only part of the request, hence the offset. MSG_NOSIGNAL turns a closed
        // connection into an EPIPE error instead of a signal that could end the process.
        const ssize_t count = ::send(socket.fd(), request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (count < 0 && errno != EAGAIN && errno != EINTR) throw std::system_error(errno, std::generic_category(), "send");
        if (count > 0) sent += static_cast<std::size_t>(count);
    }

    std::string response;
    char buffer[16 * 1024];
    for (;;) {
        waitFor(socket.fd(), POLLIN, deadline);
        const ssize_t count = ::recv(socket.fd(), buffer, sizeof buffer, 0);
        if (count == 0) break;
        if (count < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "recv");
        }
        // Checked before appending, so the buffer stays within the limit, which here counts the
        // headers too.
        if (response.size() + static_cast<std::size_t>(count) > maximumResponseBytes) throw LocalAPIError::badResponse();
        response.append(buffer, static_cast<std::size_t>(count));
    }
    return bodyOf(response);
}

}  // namespace vintrel
