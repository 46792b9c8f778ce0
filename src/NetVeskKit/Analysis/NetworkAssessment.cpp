/*
 * Turns a network snapshot and optional ping checks into words: one headline and a list of
 * findings. headline goes through the possible troubles in a fixed order and returns at the first
 * that fits; findings gathers the Wi-Fi figures first, then describe's lines for the router and
 * the DNS servers. Measured facts are marked verified and explanations drawn from them inference,
 * each in an entry of its own.
 */
#include "NetVeskKit/Analysis/NetworkAssessment.h"

#include <algorithm>
#include <iterator>

#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelCore/Utilities/Text.h"

namespace vintrel::NetworkAssessment {

namespace {

using Basis = NetFinding::Basis;

// Loss counts from exactly 20 percent, but a router is slow only above 50 ms: an average of
// exactly 50 draws no remark.
constexpr double lossThresholdPercent = 20;
constexpr double slowRouterMilliseconds = 50;

bool isSilentResult(const PingOutcome& outcome) {
    const auto* result = outcome.resultValue();
    return result != nullptr && !result->gotReplies();
}

// Not the opposite of isSilentResult: a check that is absent, was skipped or failed to run makes
// both false.
bool answered(const std::optional<PingOutcome>& outcome) {
    const auto* result = outcome ? outcome->resultValue() : nullptr;
    return result != nullptr && result->gotReplies();
}

std::vector<NetFinding> describe(const PingOutcome& outcome, const std::string& label, bool isRouter,
                                 const std::optional<WiFiInfo>& wifi) {
    if (const auto* skipped = outcome.skippedValue()) {
        return {{Basis::verified, label + " " + skipped->host + " was not checked. " + skipped->reason}};
    }
    if (const auto* failed = outcome.failedValue()) {
        return {{Basis::verified, label + " " + failed->host + ": the check could not run (" + failed->reason + ")"}};
    }
    // Dereferenced without a test, so an outcome that was neither skipped nor failed must hold a
    // result.
    const PingResult& result = *outcome.resultValue();
    if (!result.gotReplies()) {
        return {
            {Basis::verified, label + " " + result.host + ": no replies to " + decimalText(result.transmitted) + " pings."},
            {Basis::inference, "Some devices ignore pings, so no reply does not prove the connection is down."},
        };
    }
    std::string replies = label + " " + result.host + ": " + decimalText(result.received) + " of " +
                          decimalText(result.transmitted) + " replies";
    if (result.averageMilliseconds) replies += ", average " + formatFixed(*result.averageMilliseconds, 0) + " ms";
    std::vector<NetFinding> out{{Basis::verified, replies + "."}};
    if (result.lossPercent >= lossThresholdPercent) {
        // Wi-Fi is named as a cause only for the router, the device at the other end of the
        // wireless link; loss to a DNS server may arise anywhere along the way.
        const bool onWiFi = isRouter && wifi && wifi->isConnected;
        out.emplace_back(Basis::inference, onWiFi ? "Lost packets to the router often mean a weak signal or Wi-Fi interference."
                                                  : "Lost packets can mean congestion or an unreliable link.");
    }
    if (isRouter && result.averageMilliseconds && *result.averageMilliseconds > slowRouterMilliseconds) {
        out.emplace_back(Basis::inference, "That is slow for a device one hop away: congestion or a weak signal are common causes.");
    }
    return out;
}

void append(std::vector<NetFinding>& to, std::vector<NetFinding> more) {
    to.insert(to.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

}  // namespace

// The order matters: a missing primary is dealt with first because later lines dereference it, and
// the router comes before DNS because a dead router would silence outside DNS servers as well.
std::string headline(const NetSnapshot& snapshot, const std::optional<NetworkChecks>& checks) {
    if (!snapshot.primary) return "Not connected to a network";
    const std::string& name = snapshot.primary->displayName();
    if (!snapshot.hasDefaultRoute) return "Connected to " + name + ", but there is no route to the internet";
    if (snapshot.primary->isReachable() == false) return "macOS reports " + name + " as not reachable";
    if (!checks) return "Connected via " + name;
    if (checks->gateway && isSilentResult(*checks->gateway)) return "Your router did not answer";
    const auto& dns = checks->dnsServers;
    // Two flags tell silence from a check that did not run. One silent and one skipped server give
    // "did not answer"; one silent and one answering give no DNS headline; if the servers were all
    // skipped or failed, they "could not be checked".
    const bool anyDNSResult = std::any_of(dns.begin(), dns.end(), [](const auto& o) { return o.resultValue() != nullptr; });
    const bool anyDNSAnswered = std::any_of(dns.begin(), dns.end(), [](const auto& o) {
        const auto* r = o.resultValue();
        return r != nullptr && r->gotReplies();
    });
    if (anyDNSResult && !anyDNSAnswered) return "Your DNS servers did not answer";
    if (!dns.empty() && !anyDNSResult) {
        // Nothing could test name resolution; claim the router only when it answered.
        return answered(checks->gateway) ? "Your router answered, but your DNS servers could not be checked"
                                         : "Your DNS servers could not be checked";
    }
    return "Connection looks healthy";
}

std::vector<NetFinding> findings(const NetSnapshot&, const std::optional<WiFiInfo>& wifi,
                                 const std::optional<NetworkChecks>& checks) {
    std::vector<NetFinding> out;
    if (wifi && wifi->isConnected && wifi->signalDBm) {
        std::string signal = "Wi-Fi signal " + decimalText(*wifi->signalDBm) + " dBm";
        // The ratio needs signal and noise together, so it is asked for only here, where both are
        // known.
        if (wifi->noiseDBm) {
            signal += ", noise " + decimalText(*wifi->noiseDBm) + " dBm (signal-to-noise " +
                      decimalText(*wifi->signalToNoise()) + " dB)";
        }
        out.emplace_back(Basis::verified, signal + ".");
        if (const auto quality = wifi->signalQuality()) {
            out.emplace_back(Basis::inference, "That is " + text::lowercased(*quality) + " by the usual rule of thumb.");
        }
    }
    if (checks) {
        if (checks->gateway) append(out, describe(*checks->gateway, "Router", true, wifi));
        // Servers keep their given order, and one that was skipped or failed still gets its line,
        // so no server drops out of the list unexplained.
        for (const auto& server : checks->dnsServers) append(out, describe(server, "DNS server", false, wifi));
    }
    return out;
}

}  // namespace vintrel::NetworkAssessment
