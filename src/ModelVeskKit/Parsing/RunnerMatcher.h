#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ModelVeskKit/Models/ModelModels.h"

namespace vintrel {

// One process as the two ps listings show it.
struct ProcessLine {
    std::int64_t pid = 0;
    std::int64_t ppid = 0;
    std::string command;    // the executable, normally an absolute path (it may hold spaces)
    std::string arguments;  // the whole command line; empty when the long listing had none

    // A path's last piece; any other command is a name and stays whole.
    std::string name() const;

    friend bool operator==(const ProcessLine&, const ProcessLine&) = default;
};

namespace ProcessLineParser {
// `comm`: lines of "pid ppid command"; `args`: lines of "pid arguments" (a
// later line of a pid wins). Lines that do not read are skipped; the result
// keeps the order of `comm`.
std::vector<ProcessLine> parse(std::string_view comm, std::string_view args);
}  // namespace ProcessLineParser

// Which processes belong to a local model runner, and what they do for it.
namespace RunnerMatcher {

struct Match {
    RunnerKind kind = RunnerKind::ollama;
    std::string role;
    friend bool operator==(const Match&, const Match&) = default;
};

// A cheap first test on the executable alone, before the long listing.
bool isCandidate(std::string_view command);
std::optional<Match> match(const ProcessLine& line);
// The model named on the command line: a path's last piece, or a repository
// name as given; absent for blob paths and digests.
std::optional<std::string> modelArgument(const ProcessLine& line);

}  // namespace RunnerMatcher

}  // namespace vintrel
