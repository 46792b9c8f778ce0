#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "RemoteConsoleKit/Fleet/AlertHistory.h"
#include "RemoteConsoleKit/Fleet/AlertRules.h"
#include "RemoteConsoleKit/Fleet/ConsoleActivity.h"
#include "RemoteConsoleKit/Fleet/MacGroups.h"
#include "RemoteConsoleKit/Storage/DataFile.h"
#include "RemoteConsoleKit/Storage/HistoryFileCoding.h"
#include "RemoteConsoleKit/Storage/HistoryStore.h"
#include "RemoteConsoleKit/Storage/PrivateFile.h"
#include "TemporaryFolder.h"
#include "support/NoDataFile.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {
namespace {

using testing::NoDataFile;
using testing::TemporaryFolder;
using testing::noDataFiles;
using testing::modeOf;
using testing::namesIn;
using testing::readWhole;
using testing::writeWhole;

// 2024-05-01 10:00:00 UTC.
const Date tenOClock = Date::fromUnix(1714557600);

constexpr uid_t nobody = 65534;

// The kind of entry at `path` itself (S_IFREG, S_IFIFO, ...), or 0.
mode_t typeOf(const std::string& path) {
    struct stat info{};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

// A local socket's name in the file system, left behind by a listener.
bool boundSocketAt(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

TEST(PrivateFile, WritesAtomicallyWithPrivateModes) {
    TemporaryFolder folder;
    const std::string nested = folder.file("a/b/c");
    const std::string path = nested + "/data.json";
    privateFile::write(path, "first");
    EXPECT_EQ(readWhole(path), "first");
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(nested), 0700u);
    EXPECT_EQ(modeOf(folder.file("a")), 0700u);

    ::chmod(path.c_str(), 0644);
    privateFile::write(path, "second");
    EXPECT_EQ(readWhole(path), "second");
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(namesIn(nested), std::vector<std::string>{"data.json"});  // no temporary left behind

    EXPECT_FALSE(privateFile::read(folder.file("missing")));
    writeWhole(folder.file("plain"), "x");
    EXPECT_THROW(privateFile::write(folder.file("plain/inside.json"), "y"), privateFile::FileError);
}

TEST(PrivateFile, SettingAsideNeverReplacesAnEarlierCopy) {
    TemporaryFolder folder;
    const std::string path = folder.file("paired-macs.json");
    writeWhole(path, "one");
    const std::string first = privateFile::setAside(path, tenOClock);
    EXPECT_EQ(first, path + ".unreadable-20240501T100000Z");
    writeWhole(path, "two");
    const std::string second = privateFile::setAside(path, tenOClock);
    EXPECT_EQ(second, path + ".unreadable-20240501T100000Z-2");
    EXPECT_EQ(readWhole(first), "one");
    EXPECT_EQ(readWhole(second), "two");
}

template <class T>
void expectRoundTrip(const T& value, const std::string& name) {
    TemporaryFolder folder;
    const DataFile<T> file(folder.file(name));
    EXPECT_FALSE(file.load(tenOClock).value);
    EXPECT_FALSE(file.load(tenOClock).unreadable);
    file.save(value);
    EXPECT_EQ(modeOf(file.path()), 0600u);
    const auto loaded = file.load(tenOClock);
    EXPECT_EQ(loaded.value, value);
    EXPECT_FALSE(loaded.unreadable);
    EXPECT_EQ(readWhole(file.path()), encodeJson(value));  // compact
}

TEST(DataFile, RoundTrips) {
    AlertRules rules;
    rules.cpuThreshold = 0.75;
    expectRoundTrip(rules, "alert-rules.json");
    expectRoundTrip(MacGroups({MacGroup("g", "Home", 0, {"mac-1"})}), "mac-groups.json");
    expectRoundTrip(ConsoleActivityLog({ConsoleActivity{.id = Uuid::random(), .date = tenOClock, .macID = {1}, .macName = "a",
                                                        .event = "Quit Safari", .outcome = "Failed: The Mac is offline."}}),
                    "activity-log.json");
    AlertHistory history;
    history.update({FleetAlert{.macID = {1}, .macName = "a", .kind = FleetAlert::Kind::disk, .message = "m", .since = tenOClock}}, tenOClock);
    expectRoundTrip(history, "alert-history.json");
}

// Loads as someone who may not read the file: its mode is cleared and, as
// root reads anything, a run as root reads as "nobody" meanwhile (the user
// for file access is this thread's own).
template <class Load>
auto loadedWithoutPermission(const std::string& path, Load load) {
    ::chmod(path.c_str(), 0);
    const bool root = ::geteuid() == 0;
    if (root) ::setfsuid(nobody);
    auto loaded = load();
    if (root) ::setfsuid(0);
    ::chmod(path.c_str(), 0600);
    return loaded;
}

TEST(DataFile, AnUndecodableFileIsKeptAside) {
    const std::string contents[] = {"", "{", "[]", R"({"cpuEnabled":true})", R"({"entries":[{"id":"x"}]})"};
    for (const auto& content : contents) {
        TemporaryFolder folder;
        const DataFile<AlertRules> file(folder.file("alert-rules.json"));
        writeWhole(file.path(), content);
        const auto loaded = file.load(tenOClock);
        EXPECT_FALSE(loaded.value) << content;
        ASSERT_TRUE(loaded.unreadable) << content;
        ASSERT_TRUE(loaded.unreadable->setAsidePath);
        EXPECT_EQ(readWhole(*loaded.unreadable->setAsidePath), content);
        EXPECT_NE(loaded.unreadable->description().find("alert-rules.json.unreadable-20240501T100000Z"), std::string::npos);

        // The next save writes a new file and leaves the kept copy alone.
        file.save(AlertRules{});
        EXPECT_EQ(namesIn(folder.path()),
                  (std::vector<std::string>{"alert-rules.json", "alert-rules.json.unreadable-20240501T100000Z"}));
    }
}

TEST(DataFile, AFileThatCannotBeReadIsLeftWhereItIs) {
    TemporaryFolder folder;
    const std::string path = folder.file("mac-groups.json");
    writeWhole(path, "[]");
    const DataFile<MacGroups> file(folder.path(), "mac-groups.json");
    EXPECT_EQ(file.path(), path);
    const auto loaded = loadedWithoutPermission(path, [&] { return file.load(tenOClock); });
    EXPECT_FALSE(loaded.value);
    ASSERT_TRUE(loaded.unreadable);
    EXPECT_FALSE(loaded.unreadable->undecodable);
    EXPECT_TRUE(loaded.unreadable->isInPlace());
    EXPECT_NE(loaded.unreadable->description().find("It was left in place"), std::string::npos);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"mac-groups.json"});
}

