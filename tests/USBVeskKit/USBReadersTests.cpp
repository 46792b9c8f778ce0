#include <gtest/gtest.h>

#include <filesystem>

#include "USBVeskKit/Discovery/SysfsUSBDiscovery.h"
#include "USBVeskKit/Discovery/SystemBluetoothReader.h"
#include "USBVeskKit/Discovery/SystemUSBDiscovery.h"
#include "VintrelCore/Utilities/JsonCoding.h"
#include "support/CommandRunnerDoubles.h"
#include "support/TempTree.h"
#include "support/ToolFixture.h"

namespace vintrel {
namespace {

using testing::commandOutput;
using testing::ScriptedCommandRunner;
using testing::toolFixture;
using Call = ScriptedCommandRunner::Call;

const Call treeCall{"/usr/sbin/ioreg", {"-p", "IOUSB", "-l", "-w0"}};
const Call thunderboltCall{"/usr/sbin/system_profiler", {"SPThunderboltDataType", "-json"}};

template <class Error>
std::string failureOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const Error& error) {
        return error.what();
    }
    return "no failure";
}

TEST(SystemUSBDiscovery, TreeThenPorts) {
    auto runner = std::make_shared<ScriptedCommandRunner>();
    runner->answer(SystemUSBDiscovery::registryTool, toolFixture("ioreg/usb-tree.txt"));
    runner->answer(SystemUSBDiscovery::profilerTool, toolFixture("profiler/thunderbolt.txt"));
    const USBSnapshot snapshot = SystemUSBDiscovery(runner).snapshot();
    EXPECT_EQ(runner->calls(), (std::vector<Call>{treeCall, thunderboltCall}));
    EXPECT_EQ(snapshot.buses.size(), 3u);
    EXPECT_EQ(snapshot.thunderboltPorts.size(), 4u);
    EXPECT_EQ(snapshot.thunderboltNote, std::nullopt);
}

TEST(SystemUSBDiscovery, ThunderboltIsBestEffort) {
    const std::pair<ScriptedCommandRunner::Answer, std::optional<std::string>> cases[] = {
        {commandOutput("", 1), "Thunderbolt information is not available on this Mac."},
        {commandOutput("not json"), "Thunderbolt information is not available on this Mac."},
        {commandOutput(toolFixture("profiler/thunderbolt-empty.txt")), std::nullopt},
        {std::make_exception_ptr(CommandError::timedOut("system_profiler")), "Thunderbolt information could not be read."},
        {std::make_exception_ptr(std::system_error(ENOENT, std::generic_category())), "Thunderbolt information could not be read."},
    };
    for (const auto& [answer, note] : cases) {
        auto runner = std::make_shared<ScriptedCommandRunner>();
        runner->answer(SystemUSBDiscovery::registryTool, toolFixture("ioreg/usb-tree.txt"));
        runner->answer(SystemUSBDiscovery::profilerTool, answer);
        const USBSnapshot snapshot = SystemUSBDiscovery(runner).snapshot();
        EXPECT_EQ(snapshot.buses.size(), 3u);
        EXPECT_TRUE(snapshot.thunderboltPorts.empty());
        EXPECT_EQ(snapshot.thunderboltNote, note);
    }
    auto cancelled = std::make_shared<ScriptedCommandRunner>();
    cancelled->answer(SystemUSBDiscovery::registryTool, toolFixture("ioreg/usb-tree.txt"));
    cancelled->fail(SystemUSBDiscovery::profilerTool, CommandError::cancelled());
    EXPECT_THROW(SystemUSBDiscovery(cancelled).snapshot(), CommandError);
}

TEST(SystemUSBDiscovery, RegistryFailures) {
    const std::pair<CommandOutput, std::string> cases[] = {
        {commandOutput("", 1, " ioreg: bad plane\n"), "ioreg: bad plane"},
        {commandOutput("", 1), "ioreg exited with status 1"},
    };
    for (const auto& [output, description] : cases) {
        auto runner = std::make_shared<ScriptedCommandRunner>();
        runner->answer(SystemUSBDiscovery::registryTool, output);
        EXPECT_EQ(failureOf<USBError>([&] { SystemUSBDiscovery(runner).snapshot(); }), description);
        EXPECT_EQ(runner->calls(), std::vector<Call>{treeCall});
    }
    // Cancelled once the tree is read: the profiler never starts.
    std::stop_source source;
    auto runner = std::make_shared<ScriptedCommandRunner>();
    runner->answer(SystemUSBDiscovery::registryTool, [&source](const Call&) {
        source.request_stop();
        return commandOutput(toolFixture("ioreg/usb-tree.txt"));
    });
    EXPECT_THROW(SystemUSBDiscovery(runner).snapshot(source.get_token()), CommandError);
    EXPECT_EQ(runner->calls(), std::vector<Call>{treeCall});
}

