#include <gtest/gtest.h>

#include "DiskVeskKit/Sampling/VolumeIOSampler.h"

namespace vintrel {
namespace {

using Rates = std::map<std::string, VolumeIORate>;

struct VolumeStep {
    double time;
    std::vector<VolumeIOCounters> counters;
    Rates expected;
};

void runVolumeSteps(const char* name, const std::vector<VolumeStep>& steps) {
    VolumeIOSampler sampler;
    for (const auto& step : steps) EXPECT_EQ(sampler.ingest(step.counters, Date{step.time}), step.expected) << name << " at t=" << step.time;
}

TEST(VolumeIOSampler, Sequences) {
    runVolumeSteps("rates over the interval; unchanged counters give rates of 0",
        {{0, {{"/", "disk3", 1000, 50}, {"/Volumes/B", "disk5", 7, 7}}, {}},
         {2, {{"/", "disk3", 3000, 50}, {"/Volumes/B", "disk5", 7, 7}},
          {{"/", {"/", "disk3", 1000, 0}}, {"/Volumes/B", {"/Volumes/B", "disk5", 0, 0}}}}});
    runVolumeSteps("same time gives nothing; the next reading rates against it",
        {{0, {{"/", "disk3", 0, 0}}, {}}, {0, {{"/", "disk3", 100, 0}}, {}}, {1, {{"/", "disk3", 150, 0}}, {{"/", {"/", "disk3", 50, 0}}}}});
    runVolumeSteps("an earlier time gives nothing and still becomes the baseline",
        {{10, {{"/", "disk3", 0, 0}}, {}}, {5, {{"/", "disk3", 100, 0}}, {}}, {7, {{"/", "disk3", 300, 0}}, {{"/", {"/", "disk3", 100, 0}}}}});
    runVolumeSteps("a counter that dropped leaves only that volume out, once",
        {{0, {{"/", "disk3", 500, 500}, {"/Volumes/B", "disk5", 0, 0}}, {}},
         {1, {{"/", "disk3", 600, 400}, {"/Volumes/B", "disk5", 10, 0}}, {{"/Volumes/B", {"/Volumes/B", "disk5", 10, 0}}}},
         {2, {{"/", "disk3", 700, 410}, {"/Volumes/B", "disk5", 10, 0}},
          {{"/", {"/", "disk3", 100, 10}}, {"/Volumes/B", {"/Volumes/B", "disk5", 0, 0}}}}});
    runVolumeSteps("a volume remounted on another device is not rated for that interval",
        {{0, {{"/Volumes/B", "disk5", 900, 0}}, {}},
         {1, {{"/Volumes/B", "disk6", 950, 0}}, {}},
         {2, {{"/Volumes/B", "disk6", 1000, 0}}, {{"/Volumes/B", {"/Volumes/B", "disk6", 50, 0}}}}});
    runVolumeSteps("a new volume waits for its second list; a vanished one is forgotten",
        {{0, {{"/", "disk3", 0, 0}}, {}},
         {1, {{"/Volumes/B", "disk5", 10, 10}}, {}},
         {2, {{"/", "disk3", 10, 0}, {"/Volumes/B", "disk5", 30, 10}}, {{"/Volumes/B", {"/Volumes/B", "disk5", 20, 0}}}}});
    runVolumeSteps("duplicate paths: the first of a path is the baseline, the last one's rate is kept",
        {{0, {{"/", "disk3", 100, 0}, {"/", "disk3", 900, 0}}, {}},
         {1, {{"/", "disk3", 150, 0}, {"/", "disk3", 400, 0}}, {{"/", {"/", "disk3", 300, 0}}}}});
    runVolumeSteps("counters at the top of the range",
        {{0, {{"/", "disk3", 0, 0}}, {}}, {1, {{"/", "disk3", UINT64_MAX, 0}}, {{"/", {"/", "disk3", static_cast<double>(UINT64_MAX), 0}}}}});
}

}  // namespace
}  // namespace vintrel
