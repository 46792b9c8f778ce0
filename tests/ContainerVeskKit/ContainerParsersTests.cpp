#include <gtest/gtest.h>

#include "../support/ToolFixture.h"
#include "ContainerVeskKit/Parsing/ContainerListParsers.h"
#include "ContainerVeskKit/Parsing/ContainerStatsParsers.h"
#include "ContainerVeskKit/Parsing/DockerImagesParser.h"
#include "ContainerVeskKit/Parsing/VMListParser.h"

namespace vintrel {
namespace {

using testing::toolFixture;
using Kind = ContainerState::Kind;

PortMapping published(std::optional<std::string> ip, std::int64_t host, std::int64_t container, std::string protocol,
                      std::optional<std::int64_t> hostEnd = {}, std::optional<std::int64_t> containerEnd = {}) {
    return {std::move(ip), host, hostEnd, container, containerEnd, std::move(protocol)};
}

TEST(DockerPSParser, ReadsCapturedListSkippingLinesWithoutID) {
    const auto containers = DockerPSParser::parse(toolFixture("docker/ps.txt"));
    ASSERT_EQ(containers.size(), 3u);

    const auto& web = containers[0];
    EXPECT_EQ(web.name, "shop-web-1");
    EXPECT_EQ(web.image, "nginx:1.25");
    EXPECT_EQ(web.state, ContainerState(Kind::running));
    EXPECT_EQ(web.status, "Up 3 hours");
    EXPECT_EQ(web.composeProject, "shop");
    EXPECT_EQ(web.composeService, "web");
    EXPECT_EQ(web.createdAt, "2024-05-02 10:11:12 +0200 CEST");
    EXPECT_EQ(web.ports, (std::vector<PortMapping>{published("0.0.0.0", 8080, 80, "tcp")}));
    EXPECT_FALSE(web.stats);

    // No "State": the state comes from the status text; "Names" keeps its first piece.
    EXPECT_EQ(containers[1].name, "web");
    EXPECT_EQ(containers[1].state, ContainerState(Kind::exited));
    EXPECT_FALSE(containers[1].composeProject);
    EXPECT_EQ(containers[1].ports, (std::vector<PortMapping>{{std::nullopt, std::nullopt, std::nullopt, 5432, std::nullopt, "tcp"}}));

    // No "Names": the whole id is the name.
    EXPECT_EQ(containers[2].name, containers[2].id);
    EXPECT_EQ(containers[2].state, ContainerState(Kind::paused));
    EXPECT_EQ(containers[2].image, "alpine");
}

TEST(PodmanPSParser, ReadsCapturedArray) {
    const auto containers = PodmanPSParser::parse(toolFixture("podman/ps.txt"));
    ASSERT_EQ(containers.size(), 3u);

    const auto& api = containers[0];
    EXPECT_EQ(api.name, "api");
    EXPECT_EQ(api.composeProject, "backend");
    EXPECT_EQ(api.composeService, "api");
    EXPECT_EQ(api.createdAt, "2024-06-01T10:00:00Z");
    const std::vector<PortMapping> ports{
        published(std::nullopt, 9000, 8000, "udp", 9002, 8002),
        {std::nullopt, std::nullopt, std::nullopt, 443, std::nullopt, "tcp"},
    };
    EXPECT_EQ(api.ports, ports);

    // No names: the first 12 characters of the id; an empty status gets the state's word.
    EXPECT_EQ(containers[1].name, "1234567890ab");
    EXPECT_EQ(containers[1].status, "Stopped");
    EXPECT_FALSE(containers[1].composeProject);

    EXPECT_EQ(containers[2].name, "single");
    EXPECT_EQ(containers[2].state, ContainerState(Kind::created));
    EXPECT_EQ(containers[2].status, "Created");
}

TEST(LabelParser, Pieces) {
    const auto labels = LabelParser::parse("a=b=c,=start, spaced =x,noequals,empty=,a2=1,a2=2");
    const std::map<std::string, std::string> expected{{"a", "b=c"}, {"spaced", "x"}, {"empty", ""}, {"a2", "2"}};
    EXPECT_EQ(labels, expected);
}

TEST(DockerPortsParser, Cases) {
    const std::vector<std::pair<std::string, std::vector<PortMapping>>> cases = {
        {"0.0.0.0:8080->80/tcp, :::8080->80/tcp", {published("0.0.0.0", 8080, 80, "tcp")}},
        {"[::]:8080->80/tcp", {published("::", 8080, 80, "tcp")}},
        {"0.0.0.0:7000-7002->7000-7002/tcp", {published("0.0.0.0", 7000, 7000, "tcp", 7002, 7002)}},
        {"443/tcp, 53-54/udp", {{std::nullopt, std::nullopt, std::nullopt, 443, std::nullopt, "tcp"},
                                {std::nullopt, std::nullopt, std::nullopt, 53, 54, "udp"}}},
        // The twin rule drops only an unaddressed or "::" copy of an earlier mapping.
        {"127.0.0.1:80->80/tcp, 127.0.0.2:80->80/tcp", {published("127.0.0.1", 80, 80, "tcp"), published("127.0.0.2", 80, 80, "tcp")}},
        {"nonsense, ->/tcp, 99999999999999999999/tcp", {}},
        {"", {}},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(DockerPortsParser::parse(text), expected) << text;
}

TEST(ContainerStatsParsers, DockerAndPodmanOutput) {
    const auto docker = DockerStatsParser::parse(toolFixture("docker/stats.txt"));
    ASSERT_EQ(docker.size(), 2u);
    const auto& web = docker.at("4f66ad9a0b2e");
    EXPECT_EQ(web.cpuPercent, 0.52);
    EXPECT_EQ(web.memoryUsedBytes, 13107200u);
    EXPECT_EQ(web.memoryLimitBytes, 2087354106u);  // 1.944 × 1024³ rounded
    EXPECT_EQ(web.memoryPercent, 0.63);
    EXPECT_EQ(web.pids, 7);
    EXPECT_EQ(docker.at("0a1b2c3d4e5f"), ContainerStats{});  // "--" everywhere, keyed by "Container"

    const auto podman = PodmanStatsParser::parse(toolFixture("podman/stats.txt"));
    ASSERT_EQ(podman.size(), 2u);
    EXPECT_EQ(podman.at("9c1d0e2f3a4b").cpuPercent, 0.52);
    EXPECT_EQ(podman.at("9c1d0e2f3a4b").memoryLimitBytes, 2000000000u);
    EXPECT_EQ(podman.at("9c1d0e2f3a4b").pids, 12);
    EXPECT_EQ(podman.at("1234567890ab").cpuPercent, 3.5);
    EXPECT_EQ(podman.at("1234567890ab").pids, 3);
}

TEST(ContainerStatsMerge, ExactThenPrefixNeverEmpty) {
    std::vector<ContainerInfo> containers(3);
    containers[0].id = std::string(64, 'a');
    containers[1].id = "b" + std::string(63, 'c');
    containers[2].id = std::string(64, 'd');
    ContainerStats one;
    one.pids = 1;
    ContainerStats two;
    two.pids = 2;
    ContainerStats empty;
    empty.pids = 3;
    const auto merged = ContainerStatsMerge::merge(containers, {{std::string(12, 'a'), one}, {containers[1].id, two}, {"", empty}});
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged[0].stats, one);
    EXPECT_EQ(merged[1].stats, two);
    EXPECT_FALSE(merged[2].stats);
}

TEST(ContainerID, Validity) {
    EXPECT_TRUE(ContainerID::isValid(std::string(12, 'a')));
    EXPECT_TRUE(ContainerID::isValid(std::string(64, '0')));
    EXPECT_FALSE(ContainerID::isValid(std::string(11, 'a')));
    EXPECT_FALSE(ContainerID::isValid(std::string(65, 'a')));
    EXPECT_FALSE(ContainerID::isValid("ABCDEF123456"));
    EXPECT_FALSE(ContainerID::isValid("abcdef123456 "));
}

TEST(VMListParser, FourManagers) {
    const auto lima = VMListParser::lima(toolFixture("vm/lima.txt"));
    ASSERT_EQ(lima.size(), 3u);
    EXPECT_EQ(lima[0], (VirtualMachine{VMSource::lima, "default", "Running", true, 4, 4294967296u, 107374182400u, "vz \u00B7 aarch64"}));
    EXPECT_EQ(lima[1], (VirtualMachine{VMSource::lima, "plain", "Stopped", false, std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(lima[2].state, "Unknown");
    EXPECT_FALSE(lima[2].isRunning);
    EXPECT_EQ(lima[2].cpus, 2);
    EXPECT_EQ(lima[2].detail, "qemu");

    const auto colima = VMListParser::colima(toolFixture("vm/colima.txt"));
    ASSERT_EQ(colima.size(), 1u);
    EXPECT_EQ(colima[0].detail, "docker");
    EXPECT_EQ(colima[0].source, VMSource::colima);

    const auto tart = VMListParser::tart(toolFixture("vm/tart.txt"));
    ASSERT_EQ(tart.size(), 4u);
    EXPECT_EQ(tart[0], (VirtualMachine{VMSource::tart, "sonoma", "running", true, std::nullopt, std::nullopt, 50000000000u, "local"}));
    EXPECT_EQ(tart[1].state, "stopped");
    EXPECT_FALSE(tart[1].isRunning);
    EXPECT_EQ(tart[2].state, "running");
    EXPECT_TRUE(tart[2].isRunning);
    EXPECT_EQ(tart[2].diskBytes, 12500000000u);
    EXPECT_FALSE(tart[3].diskBytes);  // a negative size is no size

    const auto parallels = VMListParser::parallels(toolFixture("vm/parallels.txt"));
    ASSERT_EQ(parallels.size(), 2u);
    EXPECT_TRUE(parallels[0].isRunning);
    EXPECT_EQ(parallels[1].state, "unknown");
}

TEST(VMHostProcessMatcher, Names) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"com.apple.Virtualization.VirtualMachine", "Apple Virtualization VM"},
        {"QEMU-system-aarch64", "QEMU VM"},
        {"prl_vm_app", "Parallels VM"},
        {"prl_client_app", std::nullopt},
        {"vmware-vmx", "VMware Fusion VM"},
        {"com.docker.krun", "Docker Desktop VM"},
        {"com.docker.virtualization", "Docker Desktop VM"},
        {"vfkit", "Podman machine VM"},
        {"OrbStack Helper", "OrbStack VM"},
        {"Safari", std::nullopt},
    };
    for (const auto& [name, kind] : cases) EXPECT_EQ(VMHostProcessMatcher::kind(name), kind) << name;
}

TEST(VMHostSampling, RatesOnlyForTheSameProcess) {
    const auto usage = [](std::int64_t pid, std::string name, std::uint64_t generation, std::uint64_t cpu, std::uint64_t memory) {
        return ProcessUsage{pid, std::move(name), generation, std::nullopt, cpu, memory, 0, 0};
    };
    const ProcessUsageSnapshot previous{{usage(1, "qemu-system-x86_64", 7, 1000000000, 0), usage(2, "vfkit", 8, 500, 0),
                                         usage(3, "krunkit", 9, 900, 0)},
                                        0};
    const ProcessUsageSnapshot current{{usage(1, "qemu-system-x86_64", 7, 2000000000, 100), usage(2, "vfkit", 99, 900, 300),
                                        usage(3, "krunkit", 9, 800, 300), usage(4, "bash", 1, 0, 999), usage(5, "vmware-vmx", 1, 5, 50)},
                                       0};
    const auto rows = VMHostSampling::hosts(current, previous, 2);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].pid, 2);  // largest footprint first, ties keep order
    EXPECT_EQ(rows[1].pid, 3);
    EXPECT_EQ(rows[2].pid, 1);
    EXPECT_EQ(rows[3].pid, 5);
    EXPECT_FALSE(rows[0].cpuPercent);  // reused pid
    EXPECT_FALSE(rows[1].cpuPercent);  // counter went backwards
    EXPECT_EQ(rows[2].cpuPercent, 50.0);
    EXPECT_FALSE(rows[3].cpuPercent);  // new process

