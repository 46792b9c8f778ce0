#pragma once

#include <exception>
#include <string>

namespace vintrel {

// What the account service's answers mean to the console. Network failures
// are not among them: they arrive as CloudNetworkError, unchanged in meaning.
class CloudError : public std::exception {
public:
    enum class Kind {
        refused,          // any status that is not 2xx, 401 or an allowed 409
        unauthenticated,  // 401: the session token is no longer accepted
        invalidResponse,  // the request could not be formed, or a reply did not decode
        resyncRequired,   // the record feed answered 410
    };

    static CloudError refused(int status, std::string code);
    static CloudError unauthenticated() { return CloudError(Kind::unauthenticated); }
    static CloudError invalidResponse() { return CloudError(Kind::invalidResponse); }
    static CloudError resyncRequired() { return CloudError(Kind::resyncRequired); }

    Kind kind() const { return kind_; }
    // For refused: the HTTP status and the service's error word (or "HTTP "
    // and the status); 0 and empty otherwise.
    int status() const { return status_; }
    const std::string& code() const { return code_; }
    bool isRefused(int status) const { return kind_ == Kind::refused && status_ == status; }

    const char* what() const noexcept override { return description_.c_str(); }

    friend bool operator==(const CloudError& a, const CloudError& b) {
        return a.kind_ == b.kind_ && a.status_ == b.status_ && a.code_ == b.code_;
    }

private:
    explicit CloudError(Kind kind, int status = 0, std::string code = {});

    Kind kind_;
    int status_;
    std::string code_;
    std::string description_;
};

}  // namespace vintrel
