#include "VintrelRemote/App/Console/ConsoleNavigation.h"

namespace vintrel::Vesk {

namespace {

struct VeskTexts {
    std::string_view symbol;
    std::string_view veskName;
    std::string_view question;
};

// In the order of VeskKind.
constexpr std::array<VeskTexts, 12> veskTexts{{
    {"cpu", "CPUVesk", "What is making this Mac slow or hot right now?"},
    {"cpu.fill", "GPUVesk", "How busy are its GPU and Neural Engine?"},
    {"memorychip", "MemoryVesk", "Is this Mac actually running out of memory?"},
    {"internaldrive", "DiskVesk", "How full are its disks, and what is writing to them?"},
    {"network", "NetVesk", "Is its network connection healthy?"},
    {"globe", "DNSVesk", "Which DNS servers is it using, and do they respond?"},
    {"point.3.connected.trianglepath.dotted", "PortVesk", "What is listening on which port?"},
    {"list.bullet.rectangle", "ProcessVesk", "What exactly is running?"},
    {"moon.zzz", "SleepVesk", "Why isn't it sleeping?"},
    {"shippingbox", "ContainerVesk", "Which containers and VMs are running, and what do they cost?"},
    {"brain", "ModelVesk", "Which local LLMs are loaded, and what do they use?"},
    {"dot.radiowaves.left.and.right", "USBVesk", "What is connected over Bluetooth, and how charged is it?"},
}};

const VeskTexts& textsOf(VeskKind kind) { return veskTexts[static_cast<std::size_t>(kind)]; }

}  // namespace

std::string_view symbol(VeskKind kind) { return textsOf(kind).symbol; }
std::string_view veskName(VeskKind kind) { return textsOf(kind).veskName; }
std::string_view question(VeskKind kind) { return textsOf(kind).question; }

}  // namespace vintrel::Vesk
