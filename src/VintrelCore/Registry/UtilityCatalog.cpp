/*
 * Holds the built-in list of tools and works out which of them are switched on for a user. The
 * list is built on first use and then shared by reference; the named accessors pick entries by
 * position, while info searches by id and hands out a copy. A UtilitySelection pairs its own copy
 * of a catalogue with a set of disabled ids, and isEnabled combines the two, so the list of
 * enabled tools follows the same rule as a single query. The set comes in through stored and goes
 * out through storageValue.
 */
#include "VintrelCore/Registry/UtilityCatalog.h"

#include <nlohmann/json.hpp>

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

namespace {

// One table serves both to_json and from_json, so the keys written and the keys read can't drift
// apart. The strings are the JSON format: renaming a C++ member leaves existing JSON readable,
// while changing a string here does not. A member added to UtilityInfo has to be added here as
// well, or neither direction will handle it, although the defaulted equality will compare it.
constexpr auto utilityFields = coding::fields(
    coding::member("id", &UtilityInfo::id), coding::member("name", &UtilityInfo::name),
    coding::member("question", &UtilityInfo::question), coding::member("tagline", &UtilityInfo::tagline),
    coding::member("summary", &UtilityInfo::summary), coding::member("icon", &UtilityInfo::icon),
    coding::member("category", &UtilityInfo::category), coding::member("availability", &UtilityInfo::availability),
    coding::member("reads", &UtilityInfo::reads), coding::member("permissions", &UtilityInfo::permissions));

// Each entry is filled by position, in the order UtilityInfo declares its members: id, name,
// question, tagline, summary, icon, category, availability, reads, permissions. The first six are
// all strings, so two of them swapped would still compile. The order of the entries matters too,
// because the named accessors below index into the result. It is not grouped by category:
// soundvesk is an everyday tool but follows the developer tool dnsvesk. Only batteryvesk is marked
// as coming soon.
std::vector<UtilityInfo> buildCatalog() {
    // The texts are raw strings that end only at a closing parenthesis followed by txt and a
    // quote, so they can hold plain quotes and parentheses without escapes. The vector copies its
    // entries out of the initializer list, whose elements are const and can't be moved from; all()
    // runs this once, so that cost is paid once.
    return {
    UtilityInfo{"portvesk", "PortVesk", R"txt(What is using port 3000?)txt",
                R"txt(See what's using your ports.)txt",
                R"txt(Lists listening TCP and UDP ports with the process behind each one, and frees a port by safely terminating its owner: graceful first, force kill only when you confirm.)txt",
                "network", UtilityCategory::everyday, UtilityAvailability::available,
                {R"txt(Listening sockets and the processes that own them, for your user account (via lsof))txt"},
                {R"txt(None to view. You can terminate only processes your user owns.)txt"}},
    UtilityInfo{"displayvesk", "DisplayVesk", R"txt(What display configuration am I actually running?)txt",
                R"txt(Know exactly how your displays are configured.)txt",
                R"txt(Shows each connected display's panel resolution, "looks like" resolution, refresh rate and scaling, plus anything else macOS reports about it, with one-click copy. Details macOS does not report are left out, never guessed.)txt",
                "display", UtilityCategory::everyday, UtilityAvailability::available,
                {R"txt(Display properties from macOS (via system_profiler), only while DisplayVesk is open)txt"},
                {R"txt(None)txt"}},
    UtilityInfo{"usbvesk", "USBVesk", R"txt(What is connected, and at what speed?)txt",
                R"txt(See what's connected to your Mac.)txt",
                R"txt(Lists connected USB devices as a tree with vendor and the link speed macOS reports, plus the status of your Thunderbolt / USB4 ports. Serial numbers are never read.)txt",
                "cable.connector", UtilityCategory::everyday, UtilityAvailability::available,
                {R"txt(USB devices from the I/O registry (ioreg) and Thunderbolt port status (system_profiler), only while USBVesk is open)txt", R"txt(Bluetooth devices (system_profiler) and battery levels macOS reports for them (system_profiler, and ioreg when it has none), never their addresses)txt"},
                {R"txt(None)txt"}},
    UtilityInfo{"netvesk", "NetVesk", R"txt(Is my network connection actually healthy?)txt",
                R"txt(Understand your network connection.)txt",
                R"txt(Shows your active interface, IP addresses, router and DNS servers, Wi-Fi signal details where macOS allows, and, only when you press Run checks, whether your router and DNS servers answer pings. Measured facts are kept apart from inference.)txt",
                "wifi", UtilityCategory::everyday, UtilityAvailability::available,
                {R"txt(Network configuration (route, scutil, networksetup) and Wi-Fi details (system_profiler) while NetVesk is open; pings to your router and DNS servers only when you press Run checks)txt"},
                {R"txt(None. macOS hides the Wi-Fi network name from apps without Location access, and Vintrel does not request it.)txt"}},
    UtilityInfo{"batteryvesk", "BatteryVesk", R"txt(What is my MacBook battery actually doing?)txt",
                R"txt(Understand your MacBook battery.)txt",
                R"txt(Shows charge, power source, charging state, cycle count and health indicators that macOS reports, without claiming precision it doesn't have.)txt",
                "battery.100", UtilityCategory::everyday, UtilityAvailability::comingSoon,
                {R"txt(Battery and power-source information from macOS power services)txt"},
                {R"txt(None)txt"}},
    UtilityInfo{"sleepvesk", "SleepVesk", R"txt(Why isn't my Mac sleeping?)txt",
                R"txt(Find out why your Mac isn't sleeping.)txt",
                R"txt(Read-only diagnostics: active sleep assertions and the processes behind them, plus recent wake times and reasons. Verified facts are kept apart from inference.)txt",
                "moon.zzz", UtilityCategory::everyday, UtilityAvailability::available,
                {R"txt(Power-management assertions and settings (pmset); the sleep/wake log only when you ask for it)txt"},
                {R"txt(None)txt"}},
    UtilityInfo{"memoryvesk", "MemoryVesk", R"txt(Is my Mac actually running out of memory?)txt",
                R"txt(See whether your Mac is short of memory.)txt",
                R"txt(Leads with memory pressure, the number that says whether your Mac is short of RAM, then shows how memory is split (app memory, wired, compressed, cached files, free), how much has been moved to disk, and which processes use the most. It explains the numbers instead of offering to "free" memory.)txt",
                "memorychip", UtilityCategory::everyday, UtilityAvailability::available,
                {R"txt(System memory statistics and memory pressure (host_statistics64 and sysctl), only while MemoryVesk is open; memory pressure once when the launcher opens)txt", R"txt(The memory footprint of processes your user can inspect (libproc), only while MemoryVesk is open)txt"},
                {R"txt(None. Other users' processes, including some macOS services, are not listed.)txt"}},
    UtilityInfo{"cpuvesk", "CPUVesk", R"txt(What is making my Mac slow or hot right now?)txt",
                R"txt(See how busy your CPU is, and what's keeping it busy.)txt",
                R"txt(Samples overall and per-core CPU use and the processes using the most CPU while it is open, and shows the load average and whether macOS reports it is slowing the CPU to cool down. Values are labelled as sampled, and sampling stops as soon as you leave it.)txt",
                "speedometer", UtilityCategory::everyday, UtilityAvailability::available,
                {R"txt(Per-core CPU load (host_processor_info), the load average and macOS's thermal state, only while CPUVesk is open; the load average and thermal state once when the launcher opens)txt", R"txt(CPU time of processes your user can inspect (libproc), only while CPUVesk is open)txt"},
                {R"txt(None. Other users' processes, including some macOS services, are not listed.)txt"}},
    UtilityInfo{"filelockvesk", "FileLockVesk", R"txt(What process is using this file?)txt",
                R"txt(Find what's holding a file open.)txt",
                R"txt(Choose a file or folder (or drop one in) and see which of your processes have it open, locked, or as their working directory. Ending a holder is optional and uses the same safe-termination checks as PortVesk; nothing is ever terminated by default.)txt",
                "lock.doc", UtilityCategory::developer, UtilityAvailability::available,
                {R"txt(Open files of processes owned by your user (via lsof), only for the path you choose, only when you scan)txt"},
                {R"txt(None to scan. Other users' processes are not listed, and you can terminate only processes your user owns.)txt"}},
    UtilityInfo{"processvesk", "ProcessVesk", R"txt(What exactly is this process?)txt",
                R"txt(Inspect a process and its relationships.)txt",
                R"txt(Shows how a process was launched, its parent, user, start time, command line, CPU and memory, the listening ports of your own processes, and its children. Ending a process is optional and uses the same safe-termination checks as PortVesk. Deliberately not an Activity Monitor replacement.)txt",
                "cpu", UtilityCategory::developer, UtilityAvailability::available,
                {R"txt(The process list (ps); a process's command line and listening ports only when you open it)txt"},
                {R"txt(None to inspect. Some details are unavailable for other users' processes, and you can terminate only processes your user owns.)txt"}},
    UtilityInfo{"diskvesk", "DiskVesk", R"txt(Which app is using my disk right now?)txt",
                R"txt(See which processes are hitting your disk, and how full each drive is.)txt",
                R"txt(Shows how full each local drive is, including the space macOS can free by itself, and samples per-process disk reads and writes while it is open, clearly labelled as sampled. It stops as soon as you leave it.)txt",
                "internaldrive", UtilityCategory::developer, UtilityAvailability::available,
                {R"txt(Capacity and free space of local drives (the mount table and Foundation volume information), only while DiskVesk is open)txt", R"txt(Per-process disk I/O counters (libproc) for processes your user can inspect, only while DiskVesk is open)txt"},
                {R"txt(None. Other users' processes are not shown, and DiskVesk never looks inside your folders.)txt"}},
    UtilityInfo{"envvesk", "EnvVesk", R"txt(What environment variables does this environment see?)txt",
                R"txt(Inspect and search environment variables.)txt",
                R"txt(Search variables, inspect PATH and copy NAME=value. Variables are labelled by where they come from, so a per-process value is never presented as global.)txt",
                "terminal", UtilityCategory::developer, UtilityAvailability::available,
                {R"txt(Vintrel's own environment and, where macOS permits, the environment of one process whose PID you enter)txt"},
                {R"txt(None. Values are shown on screen only and never logged.)txt"}},
    UtilityInfo{"dnsvesk", "DNSVesk", R"txt(Which DNS servers is my Mac using, and do they respond?)txt",
                R"txt(Inspect DNS configuration and resolver behavior.)txt",
                R"txt(Read-only view of the active interface, resolver configuration and DNS servers, with lookup latency measured on request. It never changes DNS settings.)txt",
                "server.rack", UtilityCategory::developer, UtilityAvailability::available,
                {R"txt(The system resolver configuration (scutil --dns); DNS lookups only when you press Run lookup)txt"},
                {R"txt(None)txt"}},
    UtilityInfo{"soundvesk", "SoundVesk", R"txt(Why is my audio going to the wrong place?)txt",
                R"txt(See your audio devices and control the default output.)txt",
                R"txt(Lists your audio input and output devices with the current defaults, connection type, sample rate and channels. You can pick a default device, and on the default output device move a volume slider and mute it when the device allows it. It never records or listens to audio, and values a device doesn't report are shown as unavailable.)txt",
                "speaker.wave.2", UtilityCategory::everyday, UtilityAvailability::available,
                {R"txt(Audio device properties from Core Audio (names, connection, formats, volume and mute); device changes while SoundVesk is open)txt"},
                {R"txt(None. SoundVesk never opens an audio stream, so macOS never asks for Microphone access.)txt"}},
    UtilityInfo{"updatevesk", "UpdateVesk", R"txt(What updates are available?)txt",
                R"txt(See macOS, Homebrew and npm updates.)txt",
                R"txt(Shows your macOS version and build and the updates macOS lists (from its own record, or when you press Check now and it asks Apple's update servers), with a button that opens Software Update. When you press Check it also lists outdated Homebrew packages and outdated global npm packages, and can update one npm package after you confirm. It never installs macOS or Homebrew updates and never claims your Mac is up to date.)txt",
                "arrow.triangle.2.circlepath", UtilityCategory::everyday, UtilityAvailability::available,
                {R"txt(The macOS version and build; macOS's own Software Update record (/Library/Preferences/com.apple.SoftwareUpdate.plist); `softwareupdate --list` only when you press Check now, which asks Apple's update servers; `brew outdated` (read-only, no brew update) only when you press Check; `npm outdated -g` only when you press Check, which asks the npm registry; `npm install -g <package>@latest` only for the one package you press Update on and confirm)txt"},
                {R"txt(None. macOS and Homebrew updates are never installed from Vintrel, and npm is never run with elevated rights.)txt"}},
    UtilityInfo{"gpuvesk", "GPUVesk", R"txt(How busy are my GPU and Neural Engine, and who is using them?)txt",
                R"txt(See GPU load, GPU memory and Neural Engine activity.)txt",
                R"txt(Shows how busy the GPU is and how much memory it is using, as its driver reports it, which processes have the GPU open and how much GPU time each used, and on Apple silicon the power the CPU, GPU and Neural Engine draw. macOS reports no Neural Engine utilization to apps, so its power draw is shown instead, labelled as such.)txt",
                "cpu.fill", UtilityCategory::everyday, UtilityAvailability::available,
                {R"txt(GPU statistics and GPU clients from the I/O registry (ioreg), only while GPUVesk is open)txt", R"txt(On Apple silicon, macOS's energy counters (IOReport, an undocumented interface loaded only if present), only while GPUVesk is open)txt"},
                {R"txt(None. No administrator rights are needed or asked for.)txt"}},
    UtilityInfo{"containervesk", "ContainerVesk", R"txt(Which containers and VMs are running, and what are they costing me?)txt",
                R"txt(See your containers and VMs, their ports and what they use.)txt",
                R"txt(Lists Docker and Podman containers with their published ports, Compose project, CPU and memory, and lets you start, stop, restart, pause or remove one after checking it is still the same container. It also lists Lima, Colima, Tart and Parallels virtual machines, and the hypervisor processes running on your Mac with the CPU and memory macOS counts for them.)txt",
                "shippingbox", UtilityCategory::developer, UtilityAvailability::available,
                {R"txt(Containers and their resource use from the docker and podman tools you have installed (ps and stats), only while ContainerVesk is open)txt", R"txt(Virtual machines from limactl, colima, tart and prlctl when installed, only while ContainerVesk is open)txt", R"txt(CPU time and memory of hypervisor processes your user can inspect (libproc), only while ContainerVesk is open)txt", R"txt(A container's last log lines only when you ask for them)txt"},
                {R"txt(None. Actions run the engine's own start, stop, restart, pause, unpause or rm command as your user, after you confirm; rm never removes volumes or images.)txt"}},
    UtilityInfo{"modelvesk", "ModelVesk", R"txt(Which local LLMs are loaded, and how much memory and GPU are they using?)txt",
                R"txt(See your local LLM runners and the models they have loaded.)txt",
                R"txt(Finds Ollama, LM Studio, MLX, llama.cpp and llamafile processes, shows which models they have loaded, and how much memory, CPU and GPU each runner uses. Loaded models come from the runner's own local API where it has one (Ollama, LM Studio) and from its command line otherwise.)txt",
                "brain", UtilityCategory::developer, UtilityAvailability::available,
                {R"txt(The process list (ps), only while ModelVesk is open; of a runner's command line only the model argument is used, never shown or stored)txt", R"txt(Memory and CPU time of runner processes your user can inspect (libproc), and their GPU time (ioreg))txt", R"txt(Ollama's and LM Studio's local APIs on 127.0.0.1 (ports 11434 and 1234) while their processes run; nothing leaves your Mac)txt"},
                {R"txt(None)txt"}},
    };
}

}  // namespace

