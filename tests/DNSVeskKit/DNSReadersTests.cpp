#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "../support/ToolFixture.h"
#include "DNSVeskKit/Overrides/FileDNSOverridesReader.h"
#include "DNSVeskKit/Parsing/DNSCommandParsers.h"
#include "DNSVeskKit/Parsing/ResolvConfParser.h"
#include "DNSVeskKit/Reading/NetworkInput.h"
#include "DNSVeskKit/Reading/SystemDNSReader.h"
#include "VintrelCore/Utilities/ShellCommand.h"
#include "support/BoundUDPSocket.h"
#include "support/CommandRunnerDoubles.h"

namespace vintrel {
namespace {

using testing::ScriptedCommandRunner;
using testing::toolFixture;
using Outcome = ServerProbe::Outcome;

const DNSSources scutil{};

TEST(ScutilDNSParser, SectionsBlocksAndKeys) {
    const auto configuration = ScutilDNSParser::parse(toolFixture("scutil/dns.txt"));
    ASSERT_EQ(configuration.resolvers.size(), 2u);
    ASSERT_EQ(configuration.scopedResolvers.size(), 1u);

    const auto& first = configuration.resolvers[0];
    EXPECT_EQ(first.id, "default-1");
    EXPECT_EQ(first.nameservers, (std::vector<std::string>{"192.168.1.1", "1.1.1.1"}));  // the line before any header is ignored
    EXPECT_EQ(first.searchDomains, (std::vector<std::string>{"lan", "corp.example"}));
    EXPECT_EQ(first.interface, "en0");
    EXPECT_EQ(first.flags, (std::vector<std::string>{"Request A records", "Request AAAA records", ""}));
    EXPECT_EQ(first.reachability, "Reachable,Directly Reachable Address");
    EXPECT_FALSE(first.timeoutSeconds);
    EXPECT_FALSE(first.isScoped);

    const auto& second = configuration.resolvers[1];
    EXPECT_EQ(second.id, "default-2");
    EXPECT_EQ(second.domain, "local");
    EXPECT_EQ(second.kind(), DNSResolver::Kind::multicast);
    EXPECT_EQ(second.timeoutSeconds, 5);
    EXPECT_EQ(second.order, 300000);
    EXPECT_EQ(second.isReachable(), false);

    const auto& scoped = configuration.scopedResolvers[0];
    EXPECT_EQ(scoped.id, "scoped-1");
    EXPECT_TRUE(scoped.isScoped);
    EXPECT_EQ(scoped.interface, "0");
    EXPECT_EQ(scoped.reachability, "0x00000000");
    EXPECT_FALSE(scoped.order);

    EXPECT_EQ(configuration.activeServers(), (std::vector<std::string>{"192.168.1.1", "1.1.1.1"}));
    EXPECT_EQ(ScutilDNSParser::parse(""), DNSConfiguration{});
}

TEST(DigParser, Outcomes) {
    const std::tuple<std::string, std::int32_t, Outcome> cases[] = {
        {toolFixture("dig/answered.txt"), 1, Outcome::answered(12, "NXDOMAIN", 0)},
        {toolFixture("dig/timeout.txt"), 0, Outcome::timedOut()},
        {toolFixture("dig/timeout.txt"), 9, Outcome::timedOut()},
        {toolFixture("dig/noerror-no-time.txt"), 0, Outcome::answered(std::nullopt, "NOERROR", 2)},
        {";; communications error: No Servers Could Be Reached", 9, Outcome::timedOut()},
        {"garbage", 9, Outcome::unavailable("dig failed (status 9).")},
        {"garbage", 0, Outcome::unavailable("dig printed an answer Vintrel does not understand.")},
        {"status: lowercase", 0, Outcome::unavailable("dig printed an answer Vintrel does not understand.")},
    };
    for (const auto& [output, status, outcome] : cases) EXPECT_EQ(DigParser::outcome(output, status), outcome) << output;
}

TEST(DSCacheUtilParser, Addresses) {
    EXPECT_EQ(DSCacheUtilParser::addresses(toolFixture("dscacheutil/host.txt")),
              (std::vector<std::string>{"10.0.0.1", "fe80::1", "10.0.0.1"}));
}

TEST(GetentParser, AddressesOnce) {
    EXPECT_EQ(GetentParser::addresses(toolFixture("getent/ahosts.txt")), (std::vector<std::string>{"192.168.1.10", "fd00::10"}));
}

TEST(SystemDNSReader, LinuxLookupThroughTheNameService) {
    const DNSSources linuxFiles{DNSSources::Kind::linuxFiles};
    ScriptedCommandRunner runner;
    runner.answer("/usr/bin/getent", toolFixture("getent/ahosts.txt"));
    const auto lookup = SystemDNSReader(runner, linuxFiles).lookup("printer.lan");
    EXPECT_EQ(lookup.addresses, (std::vector<std::string>{"192.168.1.10", "fd00::10"}));
    EXPECT_EQ(runner.calls()[0].arguments, (std::vector<std::string>{"ahosts", "printer.lan"}));

    ScriptedCommandRunner notFound;
    notFound.answer("/usr/bin/getent", "", 2);
    EXPECT_TRUE(SystemDNSReader(notFound, linuxFiles).lookup("nosuch.lan").addresses.empty());
    ScriptedCommandRunner broken;
    broken.answer("/usr/bin/getent", "", 1, "Unknown database: ahosts\n");
    EXPECT_THROW(SystemDNSReader(broken, linuxFiles).lookup("x.lan"), DNSError);

    // The real tool, for a name the hosts file answers.
    if (!std::filesystem::exists("/usr/bin/getent")) return;
    ShellCommand shell(std::chrono::seconds(20));
    const auto local = SystemDNSReader(shell, linuxFiles).lookup("localhost");
    EXPECT_FALSE(local.addresses.empty());
}

TEST(NetworkInput, Checks) {
    const std::pair<std::string, bool> names[] = {
        {"example.com", true},   {"example.com.", true},        {"_dmarc.example.com", true}, {"a", true},
        {"", false},             {std::string(254, 'a'), false}, {std::string(64, 'a') + ".com", false},
        {"-bad.com", false},     {"bad-.com", false},            {"has space.com", false},     {"a..b", false},
        {"example.com\n", false}, {"example.com..", false},
    };
    for (const auto& [name, valid] : names) EXPECT_EQ(NetworkInput::isHostname(name), valid) << name;
    EXPECT_TRUE(NetworkInput::isHostname(std::string(63, 'a') + "." + std::string(63, 'b')));

    EXPECT_TRUE(NetworkInput::isIPv4("192.168.1.1"));
    EXPECT_FALSE(NetworkInput::isIPv4("1.2.3"));
    EXPECT_FALSE(NetworkInput::isIPv4(std::string("1.2.3.4\0x", 9)));
    EXPECT_TRUE(NetworkInput::isIPv6("fe80::1"));
    EXPECT_FALSE(NetworkInput::isIPv6("fe80::1%en0"));
    EXPECT_FALSE(NetworkInput::isIPAddress("example.com"));
}

TEST(SystemDNSReader, ConfigurationFromScutil) {
    ScriptedCommandRunner runner;
    runner.answer("/usr/sbin/scutil", toolFixture("scutil/dns.txt"));
    SystemDNSReader reader(runner, scutil);
    EXPECT_EQ(reader.configuration().resolvers.size(), 2u);
    EXPECT_EQ(runner.calls()[0].arguments, std::vector<std::string>{"--dns"});

    const std::pair<CommandOutput, std::string> failures[] = {
        {{"", "", 1}, "scutil exited with status 1"},
        {{"", "  boom \n", 1}, "boom"},
    };
    for (const auto& [output, text] : failures) {
        ScriptedCommandRunner failing;
        failing.answer("/usr/sbin/scutil", output);
        try {
            SystemDNSReader(failing, scutil).configuration();
            ADD_FAILURE() << "no error";
        } catch (const DNSError& error) {
            EXPECT_EQ(error, DNSError::commandFailed(text));
            EXPECT_EQ(error.description(), text);
        }
    }
}

TEST(SystemDNSReader, LookupMeasuresTheToolRun) {
    ScriptedCommandRunner runner;
    runner.answer("/usr/bin/dscacheutil", toolFixture("dscacheutil/host.txt"));
    int reads = 0;
    const auto start = std::chrono::steady_clock::time_point{};
    SystemDNSReader reader(runner, scutil, [&] { return start + std::chrono::microseconds(reads++ == 0 ? 0 : 1999600); });
    const auto lookup = reader.lookup("example.com");
    EXPECT_EQ(lookup.elapsedMilliseconds, 1999);
    EXPECT_EQ(lookup.addresses.size(), 3u);
    EXPECT_EQ(runner.calls()[0].arguments, (std::vector<std::string>{"-q", "host", "-a", "name", "example.com"}));

    ScriptedCommandRunner failing;
    failing.answer("/usr/bin/dscacheutil", "", 2);
    EXPECT_THROW(SystemDNSReader(failing, scutil).lookup("example.com"), DNSError);
    for (const std::string& bad : std::vector<std::string>{"", std::string(254, 'a'), "-x.com", "a b"}) {
        EXPECT_THROW(SystemDNSReader(failing, scutil).lookup(bad), DNSError);
    }
    EXPECT_EQ(failing.calls().size(), 1u);
}

TEST(SystemDNSReader, ProbeChecksInputFirst) {
    ScriptedCommandRunner runner;
    runner.answer("/usr/bin/dig", testing::commandOutput(toolFixture("dig/answered.txt"), 1));
    SystemDNSReader reader(runner, scutil);
    const auto probe = reader.probe("192.168.1.1", "nosuch.example");
    EXPECT_EQ(probe, (ServerProbe{"192.168.1.1", Outcome::answered(12, "NXDOMAIN", 0)}));
    EXPECT_EQ(runner.calls()[0].arguments, (std::vector<std::string>{"@192.168.1.1", "-q", "nosuch.example", "-t", "A", "+time=2", "+tries=1"}));

    const std::tuple<std::string, std::string, DNSError> refusals[] = {
        {"fe80::1%en0", "example.com", DNSError::invalidServer()},
        {"1.2.3", "example.com", DNSError::invalidServer()},
        {"1.2.3", "bad name", DNSError::invalidName()},
    };
    for (const auto& [server, name, error] : refusals) {
        try {
            reader.probe(server, name);
            ADD_FAILURE() << server;
        } catch (const DNSError& thrown) {
            EXPECT_EQ(thrown, error);
        }
    }
    EXPECT_EQ(runner.calls().size(), 1u);
    EXPECT_EQ(DNSError::invalidServer().description(), "That is not an IP address Vintrel can query.");

    ScriptedCommandRunner slow;
    slow.fail("/usr/bin/dig", CommandError::timedOut("dig"));
    EXPECT_THROW(SystemDNSReader(slow, scutil).probe("10.0.0.1", "example.com"), CommandError);
}

// True when nothing on this machine takes UDP port 53 at `address`.
bool portIsFree(const char* address) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(53);
    ::inet_pton(AF_INET, address, &where.sin_addr);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0;
    ::close(fd);
    return bound;
}

TEST(SystemDNSReader, RealDigAgainstAQuietLoopbackAddressTimesOut) {
    if (!std::filesystem::exists("/usr/bin/dig")) GTEST_SKIP() << "dig is not installed";
    const char* address = "127.0.0.83";
    if (!portIsFree(address)) GTEST_SKIP() << "something listens on " << address << ":53 (or binding needs privileges)";
    ShellCommand runner(std::chrono::seconds(20));
    const auto probe = SystemDNSReader(runner, scutil).probe(address, "example.com");
    EXPECT_EQ(probe.server, address);
    EXPECT_EQ(probe.outcome, Outcome::timedOut());
}

// A DNS server on port 53 of a loopback address that answers every query
// with NXDOMAIN and keeps each question's name and type.
class LoopbackDNSResponder {
public:
    struct Question {
        std::string name;
        int type = 0;
        friend bool operator==(const Question&, const Question&) = default;
    };

