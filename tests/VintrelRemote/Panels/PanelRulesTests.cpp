/*
 * Checks, with GoogleTest, the wording, colours, row order and enabled states that the panels'
 * rule functions derive from plain model structs. Each test builds its models by hand or through a
 * small builder, passes them to free functions and compares the returned strings or row structs by
 * value. Many tests change one model step by step, so an expectation can depend on assignments
 * made several lines earlier, and moving a step changes what later checks see. The tests share no
 * mutable state and can run in any order. Text is compared exactly, down to middle dots, ellipses
 * and dash lengths, so a change of wording in a rule has to be matched here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "GPUVeskKit/Models/Watts.h"
#include "VintrelRemote/Views/PanelsView/BluetoothPanelRules.h"
#include "VintrelRemote/Views/PanelsView/ContainersPanelRules.h"
#include "VintrelRemote/Views/PanelsView/DNSPanelRules.h"
#include "VintrelRemote/Views/PanelsView/GPUPanelRules.h"
#include "VintrelRemote/Views/PanelsView/ImagesPaneRules.h"
#include "VintrelRemote/Views/PanelsView/ModelsPanelRules.h"
#include "VintrelRemote/Views/PanelsView/NetworkPanelRules.h"
#include "VintrelRemote/Views/PanelsView/RunContainerSheetRules.h"
#include "VintrelRemote/Views/PanelsView/SleepPanelRules.h"

namespace vintrel::panels {
namespace {

// ---- Models

TEST(ModelsPanelRules, UsageNoteJoinsTheKnownTotalsInOrder) {
    // A process is present but has no memory, CPU or GPU figure, which must read as a measurement
    // in progress and not as an empty note.
    LLMRunner none;
    none.processes = {{1, "ollama", "server", std::nullopt, std::nullopt, std::nullopt}};
    EXPECT_EQ(runnerUsageNote(none), "Measuring\u2026");

    // A missing figure adds nothing and does not make the total unknown: 36.6 plus no reading
    // rounds to 37. Memory and GPU, which neither process reports, drop out together with their
    // separators.
    LLMRunner cpuOnly;
    cpuOnly.processes = {{1, "a", "server", std::nullopt, 36.6, std::nullopt}, {2, "b", "worker", std::nullopt, std::nullopt, std::nullopt}};
    EXPECT_EQ(runnerUsageNote(cpuOnly), "37% CPU");

    // Figures are summed over the processes before rounding: 1536 MiB + 512 MiB gives 2.0 GB, and
    // 10.0 + 2.4 = 12.4 gives 12%. The GPU sum of 130 is the one that has to be capped.
    LLMRunner all;
    all.processes = {{1, "a", "server", 1536ull * 1024 * 1024, 10.0, 70.0},
                     {2, "b", "runner", 512ull * 1024 * 1024, 2.4, 60.0}};
    // Two processes on one GPU never read past the whole GPU.
    EXPECT_EQ(runnerUsageNote(all), "2.0 GB memory \u00b7 12% CPU \u00b7 100% GPU");
}

TEST(ModelsPanelRules, ModelDetails) {
    struct Case {
        LoadedModel model;
        std::string details;
    };
    // The GPU share comes from the two byte counts: 3 GiB of 4 GiB is 75%, and the remaining 25%
    // is credited to the CPU. The initialisers are matched by position, so a field inserted into
    // LoadedModel would shift every value after it.
    LoadedModel full{"llama3", 4ull << 30, 3ull << 30, 8192, "Q4_K_M", "8B", "llama", std::nullopt, ModelSource::api};
    LoadedModel sizeOnly{"m", 1ull << 30, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, ModelSource::api};
    LoadedModel bare{"m", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "7B", "mistral", std::nullopt, ModelSource::api};
    // The command-line note is a fallback for a row that would otherwise be blank. Built from
    // bare, this model still carries a parameter size and family, which do not count as details;
    // once a context length is known, as in the next model, the note gives way to it.
    LoadedModel commandLine = bare;
    commandLine.source = ModelSource::commandLine;
    LoadedModel commandLineWithContext = commandLine;
    commandLineWithContext.contextLength = 4096;
    const std::vector<Case> cases{
        {full, "4.0 GB \u00b7 75% GPU / 25% CPU \u00b7 Q4_K_M \u00b7 8192 ctx"},
        {sizeOnly, "1.0 GB"},
        // Parameter size and family are not details of the row.
        {bare, ""},
        {commandLine, "from its command line"},
        {commandLineWithContext, "4096 ctx"},
    };
    // The expected text is streamed into the failure message because a loop would otherwise not
    // tell which case failed.
    for (const auto& c : cases) EXPECT_EQ(modelDetails(c.model), c.details) << c.details;
    EXPECT_EQ(noRunnerHeadline("Studio"), "No local LLM runner is running on Studio");
}

// ---- Sleep

SleepBlocker blocker(std::string type, std::vector<Finding> findings = {}) {
    // Everything in the assertion except its type is fixed, so tests can vary the type alone and
    // still rely on the name "hold" and the duration "00:10:00" when they check the assembled
    // line.
    SleepBlocker b;
    b.assertion = {"0x1", 77, "caffeinate", std::move(type), "hold", "00:10:00", {}};
    b.findings = std::move(findings);
    return b;
}

TEST(SleepPanelRules, HeadlineToneAndMacName) {
    struct Case {
        SleepDiagnosis diagnosis;
        std::string tone;
        std::string headline;
    };
    // Both sleep flags are set here to fix the precedence: blocked system sleep decides the tone
    // and headline even though the display is held awake as well.
    SleepDiagnosis system;
    system.systemSleepBlocked = true;
    system.displaySleepBlocked = true;
    system.blockers = {blocker("PreventSystemSleep"), blocker("PreventUserIdleSystemSleep")};
    SleepDiagnosis display;
    display.displaySleepBlocked = true;
    // An expected hold outranks user activity. With both present the headline speaks of the
    // display being on; activity is named as the reason only when it stands alone, as in the next
    // diagnosis.
    SleepDiagnosis expected;
    expected.expectedHolds = {blocker("PreventUserIdleDisplaySleep")};
    expected.userActive = true;
    SleepDiagnosis active;
    active.userActive = true;
    const std::vector<Case> cases{
        // The lower-case "your Mac" stays as it is.
        {system, "warning", "Something is keeping your Mac awake"},
        {display, "neutral", "Something is keeping the display awake"},
        {expected, "good", "Studio stays awake while the display is on"},
        {active, "good", "Studio is awake because you are using it"},
        {SleepDiagnosis{}, "good", "Nothing is blocking sleep right now"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sleepTone(c.diagnosis), c.tone) << c.headline;
        EXPECT_EQ(sleepHeadline(c.diagnosis, "Studio"), c.headline);
    }
    // A name that itself reads "Your Mac" is not replaced again.
    EXPECT_EQ(sleepHeadline(active, "Your Mac's Mac"), "Your Mac's Mac is awake because you are using it");
}

TEST(SleepPanelRules, DetailPillsBadgesAndTimers) {
    SleepDiagnosis diagnosis;
    // With no blockers reported by macOS there is no detail at all, so the caller gets nullopt and
    // not a sentence with an empty list.
    EXPECT_EQ(sleepDetail(diagnosis), std::nullopt);
    diagnosis.macOSReportedBlockers = {"coreaudiod", "Music"};
    EXPECT_EQ(sleepDetail(diagnosis), "macOS says sleep is prevented by: coreaudiod, Music");

    // The pill follows the assertion type: one that stops system sleep is a warning, while one
    // that merely holds the display on gets the milder accent colour.
    EXPECT_EQ(blockerPill(blocker("PreventUserIdleSystemSleep").assertion), (BlockerPill{"Blocks sleep", PaletteRole::warning}));
    EXPECT_EQ(blockerPill(blocker("PreventUserIdleDisplaySleep").assertion),
              (BlockerPill{"Keeps display on", PaletteRole::accentStrong}));
    EXPECT_EQ(assertionLine(blocker("PreventSystemSleep").assertion),
              "PreventSystemSleep \u00b7 \u201chold\u201d \u00b7 held for 00:10:00");
    EXPECT_EQ(findingBadge(FindingBasis::verified), (FindingBadge{"Verified", PaletteRole::good}));
    EXPECT_EQ(findingBadge(FindingBasis::inference), (FindingBadge{"Likely", PaletteRole::warning}));

    // Absent and zero are different answers. A missing value means the setting was not reported,
    // while 0 means the timer is off and reads "Never".
    EXPECT_EQ(minutesSetting(std::nullopt), "Not reported");
    EXPECT_EQ(minutesSetting(0), "Never");
    EXPECT_EQ(minutesSetting(10), "10 min");
}

// ---- Bluetooth

BluetoothDevice device(std::string name, bool connected, std::optional<std::int64_t> battery,
                       std::optional<std::string> kind = std::nullopt) {
    // A nullopt battery stands for a device that reports no level, which the rules must keep apart
    // from a level of 0. Fields not set here keep their defaults.
    BluetoothDevice d;
    d.name = std::move(name);
    d.connected = connected;
    d.batteryMain = battery;
    d.kind = std::move(kind);
    return d;
}

TEST(BluetoothPanelRules, LowBatteryAtTwentyAndBelowOnlyForConnectedDevices) {
    BluetoothReport report;
    // The levels sit on both sides of the limit: 20 counts as low and 21 does not. Buds has no
    // level and so cannot be low, and Old is at 5 but disconnected, so it appears only in the
    // paired line.
    report.devices = {device("Mouse", true, 15, "Mouse"), device("Keyboard", true, 80), device("Pad", true, 20),
                      device("Pen", true, 21), device("Buds", true, std::nullopt), device("Old", false, 5)};
    EXPECT_EQ(lowBatteryHeadline(report), "Low battery: Mouse, Pad");
    // Rows keep the report's order and leave out the disconnected device. The key is the name
    // followed by "#on", the kind is appended to the title only when known, and the last field
    // marks the low level.
    const std::vector<DeviceRow> rows{
        {"Mouse#on", "Mouse \u00b7 Mouse", "15%", true},
        {"Keyboard#on", "Keyboard", "80%", false},
        {"Pad#on", "Pad", "20%", true},
        {"Pen#on", "Pen", "21%", false},
        {"Buds#on", "Buds", "No battery reported", false},
    };
    EXPECT_EQ(connectedRows(report), rows);
    EXPECT_EQ(pairedLine(report), "Paired, not connected: Old");
    EXPECT_EQ(connectedNote(report), "5");
}

TEST(BluetoothPanelRules, PoweredOffAndUnreported) {
    // Power has to be reported as off for the note to say so. The unknown report further down
    // leaves poweredOn untouched and is counted like a normal one, so a missing power state must
    // not be read as off.
    BluetoothReport off;
    off.poweredOn = false;
    EXPECT_EQ(connectedNote(off), "Bluetooth is off");
    EXPECT_EQ(lowBatteryHeadline(off), std::nullopt);
    EXPECT_EQ(pairedLine(off), std::nullopt);
    EXPECT_TRUE(connectedRows(off).empty());
    BluetoothReport unknown;
    unknown.devices = {device("Pen", true, 50)};
    EXPECT_EQ(connectedNote(unknown), "1");
}

// ---- DNS

TEST(DNSPanelRules, ProbeLooks) {
    using Kind = ProbeLook::Kind;
    // Wraps an outcome in a finished probe. The server address is a filler, as no expected look
    // contains it.
    auto done = [](ServerProbe::Outcome outcome) { return DNSProbeState::done(ServerProbe{"1.1.1.1", std::move(outcome)}); };
    struct Case {
        std::optional<DNSProbeState> state;
        ProbeLook look;
    };
    // The line is built from status, answer count and time, in that order, and a missing time is
    // dropped with its separator. The count takes the singular for 1 and the plural for 0 and 2.
    // An unavailable or failed probe shows its own message without an icon, while a timeout gets
    // fixed text. No state at all gives a default-constructed look.
    const std::vector<Case> cases{
        {std::nullopt, {}},
        {DNSProbeState::running(), {Kind::running, {}, {}, PaletteRole::textSecondary}},
        {done(ServerProbe::Outcome::answered(14, "NOERROR", 2)),
         {Kind::line, "checkmark.circle.fill", "NOERROR \u00b7 2 answers \u00b7 14 ms", PaletteRole::good}},
        {done(ServerProbe::Outcome::answered(std::nullopt, "NOERROR", 1)),
         {Kind::line, "checkmark.circle.fill", "NOERROR \u00b7 1 answer", PaletteRole::good}},
        // The status is compared exactly.
        {done(ServerProbe::Outcome::answered(std::nullopt, "noerror", 0)),
         {Kind::line, "exclamationmark.triangle.fill", "noerror \u00b7 0 answers", PaletteRole::warning}},
        {done(ServerProbe::Outcome::answered(3, "NXDOMAIN", 0)),
         {Kind::line, "exclamationmark.triangle.fill", "NXDOMAIN \u00b7 0 answers \u00b7 3 ms", PaletteRole::warning}},
        {done(ServerProbe::Outcome::timedOut()), {Kind::line, "xmark.circle.fill", "No answer", PaletteRole::critical}},
        {done(ServerProbe::Outcome::unavailable("dig is missing.")), {Kind::line, {}, "dig is missing.", PaletteRole::warning}},
        {DNSProbeState::failed("This Mac is offline."), {Kind::line, {}, "This Mac is offline.", PaletteRole::warning}},
    };
    for (const auto& c : cases) EXPECT_EQ(probeLook(c.state), c.look) << c.look.text;
}

TEST(DNSPanelRules, OverrideRowsAndNote) {
    DNSOverrides overrides;
    EXPECT_EQ(overridesNote(overrides), "None");
    // The localhost entry, whose last field is true, produces no row; the other is labelled with
    // its line number, 12, and lists its host names before the address.
    overrides.hostsEntries = {{"127.0.0.1", {"localhost"}, 10, true}, {"10.0.0.5", {"api.test", "www.api.test"}, 12, false}};
    // The port is appended only when the file names one, and a file without servers still gets a
    // row, since its presence is an override in itself.
    overrides.resolverFiles = {{"corp", {"10.0.0.53", "10.0.0.54"}, 5353, std::nullopt, {}}, {"lab", {}, std::nullopt, std::nullopt, {}}};
    EXPECT_EQ(overridesNote(overrides), "In effect");
    const std::vector<OverrideRow> rows{
        {"/etc/hosts line 12", "api.test www.api.test \u2192 10.0.0.5"},
        {"/etc/resolver/corp", "10.0.0.53, 10.0.0.54 port 5353"},
        {"/etc/resolver/lab", "no nameserver"},
    };
    EXPECT_EQ(overrideRows(overrides), rows);
    EXPECT_EQ(overridesFailure("This Mac is offline."), "Local overrides (/etc/hosts, /etc/resolver): This Mac is offline.");
}

TEST(DNSPanelRules, ServersAndDomains) {
    auto resolver = [](std::vector<std::string> servers, std::optional<std::string> domain, std::vector<std::string> search,
                       std::optional<std::string> options = std::nullopt) {
        // The id has to be taken from domain before domain is moved from; two lines later the
        // parameter no longer holds a dependable value.
        DNSResolver r;
        r.id = domain.value_or("default");
        r.nameservers = std::move(servers);
        r.domain = std::move(domain);
        r.searchDomains = std::move(search);
        r.options = std::move(options);
        return r;
    };
    DNSConfiguration config;
    // Testing needs something to test: without resolvers the button stays off even when the second
    // argument is true. With a server present, that argument alone decides.
    EXPECT_FALSE(testAllEnabled(config, true));
    EXPECT_TRUE(domainRows(config).empty());
    config.resolvers = {resolver({"10.0.0.1"}, std::nullopt, {"corp.test", "lab.test"})};
    EXPECT_TRUE(testAllEnabled(config, true));
    EXPECT_FALSE(testAllEnabled(config, false));
    EXPECT_EQ(domainRows(config), (std::vector<OverrideRow>{{"Search domains", "corp.test, lab.test"}}));
    // Two resolvers here have no servers, yet they differ. The one with the "mdns" option yields
    // no row, while empty.test yields a row with an empty value. The search domain lab.test on the
    // vpn.test resolver adds nothing to the search row, which already lists it.
    config.resolvers.push_back(resolver({}, "local", {}, "mdns"));
    config.resolvers.push_back(resolver({"10.1.0.53", "10.1.0.54"}, "vpn.test", {"lab.test"}));
    config.resolvers.push_back(resolver({}, "empty.test", {}));
    EXPECT_EQ(domainRows(config), (std::vector<OverrideRow>{{"Search domains", "corp.test, lab.test"},
                                                            {"vpn.test", "10.1.0.53, 10.1.0.54"},
                                                            {"empty.test", ""}}));
}

// ---- Images

ImageInfo image(std::optional<std::string> repository, std::optional<std::string> tag, std::vector<std::string> usedBy = {},
                std::optional<std::string> since = std::nullopt) {
    ImageInfo i;
    // The ID has 20 characters so that the subtitle's cut to the first 12 is visible in the
    // expected text.
    i.imageID = "0123456789abcdef0123";
    i.repository = std::move(repository);
    i.tag = std::move(tag);
    i.sizeText = "120MB";
    i.createdSince = std::move(since);
    i.usedBy = std::move(usedBy);
    return i;
}

TEST(ImagesPaneRules, TitleNoteAndRows) {
    ImageSnapshot snapshot;
    // The context is appended to the title only when it is known, so a fresh snapshot shows the
    // engine name alone.
    EXPECT_EQ(imagesTitle(snapshot), "Docker");
    EXPECT_EQ(imagesNote(snapshot), "0 images \u00b7 0 in use");
    snapshot.context = "colima";
    // One image used by two containers counts once in the note, because images are counted there
    // and not their users. The subtitle lists both users.
    snapshot.images = {image("nginx", "latest", {"web", "db"}, "3 weeks ago")};
    EXPECT_EQ(imagesTitle(snapshot), "Docker \u00b7 colima");
    EXPECT_EQ(imagesNote(snapshot), "1 images \u00b7 1 in use");
    EXPECT_EQ(imageSubtitle(snapshot.images[0]), "0123456789ab \u00b7 3 weeks ago \u00b7 used by web, db");
    EXPECT_EQ(imageSubtitle(image("redis", std::nullopt)), "0123456789ab");

    // The title names the image as precisely as it can: repository and tag joined by a colon, the
    // repository alone when the tag is missing, or "untagged" when both are.
    EXPECT_EQ(deleteImageTitle(image(std::nullopt, std::nullopt), "Studio"), "Delete untagged on Studio?");
    EXPECT_EQ(deleteImageTitle(image("redis", std::nullopt), "Studio"), "Delete redis on Studio?");
    EXPECT_EQ(deleteImageTitle(image("redis", "7"), "Studio"), "Delete redis:7 on Studio?");
    EXPECT_EQ(runHelp(true, "Studio"), "Start a container from this image on Studio");
    EXPECT_EQ(deleteHelp(true, "Studio"), "Delete this image from Studio");
    // When the buttons are unavailable both tooltips must give the same explanation. They are
    // compared with each other, so the wording itself is not fixed here.
    EXPECT_EQ(runHelp(false, "Studio"), deleteHelp(false, "Studio"));
    EXPECT_TRUE(imageButtonsEnabled(true, false));
    EXPECT_FALSE(imageButtonsEnabled(true, true));
    EXPECT_FALSE(imageButtonsEnabled(false, false));
}

// ---- Run-container sheet

TEST(RunContainerSheetRules, PortNumbersAreReadBeforeTheSharedChecks) {
    // Two messages separate two stages. The first is for text that does not parse as a number, the
    // second for a number that parsed but lies outside 1 to 65535.
    static const std::string number = "Enter a number for every port, or remove the row.";
    static const std::string range = "Ports must be between 1 and 65535.";
    struct Case {
        std::string host, container, proto;
        std::optional<std::string> problem;
    };
    // Surrounding blanks and a leading plus are accepted, but a blank inside the digits is not.
    // "-5" and "70000" are numbers and so fail on range, while the 20-digit value does not fit in
    // 64 bits and is treated as no number at all. A wrong protocol is reported once both ports are
    // valid.
    const std::vector<Case> cases{
        {" 8080\t", "80", "tcp", std::nullopt},
        {"+8080", "80", "udp", std::nullopt},
        {"", "80", "tcp", number},
        {"8080", " ", "tcp", number},
        {"80a", "80", "tcp", number},
        {"8 0", "80", "tcp", number},
        {"-", "80", "tcp", number},
        {"99999999999999999999", "80", "tcp", number},
        {"-5", "80", "tcp", range},
        {"0", "80", "tcp", range},
        {"70000", "80", "tcp", range},
        {"8080", "80", "sctp", std::string("A port must be tcp or udp.")},
    };
    for (const auto& c : cases) {
        const auto result = runSheetResult("", {{c.host, c.container, c.proto}}, false);
        EXPECT_EQ(result.problem, c.problem) << c.host << " " << c.container;
        // A result carries either options or a problem, never both and never neither. Callers can
        // therefore test one of them to know about the other.
        EXPECT_NE(result.options.has_value(), result.problem.has_value());
    }
    // Parsing covers the whole signed 64-bit range, including the minimum, whose magnitude has no
    // positive counterpart. One past the maximum must give nullopt, not a wrapped value that could
    // land inside the port range.
    EXPECT_EQ(portNumber("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(portNumber("9223372036854775807"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(portNumber("9223372036854775808"), std::nullopt);
}

TEST(RunContainerSheetRules, OptionsNameAndDuplicates) {
    // A blank name becomes nullopt and not an empty string, and an empty port list is valid. The
    // third argument is carried through to the last field of the options.
    const auto fresh = runSheetResult("", {}, true);
    ASSERT_TRUE(fresh.options);
    EXPECT_EQ(*fresh.options, (ContainerRunOptions{std::nullopt, {}, true}));

    // The name is trimmed before it is checked and stored. Port 8080 may appear twice because the
    // protocols differ.
    const auto named = runSheetResult("  web-1 \t", {{"8080", "80", "tcp"}, {"8080", "80", "udp"}}, false);
    ASSERT_TRUE(named.options);
    EXPECT_EQ(named.options->name, "web-1");
    EXPECT_EQ(named.options->ports, (std::vector<RunPort>{{8080, 80, "tcp"}, {8080, 80, "udp"}}));

    // Duplicates are judged by host port and protocol. The container ports 80 and 81 differ here,
    // but that does not help, since both rows claim 8080/tcp on the host.
    EXPECT_EQ(runSheetResult("", {{"8080", "80", "tcp"}, {"8080", "81", "tcp"}}, false).problem,
              "Port 8080/tcp is listed twice.");
    // A name may not start with a hyphen, and its length limit is inclusive: 63 characters pass
    // and 64 are refused.
    EXPECT_TRUE(runSheetResult("-web", {}, false).problem);
    EXPECT_TRUE(runSheetResult(std::string(63, 'a'), {}, false).options);
    EXPECT_TRUE(runSheetResult(std::string(64, 'a'), {}, false).problem);

    // The argument is the number of rows already present, so 15 still allows one more and 16 is
    // the limit.
    EXPECT_TRUE(canAddPort(15));
    EXPECT_FALSE(canAddPort(16));
    // A valid result is not enough to run: the second argument must be true and the third false.
    // The same fresh result is used in the three calls so that only those flags decide.
    EXPECT_TRUE(canRun(fresh, true, false));
    EXPECT_FALSE(canRun(fresh, false, false));
    EXPECT_FALSE(canRun(fresh, true, true));
    EXPECT_EQ(exposureCaption(false, "Studio"), "Only apps on Studio itself can reach these ports.");
    EXPECT_EQ(exposureCaption(true, "Studio"), "Other devices on the network can reach these ports.");
}

}  // namespace
}  // namespace vintrel::panels

namespace vintrel::panels {
namespace {

// ---- Containers

ContainerInfo container(std::string name, ContainerState::Kind state, std::string stateText = {}) {
    ContainerInfo c;
    // The id is built before name is moved from; after the move it could no longer be derived from
    // it. The state text is used for the other kind alone and ignored for the rest.
    c.id = name + "-id";
    c.name = std::move(name);
    c.image = "nginx";
    c.state = state == ContainerState::Kind::other ? ContainerState::other(std::move(stateText)) : ContainerState(state);
    return c;
}

TEST(ContainersPanelRules, StatesGiveDotsAndActions) {
    using Kind = ContainerState::Kind;
    using A = ContainerAction;
    struct Case {
        Kind kind;
        std::string label;
        PaletteRole dot;
        std::vector<A> actions;
    };
    // Actions are compared as ordered lists, so their order is part of the rule. Restarting is
    // treated like running, and the states without a live container offer start and remove.
    // Removing and unrecognised states offer nothing. An exited container is labelled "Stopped",
    // and an unrecognised state shows the engine's own text.
    const std::vector<Case> cases{
        {Kind::running, "Running", PaletteRole::good, {A::stop, A::restart, A::pause}},
        {Kind::restarting, "Restarting", PaletteRole::good, {A::stop, A::restart, A::pause}},
        {Kind::paused, "Paused", PaletteRole::warning, {A::unpause, A::stop}},
        {Kind::created, "Created", PaletteRole::textTertiary, {A::start, A::remove}},
        {Kind::exited, "Stopped", PaletteRole::textTertiary, {A::start, A::remove}},
        {Kind::dead, "Dead", PaletteRole::textTertiary, {A::start, A::remove}},
        {Kind::removing, "Removing", PaletteRole::textTertiary, {}},
        {Kind::other, "migrating", PaletteRole::textTertiary, {}},
    };
    for (const auto& c : cases) {
        const auto info = container("web", c.kind, c.kind == Kind::other ? "migrating" : "");
        EXPECT_EQ(info.state.label(), c.label);
        EXPECT_EQ(containerDot(info.state), c.dot) << c.label;
        EXPECT_EQ(info.availableActions(), c.actions) << c.label;
        // A container that offers nothing has nothing to manage.
        EXPECT_EQ(manageEnabled(info, true, false), !c.actions.empty()) << c.label;
    }
    const auto running = container("web", Kind::running);
    // Even a container with actions cannot be managed unless the second argument is true and the
    // third false.
    EXPECT_FALSE(manageEnabled(running, false, false));
    EXPECT_FALSE(manageEnabled(running, true, true));
    EXPECT_EQ(manageHelp(true, "Studio"), "Start, stop or remove this container on Studio");
}

TEST(ContainersPanelRules, ConfirmationsNameTheVerbAndOnlyRemoveIsDestructive) {
    const auto web = container("web", ContainerState::Kind::running);
    // The same message serves stop, restart and remove, so the sentence about volumes and images
    // appears for each of them.
    const std::string message =
        "Studio will check that this is still the same container, in a state where this applies, before it acts. "
        "Remove keeps volumes and images.";
    EXPECT_EQ(containerConfirmation(ContainerAction::stop, web, "Studio"),
              (ContainerConfirmation{"shippingbox", "Stop web on Studio?", message, "Stop", false}));
    EXPECT_EQ(containerConfirmation(ContainerAction::restart, web, "Studio"),
              (ContainerConfirmation{"shippingbox", "Restart web on Studio?", message, "Restart", false}));
    // The container is running, a state that does not offer remove, yet the confirmation is still
    // produced: the wording depends on the action and does not check the state.
    EXPECT_EQ(containerConfirmation(ContainerAction::remove, web, "Studio"),
              (ContainerConfirmation{"trash", "Remove web on Studio?", message, "Remove", true}));
    EXPECT_EQ(std::string(title(ContainerAction::unpause)), "Resume");
    for (auto action : {ContainerAction::start, ContainerAction::pause, ContainerAction::unpause}) {
        EXPECT_FALSE(needsConfirmation(action));
    }
}

TEST(ContainersPanelRules, EngineCardAndRows) {
    ContainerEngineReport engine;
    // A fresh report takes the title "Docker" with no context, and an engine that is not running
    // still gets a count, 0 of 0.
    engine.status = EngineStatus::notRunning("Docker is not running.");
    EXPECT_EQ(engineTitle(engine), "Docker");
    EXPECT_EQ(engineNote(engine), "0 of 0 running");

    engine.kind = ContainerEngineKind::podman;
    engine.context = "default";
    engine.status = EngineStatus::running();
    // A restarting container counts as running, which is why the note below reads 1 of 2 with the
    // other one exited.
    auto web = container("web", ContainerState::Kind::restarting);
    // Only published host ports reach the subtitle. The entry for 9000 has no host port and is
    // left out, and the bind address of 8443 is not shown.
    web.ports = {{std::nullopt, 8080, std::nullopt, 80, std::nullopt, "tcp"},
                 {std::nullopt, std::nullopt, std::nullopt, 9000, std::nullopt, "tcp"},
                 {"127.0.0.1", 8443, std::nullopt, 443, std::nullopt, "tcp"}};
    web.composeProject = "web";
    // The list takes a copy of web, so the project and ports must be set before this line. The
    // stats added later change the local object alone.
    engine.containers = {web, container("db", ContainerState::Kind::exited)};
    EXPECT_EQ(engineTitle(engine), "Podman \u00b7 default");
    EXPECT_EQ(engineNote(engine), "1 of 2 running");
    EXPECT_EQ(containerSubtitle(web), "nginx \u00b7 8080, 8443 \u00b7 web");
    EXPECT_EQ(containerSubtitle(engine.containers[1]), "nginx");

    EXPECT_EQ(containerStatsText(web), std::nullopt);
    // Stats that exist can still be partial, and each figure appears only when it is known. CPU is
    // placed before memory once both are there, and 12.46 rounds to one decimal as 12.5.
    web.stats = ContainerStats{};
    web.stats->memoryUsedBytes = 256ull << 20;
    EXPECT_EQ(containerStatsText(web), "256 MB");
    web.stats->cpuPercent = 12.46;
    EXPECT_EQ(containerStatsText(web), "12.5% \u00b7 256 MB");
}

TEST(ContainersPanelRules, HeadlineAndVirtualMachines) {
    ContainerSnapshot snapshot;
    EXPECT_EQ(containersHeadline(snapshot, "Studio"), "No container engine or VM manager on Studio");
    // A note about something that could not be read withholds the headline, which would otherwise
    // claim that nothing is installed.
    snapshot.notes = {"Lima could not be read."};
    EXPECT_EQ(containersHeadline(snapshot, "Studio"), std::nullopt);
    EXPECT_FALSE(showsVirtualMachines(snapshot));

    VirtualMachine bare;
    bare.source = VMSource::parallels;
    bare.name = "Windows";
    bare.state = "not running";
    VirtualMachine full;
    full.source = VMSource::colima;
    full.name = "default";
    full.state = "RUNNING";
    full.isRunning = true;
    // Processor count and memory are appended to the state only when known: 8 shifted left by 30
    // bits reads as 8.0 GB. The bare machine above shows its state alone.
    full.cpus = 4;
    full.memoryBytes = 8ull << 30;
    snapshot.virtualMachines = {bare, full};
    // Processes follow the machines in the rows, but they are not marked as running and do not add
    // to the count of 1. A missing CPU figure is dropped, and 3.4 rounds to 3%.
    snapshot.vmProcesses = {{412, "qemu", "QEMU", std::nullopt, 1ull << 30}, {413, "vz", "Virtualization", 3.4, 2ull << 30}};
    EXPECT_TRUE(showsVirtualMachines(snapshot));
    EXPECT_EQ(machinesNote(snapshot), "1 running");
    const std::vector<MachineRow> rows{
        {"Windows \u00b7 Parallels Desktop", "Not Running", false},
        {"default \u00b7 Colima", "Running \u00b7 4 CPU \u00b7 8.0 GB", true},
        {"QEMU (PID 412)", "1.0 GB", false},
        {"Virtualization (PID 413)", "3% CPU \u00b7 2.0 GB", false},
    };
    EXPECT_EQ(machineRows(snapshot), rows);
    // The first letter of each word is raised and the rest lowered, with the double space kept.
    // The accented letter takes more than one byte in UTF-8, so changing case byte by byte would
    // not produce this result.
    EXPECT_EQ(capitalisedWords("éTAT  de MARCHE"), "État  De Marche");
}

}  // namespace
}  // namespace vintrel::panels

namespace vintrel::panels {
namespace {

// ---- Network

NetInterface interface(std::string name, std::optional<std::string> port) {
    // Addresses are left empty, so a test that needs them adds them itself; the "No IPv4" check
    // relies on this.
    NetInterface i;
    i.name = std::move(name);
    i.hardwarePort = std::move(port);
    return i;
}

TEST(NetworkPanelRules, VerdictByPrimaryAndRoute) {
    NetSnapshot snapshot;
    // The route is present but there is no primary interface, which shows that a missing primary
    // decides the verdict by itself. The route matters only once a primary is set.
    snapshot.hasDefaultRoute = true;
    EXPECT_EQ(networkVerdict(snapshot), (NetworkVerdict{"warning", "No active network connection", {}}));
    snapshot.primary = interface("en0", "Wi-Fi");
    EXPECT_EQ(networkVerdict(snapshot), (NetworkVerdict{"good", "Connected through Wi-Fi", {}}));
    snapshot.hasDefaultRoute = false;
    EXPECT_EQ(networkVerdict(snapshot).text, "No route to the internet");
    EXPECT_EQ(networkVerdict(snapshot).details.size(), 1u);

    // The port name is matched without regard to case and as part of a longer name. Anything else,
    // including an unknown port, falls back to the cable icon.
    EXPECT_EQ(interfaceIcon(interface("en0", "WI-FI 2")), "wifi");
    EXPECT_EQ(interfaceIcon(interface("en1", "Ethernet")), "cable.connector");
    EXPECT_EQ(interfaceIcon(interface("en1", std::nullopt)), "cable.connector");
    EXPECT_EQ(firstIPv4(interface("bridge0", std::nullopt)), "No IPv4");
}

TEST(NetworkPanelRules, PrimaryLines) {
    NetSnapshot snapshot;
    snapshot.primary = interface("en0", "Ethernet");
    // The four address lines stay in place and read "None" when empty. Reachability is different:
    // its line is added only when a value exists, which makes five lines below.
    EXPECT_EQ(primaryLines(snapshot), (std::vector<InfoLine>{{"IPv4", "None", std::nullopt},
                                                             {"IPv6", "None", std::nullopt},
                                                             {"Gateway", "None", std::nullopt},
                                                             {"DNS servers", "None", std::nullopt}}));
    snapshot.primary->ipv4Addresses = {"10.0.0.2", "10.0.0.3", "10.0.0.4"};
    snapshot.primary->ipv6Addresses = {"fe80::1", "fe80::2"};
    snapshot.gateway = "10.0.0.1";
    snapshot.dnsServers = {"1.1.1.1"};
    // "Not Reachable" contains the word "Reachable", so the colour has to come from a comparison
    // of the whole text and not from a search within it.
    snapshot.primary->reachability = "Not Reachable";
    const auto lines = primaryLines(snapshot);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].value, "10.0.0.2, 10.0.0.3, 10.0.0.4");
    // IPv6 shows just the first address, while the IPv4 line lists all three.
    EXPECT_EQ(lines[1].value, "fe80::1");
    EXPECT_EQ(lines[4], (InfoLine{"Reachability", "Not Reachable", PaletteRole::warning}));
    snapshot.primary->reachability = "Reachable";
    EXPECT_EQ(primaryLines(snapshot)[4].dot, PaletteRole::good);
}

TEST(NetworkPanelRules, TrafficLeavesOutVirtualInterfacesAndNegativeRates) {
    NetworkThroughput throughput;
    // The received rate of 1536 bytes is divided by 1024 to give 1.5 KB/s. The sent rate of -4 is
    // raised to 0, and the interface flagged true is skipped although it has traffic.
    throughput.interfaces = {{"en0", 1536, -4, false}, {"utun0", 99, 99, true}};
    EXPECT_EQ(trafficRows(throughput), (std::vector<TrafficRow>{{"en0", "\u2193 1.5 KB/s", "\u2191 0 B/s"}}));
    throughput.interfaces = {{"utun0", 1, 1, true}};
    EXPECT_TRUE(trafficRows(throughput).empty());
}

TEST(NetworkPanelRules, ExtrasLines) {
    NetExtras extras;
    EXPECT_EQ(extrasLines(extras), (std::vector<InfoLine>{{"System proxy", "Could not be read", std::nullopt},
                                                          {"VPN", "None connected", std::nullopt}}));
    // Connected is recognised without regard to case, but as a whole word: "Disconnected" ends in
    // the same letters and must not be listed.
    extras.vpns = {{"Work", "Connected", "IPSec", true}, {"Lab", "connected", "IKEv2", true}, {"Home", "Disconnected", "L2TP", true}};
    extras.tailscale = TailscaleStatus{};
    extras.tailscale->backendState = "Running";
    // Only the first of the two addresses is shown, followed by the exit node.
    extras.tailscale->selfAddresses = {"100.64.0.1", "fd7a::1"};
    extras.tailscale->exitNode = "nyc";
    // Nine networks, one above the limit of eight, so that the ellipsis appears. Removing one
    // further down leaves exactly eight and no ellipsis.
    extras.preferredWiFi = std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h", "i"};
    auto lines = extrasLines(extras);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], (InfoLine{"VPN", "Work, Lab", PaletteRole::good}));
    EXPECT_EQ(lines[2], (InfoLine{"Tailscale", "Running \u00b7 100.64.0.1 \u00b7 exit node nyc", PaletteRole::good}));
    EXPECT_EQ(lines[3].value, "a, b, c, d, e, f, g, h\u2026");

    extras.tailscale = TailscaleStatus{};
    // Unlike the VPN status, this state is compared exactly: lower-case "running" is shown as it
    // came but gets a warning colour.
    extras.tailscale->backendState = "running";
    extras.preferredWiFi->pop_back();
    lines = extrasLines(extras);
    EXPECT_EQ(lines[2], (InfoLine{"Tailscale", "running", PaletteRole::warning}));
    EXPECT_EQ(lines[3].value, "a, b, c, d, e, f, g, h");
    // An empty list drops the whole line, leaving the proxy, VPN and Tailscale lines.
    extras.preferredWiFi->clear();
    EXPECT_EQ(extrasLines(extras).size(), 3u);
}

}  // namespace
}  // namespace vintrel::panels

namespace vintrel::panels {
namespace {

// ---- GPU

GPUInfo gpu(std::string name, std::optional<double> utilization = std::nullopt) {
    GPUInfo g;
    g.name = std::move(name);
    // The class is fixed because it forms the prefix of the identifier used for a pick, as
    // "AGXAccelerator:Gone" shows, so GPUs built here differ by name.
    g.registryClass = "AGXAccelerator";
    g.deviceUtilization = utilization;
    return g;
}

TEST(GPUPanelRules, WattsPercentAndTone) {
    struct Case {
        double watts;
        std::string text;
    };
    // The unit changes at 0.1 W, judged before rounding: 0.0999 W is 99.9 mW and reads "100 mW",
    // while 0.1 itself reads "0.10 W".
    for (const auto& c : std::vector<Case>{{0.0999, "100 mW"}, {0.1, "0.10 W"}, {0, "0 mW"}, {2.5, "2.50 W"}, {0.0456, "46 mW"}, {1.234, "1.23 W"}}) {
        EXPECT_EQ(Watts::label(c.watts), c.text) << c.watts;
    }
    // Values are rounded, with halves going away from zero, but not limited to 0 to 100. NaN and
    // 1e300 fit no integer type, and converting them would be undefined behaviour in C++, so they
    // become a dash first.
    EXPECT_EQ(wholePercent(104.6), "105%");
    EXPECT_EQ(wholePercent(-0.5), "-1%");
    EXPECT_EQ(wholePercent(std::nan("")), "\u2013");
    EXPECT_EQ(wholePercent(1e300), "\u2013");

    GPUSnapshot snapshot;
    EXPECT_EQ(gpuTone(snapshot, shownGPU(snapshot, std::nullopt)), "neutral");
    EXPECT_EQ(gpuDetail(snapshot, std::nullopt), std::nullopt);
    // The warning starts at 90 inclusive. A GPU without a reading is neutral, not good, because an
    // unknown load says nothing.
    for (const auto& [utilization, tone] : std::vector<std::pair<std::optional<double>, std::string>>{
             {89.9, "good"}, {90.0, "warning"}, {std::nullopt, "neutral"}}) {
        snapshot.gpus = {gpu("M2", utilization)};
        EXPECT_EQ(gpuTone(snapshot, 0), tone);
    }
    // This continues with the GPU left by the last pass of the loop, the M2 without a utilisation
    // figure.
    snapshot.gpus[0].coreCount = 10;
    snapshot.gpus[0].unifiedMemory = true;
    EXPECT_EQ(gpuDetail(snapshot, 0), "M2 \u00b7 10 GPU cores \u00b7 unified memory");
}

TEST(GPUPanelRules, ShownGPUAndFacts) {
    GPUSnapshot snapshot;
    snapshot.gpus = {gpu("Intel UHD"), gpu("Radeon Pro")};
    snapshot.device = GPUDeviceFacts{};
    // With two GPUs the facts belong to the one whose name matches. This name matches neither, so
    // they must be withheld and not attached to the wrong GPU.
    snapshot.device->name = "Something else";
    EXPECT_EQ(shownGPU(snapshot, std::nullopt), 0u);
    EXPECT_EQ(shownGPU(snapshot, snapshot.gpus[1].id()), 1u);
    // A pick missing from this snapshot falls back to the first GPU.
    EXPECT_EQ(shownGPU(snapshot, std::string("AGXAccelerator:Gone")), 0u);
    EXPECT_EQ(shownFacts(snapshot, 1), std::nullopt);
    snapshot.device->name = "Radeon Pro";
    EXPECT_EQ(shownFacts(snapshot, 0), std::nullopt);
    EXPECT_TRUE(shownFacts(snapshot, 1));
    // With one GPU the facts apply whatever their name.
    snapshot.gpus = {gpu("Apple M2")};
    EXPECT_TRUE(shownFacts(snapshot, 0));
    // Without GPUs there is no index to return, and the facts still held in the snapshot have
    // nothing to apply to.
    snapshot.gpus.clear();
    EXPECT_EQ(shownGPU(snapshot, std::nullopt), std::nullopt);
    EXPECT_EQ(shownFacts(snapshot, std::nullopt), std::nullopt);
}

TEST(GPUPanelRules, Rings) {
    auto g = gpu("Radeon");
    EXPECT_EQ(memoryRing(g, std::nullopt).value, "\u2014");
    EXPECT_EQ(memoryRing(g, std::nullopt).caption, "Not reported");
    g.vramTotalBytes = 8ull << 30;
    // A known total with no usage keeps the dash as its value but already gives the caption its
    // limit.
    EXPECT_EQ(memoryRing(g, std::nullopt).value, "\u2014");
    EXPECT_EQ(memoryRing(g, std::nullopt).caption, "of 8.0 GB");
    g.vramUsedBytes = 2ull << 30;
    EXPECT_EQ(memoryRing(g, std::nullopt).value, "2.0 GB");
    EXPECT_EQ(memoryRing(g, std::nullopt).caption, "of 8.0 GB");
    GPUDeviceFacts facts;
    // The recommended working set takes precedence over the total as the limit, so the caption
    // turns from 8.0 GB to 6.0 GB usable.
    facts.recommendedMaxWorkingSetBytes = 6ull << 30;
    EXPECT_EQ(memoryRing(g, facts).caption, "of 6.0 GB usable");

    EXPECT_EQ(busyRing(gpu("M2")), (GPURingLook{"GPU", std::nullopt, std::nullopt, "\u2013", "Not reported"}));
    // A reading of zero is still a reading, with a fraction of 0.0, unlike the missing one above.
    // Over 100 the fraction stops at 1.0 while the text keeps the 105%.
    EXPECT_EQ(busyRing(gpu("M2", 0)), (GPURingLook{"GPU", 0.0, std::nullopt, "0%", "busy"}));
    EXPECT_EQ(busyRing(gpu("M2", 104.6)), (GPURingLook{"GPU", 1.0, std::nullopt, "105%", "busy"}));

    GPUSnapshot snapshot;
    EXPECT_EQ(neuralEngineRing(snapshot, {}).caption, "Measuring\u2026");
    snapshot.power = PowerReading{std::nullopt, std::nullopt, 0.5, 1};
    // The fraction is relative to the highest value in the history: 0.5 against 0.5 fills the
    // ring, and 0.5 against a past 2.0 gives 0.25.
    EXPECT_EQ(neuralEngineRing(snapshot, {0.5}), (GPURingLook{"Neural Engine", 1.0, PaletteRole::teal, "0.50 W", "working"}));
    EXPECT_EQ(neuralEngineRing(snapshot, {2.0, 0.5}).fraction, 0.25);
    snapshot.power->neuralEngineWatts = 0;
    // A history of zeros, or an empty one, offers no peak to divide by, so the fraction has to be
    // 0.0 and not NaN.
    EXPECT_EQ(neuralEngineRing(snapshot, {0}), (GPURingLook{"Neural Engine", 0.0, PaletteRole::teal, "0 mW", "idle"}));
    EXPECT_EQ(neuralEngineRing(snapshot, {}).fraction, 0.0);
}

TEST(GPUPanelRules, HistoryDetailsPowerAndProcesses) {
    // The second and third arguments are varied together with the first because the three flags
    // interact: the first flag turns on when the first count goes from 1 to 2, and the third when
    // both counts are 2.
    EXPECT_EQ(historyLook(1, 1, true), (HistoryLook{false, true, false}));
    EXPECT_EQ(historyLook(2, 1, true), (HistoryLook{true, false, false}));
    EXPECT_EQ(historyLook(1, 3, false), (HistoryLook{false, false, false}));
    EXPECT_EQ(historyLook(2, 2, true), (HistoryLook{true, false, true}));

    auto g = gpu("Radeon");
    g.vramUsedBytes = 1ull << 30;
    g.rendererUtilization = 12.5;
    // Rows appear only for known values, in this fixed order, and 12.5 rounds up to 13%. Without
    // facts no Metal rows are added.
    EXPECT_EQ(gpuDetailRows(g, std::nullopt), (std::vector<DetailRow>{{"Model", "Radeon"},
                                                                      {"Memory", "Dedicated video memory"},
                                                                      {"Renderer", "13%"},
                                                                      {"VRAM", "1.0 GB"}}));
    GPUDeviceFacts facts;
    facts.supportsMetal3 = true;
    facts.isLowPower = true;
    auto rows = gpuDetailRows(gpu("M2"), facts);
    EXPECT_EQ(rows[2], (DetailRow{"Metal", "Metal 3"}));
    EXPECT_EQ(rows[3], (DetailRow{"Power profile", "Low power (integrated)"}));
    // Knowing the family changes the label as well as the value of the same row, and the Metal
    // version moves behind the family name.
    facts.gpuFamily = "Apple 8";
    EXPECT_EQ(gpuDetailRows(gpu("M2"), facts)[2], (DetailRow{"Metal family", "Apple 8 \u00b7 Metal 3"}));

    // The scale has a floor of 0.5 W. The highest reading here is 0.2 W, and without the floor
    // such a small draw would fill its bar; with no readings the floor also keeps the divisor
    // above zero.
    EXPECT_EQ(powerScale({0.2, 0.1, 0.05, 1}), 0.5);
    EXPECT_EQ(powerScale({std::nullopt, std::nullopt, std::nullopt, 1}), 0.5);
    GPUSnapshot snapshot;
    snapshot.powerNote = "Power needs administrator rights.";
    EXPECT_EQ(powerWaiting(snapshot), "Power needs administrator rights.");
    snapshot.hasNeuralEngine = true;
    // The CPU's 3.0 W sets the scale, so the GPU's 1.5 W fills half. The missing reading keeps its
    // bar, without a fill, because the machine is known to have the engine.
    snapshot.power = PowerReading{3.0, 1.5, std::nullopt, 1};
    EXPECT_EQ(powerBars(snapshot), (std::vector<PowerBarLook>{{"CPU", 1.0, "3.00 W", PaletteRole::accent},
                                                              {"GPU", 0.5, "1.50 W", PaletteRole::violet},
                                                              {"Neural Engine", std::nullopt, "Not reported", PaletteRole::teal}}));
    snapshot.hasNeuralEngine = false;
    // The Neural Engine's reading still sets the scale when its bar is hidden.
    snapshot.power = PowerReading{1.0, 1.0, 4.0, 1};
    EXPECT_EQ(powerBars(snapshot).size(), 2u);
    // 1.0 W against the hidden 4.0 W gives 0.25; scaled by the visible bars alone it would be 1.0.
    EXPECT_EQ(powerBars(snapshot)[0].fill, 0.25);

    std::vector<GPUProcessUsage> processes;
    // Twenty processes exceed the limit of 15 rows. The explicit std::optional gives both branches
    // of the conditional a common type, which a plain double and nullopt do not have.
    for (int pid = 1; pid <= 20; ++pid) processes.push_back({pid, "p" + std::to_string(pid), pid == 1 ? std::optional(12.34) : std::nullopt, 1});
    const auto processRows = gpuProcessRows(processes);
    ASSERT_EQ(processRows.size(), 15u);
    // The fill is the percentage divided by 100 and keeps its full precision, while the text is
    // rounded to one decimal.
    EXPECT_EQ(processRows[0], (GPUProcessRow{1, "p1", 0.1234, "12.3%"}));
    EXPECT_EQ(processRows[1], (GPUProcessRow{2, "p2", std::nullopt, "\u2014"}));
}

}  // namespace
}  // namespace vintrel::panels