TEST(SystemBluetoothReader, RegistryLevelsOnlyWhenNeeded) {
    auto runner = std::make_shared<ScriptedCommandRunner>();
    runner->answer(SystemBluetoothReader::profilerTool, toolFixture("profiler/bluetooth.txt"));
    runner->answer(SystemBluetoothReader::registryTool, toolFixture("ioreg/battery.txt"));
    const BluetoothReport report = SystemBluetoothReader(runner).bluetooth();
    EXPECT_EQ(runner->calls(), (std::vector<Call>{{"/usr/sbin/system_profiler", {"SPBluetoothDataType", "-json"}},
                                                  {"/usr/sbin/ioreg", {"-r", "-a", "-k", "BatteryPercent"}}}));
    EXPECT_EQ(report.devices[3].name, "Speaker");
    EXPECT_EQ(report.devices[3].batteryMain, 56);

    auto everyLevelKnown = std::make_shared<ScriptedCommandRunner>();
    everyLevelKnown->answer(SystemBluetoothReader::profilerTool, toolFixture("profiler/bluetooth-off.txt"));
    SystemBluetoothReader(everyLevelKnown).bluetooth();
    EXPECT_EQ(everyLevelKnown->calls().size(), 1u);

    for (const ScriptedCommandRunner::Answer& failure :
         {ScriptedCommandRunner::Answer{commandOutput("", 1)},
          ScriptedCommandRunner::Answer{std::make_exception_ptr(CommandError::cancelled())}}) {
        auto degraded = std::make_shared<ScriptedCommandRunner>();
        degraded->answer(SystemBluetoothReader::profilerTool, toolFixture("profiler/bluetooth.txt"));
        degraded->answer(SystemBluetoothReader::registryTool, failure);
        EXPECT_EQ(SystemBluetoothReader(degraded).bluetooth().devices[3].batteryMain, std::nullopt);
    }

    // Cancelled while the levels are read: the caller's cancel wins over the degraded report.
    std::stop_source source;
    auto cancelled = std::make_shared<ScriptedCommandRunner>();
    cancelled->answer(SystemBluetoothReader::profilerTool, toolFixture("profiler/bluetooth.txt"));
    cancelled->answer(SystemBluetoothReader::registryTool,
                      ScriptedCommandRunner::Handler([&source](const Call&) -> CommandOutput {
                          source.request_stop();
                          throw CommandError::cancelled();
                      }));
    EXPECT_THROW(SystemBluetoothReader(cancelled).bluetooth(source.get_token()), CommandError);
}

TEST(SystemBluetoothReader, ReportFailures) {
    const std::pair<CommandOutput, std::string> cases[] = {
        {commandOutput("", 3), "system_profiler exited with status 3"},
        {commandOutput("{}"), "macOS described Bluetooth in a format Vintrel does not understand."},
    };
    for (const auto& [output, description] : cases) {
        auto runner = std::make_shared<ScriptedCommandRunner>();
        runner->answer(SystemBluetoothReader::profilerTool, output);
        EXPECT_EQ(failureOf<USBError>([&] { SystemBluetoothReader(runner).bluetooth(); }), description);
    }
}

TEST(BlueZBluetoothReader, ManagedObjectsAndMissingSources) {
    auto runner = std::make_shared<ScriptedCommandRunner>();
    runner->answer(BlueZBluetoothReader::executable, toolFixture("bluez/managed-objects.txt"));
    EXPECT_EQ(BlueZBluetoothReader(runner).bluetooth().devices.size(), 3u);
    EXPECT_EQ(runner->calls(), (std::vector<Call>{{"/usr/bin/busctl", BlueZBluetoothReader::arguments()}}));

    auto noBlueZ = std::make_shared<ScriptedCommandRunner>();
    noBlueZ->answer(BlueZBluetoothReader::executable,
                    commandOutput("", 1, "Call failed: The name org.bluez was not provided by any .service files\n"));
    EXPECT_EQ(BlueZBluetoothReader(noBlueZ).bluetooth(), BluetoothReport{});

    const std::pair<CommandOutput, std::string> cases[] = {
        {commandOutput("", 1, "Failed to connect to bus: No such file or directory\n"), BlueZBluetoothReader::noBusText},
        {commandOutput("", 1, "Call failed: Access denied\n"), "Call failed: Access denied"},
        {commandOutput("[]"), BlueZBluetoothReader::unreadableText},
    };
    for (const auto& [output, description] : cases) {
        auto failing = std::make_shared<ScriptedCommandRunner>();
        failing->answer(BlueZBluetoothReader::executable, output);
        EXPECT_EQ(failureOf<USBError>([&] { BlueZBluetoothReader(failing).bluetooth(); }), description);
    }
}

