#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "RemoteConsoleKit/Fleet/PairedMac.h"
#include "RemoteConsoleKit/Storage/FilePairedMacStore.h"
#include "TemporaryFolder.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {
namespace {

using testing::TemporaryFolder;

const Date paired{736'000'000.25};

PairedMac mac(std::uint8_t key, std::string name, std::optional<std::string> nickname = std::nullopt,
              std::optional<std::string> workspace = std::nullopt) {
    return PairedMac{.identity = PublicIdentity{Bytes(32, key), std::move(name)},
                     .serviceName = "svc-" + std::to_string(key),
                     .pairedAt = paired,
                     .nickname = std::move(nickname),
                     .workspaceID = std::move(workspace)};
}

std::vector<std::string> names(const PairedMacList& list) {
    std::vector<std::string> out;
    for (const auto& m : list.macs()) out.push_back(m.name());
    return out;
}

TEST(PairedMacList, AddReplacesTheSameDeviceInPlace) {
    PairedMacList list({mac(1, "Studio", "Desk"), mac(2, "Mini")});
    PairedMac again = mac(1, "Studio 2");
    again.serviceName = "new-service";
    list.add(again);
    ASSERT_EQ(list.macs().size(), 2u);
    EXPECT_EQ(list.macs()[0].nickname, "Desk");
    EXPECT_EQ(list.macs()[0].identity.name, "Studio 2");
    EXPECT_EQ(list.macs()[0].serviceName, "new-service");

    list.add(mac(1, "Studio", "Own"));
    EXPECT_EQ(list.macs()[0].nickname, "Own");
    list.add(mac(3, "Studio"));  // same name, other key
    EXPECT_EQ(names(list), (std::vector<std::string>{"Own", "Mini", "Studio"}));
}

TEST(PairedMacList, RenameAndDisplayName) {
    PairedMacList list({mac(1, "Studio")});
    struct Case {
        std::string name;
        std::optional<std::string> nickname;
    };
    const Case cases[] = {{"  Desk \n", "Desk"}, {" \t\r\n", std::nullopt}, {"Office", "Office"}};
    for (const auto& c : cases) {
        list.rename(Bytes(32, 1), c.name);
        EXPECT_EQ(list.macs()[0].nickname, c.nickname) << c.name;
    }
    EXPECT_EQ(mac(1, "Studio", " Desk ").name(), " Desk ");
    EXPECT_EQ(mac(1, "Studio", " \t ").name(), "Studio");
    EXPECT_EQ(mac(1, "Studio", "\n").name(), "\n");
}

TEST(PairedMacList, UnknownIdsChangeNothing) {
    const PairedMacList original({mac(1, "Studio"), mac(2, "Mini")});
    PairedMacList list = original;
    const Bytes unknown(32, 9);
    list.markConnected(unknown, paired);
    list.rename(unknown, "x");
    list.setWorkspace(unknown, "w");
    list.remove(unknown);
    EXPECT_EQ(list, original);
    EXPECT_FALSE(list.mac(unknown));

    list.markConnected(Bytes(32, 2), paired.adding(-100));
    EXPECT_EQ(list.mac(Bytes(32, 2))->lastConnected, paired.adding(-100));
    list.setWorkspace(Bytes(32, 2), "w1");
    list.setWorkspace(Bytes(32, 2), std::nullopt);
    EXPECT_FALSE(list.mac(Bytes(32, 2))->workspaceID);
}

// What keeps the list's order keeps its stamp (a copy too); what adds,
// removes or replaces Macs gives a stamp no list had before.
TEST(PairedMacList, OrderStamp) {
    PairedMacList list({mac(1, "Studio"), mac(2, "Mini", std::nullopt, "w1")});
    std::set<std::uint64_t> seen{list.orderStamp()};
    EXPECT_EQ(PairedMacList(list).orderStamp(), list.orderStamp());
    struct Change {
        const char* what;
        std::function<void()> apply;
        bool moves;
    };
    const Change changes[] = {
        {"rename", [&] { list.rename(Bytes(32, 1), "Desk"); }, false},
        {"workspace", [&] { list.setWorkspace(Bytes(32, 1), "w2"); }, false},
        {"connected", [&] { list.markConnected(Bytes(32, 2), paired); }, false},
        {"add", [&] { list.add(mac(3, "Air")); }, true},
        {"replace", [&] { list.add(mac(3, "Air 2")); }, true},
        {"remove", [&] { list.remove(Bytes(32, 3)); }, true},
        {"account Macs", [&] { list.removeAccountMacs("w1"); }, true},
        {"a new list", [&] { list = PairedMacList({mac(1, "Studio")}); }, true},
    };
    for (const Change& change : changes) {
        const std::uint64_t before = list.orderStamp();
        change.apply();
        if (change.moves) {
            EXPECT_TRUE(seen.insert(list.orderStamp()).second) << change.what;
        } else {
            EXPECT_EQ(list.orderStamp(), before) << change.what;
        }
    }
}

TEST(PairedMacList, RemoveAccountMacs) {
    const PairedMacList original({mac(1, "a", std::nullopt, "w1"), mac(2, "b"), mac(3, "c", std::nullopt, "w2"), mac(4, "d", std::nullopt, "w1")});
    PairedMacList all = original;
    const auto removed = all.removeAccountMacs(std::nullopt);
    EXPECT_EQ(names(PairedMacList(removed)), (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_EQ(names(all), std::vector<std::string>{"b"});

    PairedMacList keepW1 = original;
    EXPECT_EQ(names(PairedMacList(keepW1.removeAccountMacs("w1"))), std::vector<std::string>{"c"});
    EXPECT_EQ(names(keepW1), (std::vector<std::string>{"a", "b", "d"}));

    // A duplicate record without a workspace goes with its claimed twin.
    PairedMacList twins({mac(5, "local"), mac(5, "claimed", std::nullopt, "w2")});
    EXPECT_EQ(twins.removeAccountMacs("w1").size(), 1u);
    EXPECT_TRUE(twins.macs().empty());
}

TEST(FilePairedMacStore, RoundTripsWithPrivateModes) {
    TemporaryFolder folder;
    const FilePairedMacStore store(folder.file("Vintrel Remote"));
    EXPECT_TRUE(store.load().empty());
    PairedMac full = mac(1, "Studio", "Desk", "w1");
    full.lastConnected = paired.adding(0.125);
    const std::vector<PairedMac> macs{full, mac(2, "Mini")};
    store.save(macs);
    EXPECT_EQ(store.load(), macs);
    EXPECT_EQ(testing::modeOf(store.path()), 0600u);
    EXPECT_EQ(testing::modeOf(folder.file("Vintrel Remote")), 0700u);
    const Json json = Json::parse(testing::readWhole(store.path()));
    ASSERT_TRUE(json.is_array());
    EXPECT_FALSE(json[1].contains("nickname"));
    EXPECT_EQ(json[0]["identity"]["signingKey"], base64::encode(Bytes(32, 1)));
}

TEST(FilePairedMacStore, AnUndecodableFileFailsAndIsKept) {
    for (const std::string content : {"", "{", "{}", R"([{"serviceName":"s","pairedAt":1}])"}) {
        TemporaryFolder folder;
        const FilePairedMacStore store(folder.path().string(), [] { return Date::fromUnix(1714557600); });
        testing::writeWhole(store.path(), content);
        try {
            store.load();
            ADD_FAILURE() << "loaded " << content;
        } catch (const UnreadableFileError& error) {
            EXPECT_EQ(error.file().setAsidePath, store.path() + ".unreadable-20240501T100000Z");
            EXPECT_EQ(testing::readWhole(*error.file().setAsidePath), content);
        }
        // The console goes on with an empty list; saving it keeps the old keys.
        store.save({});
        EXPECT_EQ(testing::namesIn(folder.path()).size(), 2u) << content;
    }
}

}  // namespace
}  // namespace vintrel
