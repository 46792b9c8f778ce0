#include <gtest/gtest.h>

#include <filesystem>

#include "GPUVeskKit/Reading/DrmGPUReader.h"
#include "GPUVeskKit/Reading/SystemGPUReader.h"
#include "GPUVeskKit/Sampling/RaplPowerSampler.h"
#include "support/CommandRunnerDoubles.h"
#include "support/TempTree.h"
#include "support/ToolFixture.h"

namespace vintrel {
namespace {

namespace fs = std::filesystem;
using testing::ScriptedCommandRunner;
using testing::toolFixture;

class FixedPower : public PowerSampling {
public:
    FixedPower(std::optional<std::string> reason, std::vector<std::optional<PowerReading>> readings)
        : reason_(std::move(reason)), readings_(std::move(readings)) {}
    std::optional<std::string> unavailableReason() const override { return reason_; }
    std::optional<PowerReading> sample() override {
        if (next_ >= readings_.size()) return std::nullopt;
        return readings_[next_++];
    }

private:
    std::optional<std::string> reason_;
    std::vector<std::optional<PowerReading>> readings_;
    std::size_t next_ = 0;
};

class FixedFacts : public GPUDeviceFactsReading {
public:
    explicit FixedFacts(std::vector<GPUDeviceFacts> facts) : facts_(std::move(facts)) {}
    std::vector<GPUDeviceFacts> facts() const override { return facts_; }

private:
    std::vector<GPUDeviceFacts> facts_;
};

GPUDeviceFacts factsNamed(const std::string& name) { return GPUDeviceFacts{name, true, 1, 2, "Apple 8", true, false, false}; }

TEST(SystemGPUReader, RunsTheRegistryToolAndAssembles) {
    auto runner = std::make_shared<ScriptedCommandRunner>();
    runner->answer(SystemGPUReader::executable, toolFixture("ioreg/apple-silicon.txt"));
    const PowerReading watts{1.0, 0.5, 0.0, 1.0};
    auto power = std::make_shared<FixedPower>(std::nullopt, std::vector<std::optional<PowerReading>>{std::nullopt, watts});
    auto facts = std::make_shared<FixedFacts>(std::vector<GPUDeviceFacts>{factsNamed("Other GPU"), factsNamed("Apple M2 Pro")});
    SystemGPUReader reader(runner, power, true, facts);

    const auto first = reader.snapshot(std::nullopt, 1.0);
    EXPECT_EQ(runner->calls(), (std::vector<ScriptedCommandRunner::Call>{
                                   {"/usr/sbin/ioreg", {"-r", "-d", "2", "-c", "IOAccelerator", "-a", "-w0"}}}));
    ASSERT_EQ(first.snapshot.gpus.size(), 1u);
    EXPECT_EQ(first.clients.size(), 3u);
    // The first reading only takes the power baseline: neither figure nor note.
    EXPECT_EQ(first.snapshot.power, std::nullopt);
    EXPECT_EQ(first.snapshot.powerNote, std::nullopt);
    EXPECT_TRUE(first.snapshot.hasNeuralEngine);
    EXPECT_EQ(first.snapshot.device, factsNamed("Apple M2 Pro"));  // named like the first GPU, not the first entry
    const std::vector<GPUProcessUsage> noFigures{{88, "WindowServer", std::nullopt, 2}, {412, "Safari & Co", std::nullopt, 1}};
    EXPECT_EQ(first.snapshot.processes, noFigures);

    const auto second = reader.snapshot(first.clients, 1.0);
    EXPECT_EQ(second.snapshot.power, watts);
    EXPECT_EQ(second.snapshot.processes[0].gpuPercent, 0.0);
    EXPECT_EQ(reader.clients(), first.clients);
    EXPECT_EQ(reader.gpus(), first.snapshot.gpus);
}

TEST(SystemGPUReader, PowerNotesAndDeviceFallbacks) {
    auto runner = std::make_shared<ScriptedCommandRunner>();
    runner->answer(SystemGPUReader::executable, "\n");
    auto unavailable = std::make_shared<FixedPower>("Power counters are only read on Apple silicon Macs.",
                                                    std::vector<std::optional<PowerReading>>{});
    auto facts = std::make_shared<FixedFacts>(std::vector<GPUDeviceFacts>{factsNamed("First"), factsNamed("Second")});

    const auto empty = SystemGPUReader(runner, unavailable, false, facts).snapshot(std::nullopt, 1).snapshot;
    EXPECT_TRUE(empty.gpus.empty());
    EXPECT_TRUE(empty.processes.empty());
    EXPECT_EQ(empty.device, factsNamed("First"));
    EXPECT_EQ(empty.powerNote, "Power counters are only read on Apple silicon Macs.");

    const auto bare = SystemGPUReader(runner, nullptr, true, nullptr).snapshot(std::nullopt, 1).snapshot;
    EXPECT_EQ(bare.powerNote, "Power counters are not read on this Mac.");
    EXPECT_EQ(bare.device, std::nullopt);
    EXPECT_TRUE(bare.hasNeuralEngine);
}

TEST(SystemGPUReader, Failures) {
    struct Case {
        CommandOutput output;
        std::string description;
        GPUError::Kind kind;
    };
    const Case cases[] = {
        {testing::commandOutput("", 2, "  \n "), "ioreg exited with status 2", GPUError::Kind::commandFailed},
        {testing::commandOutput("", 1, "\tioreg: no such class\n"), "ioreg: no such class", GPUError::Kind::commandFailed},
        {testing::commandOutput(toolFixture("ioreg/plain-text.txt")),
         "macOS described its GPUs in a format Vintrel does not understand.", GPUError::Kind::unreadable},
    };
    for (const Case& c : cases) {
        auto runner = std::make_shared<ScriptedCommandRunner>();
        runner->answer(SystemGPUReader::executable, c.output);
        SystemGPUReader reader(runner, nullptr, false, nullptr);
        try {
            reader.snapshot(std::nullopt, 1);
            ADD_FAILURE() << c.description;
        } catch (const GPUError& error) {
            EXPECT_EQ(error.description(), c.description);
            EXPECT_EQ(error.kind(), c.kind);
        }
    }
    // The runner's own failures pass through unchanged.
    auto runner = std::make_shared<ScriptedCommandRunner>();
    runner->fail(SystemGPUReader::executable, CommandError::timedOut("ioreg"));
    EXPECT_THROW(SystemGPUReader(runner, nullptr, false, nullptr).gpus(), CommandError);
}

// A sysfs DRM class and a /proc with GPU clients.
class DrmTree : public testing::TempTree {
protected:
    void SetUp() override {
        TempTree::SetUp();
        fs::create_directories(root / "drm");
        fs::create_directories(root / "proc");
    }
    void openFile(int pid, int fd, const std::string& target, const std::string& fdinfo) {
        const fs::path dir = root / "proc" / std::to_string(pid);
        fs::create_directories(dir / "fd");
        fs::create_symlink(target, dir / "fd" / std::to_string(fd));
        write(fs::relative(dir, root) / "fdinfo" / std::to_string(fd), fdinfo);
    }