// The JSON library finds this function and the next by argument-dependent lookup, so they have to
// stay in the namespace of UtilityInfo and outside the unnamed one.
void to_json(nlohmann::json& json, const UtilityInfo& value) { coding::encodeFields(json, value, utilityFields); }
// Fills an object that already exists. The library's usual get call first default-constructs a
// UtilityInfo, which works because category and availability have default values and the other
// members start out empty.
void from_json(const nlohmann::json& json, UtilityInfo& value) { coding::decodeFields(json, value, utilityFields); }

const std::vector<UtilityInfo>& UtilityCatalog::all() {
    // A local static is built on the first call, and the language makes that safe when several
    // threads arrive at once. It also lets code that runs during start-up ask for the catalogue
    // without depending on the order in which globals are initialized. The vector is const from
    // then on, so references to its entries hold until the program shuts down.
    static const std::vector<UtilityInfo> catalog = buildCatalog();
    return catalog;
}

// Compares case-sensitively, so "portvesk" finds an entry and "PortVesk" does not. The result is a
// copy, which the caller may change without touching the shared list. An empty id matches nothing,
// since no entry has one.
std::optional<UtilityInfo> UtilityCatalog::info(std::string_view id) {
    for (const UtilityInfo& entry : all()) {
        if (entry.id == id) return entry;
    }
    return std::nullopt;
}