MacHistory sampleHistory() {
    MacHistory history;
    for (int i = 0; i < 200; ++i) {
        history.record(HistorySample{.time = tenOClock.adding(i * 7.5), .cpu = 0.01 * (i % 100), .memory = 0.5, .swapBytes = 1e9,
                                     .networkIn = 1234.5678},
                       tenOClock.adding(i * 7.5 + 7.5));
    }
    return history;
}

TEST(HistoryFile, FastCodingMatchesTheCodingLayer) {
    const MacHistory history = sampleHistory();
    const std::string fast = historyFile::encode(history);
    EXPECT_EQ(Json::parse(fast), Json::parse(encodeJson(history)));
    EXPECT_EQ(historyFile::decode(fast), decodeJson<MacHistory>(fast));
    EXPECT_EQ(historyFile::decode(encodeJson(history)).allPoints(), history.allPoints());
}

// A huge figure from a peer is written as a whole number of twenty digits
// or more, which the quick parser refuses: the file must still read back,
// or the Mac's whole history would be set aside at the next start.
TEST(HistoryFile, HugeFiguresReadBackAsWritten) {
    std::vector<HistoryPoint> points;
    const double figures[] = {4.9666666666666664e19, 0x1p64, 0x1p64 - 2048, 1e21, 9.096444444444444e86, 1e300};
    double time = 1'765'000'000;
    for (const double figure : figures) {
        HistoryPoint point{.time = Date::fromUnix(time += 30), .isOnline = true};
        point.networkIn = figure;
        point.onlineSeconds = figure;
        points.push_back(point);
    }
    const MacHistory history(points);
    const std::string text = historyFile::encode(history);
    EXPECT_NE(text.find("49666666666666663936"), std::string::npos) << "the written form stays as it was";
    EXPECT_EQ(historyFile::decode(text).allPoints(), history.allPoints());
    EXPECT_EQ(historyFile::encode(historyFile::decode(text)), text);
    EXPECT_THROW(historyFile::decode(R"({"points":[{"t":1,"on":true,"c":1e400}]})"), DecodingError);
}