    for (const auto& row : VMHostSampling::hosts(current, previous, 0)) EXPECT_FALSE(row.cpuPercent);
    EXPECT_EQ(VMHostSampling::hosts(current, std::nullopt, 2).size(), 4u);
}

TEST(DockerImagesParser, ReadsListAndMarksUse) {
    auto images = DockerImagesParser::parse(toolFixture("images/ls.txt"));
    ASSERT_EQ(images.size(), 5u);
    EXPECT_EQ(images[0].imageID, std::string(64, '1'));
    EXPECT_EQ(images[0].sizeBytes, 187000000u);
    EXPECT_EQ(images[0].createdSince, "3 weeks ago");
    EXPECT_EQ(images[1].sizeBytes, 1200000000u);
    EXPECT_FALSE(images[2].repository);
    EXPECT_FALSE(images[2].tag);
    EXPECT_EQ(images[2].sizeBytes, 13107200u);
    EXPECT_FALSE(images[3].sizeBytes);
    EXPECT_EQ(images[3].sizeText, "oops");
    EXPECT_FALSE(images[4].tag);

    std::vector<ContainerInfo> containers(5);
    containers[0].name = "plain";
    containers[0].image = "nginx";
    containers[1].name = "pinned";
    containers[1].image = "nginx:1.25";
    containers[2].name = "by-short-id";
    containers[2].image = std::string(12, '3');
    containers[3].name = "by-digest";
    containers[3].image = "sha256:" + std::string(64, '3');
    containers[4].name = "alpine-latest";
    containers[4].image = "alpine";  // the image has no tag, so not "latest"
    images = ImageUsage::apply(images, containers);
    EXPECT_EQ(images[0].usedBy, std::vector<std::string>{"plain"});
    EXPECT_EQ(images[1].usedBy, std::vector<std::string>{"pinned"});
    EXPECT_EQ(images[2].usedBy, (std::vector<std::string>{"by-short-id", "by-digest"}));
    EXPECT_TRUE(images[4].usedBy.empty());

    ImageUsage::sort(images);
    std::vector<std::string> order;
    for (const auto& image : images) order.push_back(image.imageID.substr(0, 1));
    EXPECT_EQ(order, (std::vector<std::string>{"4", "2", "1", "0", "3"}));
}

}  // namespace
}  // namespace vintrel
