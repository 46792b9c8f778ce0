#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "USBVeskKit/Models/USBModels.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {
namespace {

USBDevice named(std::string name, std::vector<USBDevice> children = {}) {
    USBDevice device;
    device.id = name;
    device.name = std::move(name);
    device.children = std::move(children);
    return device;
}

TEST(USBSpeed, Labels) {
    const std::pair<double, const char*> cases[] = {
        {480e6, "480 Mb/s"}, {12e6, "12 Mb/s"},     {1.5e6, "1.5 Mb/s"},          {5e9, "5 Gb/s"},
        {10e9, "10 Gb/s"},   {0, "0 Mb/s"},         {1e9, "1 Gb/s"},              {999999999, "1000.0 Mb/s"},
        {2.5e9, "2.5 Gb/s"}, {1e30, "1000000000000000000000.0 Gb/s"},
    };
    for (const auto& [speed, label] : cases) EXPECT_EQ(USBSpeed::label(speed), label) << speed;
}

TEST(USBClass, Labels) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "Defined per interface"}, {3, "Human interface"},  {9, "Hub"},     {224, "Wireless controller"},
        {239, "Miscellaneous"},       {255, "Vendor specific"}, {4, "Class 4"}, {17, "Class 17"},
    };
    for (const auto& [code, label] : cases) EXPECT_EQ(USBClass::label(code), label);
}

TEST(USBDevice, DerivedTexts) {
    USBDevice device = named("Magic Keyboard");
    EXPECT_EQ(device.copyText(), "Device: Magic Keyboard");
    EXPECT_FALSE(device.isHub());
    device.vendorID = 1452;
    EXPECT_EQ(device.vendorProductLabel(), std::nullopt);
    device.productID = 591;
    EXPECT_EQ(device.vendorProductLabel(), "0x05AC:0x024F");
    device.vendorName = "Apple Inc.";
    device.linkSpeedBitsPerSecond = 12e6;
    device.declaredUSBVersion = "2.00";
    device.deviceClass = 9;
    EXPECT_TRUE(device.isHub());
    device.children = {named("child")};
    EXPECT_EQ(device.copyText(),
              "Device: Magic Keyboard\nVendor: Apple Inc.\nVendor:product ID: 0x05AC:0x024F\nLink speed: 12 Mb/s\n"
              "Declared USB version: 2.00\nDevice class: Hub");
    USBDevice wide = named("wide");
    wide.vendorID = 70000;
    wide.productID = 5;
    EXPECT_EQ(wide.vendorProductLabel(), "0x11170:0x0005");
}

TEST(USBSnapshot, TreesFlattenDepthFirst) {
    USBBus bus{"bus", std::nullopt, "XHCI", {named("hub", {named("first"), named("second")}), named("other")}};
    EXPECT_EQ(bus.title(), "USB bus");
    EXPECT_EQ(bus.deviceCount(), 4u);
    bus.busNumber = 20;
    EXPECT_EQ(bus.title(), "USB bus 20");
    const USBSnapshot snapshot{{bus}, {}, std::nullopt};
    std::vector<std::string> order;
    for (const USBDevice& device : snapshot.allDevices()) order.push_back(device.name);
    EXPECT_EQ(order, (std::vector<std::string>{"hub", "first", "second", "other"}));
    EXPECT_EQ(USBSnapshot{}.deviceCount(), 0u);
}

TEST(USBSnapshot, Coding) {
    USBDevice device = named("Drive", {named("Inner")});
    device.linkSpeedBitsPerSecond = 5e9;
    const USBSnapshot snapshot{{USBBus{"0x1", 1, "XHCI", {device}}},
                               {ThunderboltPort{"0-receptacle_1_tag", "Thunderbolt / USB4 bus 0", "1", std::nullopt,
                                                "Connected", true, {"Dock"}}},
                               std::nullopt};
    const auto json = coding::encode(snapshot);
    EXPECT_FALSE(json.contains("thunderboltNote"));
    EXPECT_FALSE(json["buses"][0]["devices"][0].contains("vendorName"));
    EXPECT_EQ(json["buses"][0]["devices"][0]["children"][0]["children"], nlohmann::json::array());
    EXPECT_EQ(coding::decode<USBSnapshot>(json), snapshot);

    auto withoutChildren = json;
    withoutChildren["buses"][0]["devices"][0].erase("children");
    EXPECT_ANY_THROW(coding::decode<USBSnapshot>(withoutChildren));
}

}  // namespace
}  // namespace vintrel