TEST(HistoryFile, DecodingIsAsStrictAsTheCodingLayer) {
    struct Case {
        const char* text;
        bool decodes;
    };
    const Case cases[] = {
        {R"({"points":[]})", true},
        {R"({"points":[{"t":1,"on":true,"c":null,"extra":[1,{"a":2}]}],"other":"x"})", true},
        {R"({"points":[{"t":1.5e2,"on":false,"sp":300,"os":12.5,"fs":0}]})", true},
        {"", false},
        {"{}", false},
        {"[]", false},
        {R"({"points":null})", false},
        {R"({"points":{}})", false},
        {R"({"points":[null]})", false},
        {R"({"points":[{"on":true}]})", false},
        {R"({"points":[{"t":1}]})", false},
        {R"({"points":[{"t":null,"on":true}]})", false},
        {R"({"points":[{"t":"1","on":true}]})", false},
        {R"({"points":[{"t":1,"on":1}]})", false},
        {R"({"points":[{"t":1,"on":true,"c":"0.5"}]})", false},
        {R"({"points":[{"t":1,"on":true}]} x)", false},
        {R"({"points":[{"t":1,"on":true})", false},
    };
    for (const auto& c : cases) {
        bool layer = true;
        try {
            decodeJson<MacHistory>(c.text);
        } catch (const DecodingError&) {
            layer = false;
        }
        EXPECT_EQ(layer, c.decodes) << "coding layer: " << c.text;
        if (c.decodes) {
            EXPECT_EQ(historyFile::decode(c.text), decodeJson<MacHistory>(c.text)) << c.text;
        } else {
            EXPECT_THROW(historyFile::decode(c.text), DecodingError) << c.text;
        }
    }
}

// Only a file whose content does not decode, or that is no data file at all,
// is set aside. One that cannot be read (here for want of permission; a
// missing descriptor or an I/O error goes the same way) may be perfectly
// good: it stays where it is, and the store saves nothing over it until a
// load succeeds.
TEST(DataFile, AFileThatCannotBeReadStaysAndIsNotSavedOver) {
    TemporaryFolder folder;
    const DataFile<AlertRules> file(folder.file("alert-rules.json"));
    AlertRules kept;
    kept.cpuThreshold = 0.75;
    file.save(kept);
    const auto loaded = loadedWithoutPermission(file.path(), [&] { return file.load(tenOClock); });
    EXPECT_FALSE(loaded.value);
    ASSERT_TRUE(loaded.unreadable);
    EXPECT_FALSE(loaded.unreadable->undecodable);
    EXPECT_FALSE(loaded.unreadable->setAsidePath);
    EXPECT_NE(loaded.unreadable->description().find("left in place"), std::string::npos) << loaded.unreadable->description();
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"alert-rules.json"});
    EXPECT_THROW(file.save(AlertRules{}), UnreadableFileError);
    EXPECT_EQ(readWhole(file.path()), encodeJson(kept));

    // Once the problem is gone, the next load lifts the block.
    EXPECT_EQ(file.load(tenOClock).value, kept);
    file.save(AlertRules{});
    EXPECT_EQ(file.load(tenOClock).value, AlertRules{});

    HistoryStore histories(folder.path().string());
    const Bytes macID{9, 9};
    histories.save(sampleHistory(), macID);
    const std::string history = readWhole(histories.path(macID));
    EXPECT_TRUE(loadedWithoutPermission(histories.path(macID), [&] { return histories.load(macID, tenOClock); }).unreadable);
    EXPECT_THROW(histories.save(MacHistory{}, macID), UnreadableFileError);
    EXPECT_EQ(readWhole(histories.path(macID)), history);
}

// Anything but a data file in a data file's place is refused unread, without
// blocking on it or following a link, and kept aside like a file that does
// not decode: the value starts afresh and the next save writes a file again.
TEST(DataFile, WhatIsNoDataFileIsSetAsideUnread) {
    TemporaryFolder elsewhere;
    const std::string good = elsewhere.file("alert-rules.json");
    writeWhole(good, encodeJson(AlertRules{}));
    std::vector<NoDataFile> cases = noDataFiles();
    cases.insert(cases.end(), {
        {"a link to a good file", [&](const std::string& path) { return ::symlink(good.c_str(), path.c_str()) == 0; },
         "It is a symbolic link"},
        {"a folder", [](const std::string& path) { return ::mkdir(path.c_str(), 0700) == 0; }, "It is a folder"},
        {"a socket", [](const std::string& path) { return boundSocketAt(path); }, "It is a socket"},
    });
    for (const NoDataFile& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        const DataFile<AlertRules> file(folder.file("alert-rules.json"));
        if (!c.make(file.path())) {
            ASSERT_EQ(errno, EPERM) << "only a device is beyond a user who is not root";
            continue;
        }
        const auto kind = typeOf(file.path());
        EXPECT_THROW(privateFile::read(file.path()), privateFile::RefusedFile);

        const auto loaded = file.load(tenOClock);
        EXPECT_FALSE(loaded.value);
        ASSERT_TRUE(loaded.unreadable);
        EXPECT_TRUE(loaded.unreadable->undecodable);
        EXPECT_EQ(loaded.unreadable->setAsidePath, file.path() + ".unreadable-20240501T100000Z");
        EXPECT_NE(loaded.unreadable->description().find(c.reason), std::string::npos) << loaded.unreadable->description();
        EXPECT_EQ(typeOf(file.path() + ".unreadable-20240501T100000Z"), kind) << "moved aside as it was";

        file.save(AlertRules{});
        EXPECT_EQ(typeOf(file.path()), S_IFREG);
        EXPECT_EQ(file.load(tenOClock).value, AlertRules{});
    }
    EXPECT_EQ(readWhole(good), encodeJson(AlertRules{})) << "a link's target is never touched";
}