// These accessors tie a name to a position in buildCatalog, with no check that the two agree.
// Inserting an entry at index 6, for example, would make memoryVesk() return the new entry and
// cpuVesk() the one for memoryvesk, with no compile error. Append new entries at the end, or
// renumber each accessor after the insertion point. The returned references point into the shared
// list and need no copy.
const UtilityInfo& UtilityCatalog::portVesk() { return all()[0]; }
const UtilityInfo& UtilityCatalog::displayVesk() { return all()[1]; }
const UtilityInfo& UtilityCatalog::usbVesk() { return all()[2]; }
const UtilityInfo& UtilityCatalog::netVesk() { return all()[3]; }
const UtilityInfo& UtilityCatalog::batteryVesk() { return all()[4]; }
const UtilityInfo& UtilityCatalog::sleepVesk() { return all()[5]; }
const UtilityInfo& UtilityCatalog::memoryVesk() { return all()[6]; }
const UtilityInfo& UtilityCatalog::cpuVesk() { return all()[7]; }
// Position 8 is the first developer tool in the list; the numbers simply continue across the
// change of category.
const UtilityInfo& UtilityCatalog::fileLockVesk() { return all()[8]; }
const UtilityInfo& UtilityCatalog::processVesk() { return all()[9]; }
const UtilityInfo& UtilityCatalog::diskVesk() { return all()[10]; }
const UtilityInfo& UtilityCatalog::envVesk() { return all()[11]; }
const UtilityInfo& UtilityCatalog::dnsVesk() { return all()[12]; }
const UtilityInfo& UtilityCatalog::soundVesk() { return all()[13]; }
const UtilityInfo& UtilityCatalog::updateVesk() { return all()[14]; }
const UtilityInfo& UtilityCatalog::gpuVesk() { return all()[15]; }
const UtilityInfo& UtilityCatalog::containerVesk() { return all()[16]; }
// Index 17 is the last of the 18 entries. operator[] does no bounds check, so taking an entry out
// of the list without renumbering would make this read past the end.
const UtilityInfo& UtilityCatalog::modelVesk() { return all()[17]; }
// An absent list and an empty one give the same selection, with nothing disabled. Ids are not
// checked against the catalogue here, so one that it lacks survives a load and a save. Duplicates
// collapse in the set: portvesk, portvesk, oldtool becomes oldtool and portvesk, which is also
// what storageValue then returns.
UtilitySelection UtilitySelection::stored(const std::optional<std::vector<std::string>>& storedDisabled,
                                          std::vector<UtilityInfo> catalog) {
    std::set<std::string> disabled;
    if (storedDisabled) disabled.insert(storedDisabled->begin(), storedDisabled->end());
    // Both arguments are local to this call, so they are moved on and the catalogue's texts are
    // not copied a second time.
    return UtilitySelection(std::move(disabled), std::move(catalog));
}

