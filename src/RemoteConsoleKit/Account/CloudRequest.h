#pragma once

#include <map>
#include <optional>
#include <string>

namespace vintrel {

// One request to the account service, before the transport adds the base
// address. The path begins with "/" and may carry a query; ids in it are
// already percent-encoded.
struct CloudRequest {
    std::string method;  // "GET", "POST", "PUT", "DELETE"
    std::string path;
    std::optional<std::string> body;      // JSON text; "Content-Type" is sent only with one
    std::optional<std::string> token;     // "Authorization: Bearer <token>"
    std::optional<std::string> deviceID;  // "X-Device-Id"
    std::map<std::string, std::string> headers;  // applied last

    friend bool operator==(const CloudRequest&, const CloudRequest&) = default;
};

struct CloudResponse {
    int status = 0;
    std::string body;
    std::map<std::string, std::string> headers;  // names lower-cased
};

}  // namespace vintrel
