/*
 * Pins the values that surround a termination: the result with its message and JSON form, the
 * target's JSON and hashing, and the rules that decide whether a user may end a process. Nothing
 * is signalled here; the tests run tables of inputs through pure functions and compare exact text.
 * The JSON types share one scheme, an object whose single known key names the case, while the
 * target is a plain object with an optional start time.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <unordered_set>

#include "ProcessVeskKit/Termination/TerminationCapability.h"
#include "ProcessVeskKit/Termination/TerminationResult.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {
namespace {

using Capability = TerminationCapability;

const ProcessTarget node{4242, "node", 1697223845.5};

// The label starts the sentence in some messages and is then capitalised in its first character
// alone. That follows Unicode: the two bytes of a sharp s become "SS", a precomposed e with acute
// changes from c3 a9 to c3 89, and an e followed by a combining accent becomes E with the accent
// kept. A digit stays as it is, and an empty label leaves the leading space in place. Results that
// speak of the process, such as stillRunning, do not use the label.
TEST(TerminationResult, Messages) {
    struct Case {
        TerminationResult result;
        const char* label;
        const char* message;
        // Success means that the port or process is no longer in the way, so an earlier exit or an
        // already free port counts as well as a kill.
        bool success;
    };
    const Case cases[] = {
        {TerminationResult::terminated(), "port 3000", "Port 3000 freed \u2014 node (PID 4242) was terminated.", true},
        {TerminationResult::alreadyExited(), "port 3000", "node (PID 4242) had already exited.", true},
        {TerminationResult::resourceAlreadyReleased(), "port 3000", "Port 3000 is already free.", true},
        {TerminationResult::permissionDenied(), "port 3000", "Permission denied. node (PID 4242) cannot be terminated by the current user.",
         false},
        {TerminationResult::targetChanged(), "port 3000",
         "Port 3000 is now used by a different process. Nothing was killed \u2014 refresh and try again.", false},
        {TerminationResult::stillRunning(), "this process", "node (PID 4242) did not exit after SIGTERM.", false},
        {TerminationResult::failed("Operation timed out"), "port 3000", "Could not terminate node (PID 4242): Operation timed out", false},
        {TerminationResult::terminated(), "", " freed \u2014 node (PID 4242) was terminated.", true},
        {TerminationResult::resourceAlreadyReleased(), "Port 80", "Port 80 is already free.", true},
        {TerminationResult::resourceAlreadyReleased(), "8080", "8080 is already free.", true},
        {TerminationResult::resourceAlreadyReleased(), "\xc3\x9f-port", "SS-port is already free.", true},
        {TerminationResult::resourceAlreadyReleased(), "e\xcc\x81t\xc3\xa9", "E\xcc\x81t\xc3\xa9 is already free.", true},
        {TerminationResult::resourceAlreadyReleased(), "\xc3\xa9t\xc3\xa9", "\xc3\x89t\xc3\xa9 is already free.", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.result.message(node, c.label), c.message);
        EXPECT_EQ(c.result.isSuccess(), c.success) << c.message;
    }
}

TEST(TerminationResult, Json) {
    const std::pair<TerminationResult, const char*> cases[] = {
        {TerminationResult::terminated(), R"({"terminated":{}})"},
        {TerminationResult::alreadyExited(), R"({"alreadyExited":{}})"},
        {TerminationResult::resourceAlreadyReleased(), R"({"resourceAlreadyReleased":{}})"},
        {TerminationResult::permissionDenied(), R"({"permissionDenied":{}})"},
        {TerminationResult::targetChanged(), R"({"targetChanged":{}})"},
        {TerminationResult::stillRunning(), R"({"stillRunning":{}})"},
        {TerminationResult::failed("No such process"), R"({"failed":{"_0":"No such process"}})"},
    };
    for (const auto& [result, json] : cases) {
        EXPECT_EQ(encodeJson(result), json);
        EXPECT_EQ(decodeJson<TerminationResult>(json), result) << json;
    }
    // Unknown keys are skipped before the known ones are counted, so "note" does no harm beside
    // "terminated". By the same rule {"killed":{}} holds zero known keys and gets the same error
    // as an empty object.
    EXPECT_EQ(decodeJson<TerminationResult>(R"({"terminated":{},"note":1})"), TerminationResult::terminated());
    EXPECT_NE(TerminationResult::failed("a"), TerminationResult::failed("b"));

    const std::pair<const char*, const char*> refused[] = {
        {R"({"terminated":{},"stillRunning":{}})", "Invalid number of keys found, expected one."},
        {R"({})", "Invalid number of keys found, expected one."},
        {R"({"killed":{}})", "Invalid number of keys found, expected one."},
        {R"({"failed":{}})", "failed: No value associated with key \"_0\"."},
        {R"({"failed":{"_0":5}})", "failed._0: Expected a string but found a number instead."},
    };
    for (const auto& [text, message] : refused) {
        try {
            decodeJson<TerminationResult>(text);
            // Reached only when decoding accepted the text, which would otherwise pass unnoticed.
            ADD_FAILURE() << text;
        } catch (const DecodingError& error) {
            EXPECT_STREQ(error.what(), message) << text;
        }
    }
}

// The start time is part of a process's identity, so it has to survive JSON without rounding. Near
// 1697223845 neighbouring doubles lie about 0.00000024 apart, so 1697223845.0000002 is the next
// double after the whole number and six decimals would lose it. 0.1 + 0.2 needs 17 significant
// digits to come back as itself.
TEST(ProcessTarget, JsonKeepsTheStartTimeToTheLastBit) {
    const double startTimes[] = {1697223845.123456789, 1697223845.0000002, 978307200.1, 0.1 + 0.2};
    for (const double start : startTimes) {
        const ProcessTarget target{812, "postgres", start};
        const auto back = decodeJson<ProcessTarget>(encodeJson(target));
        // Stops the test before the dereference below if the start time was dropped.
        ASSERT_TRUE(back.startTime);
        // Compares the bytes, which is stricter than ==, since that treats 0.0 and -0.0 as equal.
        EXPECT_EQ(std::memcmp(&*back.startTime, &start, sizeof start), 0) << encodeJson(target);
    }
    // A missing start time is left out when writing, and both an absent key and null read back as
    // missing. The pid and the name are required, and a pid given as a string is refused, not
    // converted.
    const ProcessTarget noStart{812, "postgres", std::nullopt};
    EXPECT_EQ(encodeJson(noStart), R"({"pid":812,"processName":"postgres"})");
    EXPECT_EQ(decodeJson<ProcessTarget>(R"({"pid":812,"processName":"postgres","startTime":null})"), noStart);
    EXPECT_THROW(decodeJson<ProcessTarget>(R"({"processName":"postgres"})"), DecodingError);
    EXPECT_THROW(decodeJson<ProcessTarget>(R"({"pid":812})"), DecodingError);
    EXPECT_THROW(decodeJson<ProcessTarget>(R"({"pid":"812","processName":"x"})"), DecodingError);

    // Four entries give three members because `noStart` appears twice. The same pid and name with
    // a start time of 1.0 is a separate target.
    const std::unordered_set<ProcessTarget> set = {noStart, ProcessTarget{812, "postgres", 1.0}, noStart, ProcessTarget{0, "x", 0.0}};
    EXPECT_EQ(set.size(), 3u);
    // 0.0 and -0.0 compare equal although their bits differ, so they must hash alike or this
    // lookup would miss.
    EXPECT_EQ(set.count(ProcessTarget{0, "x", -0.0}), 1u);
}

// Pids of 1 and below and the service's own pid are protected whoever owns them, so that rule
// comes before the user is looked at. After it, a missing user allows termination, an equal name
// allows it, and root is protected unless the current user is root. Other owners need permission,
// even when root is asking. Names are compared with their case, so "Anna" is not "anna".
TEST(PermissionService, Capability) {
    const PermissionService anna{"anna", 4000};
    const PermissionService root{"root", 4000};
    struct Case {
        const PermissionService& service;
        std::int64_t pid;
        std::optional<std::string> user;
        Capability capability;
    };
    const Case cases[] = {
        {anna, 1, "anna", Capability::protected_},
        {anna, 0, std::nullopt, Capability::protected_},
        {anna, -5, "anna", Capability::protected_},
        {anna, 4000, "anna", Capability::protected_},
        {root, 4000, "root", Capability::protected_},
        {anna, 500, std::nullopt, Capability::canTerminate},
        {anna, 500, "anna", Capability::canTerminate},
        {anna, 500, "root", Capability::protected_},
        {anna, 500, "bob", Capability::permissionRequired},
        {anna, 500, "Anna", Capability::permissionRequired},
        {root, 500, "root", Capability::canTerminate},
        {root, 500, "anna", Capability::permissionRequired},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.service.capability(c.pid, c.user), c.capability) << c.service.currentUser << " " << c.pid << " " << c.user.value_or("-");
    }
    // The name ends in e plus a combining accent here and in the single precomposed character
    // below. The bytes differ, but the two are canonically equivalent and must count as the same
    // user.
    const PermissionService decomposed{"jose\xcc\x81", 1};
    EXPECT_EQ(decomposed.capability(500, "jos\xc3\xa9"), Capability::canTerminate);
}

// A listed name may be cut short ("systemd+"): processes are owned by uid.
TEST(PermissionService, CapabilityByUID) {
    PermissionService longName{"systemd-network", 4000};
    longName.currentUID = 998;
    struct Case {
        std::int64_t pid, uid;
        std::optional<std::string> user;
        Capability capability;
    };
    const Case cases[] = {
        {500, 998, "systemd+", Capability::canTerminate},
        {500, 997, "systemd-network", Capability::permissionRequired},
        {500, 0, "root", Capability::protected_},
        {500, 501, std::nullopt, Capability::permissionRequired},
        {1, 998, "systemd+", Capability::protected_},
        {4000, 998, "systemd+", Capability::protected_},
    };
    for (const auto& c : cases) EXPECT_EQ(longName.capability(c.pid, c.uid, c.user), c.capability) << c.pid << " " << c.uid;
    // Without a current uid the comparison falls back to names, and "systemd+" is not
    // "systemd-network", so the pid that was allowed above now needs permission.
    longName.currentUID.reset();
    EXPECT_EQ(longName.capability(500, 998, "systemd+"), Capability::permissionRequired) << "without a uid, the name decides";
}

// The enumerator ends in an underscore because protected is a C++ keyword; the JSON key is written
// without it. An unknown extra key is tolerated, but two known keys, no key or a bare string are
// refused.
TEST(TerminationCapability, LabelsAndJson) {
    EXPECT_EQ(label(Capability::canTerminate), "Can terminate");
    EXPECT_EQ(label(Capability::permissionRequired), "Permission required");
    EXPECT_EQ(label(Capability::protected_), "Protected/system process");
    EXPECT_EQ(decodeJson<Capability>(R"({"permissionRequired":{}})"), Capability::permissionRequired);
    EXPECT_EQ(encodeJson(Capability::protected_), R"({"protected":{}})");
    EXPECT_EQ(decodeJson<Capability>(R"({"protected":{},"extra":{}})"), Capability::protected_);
    for (const char* text : {R"({})", R"({"canTerminate":{},"protected":{}})", R"("canTerminate")"}) {
        EXPECT_THROW(decodeJson<Capability>(text), DecodingError) << text;
    }
}

}  // namespace
}  // namespace vintrel
