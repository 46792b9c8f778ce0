#pragma once

#include <qcoro/qcorotask.h>

#include "RemoteConsoleKit/Account/CloudRequest.h"

namespace vintrel {

// Sends one request and gives the service's reply, whatever its status.
// Failures below HTTP (no connection, time-out) are CloudNetworkError; a
// request that cannot form a URL, or a reply that is not HTTP, is
// CloudError::invalidResponse.
class CloudTransport {
public:
    virtual ~CloudTransport() = default;
    virtual QCoro::Task<CloudResponse> send(CloudRequest request) = 0;
};

}  // namespace vintrel
