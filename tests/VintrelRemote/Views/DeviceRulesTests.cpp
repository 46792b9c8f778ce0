/*
 * Checks the rows of text a Mac's device screen shows, by feeding hand-built capabilities, vitals,
 * GPU snapshots and pairing records to the rule functions and comparing labels, values and marks.
 * A shared builder makes one fully filled Mac, and the tests then take fields away to see where a
 * dash, a zero or a fallback appears. Two lookup helpers find rows by label, while whole-vector
 * comparisons also fix the order of the rows. Age and uptime are measured from one constant
 * moment, and the tests that spell out a formatted date run under a fixed locale and time zone.
 */
#include <gtest/gtest.h>

#include "../../support/LocalClockScope.h"
#include "VintrelRemote/Views/MacDetailView/DeviceRules.h"
#include "VintrelRemote/Views/Theme/Format.h"

namespace vintrel {
namespace {
// Named apart: the unity build puts this file beside other rules tests.
namespace devicetab {

using namespace DeviceRules;

// Stands for a value that is not known. Expectations compare against it to tell "no reading" from
// a real zero.
const std::string dash = "\u2014";

}  // namespace devicetab
}  // namespace

namespace DeviceRules {
// Readable failures: the row as its label, value and marks.
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.label << ": " << row.value << (row.mono ? " (mono)" : "") << (row.dot ? " (dot)" : "");
}
}  // namespace DeviceRules

