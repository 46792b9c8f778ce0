#include <gtest/gtest.h>

#include "ProcessFixtures.h"
#include "ProcessVeskKit/Analysis/KillAdvice.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {
namespace {

using fixtures::row;
using Level = KillAdvice::Level;
using Kind = ProcessOrigin::Kind;

const std::string fallback = "Your own process, started from a terminal or another program, with no children.";
const std::string launchdSentence = "Ending your user launchd ends your whole session and closes all your apps.";
const std::string appSentence = "It is an app: quitting it from the app (\u2318Q) lets it save its work first.";

ProcessOrigin origin(Kind kind, std::optional<LaunchdJob> job = std::nullopt, std::optional<LaunchdJobDetails> details = std::nullopt,
                     std::optional<std::int64_t> via = std::nullopt) {
    return ProcessOrigin{kind, std::move(job), std::move(details), via};
}

TEST(KillAdvice, Assess) {
    const ProcessSnapshot snapshot({
        row(0, 0, "kernel_task", 0, "Rs", 0, 0, "root"),
        row(1, 0, "/sbin/launchd", 0, "Ss", 0, 0, "root"),
        row(4321, 1, "/usr/local/bin/server", 501),
        row(600, 1, "/Applications/Editor.app/Contents/MacOS/Editor", 501),
        row(601, 600, "/helper-a", 501),
        row(602, 600, "/helper-b", 501),
        row(700, 1, "/bin/sh", 501),
        row(701, 700, "/bin/sleep", 501),
        row(900, 1, "/System/Library/CoreServices/loginwindow.app/Contents/MacOS/loginwindow", 501),
        row(950, 1, "/usr/sbin/cfprefsd", 0, "Ss", 0, 0, "root"),
        row(960, 1, "/usr/libexec/agent", 502, "S", 0, 0, "bob"),
        row(970, 4321, "/defunct", 501, "Z"),
    });
    const LaunchdJob job{"com.example.server", 4321, 0};
    struct Case {
        const char* what;
        std::int64_t pid;
        std::optional<ProcessOrigin> origin;
        std::int64_t currentUID;
        Level level;
        std::vector<std::string> reasons;
    };
    const std::string childOne = "It has 1 child process, which usually end with it or are left orphaned.";
    const Case cases[] = {
        {"own plain process", 700, origin(Kind::other), 501, Level::caution, {childOne}},
        {"own leaf, no origin", 701, std::nullopt, 501, Level::likelySafe, {fallback}},
        {"own leaf, origin other", 701, origin(Kind::other), 501, Level::likelySafe, {fallback}},
        {"launchd seen by a user", 1, std::nullopt, 501, Level::avoid,
         {"It belongs to root, not you; Linux will not let you end it, and it is often a system service.", launchdSentence,
          "It has 6 child processes, which usually end with it or are left orphaned."}},
        {"root process, agent as root", 950, std::nullopt, 0, Level::avoid, {"It is a core system process."}},
        {"pid 0 owned by the agent's user", 0, std::nullopt, 0, Level::avoid,
         {"It is a core system process.", "It has 1 child process, which usually end with it or are left orphaned."}},
        {"another user's process", 960, origin(Kind::other), 501, Level::avoid,
         {"It belongs to bob, not you; Linux will not let you end it, and it is often a system service."}},
        {"own loginwindow", 900, std::nullopt, 501, Level::avoid, {"Ending loginwindow logs you out and closes all your apps."}},
        {"own app with two children", 600, origin(Kind::application, LaunchdJob{"application.com.example.Editor.1.2", 600, {}}), 501,
         Level::caution, {"It has 2 child processes, which usually end with it or are left orphaned.", appSentence}},
        {"own job, keep-alive false", 701, origin(Kind::launchdJob, job, LaunchdJobDetails{"/p.plist", false, true}), 501,
         Level::likelySafe, {"It is a launchd job (com.example.server); it may start again at next login or on demand."}},
        {"own job, keep-alive true", 701, origin(Kind::launchdJob, job, LaunchdJobDetails{"/p.plist", true, true}), 501, Level::caution,
         {"launchd keeps this job alive, so it will be started again right away. Unload the job instead to stop it for good."}},
        {"own job without details or job", 701, origin(Kind::launchdJob), 501, Level::likelySafe,
         {"It is a launchd job (); it may start again at next login or on demand."}},
        {"own zombie", 970, std::nullopt, 501, Level::likelySafe,
         {"It is a zombie: it has already exited and only its parent can clear it."}},
        {"descendant keeps the level", 701,
         origin(Kind::descendant, LaunchdJob{"application.com.example.Editor.1", 600, {}}, std::nullopt, 812), 501, Level::likelySafe,
         {"Started by the app com.example.Editor (PID 812)"}},
        {"launchd service", 701, origin(Kind::launchdOther), 501, Level::caution,
         {"systemd started it as a service; services are usually restarted on demand."}},
    };
    for (const auto& c : cases) {
        const auto advice = KillAdvice::assess(*snapshot.entry(c.pid), snapshot, c.origin, c.currentUID);
        EXPECT_EQ(advice.level, c.level) << c.what;
        EXPECT_EQ(advice.reasons, c.reasons) << c.what;
    }
}

TEST(KillAdvice, HeadlineAndJson) {
    const std::pair<Level, const char*> headlines[] = {
        {Level::likelySafe, "Probably safe to end"}, {Level::caution, "Check before ending"}, {Level::avoid, "Avoid ending this"}};
    for (const auto& [level, text] : headlines) EXPECT_EQ((KillAdvice{level, {}}.headline()), text);

    const KillAdvice advice{Level::caution, {"a", "b"}};
    EXPECT_EQ(encodeJson(advice), R"({"level":"caution","reasons":["a","b"]})");
    EXPECT_EQ(decodeJson<KillAdvice>(encodeJson(advice)), advice);
    const char* const refused[] = {R"({"level":"safe","reasons":[]})", R"({"level":"Caution","reasons":[]})", R"({"level":"avoid"})",
                                   R"({"reasons":[]})"};
    for (const char* text : refused) EXPECT_THROW(decodeJson<KillAdvice>(text), DecodingError) << text;
}

}  // namespace
}  // namespace vintrel