// Searches the selection's own catalogue and not the built-in one, so a selection made with a
// different list answers for that list. The pointer refers to an element of catalog_, which no
// method here changes; it stays valid until the selection is destroyed, moved from or assigned to.
// Callers have to test for null, the answer to an unknown id.
const UtilityInfo* UtilitySelection::find(std::string_view id) const {
    for (const UtilityInfo& entry : catalog_) {
        if (entry.id == id) return &entry;
    }
    return nullptr;
}

bool UtilitySelection::isEnabled(std::string_view id) const {
    const UtilityInfo* entry = find(id);
    // The null test comes first because the next condition dereferences the entry. With the
    // built-in list and only dnsvesk disabled, portvesk is enabled, dnsvesk is not, batteryvesk is
    // not because it is coming soon, and an unknown id is not because find returns null. The id is
    // turned into a std::string because a set with the default comparison can't be searched by
    // string_view.
    return entry != nullptr && entry->isAvailable() && !disabled_.contains(std::string(id));
}

// True means that the request was accepted, not that anything changed: disabling a tool that is
// already disabled also answers true.
bool UtilitySelection::setEnabled(std::string_view id, bool enabled) {
    const UtilityInfo* entry = find(id);
    // This refusal comes before the set is touched, so an id loaded from storage for a tool that
    // is coming soon stays in the set. If that tool later becomes available, it starts out
    // disabled.
    if (entry == nullptr || !entry->isAvailable()) return false;
    if (enabled) {
        // Being enabled is stored as absence from the set, so a tool newly added to the catalogue
        // is on until someone turns it off. Erasing an id that isn't there does nothing.
        disabled_.erase(std::string(id));
    } else {
        disabled_.insert(std::string(id));
    }
    return true;
}

