/*
 * Checks the wording a session shows: model names and symbols, results of stopping something,
 * event texts, durations and clipped descriptions. Each test passes fixed values to a formatting
 * function and compares the result, mostly as a whole string, so a change of wording has to be
 * made here too. The tests share no state and need no session or agent.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "VintrelRemote/App/Sessions/SessionState.h"
#include "VintrelRemote/App/Sessions/SessionTexts.h"

namespace vintrel {
namespace {

TEST(ModelName, FriendlyNamesAndSymbols) {
    struct Case {
        std::optional<std::string> identifier;
        std::optional<std::string> friendly;
        std::string symbol;
    };
    // Case is ignored, and the longer names must win over plain MacBook and Mac. A model without a
    // name of its own keeps its identifier in brackets, and one that does not begin with Mac is
    // returned as it is. A missing identifier stays missing, while an empty one stays empty.
    const std::vector<Case> cases{
        {"MacBookPro18,3", "MacBook Pro", "laptopcomputer"},
        {"MACBOOKAIR10,1", "MacBook Air", "laptopcomputer"},
        {"MacBook10,1", "Mac (MacBook10,1)", "laptopcomputer"},
        {"Macmini9,1", "Mac mini", "macmini"},
        {"iMac21,1", "iMac", "desktopcomputer"},
        {"MacPro7,1", "Mac Pro", "macpro.gen3"},
        {"Mac14,2", "Mac (Mac14,2)", "desktopcomputer"},
        {"VirtualMac2,1", "VirtualMac2,1", "desktopcomputer"},
        {std::nullopt, std::nullopt, "desktopcomputer"},
        {"", "", "desktopcomputer"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ModelName::friendly(c.identifier), c.friendly) << c.identifier.value_or("(none)");
        EXPECT_EQ(ModelName::symbol(c.identifier), c.symbol) << c.identifier.value_or("(none)");
    }
}

TEST(SessionTexts, TerminationSentences) {
    struct Case {
        TerminationResult result;
        std::string text;
    };
    // The subject passed in appears only where the port was stopped or already free; the other
    // sentences leave it out. A failure adds its own reason.
    const std::vector<Case> cases{
        {TerminationResult::terminated(), "Port 3000 was stopped."},
        {TerminationResult::alreadyExited(), "It had already quit."},
        {TerminationResult::resourceAlreadyReleased(), "Port 3000 was already free."},
        {TerminationResult::permissionDenied(), "The Mac was not allowed to stop that process."},
        {TerminationResult::targetChanged(), "Nothing was done: the process changed since you looked."},
        {TerminationResult::stillRunning(), "It is still running. You can force quit it."},
        {TerminationResult::failed("kill refused"), "Failed: kill refused"},
    };
    for (const Case& c : cases) EXPECT_EQ(SessionTexts::describe(c.result, "Port 3000"), c.text);
}

TEST(SessionTexts, EventTexts) {
    ProcessEntry process;
    process.pid = 412;
    // The event texts show only the last part of this path, Mail.
    process.executable = "/Applications/Mail.app/Contents/MacOS/Mail";
    PortInfo port(3000, PortProtocol::tcp, "127.0.0.1", "node", 812, std::nullopt, std::nullopt, std::nullopt);
    ContainerInfo container;
    container.name = "web";
    ImageInfo image;
    // The image ID never shows up in the texts, which name the image by repository and tag.
    image.imageID = "sha256:1";
    image.repository = "nginx";
    image.tag = "1.27";

    EXPECT_EQ(SessionTexts::quitEvent(process, false), "Quit Mail (PID 412)");
    EXPECT_EQ(SessionTexts::quitEvent(process, true), "Force quit Mail (PID 412)");
    EXPECT_EQ(SessionTexts::freePortEvent(port, false), "Free port 3000 (node, PID 812)");
    EXPECT_EQ(SessionTexts::freePortEvent(port, true), "Force-free port 3000 (node, PID 812)");
    // The verbs follow the action names except for unpause, which reads "Resume".
    const std::vector<std::pair<ContainerAction, std::string>> verbs{
        {ContainerAction::start, "Start"},   {ContainerAction::stop, "Stop"},      {ContainerAction::restart, "Restart"},
        {ContainerAction::pause, "Pause"},   {ContainerAction::unpause, "Resume"}, {ContainerAction::remove, "Remove"},
    };
    for (const auto& [action, verb] : verbs) {
        EXPECT_EQ(SessionTexts::containerEvent(action, container, ContainerEngineKind::podman),
                  verb + " container web (Podman)");
    }
    EXPECT_EQ(SessionTexts::containerEvent(ContainerAction::stop, container, ContainerEngineKind::docker),
              "Stop container web (Docker)");
    EXPECT_EQ(SessionTexts::removeImageEvent(image), "Delete image nginx:1.27");
    EXPECT_EQ(SessionTexts::runContainerEvent(image), "Run container from nginx:1.27");
}

TEST(SessionTexts, Durations) {
    // Seconds are rounded before they are split into units, so 59.5 becomes 60 and reads "1m 0s".
    // From an hour on the seconds are dropped: 7385 is 2 h, 3 min and 5 s and reads "2h 3m". Hours
    // are not turned into days, so 176400 / 3600 gives 49h.
    const std::vector<std::pair<double, std::string>> cases{
        {0, "0s"},           {12, "12s"},          {59.4, "59s"},  {59.5, "1m 0s"}, {65, "1m 5s"},
        {3599.4, "59m 59s"}, {3599.5, "1h 0m"},    {7385, "2h 3m"}, {176400, "49h 0m"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(SessionTexts::duration(seconds), text) << seconds;
}

TEST(SessionTexts, LongDescriptionsAreClipped) {
    // Exactly 200 characters pass unchanged; one more is replaced by the ellipsis, which comes on
    // top of the 200.
    EXPECT_EQ(SessionTexts::clippedDescription(std::string(200, 'a')), std::string(200, 'a'));
    EXPECT_EQ(SessionTexts::clippedDescription(std::string(201, 'a')), std::string(200, 'a') + "\u2026");
    // Multi-byte characters are never split.
    std::string umlauts;
    // Each of these takes two bytes in UTF-8, so the text has 250 characters but 500 bytes.
    for (int i = 0; i < 250; ++i) umlauts += "\u00FC";
    const std::string clipped = SessionTexts::clippedDescription(umlauts);
    // The limit counts characters, not bytes: 200 characters of two bytes make 400, plus 3 for the
    // ellipsis. A limit in bytes would have kept only 100 of them.
    EXPECT_EQ(clipped.size(), 200 * 2 + std::string("\u2026").size());
}

}  // namespace
}  // namespace vintrel
