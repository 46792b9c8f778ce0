#pragma once

#include <array>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "RemoteConsoleKit/Fleet/MacGroups.h"
#include "VintrelCore/Utilities/Base64.h"
#include "VintrelCore/Utilities/RawValues.h"
#include "VintrelCore/Utilities/Uuid.h"

namespace vintrel {

// The screen the window shows; `mac` carries the Mac's id.
struct Route {
    enum class Kind { overview, macs, mac, alerts, activity, logs, account, settings };

    Kind kind = Kind::overview;
    Bytes macID;  // only for `mac`

    static Route of(Kind kind) { return Route{kind, {}}; }
    static Route mac(Bytes id) { return Route{Kind::mac, std::move(id)}; }
    bool showsMac(const Bytes& id) const { return kind == Kind::mac && macID == id; }

    friend bool operator==(const Route&, const Route&) = default;
};

// The tabs of a Mac's page.
enum class DetailTab { dashboard, history, vesks, device, management };

template <>
struct RawValues<DetailTab> {
    static constexpr CaseTable<DetailTab, 5> table{{
        {DetailTab::dashboard, "Dashboard"},
        {DetailTab::history, "History"},
        {DetailTab::vesks, "Vesks"},
        {DetailTab::device, "Device"},
        {DetailTab::management, "Management"},
    }};
};

// The diagnostic panels of a Mac's page, in the order they are listed.
enum class VeskKind { cpu, gpu, memory, disk, network, dns, ports, processes, sleep, containers, models, bluetooth };

template <>
struct RawValues<VeskKind> {
    static constexpr CaseTable<VeskKind, 12> table{{
        {VeskKind::cpu, "CPU"},
        {VeskKind::gpu, "GPU"},
        {VeskKind::memory, "Memory"},
        {VeskKind::disk, "Disk"},
        {VeskKind::network, "Network"},
        {VeskKind::dns, "DNS"},
        {VeskKind::ports, "Ports"},
        {VeskKind::processes, "Processes"},
        {VeskKind::sleep, "Sleep"},
        {VeskKind::containers, "Containers"},
        {VeskKind::models, "Models"},
        {VeskKind::bluetooth, "Bluetooth"},
    }};
};

inline constexpr std::array<DetailTab, 5> allDetailTabs{DetailTab::dashboard, DetailTab::history, DetailTab::vesks,
                                                         DetailTab::device, DetailTab::management};
inline constexpr std::array<VeskKind, 12> allVeskKinds{
    VeskKind::cpu,   VeskKind::gpu,       VeskKind::memory,    VeskKind::disk,       VeskKind::network, VeskKind::dns,
    VeskKind::ports, VeskKind::processes, VeskKind::sleep,     VeskKind::containers, VeskKind::models,  VeskKind::bluetooth};

namespace Vesk {
// The symbol image of the panel.
std::string_view symbol(VeskKind kind);
// The name of the panel's diagnostic kit.
std::string_view veskName(VeskKind kind);
// The question the panel answers.
std::string_view question(VeskKind kind);
}  // namespace Vesk

// Opens the SSH sheet or the port tunnels sheet for one Mac; a new request
// shows a new sheet.
struct SSHRequest {
    Uuid id;
    Bytes macID;

    friend bool operator==(const SSHRequest&, const SSHRequest&) = default;
};

// Opens the sheet that creates a group (moving the given Macs into it) or
// renames one.
struct GroupEditor {
    struct Create {
        std::vector<Bytes> moving;
        friend bool operator==(const Create&, const Create&) = default;
    };
    struct Rename {
        MacGroup group;
        friend bool operator==(const Rename&, const Rename&) = default;
    };

    Uuid id;
    std::variant<Create, Rename> mode;

    friend bool operator==(const GroupEditor&, const GroupEditor&) = default;
};

// One entry of a "Move to Group" menu.
struct MacMenuChoice {
    Bytes id;
    std::string label;

    friend bool operator==(const MacMenuChoice&, const MacMenuChoice&) = default;
};

}  // namespace vintrel
