#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>

#include "VintrelCore/System/SystemDeviceInfoReader.h"

namespace vintrel {
namespace {

TEST(DeviceInfoParser, kernelVersionsAndSettingsFiles) {
    const std::pair<std::string, std::optional<std::string>> releases[] = {
        {"6.1.0-18-amd64", "6.1"}, {"5.15.7", "5.15.7"}, {"6.8", "6.8"}, {"4.19.0+", "4.19"}, {"linux", std::nullopt}, {"", std::nullopt}};
    for (const auto& [release, label] : releases) EXPECT_EQ(DeviceInfoParser::kernelVersion(release), label) << release;

    const std::string machineInfo = "ICON_NAME=computer-laptop\nPRETTY_HOSTNAME=\"Anna's Laptop\"\nBLANK=\"  \"\n";
    EXPECT_EQ(DeviceInfoParser::shellVariable(machineInfo, "PRETTY_HOSTNAME"), "Anna's Laptop");
    EXPECT_EQ(DeviceInfoParser::shellVariable(machineInfo, "ICON_NAME"), "computer-laptop");
    EXPECT_EQ(DeviceInfoParser::shellVariable(machineInfo, "BLANK"), std::nullopt);
    EXPECT_EQ(DeviceInfoParser::shellVariable(machineInfo, "PRETTY"), std::nullopt);
}

TEST(SystemDeviceInfoReader, readsThisMachine) {
    const auto info = SystemDeviceInfoReader().read();
    EXPECT_TRUE(info.localHostName);
    EXPECT_TRUE(info.computerName);
    EXPECT_FALSE(info.macOSVersion.empty());
    EXPECT_TRUE(info.userName);
    ASSERT_TRUE(info.bootTime);
    const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_LT(info.bootTime->unixTime(), now);
    EXPECT_GT(info.bootTime->unixTime(), now - 3.2e7 * 5);
}

}  // namespace
}  // namespace vintrel