// Returns copies in catalogue order, whatever the order in which tools were switched on or off.
// enabledCount in the header calls this and takes the size, so even a plain count copies the texts
// of the enabled tools.
std::vector<UtilityInfo> UtilitySelection::enabledUtilities() const {
    std::vector<UtilityInfo> enabled;
    for (const UtilityInfo& entry : catalog_) {
        // Each call searches the catalogue again from the start. For the 18 built-in entries that
        // is 171 id comparisons in all, which is small, but the work grows with the square of the
        // list's length.
        if (isEnabled(entry.id)) enabled.push_back(entry);
    }
    return enabled;
}

// Ignores the disabled set, so this is the upper limit for enabledCount when the ids are distinct.
// The built-in list gives 17, since one of its 18 entries is coming soon; with portvesk and
// dnsvesk disabled, enabledCount is 15 and this stays at 17.
std::size_t UtilitySelection::availableCount() const {
    std::size_t count = 0;
    for (const UtilityInfo& entry : catalog_) count += entry.isAvailable() ? 1 : 0;
    return count;
}

// The set iterates in sorted order, so equal selections give identical lists whatever the order of
// the user's changes. With nothing disabled the result is an empty list, which stored reads back
// as the same state. Passing the result to stored with the same catalogue gives an equal
// selection.
std::vector<std::string> UtilitySelection::storageValue() const { return {disabled_.begin(), disabled_.end()}; }

}  // namespace vintrel
