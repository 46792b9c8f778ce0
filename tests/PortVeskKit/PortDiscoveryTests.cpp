#include <gtest/gtest.h>

#include <unistd.h>

#include <map>

#include "PortVeskKit/Discovery/PortDiscovery.h"
#include "VintrelCore/Process/SystemProcessInspector.h"
#include "VintrelCore/Utilities/ShellCommand.h"
#include "support/BoundUDPSocket.h"
#include "support/CommandRunnerDoubles.h"
#include "support/ListeningChild.h"
#include "support/ToolFixture.h"

namespace vintrel {
namespace {

using testing::ScriptedCommandRunner;

struct Row {
    std::int64_t port;
    PortProtocol protocol;
    std::string address;
    std::string name;
    std::int64_t pid;
    std::optional<std::string> user;
    std::optional<PortState> state;
};

std::vector<PortInfo> rows(const std::vector<Row>& list) {
    std::vector<PortInfo> out;
    for (const auto& r : list) out.emplace_back(r.port, r.protocol, r.address, r.name, r.pid, r.user, r.state, std::nullopt);
    return out;
}

TEST(PortParser, fieldOutputFixtures) {
    const auto tcp = PortProtocol::tcp;
    const auto udp = PortProtocol::udp;
    const auto listen = PortState::listen();
    const std::map<std::string, std::vector<PortInfo>> cases = {
        {"listening.txt", rows({{3000, tcp, "*", "node server", 77, std::nullopt, std::nullopt},
                                {3000, tcp, "fe80::1%lo0", "node server", 77, std::nullopt, listen},
                                {3000, tcp, "*", "node", 900, "sam", listen},
                                {5353, udp, "*", "mDNSResponder", 401, "_mdnsresponder", std::nullopt},
                                {5432, tcp, "127.0.0.1", "postgres", 812, "sam", listen},
                                {5432, tcp, "::1", "postgres", 812, "sam", listen}})},
        {"orphans-no-final-newline.txt", rows({{82, tcp, "*", "unknown", 55, std::nullopt, listen}})},
        {"crlf.txt", rows({{22, tcp, "0.0.0.0", "sshd", 12, "root", listen}})},
    };
    for (const auto& [file, expected] : cases) EXPECT_EQ(PortParser::parse(testing::toolFixture("lsof/" + file)), expected) << file;
    EXPECT_TRUE(PortParser::parse("").empty());
}

TEST(PortParser, endpoints) {
    using Endpoint = std::optional<std::pair<std::string, std::int64_t>>;
    const std::pair<std::string, Endpoint> cases[] = {
        {"127.0.0.1:8080", Endpoint({"127.0.0.1", 8080})},
        {"*:5353", Endpoint({"*", 5353})},
        {"[::1]:631", Endpoint({"::1", 631})},
        {"[fe80::1%en0]:22", Endpoint({"fe80::1%en0", 22})},
        {"*:*", std::nullopt},
        {"127.0.0.1:0", std::nullopt},
        {"127.0.0.1:65536", std::nullopt},
        {"127.0.0.1:+80", std::nullopt},
        {":80", std::nullopt},
        {"[]:80", std::nullopt},
        {"no-colon", std::nullopt},
        {"host:", std::nullopt},
    };
    for (const auto& [name, endpoint] : cases) EXPECT_EQ(PortParser::parseEndpoint(name), endpoint) << name;
}

TEST(LsofPortDiscovery, statusesAndRunnerFailures) {
    const std::string lsof = "/usr/bin/lsof";
    struct Case {
        const char* what;
        ScriptedCommandRunner::Answer answer;
        std::optional<std::string> failure;  // absent: success
        std::size_t ports = 0;
    };
    const Case cases[] = {
        {"nothing found", testing::commandOutput("", 1), std::nullopt},
        {"status 1 with output", testing::commandOutput(testing::toolFixture("lsof/crlf.txt"), 1), std::nullopt, 1},
        {"status 1 with only a message", testing::commandOutput("", 1, "  lsof: no pwd entry\n"), "lsof: no pwd entry"},
        {"status 2 without a message", testing::commandOutput("p1\n", 2), "lsof exited with status 2"},
        {"time-out", std::make_exception_ptr(CommandError::timedOut("lsof")), "lsof did not finish in time."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto runner = std::make_shared<ScriptedCommandRunner>();
        runner->answer(lsof, c.answer);
        const LsofPortDiscovery discovery(runner, lsof);
        try {
            const auto ports = discovery.discover();
            EXPECT_FALSE(c.failure);
            EXPECT_EQ(ports.size(), c.ports);
        } catch (const PortDiscoveryError& error) {
            ASSERT_TRUE(c.failure);
            EXPECT_EQ(error.reason(), *c.failure);
            EXPECT_EQ(error.description(), "Port scan failed: " + *c.failure);
        }
        // A failed run ends the scan: its error is the answer.
        std::vector<ScriptedCommandRunner::Call> calls{{lsof, LsofPortDiscovery::argumentRuns()[0]}};
        if (!c.failure) calls.push_back({lsof, LsofPortDiscovery::argumentRuns()[1]});
        EXPECT_EQ(runner->calls(), calls);
    }
    auto runner = std::make_shared<ScriptedCommandRunner>();
    runner->fail(lsof, CommandError::cancelled());
    EXPECT_THROW(LsofPortDiscovery(runner, lsof).discover(), CommandError) << "a cancel stays a cancel";
}

class FixedPorts : public PortDiscoveryProtocol {
public:
    explicit FixedPorts(std::vector<PortInfo> ports) : ports_(std::move(ports)) {}
    std::vector<PortInfo> discover(std::stop_token) const override { return ports_; }

private:
    std::vector<PortInfo> ports_;
};

class CountingInspector : public ProcessInspecting {
public:
    bool isAlive(std::int64_t) const override { return true; }
    std::optional<double> startTime(std::int64_t pid) const override {
        ++asked[pid];
        if (pid == 812) return std::nullopt;
        return 1000.0 + static_cast<double>(pid);
    }
    int signal(std::int64_t, int) const override { return 0; }
    mutable std::map<std::int64_t, int> asked;
};

TEST(PortService, addsEachOwnersStartTimeAskingOncePerPid) {
    const auto parsed = PortParser::parse(testing::toolFixture("lsof/listening.txt"));
    auto inspector = std::make_shared<CountingInspector>();
    const PortService service{std::make_shared<FixedPorts>(parsed), inspector};
    const auto ports = service.scan();
    ASSERT_EQ(ports.size(), parsed.size());
    for (std::size_t i = 0; i < ports.size(); ++i) {
        EXPECT_EQ(ports[i].id, parsed[i].id);
        EXPECT_EQ(ports[i].startTime, ports[i].pid == 812 ? std::nullopt : std::optional<double>(1000.0 + ports[i].pid));
    }
    EXPECT_EQ(inspector->asked, (std::map<std::int64_t, int>{{77, 1}, {401, 1}, {812, 1}, {900, 1}}));
}

TEST(LsofPortDiscovery, findsAListeningChildOnThisMachine) {
    const auto lsof = LsofPortDiscovery::locateLsof();
    ASSERT_TRUE(lsof) << "lsof is not installed";
    const testing::ListeningChild child("vintrel-lsof");
    const PortService service{std::make_shared<LsofPortDiscovery>(std::make_shared<ShellCommand>(std::chrono::seconds(60)), *lsof),
                              std::make_shared<SystemProcessInspector>()};
    const auto ports = service.scan();
    const auto found = std::find_if(ports.begin(), ports.end(), [&](const PortInfo& p) { return p.pid == child.pid(); });
    ASSERT_NE(found, ports.end());
    EXPECT_EQ(found->port, child.port());
    EXPECT_EQ(found->address, "127.0.0.1");
    EXPECT_EQ(found->processName, "vintrel-lsof");
    EXPECT_EQ(found->state, PortState::listen());
    ASSERT_TRUE(found->startTime);
    const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_NEAR(*found->startTime, now, 120);
}

TEST(LsofPortDiscovery, listsTCPListenersAndUDPSocketsTogether) {
    const auto lsof = LsofPortDiscovery::locateLsof();
    if (!lsof) GTEST_SKIP() << "lsof is not installed";
    const testing::ListeningChild child("vintrel-tcp");
    const testing::BoundUDPSocket udp;
    ASSERT_TRUE(udp.bound());
    const auto ports = LsofPortDiscovery(std::make_shared<ShellCommand>(std::chrono::seconds(60)), *lsof).discover();
    const auto has = [&](std::int64_t pid, int port, PortProtocol protocol) {
        return std::any_of(ports.begin(), ports.end(), [&](const PortInfo& p) {
            return p.pid == pid && p.port == port && p.protocolType == protocol && p.address == "127.0.0.1";
        });
    };
    EXPECT_TRUE(has(child.pid(), child.port(), PortProtocol::tcp));
    EXPECT_TRUE(has(::getpid(), udp.port(), PortProtocol::udp));
}

}  // namespace
}  // namespace vintrel