    DrmRoots roots() const { return DrmRoots{(root / "drm").string(), (root / "proc").string()}; }
};

TEST_F(DrmTree, CardsAndClients) {
    write("drm/card1/device/uevent", "DRIVER=amdgpu\nPCI_ID=1002:73BF\n");
    write("drm/card1/device/gpu_busy_percent", "37\n");
    write("drm/card1/device/mem_info_vram_total", "17163091968\n");
    write("drm/card1/device/mem_info_vram_used", "1073741824\n");
    write("drm/card0/device/uevent", "DRIVER=i915\nPCI_ID=8086:9A49\n");
    write("drm/card0-eDP-1/status", "connected\n");  // a connector, not a card
    write("drm/renderD128/dev", "226:128\n");

    openFile(300, 5, "/dev/dri/renderD128",
             "pos:\t0\ndrm-driver:\ti915\ndrm-client-id:\t7\ndrm-engine-render:\t1000 ns\ndrm-engine-video:\t500 ns\n"
             "drm-engine-capacity-video:\t2\n");
    openFile(300, 6, "/dev/dri/renderD128", "drm-driver:\ti915\ndrm-client-id:\t7\ndrm-engine-render:\t1000 ns\n");
    openFile(300, 7, "/dev/dri/card0", "drm-driver:\ti915\ndrm-client-id:\t8\n");
    openFile(300, 1, "/dev/null", "drm-driver:\ti915\n");
    write("proc/300/comm", "Xorg\n");
    openFile(42, 3, "/dev/dri/renderD128", "flags:\t02\n");  // no DRM keys: not a client
    write("proc/self/comm", "ignored\n");

    DrmGPUReader reader(nullptr, roots());
    const auto gpus = reader.gpus();
    ASSERT_EQ(gpus.size(), 2u);
    EXPECT_EQ(gpus[0].name, "i915 (8086:9A49)");
    EXPECT_TRUE(gpus[0].unifiedMemory);
    EXPECT_EQ(gpus[0].deviceUtilization, std::nullopt);
    EXPECT_EQ(gpus[1].registryClass, "amdgpu");
    EXPECT_EQ(gpus[1].deviceUtilization, 37.0);
    EXPECT_EQ(gpus[1].vramTotalBytes, 17163091968u);
    EXPECT_EQ(gpus[1].vramUsedBytes, 1073741824u);
    EXPECT_FALSE(gpus[1].unifiedMemory);

    const std::vector<GPUClient> clients{{300, "Xorg", 1500}, {300, "Xorg", std::nullopt}};
    EXPECT_EQ(reader.clients(), clients);

    const auto reading = reader.snapshot(std::nullopt, 1);
    EXPECT_EQ(reading.snapshot.processes, (std::vector<GPUProcessUsage>{{300, "Xorg", std::nullopt, 2}}));
    EXPECT_EQ(reading.snapshot.powerNote, "Power counters are not read on this Mac.");
}

TEST_F(DrmTree, NoGPUIsAnEmptyReading) {
    DrmGPUReader reader(nullptr, DrmRoots{(root / "no-drm").string(), (root / "proc").string()});
    const auto reading = reader.snapshot(std::nullopt, 1);
    EXPECT_TRUE(reading.snapshot.gpus.empty());
    EXPECT_TRUE(reading.snapshot.processes.empty());
}

TEST(DrmGPUReaderLive, ThisMachine) {
    auto power = std::make_shared<RaplPowerSampler>();
    DrmGPUReader reader(power);
    const auto first = reader.snapshot(std::nullopt, 0);
    for (const GPUInfo& gpu : first.snapshot.gpus) {
        EXPECT_FALSE(gpu.name.empty());
        if (gpu.deviceUtilization) {
            EXPECT_LE(*gpu.deviceUtilization, 100.0);
        }
    }
    const auto second = reader.snapshot(first.clients, 0.5);
    for (const GPUProcessUsage& row : second.snapshot.processes) {
        EXPECT_GT(row.pid, 0);
        if (row.gpuPercent) {
            EXPECT_LE(*row.gpuPercent, 100.0);
        }
    }
    // Power is either read or explained.
    EXPECT_TRUE(second.snapshot.power || second.snapshot.powerNote);
}

}  // namespace
}  // namespace vintrel