namespace {
namespace devicetab {

using namespace DeviceRules;

// A constant in place of the system clock, so uptimes and ages come out the same on each run.
const Date now{800'000'000};

// Dates in American English on UTC, whatever the machine's settings.
class DeviceTexts : public ::testing::Test {
protected:
    // A member rather than a local, so the settings are in place before the test body runs and
    // last until the fixture is destroyed.
    testing::LocalClockScope clock_{"en_US", "UTC"};
};

// Builds a Mac with the fields these rows read filled in, leaving the model to the caller. Tests
// that need a gap reset single fields on the returned copy.
Capabilities capabilitiesWith(std::optional<std::string> model) {
    Capabilities capabilities;
    capabilities.agentVersion = "2.4.0";
    capabilities.device.computerName = "Studio";
    capabilities.device.localHostName = "studio";
    capabilities.device.modelIdentifier = std::move(model);
    capabilities.device.macOSVersion = "14.5";
    // 3 days and 4 hours are 273,600 seconds before now, which the uptime row must show as "3d
    // 4h".
    capabilities.device.bootTime = now.adding(-(3 * 86'400 + 4 * 3'600));
    // The number of entries matters, not just their kinds: the pairing rows count them and expect
    // "3".
    capabilities.operations = {Operation::gpu, Operation::diskIO, Operation::processes};
    return capabilities;
}

// Returns the value of the first row with this label. A missing row records a failure without
// stopping the test, and the empty string returned then usually fails the caller's comparison as
// well.
std::string valueOf(const std::vector<Row>& rows, const std::string& label) {
    for (const auto& row : rows)
        if (row.label == label) return row.value;
    ADD_FAILURE() << "no row " << label;
    return {};
}

// The pointer leads into the caller's vector, so that vector must outlive it; passing a temporary
// would leave it dangling. It is null when no row has the label.
const Row* rowOf(const std::vector<Row>& rows, const std::string& label) {
    for (const auto& row : rows)
        if (row.label == label) return &row;
    return nullptr;
}

TEST(DeviceModelText, FriendlyNameAndIdentifierEachOnce) {
    // A missing identifier and an empty one must read alike, so a Mac that sends "" does not leave
    // the row blank.
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {"MacBookPro18,3", "MacBook Pro \u00B7 MacBookPro18,3"},
        {"Macmini9,1", "Mac mini \u00B7 Macmini9,1"},
        // An identifier the name table hands back unchanged shows once.
        {"VirtualMac2,1", "VirtualMac2,1"},
        {std::nullopt, dash},
        {"", dash},
    };
    for (const auto& [identifier, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(modelText(capabilitiesWith(identifier)), text);
    }
    // With no capabilities at all there is no identifier to look up, and the result is the same
    // dash.
    EXPECT_EQ(modelText(std::nullopt), dash);
}

TEST(DeviceGPULabel, NamesWithCoreCountsJoinedByCommas) {
    // The second GPU has no core count, so its part ends after the name instead of claiming 0
    // cores.
    GPUSnapshot two{.gpus = {GPUInfo{.name = "Apple M2", .coreCount = 8}, GPUInfo{.name = "Radeon Pro"}}};
    EXPECT_EQ(gpuLabel(two), "Apple M2 \u00B7 8 cores, Radeon Pro");
    // A snapshot that lists no GPU and a snapshot that never came give the same text.
    EXPECT_EQ(gpuLabel(GPUSnapshot{}), dash);
    EXPECT_EQ(gpuLabel(std::nullopt), dash);
}

TEST(DeviceRouteText, RouteWithLatencyAndTheWaysInWhileNotConnected) {
    struct Case {
        std::optional<ConnectionRoute> route;
        std::optional<double> latency;
        bool claimed;
        std::string text;
    };
    // Latency is held in seconds and shown in whole milliseconds: 0.0125 s is 12.5 ms and rounds
    // up to 13, while 0.0004 s is 0.4 ms and still shows as "0 ms" rather than being left out.
    // Without a route, the last argument decides whether the relay is offered as a way in.
    const Case cases[] = {
        {ConnectionRoute::localNetwork, 0.0125, false, "Local network (Bonjour) \u00B7 13 ms"},
        {ConnectionRoute::localNetwork, 0.0004, false, "Local network (Bonjour) \u00B7 0 ms"},
        {ConnectionRoute::relay, 0.14, true, "Relay, from anywhere \u00B7 140 ms"},
        {ConnectionRoute::relay, std::nullopt, true, "Relay, from anywhere"},
        // No connection: no latency part, whatever latency is still held.
        {std::nullopt, 0.02, true, "Local network, or the relay from anywhere"},
        {std::nullopt, 0.02, false, "Local network (Bonjour)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(routeText(c.route, c.latency, c.claimed), c.text);
    }
}

TEST_F(DeviceTexts, SystemRowsFromTheCapabilitiesOrDashes) {
    const auto rows = systemRows(capabilitiesWith("Macmini9,1"), now);
    ASSERT_EQ(rows.size(), 6u);
    // The comparison covers the order of the rows and the mono mark on the hostname, which also
    // gains ".local" on the way.
    const std::vector<Row> expected{
        {"Computer name", "Studio"},
        {"Model", "Mac mini \u00B7 Macmini9,1"},
        {"macOS", "macOS 14.5"},
        {"Local hostname", "studio.local", true},
        {"Uptime", "3d 4h"},
        {"Started", Format::dateTime(now.adding(-(3 * 86'400 + 4 * 3'600)))},
    };
    EXPECT_EQ(rows, expected);
    // The "Started" expectation above is built with the same formatter, so a wrong format could
    // agree with itself. This literal pins the format down, including the narrow no-break space
    // before PM.
    EXPECT_EQ(Format::dateTime(Date::fromUnix(1'749'138'000)), "Jun 5, 2025, 3:40\u202FPM");

    for (const auto& row : systemRows(std::nullopt, now)) EXPECT_EQ(row.value, dash) << row.label;

    Capabilities skewed = capabilitiesWith("Macmini9,1");
    // A boot time ten minutes ahead of now, as from a Mac whose clock runs fast, must give the
    // shortest uptime and not a negative one.
    skewed.device.bootTime = now.adding(600);
    skewed.device.computerName.reset();
    skewed.device.localHostName.reset();
    const auto odd = systemRows(skewed, now);
    EXPECT_EQ(valueOf(odd, "Uptime"), "<1m");
    EXPECT_EQ(valueOf(odd, "Computer name"), dash);
    EXPECT_EQ(valueOf(odd, "Local hostname"), dash);
    // Without a boot time there is nothing to format, so the start row falls back to the dash too.
    skewed.device.bootTime.reset();
    EXPECT_EQ(valueOf(systemRows(skewed, now), "Started"), dash);
}

TEST(DeviceHardware, RowsFromTopologyVitalsAndGPU) {
    const CPUTopology topology{.chip = "Apple M2 Max", .logicalCores = 12,
                               .groups = {{"Performance", 8}, {"Efficiency", 4}}};
    MacVitals vitals = MacVitals::empty(now);
    // Memory is counted in binary units, so 32 shifted by 30 reads "32.0 GB", while the disk's
    // 994,000,000,000 bytes read "994 GB" in decimal units. The ull suffix keeps the shift from
    // overflowing an int.
    vitals.memoryStats = MemoryStats{.physicalBytes = 32ull << 30};
    VolumeCapacity disk{.name = "Macintosh HD", .path = "/", .totalBytes = 994'000'000'000};
    vitals.disk = disk;
    // Three entries for the same disk still count as 3: the row gives the length of the list and
    // does not merge duplicates.
    vitals.volumes = {disk, disk, disk};
    const GPUSnapshot gpu{.gpus = {GPUInfo{.name = "Apple M2 Max", .coreCount = 38}}};
    const std::vector<Row> expected{
        {"Chip", "Apple M2 Max"},
        {"Cores", "8 performance \u00B7 4 efficiency"},
        {"Memory", "32.0 GB"},
        {"Startup disk", "Macintosh HD \u00B7 994 GB"},
        {"Volumes", "3"},
        {"GPU", "Apple M2 Max \u00B7 38 cores"},
    };
    EXPECT_EQ(hardwareRows(topology, vitals, gpu), expected);

    // Vitals without statistics or volumes: "Volumes" counts 0, the rest dash.
    const auto bare = hardwareRows(std::nullopt, MacVitals::empty(now), std::nullopt);
    for (const char* label : {"Chip", "Cores", "Memory", "Startup disk", "GPU"}) EXPECT_EQ(valueOf(bare, label), dash);
    EXPECT_EQ(valueOf(bare, "Volumes"), "0");
    // No reading at all: "Volumes" is a dash, never 0.
    EXPECT_EQ(valueOf(hardwareRows(std::nullopt, std::nullopt, std::nullopt), "Volumes"), dash);
    // Hardware rows are plain text, so a monospaced value or a coloured dot among them is a
    // mistake.
    for (const auto& row : hardwareRows(topology, vitals, gpu)) EXPECT_FALSE(row.mono || row.dot) << row.label;
}

TEST(DeviceConnection, StatusRouteActionsAndLastSeen) {
    PairedMac mac;
    mac.workspaceID = "ws-1";
    struct Case {
        std::string name;
        DeviceRules::Connection connection;
        std::optional<Date> lastConnected;
        std::string status;
        PaletteRole statusDot;
        std::optional<PaletteRole> routeDot;
        std::string actions;
        std::string lastSeen;
    };
    // "Last seen" is settled in order. An online Mac says "Now" even when its last date is 3
    // seconds old. Offline, the connection's own date wins over the record, so 20 seconds ago
    // beats a day ago. Without that date the record's is used, and with neither the row says
    // "Never".
    const Case cases[] = {
        {"online on the relay",
         {SessionStatus::online(), ConnectionRoute::relay, 0.05, true, "2.4.0", now.adding(-3)},
         std::nullopt, "Online", PaletteRole::good, PaletteRole::violet, "Allowed", "Now"},
        {"online on the LAN",
         {SessionStatus::online(), ConnectionRoute::localNetwork, 0.01, true, "2.4.0", now},
         std::nullopt, "Online", PaletteRole::good, PaletteRole::teal, "Allowed", "Now"},
        {"connecting",
         {SessionStatus::connecting(), std::nullopt, std::nullopt, false, std::nullopt, std::nullopt},
         std::nullopt, "Connecting", PaletteRole::textTertiary, std::nullopt, "Not allowed", "Never"},
        {"offline, seen in this launch",
         {SessionStatus::offline("Asleep."), std::nullopt, std::nullopt, false, "2.4.0", now.adding(-20)},
         now.adding(-86'400), "Offline", PaletteRole::textTertiary, std::nullopt, "Not allowed",
         Format::relative(now.adding(-20), now)},
        {"offline, reached in an earlier launch",
         {SessionStatus::offline(), std::nullopt, std::nullopt, false, std::nullopt, std::nullopt},
         now.adding(-7'200), "Offline", PaletteRole::textTertiary, std::nullopt, "Not allowed",
         Format::relative(now.adding(-7'200), now)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mac.lastConnected = c.lastConnected;
        const auto rows = connectionRows(c.connection, mac, now);
        // Fatal on purpose, because the lines below index into the vector.
        ASSERT_EQ(rows.size(), 6u);
        EXPECT_EQ(rows[0].label, "Status");
        EXPECT_EQ(rows[0].value, c.status);
        EXPECT_EQ(rows[0].dot, c.statusDot);
        EXPECT_EQ(rowOf(rows, "Route")->dot, c.routeDot);
        EXPECT_EQ(valueOf(rows, "Encryption"), "End-to-end, ChaCha20-Poly1305");
        EXPECT_EQ(valueOf(rows, "Actions"), c.actions);
        EXPECT_EQ(rowOf(rows, "Actions")->dot, c.actions == "Allowed" ? PaletteRole::good : PaletteRole::textTertiary);
        // The version row follows whether the connection holds a version, not whether it is
        // online: the first offline case still shows "v2.4.0".
        EXPECT_EQ(valueOf(rows, "Vintrel on the Mac"), c.connection.agentVersion ? "v2.4.0" : dash);
        EXPECT_EQ(valueOf(rows, "Last seen"), c.lastSeen);
    }
    // The expected "Last seen" texts come from the formatter itself, as no locale is fixed here.
    // This makes sure that the fallback case expects a real age and could not pass on "Never".
    EXPECT_NE(Format::relative(now.adding(-7'200), now), "Never");
}

TEST_F(DeviceTexts, PairingRowsComeFromTheRecord) {
    PairedMac mac;
    mac.identity.signingKey = Bytes(32, 7);
    mac.identity.name = "Dana's Studio";
    // Appears in no expected row: "Named" must show the name in the Mac's identity, not the
    // nickname.
    mac.nickname = "Render box";
    mac.serviceName = "Studio";
    mac.pairedAt = Date::fromUnix(1'749'138'000);
    const std::vector<Row> expected{
        {"Named", "Dana's Studio"},
        {"Bonjour name", "Studio"},
        {"Added on", "Jun 5, 2025, 3:40\u202FPM"},
        {"Key fingerprint", mac.identity.fingerprint(), true},
        {"Requests it answers", "3"},
    };
    EXPECT_EQ(pairingRows(mac, capabilitiesWith("Macmini9,1")), expected);
    // An unknown set of requests is a dash, since "0" would say that the Mac answers none.
    EXPECT_EQ(valueOf(pairingRows(mac, std::nullopt), "Requests it answers"), dash);
}

TEST(DeviceGPURequest, OnlyWhileNoneIsHeldAndTheMacAnswersForOne) {
    EXPECT_TRUE(needsGPU(std::nullopt, true));
    EXPECT_FALSE(needsGPU(std::nullopt, false));
    // A snapshot without GPUs still counts as held, so a Mac that has no GPU to report is not
    // asked again and again.
    EXPECT_FALSE(needsGPU(GPUSnapshot{}, true));
}

}  // namespace devicetab
}  // namespace
}  // namespace vintrel
