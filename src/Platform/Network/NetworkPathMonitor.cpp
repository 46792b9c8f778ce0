/*
 * Builds a fresh path on each report: current() walks the system's interfaces, then reads the two
 * routing tables and parses them into gateways. start() hooks current() to the system's
 * reachability signal and emits the result through pathChanged(). No earlier path is kept, so a
 * report may equal the one before it, and telling them apart is left to the receiver. The parsers
 * work on text alone and skip lines they cannot use.
 */
#include "Platform/Network/NetworkPathMonitor.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkInformation>
#include <QNetworkInterface>

#include <array>
#include <charconv>

#include "VintrelCore/Utilities/Numeric.h"

namespace vintrel {

namespace {

// The views point into the given text, which must outlive them. Runs of spaces and tabs count as
// one separator, and blanks at either end yield no empty field.
std::vector<std::string_view> fieldsOf(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        const std::size_t start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
        if (at > start) fields.push_back(line.substr(start, at - start));
    }
    return fields;
}

std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // On a last line without a newline, end is npos and substr() takes all that is left.
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// True only when the whole text is hexadecimal digits that fit T: empty text, a stray letter as in
// 1G, and too large a value all fail.
template <class T>
bool hexValue(std::string_view text, T& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return error == std::errc() && end == text.data() + text.size();
}

std::string readText(const std::string& path) {
    QFile file(QString::fromStdString(path));
    // A table that cannot be opened reads as empty, which the parsers turn into no gateways.
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Routing tables are small; a bound keeps an odd file from costing much.
    return file.read(1 << 20).toStdString();
}

NetworkPath::InterfaceType interfaceType(const QNetworkInterface& interface) {
    switch (interface.type()) {
        case QNetworkInterface::Wifi: return NetworkPath::InterfaceType::wifi;
        case QNetworkInterface::Ethernet: return NetworkPath::InterfaceType::wiredEthernet;
        case QNetworkInterface::Loopback: return NetworkPath::InterfaceType::loopback;
        default: return NetworkPath::InterfaceType::other;
    }
}

}  // namespace

NetworkPathMonitor::NetworkPathMonitor(Sources sources, QObject* parent) : QObject(parent), sources_(std::move(sources)) {}

std::vector<std::string> NetworkPathMonitor::ipv4Gateways(std::string_view table) {
    std::vector<std::string> gateways;
    const auto lines = linesOf(table);
    for (std::size_t i = 1; i < lines.size(); ++i) {  // the first line names the columns
        const auto fields = fieldsOf(lines[i]);
        std::uint32_t gateway = 0;
        // A zero gateway marks a network reached directly, without a router.
        if (fields.size() < 3 || !hexValue(fields[2], gateway) || gateway == 0) continue;
        // The kernel writes the address in its own (little-endian) byte order.
        std::string text;
        // Starting at the low byte puts the address in reading order: for 0100000A the low byte is
        // 0x0A, so the text begins with 10 and ends with 1.
        for (int byte = 0; byte < 4; ++byte) {
            if (byte > 0) text += '.';
            text += decimalText(static_cast<std::int64_t>((gateway >> (8 * byte)) & 0xff));
        }
        gateways.push_back(text);
    }
    return gateways;
}

std::vector<std::string> NetworkPathMonitor::ipv6Gateways(std::string_view table) {
    std::vector<std::string> gateways;
    for (const auto line : linesOf(table)) {
        const auto fields = fieldsOf(line);
        // The next hop must be 32 digits long, so the sixteen two-digit pieces cut from it below
        // stay in range.
        if (fields.size() < 10 || fields[4].size() != 32) continue;
        Q_IPV6ADDR address;
        bool valid = true;
        bool zero = true;
        for (int i = 0; i < 16 && valid; ++i) {
            std::uint8_t byte = 0;
            valid = hexValue(fields[4].substr(static_cast<std::size_t>(i) * 2, 2), byte);
            address[i] = byte;
            zero = zero && byte == 0;
        }
        if (!valid || zero) continue;
        gateways.push_back(QHostAddress(address).toString().toStdString());
    }
    return gateways;
}

NetworkPath NetworkPathMonitor::current() const {
    NetworkPath path;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning)) continue;
        if (flags.testFlag(QNetworkInterface::IsLoopBack)) continue;
        path.interfaces.push_back({interface.name().toStdString(), interfaceType(interface)});
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            const QHostAddress address = entry.ip();
            // A link-local address can exist without any router, so it does not count as support
            // for its family; the interface stays listed all the same.
            if (address.isLinkLocal()) continue;
            if (address.protocol() == QAbstractSocket::IPv4Protocol) path.supportsIPv4 = true;
            if (address.protocol() == QAbstractSocket::IPv6Protocol) path.supportsIPv6 = true;
        }
    }
    path.gateways = ipv4Gateways(readText(sources_.ipv4Routes));
    for (auto& gateway : ipv6Gateways(readText(sources_.ipv6Routes))) path.gateways.push_back(std::move(gateway));
    // Gateways play no part here: a tunnel with a routable address but no gateway is still
    // satisfied.
    const bool reachable = !path.interfaces.empty() && (path.supportsIPv4 || path.supportsIPv6);
    path.status = reachable ? NetworkPath::Status::satisfied : NetworkPath::Status::unsatisfied;
    return path;
}

void NetworkPathMonitor::start() {
    // Without a backend that reports reachability, the report at the end of start() is the only
    // one.
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability) && QNetworkInformation::instance()) {
        connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
                [this] { emit pathChanged(current()); });
    }
    // Emitted before start() returns, so a receiver must be connected beforehand to get it.
    emit pathChanged(current());
}

}  // namespace vintrel
