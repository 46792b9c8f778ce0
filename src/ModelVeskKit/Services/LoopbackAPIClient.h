#pragma once

#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vintrel {

// Why a local API call gave no body. Descriptions are short fragments
// ("answered with HTTP 404") that callers put into their own sentences;
// transport failures are std::system_error.
class LocalAPIError : public std::runtime_error {
public:
    enum class Kind { badStatus, invalidPath, badResponse };

    static LocalAPIError badStatus(int status);
    static LocalAPIError invalidPath() { return LocalAPIError(Kind::invalidPath, 0, "invalid path"); }
    static LocalAPIError badResponse() { return LocalAPIError(Kind::badResponse, 0, "bad server response"); }

    Kind kind() const { return kind_; }
    int status() const { return status_; }
    std::string description() const { return what(); }

    friend bool operator==(const LocalAPIError& a, const LocalAPIError& b) { return a.kind_ == b.kind_ && a.status_ == b.status_; }

private:
    LocalAPIError(Kind kind, int status, const std::string& text) : std::runtime_error(text), kind_(kind), status_(status) {}
    Kind kind_;
    int status_;
};

class LocalAPIFetching {
public:
    virtual ~LocalAPIFetching() = default;
    // The body of a GET of `path` from a runner on this machine.
    virtual std::string get(int port, const std::string& path) const = 0;
};

// A plain HTTP/1.1 GET to 127.0.0.1 and nowhere else: no proxy, no cache,
// one connection per call, the whole exchange bounded by the time-out and
// the body by a size limit.
class LoopbackAPIClient : public LocalAPIFetching {
public:
    explicit LoopbackAPIClient(std::chrono::duration<double> timeout) : timeout_(timeout) {}

    // Throws LocalAPIError, or std::system_error when the connection fails or
    // the time-out passes.
    std::string get(int port, const std::string& path) const override;

    // The body of a whole reply as read off the socket. Throws LocalAPIError
    // for a reply that is not a 2xx HTTP/1.x answer with sound framing.
    static std::string bodyOf(std::string_view response);

    // More than this from a runner is not a reply these readers understand.
    static constexpr std::size_t maximumResponseBytes = 16 * 1024 * 1024;

private:
    std::chrono::duration<double> timeout_;
};

}  // namespace vintrel