class SysfsTree : public testing::TempTree {
protected:
    void device(const std::string& name, const std::string& product, const std::string& speed, const std::string& cls = "00") {
        write("usb/" + name + "/product", product + "\n");
        write("usb/" + name + "/speed", speed + "\n");
        write("usb/" + name + "/bDeviceClass", cls + "\n");
        write("usb/" + name + "/serial", "SECRET-SERIAL\n");
    }
};

TEST_F(SysfsTree, BusesDevicesAndThunderbolt) {
    write("usb/usb1/busnum", "1\n");
    write("usb/usb2/busnum", "2\n");
    device("1-1", "USB2.1 Hub", "480", "09");
    write("usb/1-1/idVendor", "05e3\n");
    write("usb/1-1/idProduct", "0610\n");
    write("usb/1-1/manufacturer", "GenesysLogic\n");
    write("usb/1-1/version", " 2.10\n");
    device("1-1.10", "Tenth port", "12");
    device("1-1.2", "Keyboard", "1.5");
    device("1-1.2.1", "Behind the keyboard", "12");
    device("2-1", "Drive", "5000");
    write("usb/1-1:1.0/bInterfaceClass", "09\n");  // an interface, not a device
    write("thunderbolt/domain0/security", "user\n");
    write("thunderbolt/0-0/device_name", "Host\n");
    write("thunderbolt/0-1/device_name", "TS4 Dock\n");

    const USBSnapshot snapshot = SysfsUSBDiscovery((root / "usb").string(), (root / "thunderbolt").string()).snapshot();
    ASSERT_EQ(snapshot.buses.size(), 2u);
    const USBBus& first = snapshot.buses[0];
    EXPECT_EQ(first.title(), "USB bus 1");
    EXPECT_EQ(first.controllerClass, "USB host controller");
    ASSERT_EQ(first.devices.size(), 1u);
    const USBDevice& hub = first.devices[0];
    EXPECT_EQ(hub.vendorProductLabel(), "0x05E3:0x0610");
    EXPECT_EQ(hub.vendorName, "GenesysLogic");
    EXPECT_EQ(hub.declaredUSBVersion, "2.10");
    EXPECT_TRUE(hub.isHub());
    ASSERT_EQ(hub.children.size(), 2u);
    EXPECT_EQ(hub.children[0].name, "Keyboard");  // port 2 before port 10
    EXPECT_EQ(hub.children[0].speedLabel(), "1.5 Mb/s");
    EXPECT_EQ(hub.children[0].children.at(0).name, "Behind the keyboard");
    EXPECT_EQ(hub.children[1].name, "Tenth port");
    EXPECT_EQ(snapshot.buses[1].devices.at(0).speedLabel(), "5 Gb/s");
    EXPECT_EQ(snapshot.deviceCount(), 5u);
    EXPECT_EQ(coding::encode(snapshot).dump().find("SECRET"), std::string::npos);

    ASSERT_EQ(snapshot.thunderboltPorts.size(), 1u);
    EXPECT_EQ(snapshot.thunderboltPorts[0].connectedDevices, std::vector<std::string>{"TS4 Dock"});
    EXPECT_EQ(snapshot.thunderboltNote, std::nullopt);
}

TEST_F(SysfsTree, NoBusIsAnEmptySnapshot) {
    const USBSnapshot snapshot = SysfsUSBDiscovery((root / "none").string(), (root / "none").string()).snapshot();
    EXPECT_TRUE(snapshot.buses.empty());
    EXPECT_EQ(snapshot.thunderboltNote, SysfsUSBDiscovery::noThunderboltText);
}

TEST(SysfsUSBDiscoveryLive, ThisMachine) {
    const USBSnapshot snapshot = SysfsUSBDiscovery().snapshot();
    for (const USBDevice& device : snapshot.allDevices()) {
        EXPECT_FALSE(device.name.empty());
        if (device.linkSpeedBitsPerSecond) {
            EXPECT_GT(*device.linkSpeedBitsPerSecond, 0.0);
            EXPECT_LE(*device.linkSpeedBitsPerSecond, 80e9);
        }
    }
}

}  // namespace
}  // namespace vintrel
