#pragma once

#include <QObject>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Network/NetworkPath.h"

namespace vintrel {

// Reports this machine's network path whenever the system says reachability
// changed, and once when started: the interfaces that are up (from
// QNetworkInterface) and the gateways of the routing tables in /proc.
class NetworkPathMonitor final : public QObject {
    Q_OBJECT

public:
    struct Sources {
        std::string ipv4Routes = "/proc/net/route";
        std::string ipv6Routes = "/proc/net/ipv6_route";
    };

    explicit NetworkPathMonitor(QObject* parent = nullptr) : NetworkPathMonitor(Sources{}, parent) {}
    NetworkPathMonitor(Sources sources, QObject* parent = nullptr);

    // Reports the current path at once and after every change the system reports.
    void start();
    NetworkPath current() const;

    // The gateways of the IPv4 routing table's text, as dotted quads.
    static std::vector<std::string> ipv4Gateways(std::string_view table);
    // The next hops of the IPv6 routing table's text, in the usual short form.
    static std::vector<std::string> ipv6Gateways(std::string_view table);

signals:
    void pathChanged(const vintrel::NetworkPath& path);

private:
    Sources sources_;
};

}  // namespace vintrel
