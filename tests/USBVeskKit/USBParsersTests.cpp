#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "USBVeskKit/Parsing/BluetoothParsers.h"
#include "USBVeskKit/Parsing/IORegUSBParser.h"
#include "USBVeskKit/Parsing/ThunderboltParser.h"
#include "VintrelCore/Utilities/JsonCoding.h"
#include "support/ToolFixture.h"

namespace vintrel {
namespace {

using testing::nestedTooDeep;
using testing::toolFixture;

TEST(IORegUSBParser, BusesAndDeviceTrees) {
    const auto buses = IORegUSBParser::parse(toolFixture("ioreg/usb-tree.txt"));
    ASSERT_EQ(buses.size(), 3u);  // the registry root is never a bus

    const USBBus& first = buses[0];
    EXPECT_EQ(first.id, "0x1000002a1");
    EXPECT_EQ(first.busNumber, 1);
    EXPECT_EQ(first.controllerClass, "AppleT8112USBXHCI");
    ASSERT_EQ(first.devices.size(), 2u);

    const USBDevice& hub = first.devices[0];
    EXPECT_EQ(hub.name, "USB2.1 Hub");
    EXPECT_EQ(hub.vendorName, "GenesysLogic");
    EXPECT_EQ(hub.vendorID, 1507);
    EXPECT_EQ(hub.productID, 1552);
    EXPECT_EQ(hub.declaredUSBVersion, "2.10");
    EXPECT_EQ(hub.linkSpeedBitsPerSecond, 480000000.0);
    EXPECT_EQ(hub.locationID, 17825792);
    EXPECT_TRUE(hub.isHub());
    ASSERT_EQ(hub.children.size(), 2u);

    const USBDevice& keyboard = hub.children[0];
    EXPECT_EQ(keyboard.id, "0x100000b44");
    EXPECT_EQ(keyboard.name, "Keyboard K1");  // the blank product name falls back
    EXPECT_EQ(keyboard.vendorName, "Logi");
    EXPECT_EQ(keyboard.productID, std::nullopt);
    EXPECT_EQ(keyboard.declaredUSBVersion, "2.00");
    EXPECT_EQ(keyboard.deviceClass, 0);
    // The device below an interface hangs under the nearest device above it.
    ASSERT_EQ(keyboard.children.size(), 1u);
    EXPECT_EQ(keyboard.children[0].name, "Nested Device");
    EXPECT_EQ(keyboard.children[0].deviceClass, std::nullopt);  // data in angle brackets is never kept

    const USBDevice& bare = hub.children[1];
    EXPECT_EQ(bare.id, "Hub@14100000");
    EXPECT_EQ(bare.declaredUSBVersion, std::nullopt);  // a later unreadable value removes the earlier one
    EXPECT_EQ(bare.vendorName, std::nullopt);

    EXPECT_EQ(first.devices[1].name, "USB device");
    EXPECT_EQ(first.devices[1].vendorID, std::nullopt);  // beyond 64 bits

    EXPECT_EQ(buses[1].busNumber, std::nullopt);  // a one-character location
    EXPECT_TRUE(buses[1].devices.empty());
    EXPECT_EQ(buses[2].id, "NoLocation@");
    ASSERT_EQ(buses[2].devices.size(), 1u);
    EXPECT_EQ(buses[2].devices[0].name, "Lifted");

    // No serial number reaches a record, whatever its property's name.
    std::string everything;
    for (const USBBus& bus : buses) everything += coding::encode(bus).dump();
    EXPECT_EQ(everything.find("SECRET"), std::string::npos);
}

TEST(IORegUSBParser, UnreadableInput) {
    EXPECT_TRUE(IORegUSBParser::parse("").empty());
    EXPECT_TRUE(IORegUSBParser::parse("no entries here\n  \"idVendor\" = 5\n").empty());
    // Nesting far deeper than any real tree is dropped, not followed.
    std::string deep = "+-o Root  <class IORegistryEntry, id 0x1>\n";
    for (int level = 1; level < 3000; ++level) {
        deep += std::string(static_cast<std::size_t>(level) * 2, ' ') + "+-o D  <class IOUSBHostDevice, id 0x2>\n";
    }
    const auto buses = IORegUSBParser::parse(deep);
    ASSERT_EQ(buses.size(), 1u);
}

TEST(ThunderboltParser, PortsOfEveryBus) {
    const auto ports = ThunderboltParser::parse(toolFixture("profiler/thunderbolt.txt"));
    ASSERT_TRUE(ports);
    const std::vector<std::string> names{"TS4 Dock", "Display", "", "Deep Drive"};
    const std::vector<ThunderboltPort> expected{
        {"0-receptacle_1_tag", "Thunderbolt / USB4 bus 0", "1", "Up to 40 Gb/s", "Connected", true, names},
        {"0-receptacle_2_tag", "Thunderbolt / USB4 bus 0", "2", std::nullopt, "No device connected", false, {}},
        {"0-receptacle_4_tag", "Thunderbolt / USB4 bus 0", std::nullopt, std::nullopt, "Status not reported", false, {}},
        {"2-receptacle_9_tag", "Thunderbolt bus 3", std::nullopt, std::nullopt, "Link down error", true, {}},
    };
    EXPECT_EQ(*ports, expected);

    EXPECT_EQ(ThunderboltParser::parse(toolFixture("profiler/thunderbolt-empty.txt")), std::vector<ThunderboltPort>{});
    for (const char* bad : {"", "no json", "{", "[1]", "{\"other\":[]}", "{\"SPThunderboltDataType\":[1]}"}) {
        EXPECT_FALSE(ThunderboltParser::parse(bad)) << bad;
    }
    // Refused as a whole, like every other JSON text from outside.
    EXPECT_FALSE(ThunderboltParser::parse(nestedTooDeep(toolFixture("profiler/thunderbolt.txt"))));
}

TEST(BluetoothParser, ControllerAndDevices) {
    const auto report = BluetoothParser::parse(toolFixture("profiler/bluetooth.txt"));
    ASSERT_TRUE(report);
    EXPECT_EQ(report->poweredOn, true);
    const std::vector<BluetoothDevice> expected{
        {"Magic Keyboard", true, "Keyboard", 85, std::nullopt, std::nullopt, std::nullopt, "2.0.6"},
        {"Kim\u2019s AirPods", true, std::nullopt, std::nullopt, 56, 90, 12, std::nullopt},
        {"Old Mouse", true, std::nullopt, 40, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"Speaker", true, "Speaker", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"Headphones", false, std::nullopt, 70, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    EXPECT_EQ(report->devices, expected);
    EXPECT_EQ(coding::encode(*report).dump().find("11:22"), std::string::npos);

    EXPECT_EQ(BluetoothParser::parse(toolFixture("profiler/bluetooth-off.txt"))->poweredOn, false);
    EXPECT_EQ(BluetoothParser::parse("{\"SPBluetoothDataType\":[]}"), BluetoothReport{});
    for (const char* bad : {"", "[]", "{\"SPBluetoothDataType\":{}}", "nonsense"}) EXPECT_FALSE(BluetoothParser::parse(bad)) << bad;
}

TEST(IORegBatteryParser, LevelsByName) {
    const std::map<std::string, std::int64_t> expected{{"Kim's AirPods", 64}, {"Speaker", 56}, {"Trackpad", 80}, {"Same", 40}};
    EXPECT_EQ(IORegBatteryParser::parse(toolFixture("ioreg/battery.txt")), expected);
    EXPECT_TRUE(IORegBatteryParser::parse("not a property list").empty());
    EXPECT_EQ(IORegBatteryParser::parse("<dict><key>Name</key><string>Solo</string><key>BatteryPercent</key><integer>7</integer></dict>"),
              (std::map<std::string, std::int64_t>{{"Solo", 7}}));
}

TEST(BlueZParser, AdaptersAndPairedDevices) {
    const auto report = BlueZParser::parse(toolFixture("bluez/managed-objects.txt"));
    ASSERT_TRUE(report);
    EXPECT_EQ(report->poweredOn, true);  // one of two adapters is on
    const std::vector<BluetoothDevice> expected{
        {"Desk keyboard", true, "input-keyboard", 73, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"audio-headset", false, "audio-headset", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"Bluetooth device", false, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    EXPECT_EQ(report->devices, expected);
    // Neither an address nor an object path survives.
    const std::string encoded = coding::encode(*report).dump();
    for (const char* secret : {"11:22", "22-33", "44:55", "dev_", "/org/bluez"}) EXPECT_EQ(encoded.find(secret), std::string::npos) << secret;

    EXPECT_EQ(BlueZParser::parse(R"js({"type":"a{oa{sa{sv}}}","data":[{}]})js"), BluetoothReport{});
    for (const char* bad : {"", "{}", R"js({"type":"as","data":[{}]})js", R"js({"type":"a{oa{sa{sv}}}","data":[]})js"}) {
        EXPECT_FALSE(BlueZParser::parse(bad)) << bad;
    }
}

}  // namespace
}  // namespace vintrel