// An undecodable file that cannot be moved aside (every name for its copy is
// taken) is not saved over either.
TEST(DataFile, AnUndecodableFileThatCannotBeSetAsideIsNotSavedOver) {
    TemporaryFolder folder;
    const DataFile<AlertRules> file(folder.file("alert-rules.json"));
    writeWhole(file.path(), "{");
    const std::string base = file.path() + ".unreadable-20240501T100000Z";
    writeWhole(base, "taken");
    for (int n = 2; n < 1000; ++n) writeWhole(base + "-" + std::to_string(n), "taken");
    const auto loaded = file.load(tenOClock);
    ASSERT_TRUE(loaded.unreadable);
    EXPECT_TRUE(loaded.unreadable->undecodable);
    EXPECT_FALSE(loaded.unreadable->setAsidePath);
    EXPECT_THROW(file.save(AlertRules{}), UnreadableFileError);
    EXPECT_EQ(readWhole(file.path()), "{");
}

TEST(HistoryStore, FileNames) {
    const HistoryStore store("/data/History");
    Bytes counting(32);
    for (std::size_t i = 0; i < counting.size(); ++i) counting[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(store.path(counting), "/data/History/000102030405060708090a0b0c0d0e0f.json");
    EXPECT_EQ(store.path({0xde, 0xad, 0xbe, 0xef}), "/data/History/deadbeef.json");
}

TEST(HistoryStore, SavesAndLoads) {
    TemporaryFolder folder;
    const HistoryStore store(folder.file("Vintrel Remote/History"));
    const Bytes mac(32, 5);
    MacHistory history;
    history.record(HistorySample{.time = tenOClock.adding(5), .cpu = 0.25}, tenOClock.adding(6));
    history.record(HistorySample{.time = tenOClock.adding(35), .cpu = 0.75}, tenOClock.adding(36));
    store.save(history, mac);
    EXPECT_EQ(modeOf(store.directory()), 0700u);
    EXPECT_EQ(modeOf(folder.file("Vintrel Remote")), 0700u);
    EXPECT_EQ(modeOf(store.path(mac)), 0600u);
    EXPECT_EQ(Json::parse(readWhole(store.path(mac)))["points"].size(), 2u);

    const auto loaded = store.load(mac, tenOClock.adding(40));
    EXPECT_FALSE(loaded.unreadable);
    EXPECT_EQ(loaded.history, MacHistory(history.allPoints()));
    EXPECT_TRUE(loaded.history.live().empty());

    EXPECT_EQ(store.load(Bytes(32, 6), tenOClock).history, MacHistory{});
    store.remove(mac);
    store.remove(mac);  // no file: nothing reported
    EXPECT_EQ(store.load(mac, tenOClock).history, MacHistory{});
}

TEST(HistoryStore, LoadingPrunesAndCompacts) {
    TemporaryFolder folder;
    const HistoryStore store(folder.path().string());
    const Bytes mac{1, 2, 3, 4};
    const double day = 86400;
    const MacHistory stored({HistoryPoint{.time = tenOClock.adding(-40 * day), .isOnline = true},
                             HistoryPoint{.time = tenOClock.adding(-2 * day + 90), .isOnline = true, .cpu = 0.5},
                             HistoryPoint{.time = tenOClock.adding(-60), .isOnline = true}});
    store.save(stored, mac);
    const auto loaded = store.load(mac, tenOClock);
    const auto& points = loaded.history.points();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].time, tenOClock.adding(-2 * day));
    EXPECT_EQ(points[0].span, 300);
    EXPECT_EQ(points[0].cpu, 0.5);
    EXPECT_FALSE(points[1].span);
}

TEST(HistoryStore, AnUndecodableFileStartsAFreshHistoryAndIsKept) {
    for (const std::string content : {"{}", "[]", "", "{\"points\":[{\"t\":1}]}"}) {
        TemporaryFolder folder;
        const HistoryStore store(folder.path().string());
        const Bytes mac{9, 9};
        writeWhole(store.path(mac), content);
        const auto loaded = store.load(mac, tenOClock);
        EXPECT_EQ(loaded.history, MacHistory{}) << content;
        ASSERT_TRUE(loaded.unreadable) << content;
        store.save(MacHistory{}, mac);
        EXPECT_EQ(readWhole(*loaded.unreadable->setAsidePath), content);
        EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"0909.json", "0909.json.unreadable-20240501T100000Z"}));
    }
}

}  // namespace
}  // namespace vintrel
