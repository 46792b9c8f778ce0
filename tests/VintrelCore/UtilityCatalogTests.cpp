/*
 * Fixes the contents of the built-in utility catalogue, its JSON form and the user's choice of
 * enabled utilities. The selection builds on the catalogue: known ids that are available start out
 * enabled, and only the switched-off ones are stored. Adding, removing or reordering an entry
 * therefore changes the id list and several of the counts expected here.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "VintrelCore/Registry/UtilityCatalog.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {
namespace {

TEST(UtilityCatalog, EntriesInOrder) {
    const auto& all = UtilityCatalog::all();
    ASSERT_EQ(all.size(), 18u);
    std::vector<std::string> ids;
    for (const UtilityInfo& entry : all) ids.push_back(entry.id);
    // The order is checked as well as the membership, so a new entry has to be inserted here at
    // its exact place.
    EXPECT_EQ(ids, (std::vector<std::string>{"portvesk", "displayvesk", "usbvesk", "netvesk", "batteryvesk", "sleepvesk",
                                             "memoryvesk", "cpuvesk", "filelockvesk", "processvesk", "diskvesk", "envvesk",
                                             "dnsvesk", "soundvesk", "updatevesk", "gpuvesk", "containervesk", "modelvesk"}));
    EXPECT_EQ(UtilityCatalog::info("gpuvesk"), UtilityCatalog::gpuVesk());
    EXPECT_EQ(UtilityCatalog::info("GPUVesk"), std::nullopt);  // the name is not the id
    EXPECT_EQ(UtilityCatalog::gpuVesk().question, "How busy are my GPU and Neural Engine, and who is using them?");
    EXPECT_EQ(UtilityCatalog::usbVesk().reads.size(), 2u);
    EXPECT_EQ(UtilityCatalog::updateVesk().icon, "arrow.triangle.2.circlepath");
    EXPECT_EQ(UtilityCatalog::fileLockVesk().category, UtilityCategory::developer);
    EXPECT_FALSE(UtilityCatalog::batteryVesk().isAvailable());
    EXPECT_NE(UtilityCatalog::displayVesk().summary.find("\"looks like\" resolution"), std::string::npos);
    EXPECT_NE(UtilityCatalog::updateVesk().reads[0].find("`brew outdated`"), std::string::npos);
}

TEST(UtilityCatalog, Coding) {
    // All ten members are written, and enumerations appear as their raw strings, such as
    // "Utilities" for the category.
    const auto json = coding::encode(UtilityCatalog::portVesk());
    EXPECT_EQ(json.size(), 10u);
    EXPECT_EQ(json["category"], "Utilities");
    EXPECT_EQ(json["availability"], "available");
    EXPECT_EQ(coding::decode<UtilityInfo>(json), UtilityCatalog::portVesk());

    // Each damaged copy starts from the valid object, so the one changed or removed member is the
    // sole cause of the failure.
    auto caseName = json;
    caseName["category"] = "everyday";  // the case name is not the raw value
    EXPECT_ANY_THROW(coding::decode<UtilityInfo>(caseName));
    auto missing = json;
    missing.erase("permissions");
    EXPECT_ANY_THROW(coding::decode<UtilityInfo>(missing));
}

TEST(UtilitySelection, EnablingAndStorage) {
    UtilitySelection selection;
    // Of the 18 entries one, batteryvesk, isn't available, which leaves 17. With nothing stored,
    // every available utility is enabled.
    EXPECT_EQ(selection.enabledCount(), 17u);
    EXPECT_EQ(selection.availableCount(), 17u);
    EXPECT_FALSE(selection.isEnabled("batteryvesk"));

    // A request for an unavailable or unknown id returns false and must leave the selection
    // exactly as it was, so the copy is compared afterwards.
    const UtilitySelection before = selection;
    EXPECT_FALSE(selection.setEnabled("batteryvesk", true));
    EXPECT_FALSE(selection.setEnabled("nosuchvesk", false));
    EXPECT_EQ(selection, before);

    EXPECT_TRUE(selection.setEnabled("portvesk", false));
    EXPECT_FALSE(selection.isEnabled("portvesk"));
    EXPECT_TRUE(selection.setEnabled("usbvesk", false));
    EXPECT_TRUE(selection.setEnabled("cpuvesk", false));
    // What is stored are the disabled ids, sorted by name and not in the order they were switched
    // off. Three of them leave 17 - 3 = 14 enabled.
    EXPECT_EQ(selection.storageValue(), (std::vector<std::string>{"cpuvesk", "portvesk", "usbvesk"}));
    EXPECT_EQ(selection.enabledCount(), 14u);
    EXPECT_TRUE(selection.setEnabled("portvesk", true));
    EXPECT_TRUE(selection.isEnabled("portvesk"));

    // Duplicates collapse, while an unknown id is kept so that it survives saving again. Only
    // usbvesk lowers the count, from 17 to 16.
    const auto restored = UtilitySelection::stored(std::vector<std::string>{"usbvesk", "gonevesk", "usbvesk"});
    EXPECT_EQ(restored.storageValue(), (std::vector<std::string>{"gonevesk", "usbvesk"}));
    EXPECT_EQ(restored.enabledCount(), 16u);  // the unknown id counts for nothing
    EXPECT_EQ(UtilitySelection::stored(std::nullopt).enabledCount(), 17u);
}

}  // namespace
}  // namespace vintrel
