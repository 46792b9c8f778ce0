/*
 * Rebuilds a tree from indented text and turns it into buses. buildTree takes the depth from the
 * column of the "+-o" marker, keeps the open entries on a stack and gives each kept property to
 * the entry on top. parse then picks the controllers, and devices converts what hangs below them.
 * An entry of a non-device class gets no USBDevice of its own; the devices beneath it move up to
 * the nearest device above, or to the bus. Filtering happens while reading, so the later steps see
 * kept properties only.
 */
#include "USBVeskKit/Parsing/IORegUSBParser.h"

#include <array>
#include <iterator>
#include <map>
#include <optional>

#include "VintrelCore/Utilities/LooseJSON.h"
#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelCore/Utilities/Regex.h"
#include "VintrelCore/Utilities/Text.h"
#include "VintrelCore/Utilities/ToolText.h"

namespace vintrel::IORegUSBParser {

namespace {

// One registry entry as read. The values in props are still text, with quotes removed, and are
// turned into numbers only when a device is built.
struct Node {
    std::size_t depth = 0;
    std::string name;
    std::optional<std::string> location;
    std::string className;
    std::string registryID;
    std::map<std::string, std::string> props;
    std::vector<Node> children;
};

// A property read in devices has to be listed here, or its lookup finds nothing.
constexpr std::array<std::string_view, 10> keptKeys{"USB Product Name", "kUSBProductString", "USB Vendor Name",
                                                    "kUSBVendorString", "idVendor",         "idProduct",
                                                    "UsbLinkSpeed",     "bcdUSB",           "bDeviceClass",
                                                    "locationID"};

bool isKept(const std::string& key) {
    // This test comes first and so outranks the list: a name with "serial" in it, in upper or
    // lower case, is refused even if it is added to keptKeys.
    if (text::lowercased(key).find("serial") != std::string::npos) return false;
    for (const auto kept : keptKeys) {
        if (key == kept) return true;
    }
    return false;
}

// USB allows seven tiers; the registry adds a few levels above them. Deeper
// entries cannot be real and are dropped, so no input can nest without bound.
constexpr std::size_t maxDepth = 64;

bool isDeviceClass(const std::string& className) { return className == "IOUSBHostDevice" || className == "IOUSBDevice"; }

// A quoted text without its quotes, or a whole decimal integer; nothing else is kept.
std::optional<std::string> stringValue(const std::string& raw) {
    // The size test keeps a lone quote mark from serving as both ends. Two quote marks alone give
    // an empty text, which firstNonEmpty later passes over.
    if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') return raw.substr(1, raw.size() - 2);
    if (toolText::decimal(raw)) return raw;
    return std::nullopt;
}

std::vector<Node> buildTree(std::string_view text) {
    static const Regex header =
        Regex::constant(R"re(\+-o (.*?)(?:@([0-9A-Fa-f]+))?\s+<class ([A-Za-z0-9_]+)(?:,\s+id (0x[0-9a-fA-F]+))?)re");
    static const Regex property = Regex::constant(R"re(^[ |]*"([^"]+)" = (.+?)\s*$)re");

    // The stack is the path from a root to the newest entry, with depths strictly rising. An entry
    // moves into its parent only when it is closed, and by then its own children are complete.
    std::vector<Node> stack;
    std::vector<Node> roots;
    auto closeTop = [&] {
        // The node leaves the stack before its target is chosen, so that stack.back() is then its
        // parent.
        Node node = std::move(stack.back());
        stack.pop_back();
        (stack.empty() ? roots : stack.back().children).push_back(std::move(node));
    };
    bool skipping = false;
    for (const std::string& line : toolText::split(text, '\n')) {
        const auto mark = line.find("+-o ");
        if (mark != std::string::npos) {
            if (const auto groups = header.groups(line)) {
                // A level is two columns wide, so a marker in column 4 means depth 2. With depths
                // 0, 1 and 2 open, a new entry at depth 1 closes the 2 and the 1 and becomes a
                // child of the 0.
                const std::size_t depth = mark / 2;
                // The property lines of a dropped entry have to go too, or they would land on the
                // last kept entry. Skipping lasts until a header within the limit.
                skipping = depth > maxDepth;
                if (skipping) continue;
                while (!stack.empty() && stack.back().depth >= depth) closeTop();
                Node node;
                node.depth = depth;
                node.name = text::trimmed((*groups)[1].value_or(""), text::TrimSet::spacesAndTabs);
                node.location = (*groups)[2];
                node.className = (*groups)[3].value_or("");
                // Without an id, "Mouse" at 14100000 becomes "Mouse@14100000", and without a
                // location "Mouse@".
                node.registryID = (*groups)[4] ? *(*groups)[4] : node.name + "@" + node.location.value_or("");
                stack.push_back(std::move(node));
                continue;
            }
        }
        // A line that holds the marker text but is no full header also gets here, since a property
        // value may contain that text. Properties ahead of the first entry have no owner and are
        // dropped.
        if (stack.empty() || skipping) continue;
        const auto groups = property.groups(line);
        if (!groups || !(*groups)[1] || !(*groups)[2]) continue;
        const std::string& key = *(*groups)[1];
        if (!isKept(key)) continue;
        if (auto value = stringValue(*(*groups)[2])) {
            // A repeated property replaces the earlier value; if the new one is of no kept form,
            // the old one is removed so that no stale figure stays.
            stack.back().props[key] = std::move(*value);
        } else {
            stack.back().props.erase(key);
        }
    }
    while (!stack.empty()) closeTop();
    return roots;
}

std::optional<std::string> prop(const Node& node, const char* key) {
    const auto found = node.props.find(key);
    if (found == node.props.end()) return std::nullopt;
    return found->second;
}

std::optional<std::string> firstNonEmpty(std::initializer_list<std::optional<std::string>> candidates) {
    for (const auto& candidate : candidates) {
        if (!candidate) continue;
        std::string trimmed = text::trimmed(*candidate);
        if (!trimmed.empty()) return trimmed;
    }
    return std::nullopt;
}

std::optional<std::int64_t> integerProp(const Node& node, const char* key) {
    const auto value = prop(node, key);
    return value ? toolText::decimal(*value) : std::nullopt;
}

// The second byte is the major number and the two low half-bytes are one digit each: 528 is 0x0210
// and gives "2.10". Higher bits are ignored.
std::string versionLabel(std::int64_t bcd) {
    const auto bits = static_cast<std::uint64_t>(bcd);
    return decimalText(static_cast<std::int64_t>((bits >> 8) & 0xFF)) + "." +
           decimalText(static_cast<std::int64_t>((bits >> 4) & 0xF)) + decimalText(static_cast<std::int64_t>(bits & 0xF));
}

// Returns the topmost devices at or below the node: the node itself with its subtree, or, if it is
// no device, those found beneath it in order. The recursion is bounded by maxDepth.
std::vector<USBDevice> devices(const Node& node) {
    std::vector<USBDevice> kids;
    for (const Node& child : node.children) {
        auto found = devices(child);
        kids.insert(kids.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    }
    if (!isDeviceClass(node.className)) return kids;
    USBDevice device;
    device.id = node.registryID;
    // The product strings come before the entry's own name; blank ones are passed over, which
    // keeps the name from being empty.
    device.name = firstNonEmpty({prop(node, "USB Product Name"), prop(node, "kUSBProductString"), node.name}).value_or("USB device");
    device.vendorName = firstNonEmpty({prop(node, "USB Vendor Name"), prop(node, "kUSBVendorString")});
    device.vendorID = integerProp(node, "idVendor");
    device.productID = integerProp(node, "idProduct");
    device.deviceClass = integerProp(node, "bDeviceClass");
    device.locationID = integerProp(node, "locationID");
    if (const auto speed = prop(node, "UsbLinkSpeed")) device.linkSpeedBitsPerSecond = LooseJSON::numberText(*speed);
    if (const auto bcd = integerProp(node, "bcdUSB")) device.declaredUSBVersion = versionLabel(*bcd);
    device.children = std::move(kids);
    return {std::move(device)};
}

// The bus is the first two hex digits of the location: "14100000" gives 1 * 16 + 4 = 20. A missing
// or shorter location gives no number.
std::optional<std::int64_t> busNumber(const std::optional<std::string>& location) {
    if (!location || location->size() < 2) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : location->substr(0, 2)) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

}  // namespace

std::vector<USBBus> parse(std::string_view text) {
    std::vector<const Node*> controllers;
    // The controller pointers lead into roots, which must not change until the buses are built.
    const std::vector<Node> roots = buildTree(text);
    for (const Node& root : roots) {
        // An entry at depth 0 is the root of the plane, so its children are the controllers. In
        // text that begins deeper, the top entries are the controllers themselves.
        if (root.depth == 0) {
            for (const Node& child : root.children) controllers.push_back(&child);
        } else {
            controllers.push_back(&root);
        }
    }
    std::vector<USBBus> buses;
    for (const Node* controller : controllers) {
        // A controller with nothing attached still gives a bus, with an empty device list.
        USBBus bus;
        bus.id = controller->registryID;
        bus.busNumber = busNumber(controller->location);
        bus.controllerClass = controller->className;
        for (const Node& child : controller->children) {
            auto found = devices(child);
            bus.devices.insert(bus.devices.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
        }
        buses.push_back(std::move(bus));
    }
    return buses;
}

}  // namespace vintrel::IORegUSBParser