    explicit LoopbackDNSResponder(const char* address) : socket_(address, 53) {
        if (socket_.bound()) thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackDNSResponder() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    LoopbackDNSResponder(const LoopbackDNSResponder&) = delete;
    LoopbackDNSResponder& operator=(const LoopbackDNSResponder&) = delete;

    bool bound() const { return socket_.bound(); }
    std::vector<Question> questions() const {
        const std::lock_guard lock(mutex_);
        return questions_;
    }

private:
    void serve() {
        while (!stop_) {
            pollfd entry{socket_.fd(), POLLIN, 0};
            if (::poll(&entry, 1, 50) <= 0) continue;
            unsigned char packet[512];
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            const auto size = ::recvfrom(socket_.fd(), packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (size < 12) continue;
            // The question: labels from byte 12 to the root label, then the type.
            std::string name;
            std::size_t at = 12;
            while (at < static_cast<std::size_t>(size) && packet[at] != 0 && at + 1 + packet[at] < static_cast<std::size_t>(size)) {
                name.append(reinterpret_cast<const char*>(packet + at + 1), packet[at]).push_back('.');
                at += 1 + packet[at];
            }
            if (name.empty()) name = ".";
            if (at + 5 > static_cast<std::size_t>(size)) continue;
            {
                const std::lock_guard lock(mutex_);
                questions_.push_back({name, packet[at + 1] << 8 | packet[at + 2]});
            }
            // Header: same id and question, a response, NXDOMAIN, no records.
            unsigned char reply[512];
            const std::size_t length = at + 5;
            std::copy(packet, packet + length, reply);
            reply[2] = static_cast<unsigned char>(0x80 | (packet[2] & 0x01));
            reply[3] = 0x83;
            for (int i = 6; i < 12; ++i) reply[i] = 0;
            ::sendto(socket_.fd(), reply, length, 0, reinterpret_cast<const sockaddr*>(&from), fromLength);
        }
    }

    testing::BoundUDPSocket socket_;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<Question> questions_;
};

// Names that dig would read as a record type or class when given bare.
TEST(SystemDNSReader, RealDigAsksForTheNameGiven) {
    if (!std::filesystem::exists("/usr/bin/dig")) GTEST_SKIP() << "dig is not installed";
    const char* address = "127.0.0.84";
    const LoopbackDNSResponder responder(address);
    if (!responder.bound()) GTEST_SKIP() << "cannot serve DNS on " << address << ":53 (taken, or binding needs privileges)";
    ShellCommand runner(std::chrono::seconds(20));
    const SystemDNSReader reader(runner, scutil);
    const std::string names[] = {"mx", "txt", "any", "in", "ch", "example.com"};
    std::vector<LoopbackDNSResponder::Question> expected;
    for (const auto& name : names) {
        const auto probe = reader.probe(address, name);
        const auto* answered = probe.outcome.answeredValue();
        ASSERT_TRUE(answered) << name;
        EXPECT_EQ(answered->status, "NXDOMAIN") << name;
        expected.push_back({name + ".", 1});
    }
    EXPECT_EQ(responder.questions(), expected);
}

TEST(ResolvConfParser, FilesAndSystemdResolved) {
    const auto plain = ResolvConfParser::parse(toolFixture("resolvconf/plain.conf"));
    ASSERT_EQ(plain.resolvers.size(), 1u);
    EXPECT_EQ(plain.resolvers[0].id, "default-1");
    EXPECT_EQ(plain.resolvers[0].nameservers, (std::vector<std::string>{"192.168.1.1", "fd00::1"}));
    EXPECT_EQ(plain.resolvers[0].searchDomains, (std::vector<std::string>{"home.example", "corp.example"}));
    EXPECT_EQ(plain.resolvers[0].options, "edns0 timeout:3");
    EXPECT_EQ(plain.resolvers[0].timeoutSeconds, 3);
    EXPECT_EQ(plain.activeServers(), (std::vector<std::string>{"192.168.1.1", "fd00::1"}));

    const std::string folder = std::string(VINTREL_TEST_DATA_DIR) + "/fixtures/resolvconf/";
    const auto viaResolved = ResolvConfParser::configuration(folder + "stub.conf", folder + "upstream.conf");
    EXPECT_EQ(viaResolved.activeServers(), (std::vector<std::string>{"10.0.0.2", "10.0.0.3"}));
    const auto stubOnly = ResolvConfParser::configuration(folder + "stub.conf", folder + "missing.conf");
    EXPECT_EQ(stubOnly.activeServers(), std::vector<std::string>{"127.0.0.53"});
    EXPECT_TRUE(ResolvConfParser::configuration(folder + "missing.conf", folder + "upstream.conf").resolvers.empty());

    ScriptedCommandRunner runner;
    SystemDNSReader reader(runner, {DNSSources::Kind::linuxFiles, folder + "plain.conf", folder + "upstream.conf"});
    EXPECT_EQ(reader.configuration(), plain);
    EXPECT_TRUE(runner.calls().empty());
}

TEST(HostsFileParser, EntriesDefaultsAndLineNumbers) {
    const auto entries = HostsFileParser::parse(toolFixture("hosts/hosts.txt"));
    ASSERT_EQ(entries.size(), 7u);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(entries[static_cast<std::size_t>(i)].isDefault) << i;
    EXPECT_EQ(entries[0].line, 4);
    EXPECT_EQ(entries[3].names, std::vector<std::string>{"localhost"});
    EXPECT_EQ(entries[4], (HostsEntry{"10.0.0.5", {"server"}, 10, false}));
    EXPECT_FALSE(entries[5].isDefault);  // myhost is not a shipped pair
    EXPECT_EQ(entries[6].names, (std::vector<std::string>{"Dev.Local", "dev\r"}));
}

TEST(ResolverFileParser, Settings) {
    const auto file = ResolverFileParser::parse("corp", "# comment\r\nnameserver 10.0.0.1 extra\r\nport 5353\r\nsearch_order 1\r\n  timeout 5  \r\nnameserver\r\n; other");
    EXPECT_EQ(file, (ResolverFile{"corp", {"10.0.0.1"}, 5353, 1, {"timeout 5", "nameserver"}}));
    EXPECT_FALSE(ResolverFileParser::parse("x", "port 53\nport x").port);
}

class OverridesFolder : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::filesystem::path(::testing::TempDir()) / ("overrides-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "resolver");
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    void write(const std::filesystem::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::filesystem::path root;
};

TEST_F(OverridesFolder, ReadsHostsAndResolverFilesInNameOrder) {
    write(root / "hosts", "127.0.0.1 localhost\n10.1.1.1 build\n");
    write(root / "resolver" / ".hidden", "nameserver 1.1.1.1\n");
    write(root / "resolver" / "zeta", "nameserver 10.0.0.9\n");
    write(root / "resolver" / "alpha", "nameserver 10.0.0.1\nport 53\n");
    const auto overrides = FileDNSOverridesReader((root / "hosts").string(), (root / "resolver").string()).overrides();
    EXPECT_EQ(overrides.hostsEntries.size(), 2u);
    EXPECT_FALSE(overrides.hostsNote);
    ASSERT_EQ(overrides.resolverFiles.size(), 2u);
    EXPECT_EQ(overrides.resolverFiles[0].domain, "alpha");
    EXPECT_EQ(overrides.resolverFiles[1].domain, "zeta");
    EXPECT_FALSE(overrides.resolverNote);
}

TEST_F(OverridesFolder, LimitsAndNotes) {
    for (int i = 0; i < 250; ++i) write(root / "resolver" / ("d" + std::to_string(1000 + i)), "nameserver 10.0.0.1\n");
    // A long hosts file is cut at its limit; the character cut there becomes U+FFFD.
    std::string hosts = "10.0.0.1 first\n" + std::string(FileDNSOverridesReader::hostsByteLimit - 17, '#') + "\xC3\xA9" + "\n10.0.0.2 late\n";
    write(root / "hosts", hosts);
    const auto overrides = FileDNSOverridesReader((root / "hosts").string(), (root / "resolver").string()).overrides();
    ASSERT_EQ(overrides.resolverFiles.size(), 200u);
    EXPECT_EQ(overrides.resolverFiles.front().domain, "d1000");
    EXPECT_EQ(overrides.resolverFiles.back().domain, "d1199");
    ASSERT_EQ(overrides.hostsEntries.size(), 1u);
    EXPECT_EQ(overrides.hostsEntries[0].names, std::vector<std::string>{"first"});

    const auto missing = FileDNSOverridesReader("/etc/hosts-missing-for-test", (root / "nothing").string()).overrides();
    EXPECT_EQ(missing.hostsNote, "/etc/hosts-missing-for-test could not be read.");
    EXPECT_TRUE(missing.hostsEntries.empty());
    EXPECT_TRUE(missing.resolverFiles.empty());
    EXPECT_FALSE(missing.resolverNote);
}

}  // namespace
}  // namespace vintrel
