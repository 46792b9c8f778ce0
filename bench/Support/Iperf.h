#pragma once

// iperf3 (Debian package `iperf3`, installed by scripts/setup) on loopback:
// a server to carry bytes to, and clients whose received rate is the figure.

#include <QProcess>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vintrel::bench {

// A loopback port nothing listens on now.
std::uint16_t freePort();

// Whether something listens on the loopback port, found without connecting:
// a connection that sends nothing would count as a failed test with the
// iperf3 server, and one through a forwarder reaches that server.
bool listensOn(std::uint16_t port);

// `iperf3 -s` on a free loopback port, once it listens; none when it did not
// start within 10 s.
std::unique_ptr<QProcess> startIperfServer(std::uint16_t& port);

// Starts `iperf3 -c` against the loopback port with its report in JSON;
// `download` has the server send (-R). False when it did not start.
bool startIperfClient(QProcess& client, std::uint16_t port, int seconds, int streams, bool download);

// Starts the client and runs `settle` (the caller's loop, until the client
// has ended or is well under way), starting it again while the server is
// still busy with the previous test (it takes a moment between tests). False
// when the client did not start or failed otherwise; on true the client is
// running or ended well, and its rate is still to be read.
bool runIperfClient(QProcess& client, std::uint16_t port, int seconds, int streams, bool download,
                    const std::function<void()>& settle);

// The received rate of a finished client, in bits per second; none when it
// failed, with `busy` set when the server was still busy with the previous
// test (it takes a moment between tests). Other failures are printed.
std::optional<double> iperfReceivedRate(QProcess& client, bool& busy);

}  // namespace vintrel::bench
