/*
 * Tests how command-line tools are found on disk, along with constant patterns, links to settings
 * panes and the repair of broken UTF-8. A locator holds an ordered list of candidate paths and
 * answers with the first that is an executable regular file. The fixture builds a small folder
 * tree for this and restores HOME afterwards, since one test points it at that tree. The remaining
 * tests need no files.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "VintrelCore/Utilities/ExecutableLocator.h"
#include "VintrelCore/Utilities/Regex.h"
#include "VintrelCore/Utilities/SystemSettingsPane.h"
#include "VintrelCore/Utilities/Text.h"
#include "support/TempTree.h"

namespace vintrel {
namespace {

namespace fs = std::filesystem;

// The tree holds two executable files, one file without execute permission and one folder, so the
// ways a candidate can fail are all at hand.
class ExecutableLocatorTest : public testing::TempTree {
protected:
    // The base class goes first here and last in TearDown, because the files are created beneath
    // its root.
    void SetUp() override {
        TempTree::SetUp();
        makeFile("bin/tool", 0755);
        makeFile("bin/other", 0755);
        makeFile("bin/plain", 0644);
        fs::create_directories(root / "bin/folder");
        // A folder with full permissions also has the execute bits set, so a check of the mode
        // alone would take it for a program.
        fs::permissions(root / "bin/folder", fs::perms::all);
        // The environment belongs to the whole process, so a changed HOME would carry over into
        // later tests. The value is copied because setenv may invalidate the pointer that getenv
        // returned.
        if (const char* home = std::getenv("HOME")) savedHome_ = home;
    }
    void TearDown() override {
        if (savedHome_) ::setenv("HOME", savedHome_->c_str(), 1);
        TempTree::TearDown();
    }
    // The mode is set in a separate step after writing. Unlike a mode given at creation, chmod is
    // not reduced by the umask.
    void makeFile(const std::string& name, mode_t mode) {
        write(name, "#!/bin/sh\n");
        ::chmod((root / name).c_str(), mode);
    }
    std::string path(const std::string& name) const { return (root / name).string(); }

    std::optional<std::string> savedHome_;
};

TEST_F(ExecutableLocatorTest, answersTheFirstExecutableFileInOrder) {
    struct Case {
        std::vector<std::string> candidates;
        std::optional<std::string> found;
    };
    // The first row runs through a missing file, a file without execute permission and a folder,
    // and finds nothing. In the second row the unsuitable file is passed over, and the earlier of
    // the two usable ones wins.
    const Case cases[] = {
        {{path("bin/missing"), path("bin/plain"), path("bin/folder")}, std::nullopt},
        {{path("bin/plain"), path("bin/other"), path("bin/tool")}, path("bin/other")},
        {{path("bin/tool"), path("bin/other")}, path("bin/tool")},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ((ExecutableLocator{c.candidates}.locate()), c.found);
    }
}

TEST_F(ExecutableLocatorTest, standardPlacesThenExtrasThenTheSystemFolders) {
    ::setenv("HOME", root.c_str(), 1);
    // The extras go between the two package folders and the system folders, in the order given.
    // Only a leading "~/" is replaced by HOME; "~other/x" stays as written, since it refers to
    // another user's home.
    const auto locator = ExecutableLocator::standard("tool", {"~/bin/tool", "/abs/tool", "~other/x"});
    EXPECT_EQ(locator.candidates,
              (std::vector<std::string>{"/opt/homebrew/bin/tool", "/usr/local/bin/tool", path("bin/tool"), "/abs/tool",
                                        "~other/x", "/usr/bin/tool", "/bin/tool", "/usr/sbin/tool", "/sbin/tool"}));
    // The two package folders come earlier in the list and belong to the host, so this result
    // requires that neither holds an executable named tool.
    EXPECT_EQ(locator.locate(), path("bin/tool"));
}

TEST_F(ExecutableLocatorTest, findsTheSystemsOwnTools) {
    // lsof sits in /usr/sbin on a Mac and in /usr/bin on Debian.
    const auto lsof = ExecutableLocator::standard("lsof", {"/usr/sbin/lsof"}).locate();
    ASSERT_TRUE(lsof);
    EXPECT_TRUE(ExecutableLocator::isExecutableFile(*lsof));
    EXPECT_EQ(ExecutableLocator::standard("no-such-tool-anywhere").locate(), std::nullopt);
}

TEST(Regex, constantPatternsMatchAnywhereUnlessAnchored) {
    const auto loose = Regex::constant(R"((\d+) (\w+))");
    EXPECT_EQ(loose.groups("pid 42 lsof rest"), (Regex::Groups{"42 lsof", "42", "lsof"}));
    const auto whole = Regex::constant(R"(^(\d+) (\w+)$)");
    EXPECT_EQ(whole.groups("pid 42 lsof"), std::nullopt);
    EXPECT_EQ(whole.groups("42 lsof\nnext"), std::nullopt) << "no options: ^ and $ do not match at line breaks";
    EXPECT_EQ(loose.allGroups("1 a, 2 b, 3 c").size(), 3u);
}

// Unlike compile, which returns an empty result for a bad pattern, constant ends the process. The
// death test runs the call in a child process and looks for the message in its error output.
TEST(RegexDeathTest, aConstantThatDoesNotCompileStopsTheProgram) {
    EXPECT_DEATH(Regex::constant("(unclosed"), "does not compile");
}

TEST(SystemSettingsPane, linksInOrderOfPreference) {
    EXPECT_EQ(SystemSettingsPane::sound().candidateURLs(),
              (std::vector<std::string>{"x-apple.systempreferences:com.apple.Sound-Settings.extension",
                                        "x-apple.systempreferences:"}));
    EXPECT_EQ(SystemSettingsPane::softwareUpdate().candidateURLs().size(), 3u);
    EXPECT_EQ(SystemSettingsPane::softwareUpdate().candidateURLs().back(), SystemSettingsPane::rootURLString);
    // Only well-formed links survive: the first has no scheme, the second has a scheme that starts
    // with a digit, and the third contains a space. The root link isn't added on its own, so a
    // pane has to list it.
    const SystemSettingsPane odd{"x", "X", {"no scheme", "1bad:x", "x-apple.systempreferences:a b", "ok:fine"}};
    EXPECT_EQ(odd.candidateURLs(), (std::vector<std::string>{"ok:fine"}));
}

// A sequence cut short but valid so far gives one replacement character. Where the second byte
// can't follow the first, each byte is replaced on its own: ED A0 80 gives three, F4 90 80 80
// gives four.
TEST(Text, repairedUtf8ReplacesEachMaximalIllFormedPart) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain ascii", "plain ascii"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
        {"\xE2\x82", "\xEF\xBF\xBD"},                              // truncated at the end: one replacement
        {"\xE2\x82x", "\xEF\xBF\xBDx"},                            // truncated in the middle
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong: each byte
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // beyond U+10FFFF
        {"\xF0\x9F\x98", "\xEF\xBF\xBD"},
        {std::string("nul\0in", 6), std::string("nul\0in", 6)},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(text::repairedUtf8(in), out);
}

}  // namespace
}  // namespace vintrel
