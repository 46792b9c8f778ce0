#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vintrel {

// A compiled ICU regular expression. Matching runs over the whole text given;
// note that "$" without options also matches before a final line break, so a
// check of a whole input must say so (for example with "\z").
struct RegexOptions {
    bool caseInsensitive = false;
    bool anchorsMatchLines = false;
    bool dotMatchesLineSeparators = false;
};

class Regex {
public:
    using Options = RegexOptions;

    // Absent when the pattern does not compile.
    static std::optional<Regex> compile(std::string_view pattern, Options options = {});
    // A pattern written into the program: one that does not compile is a
    // defect, so this stops the program instead of reporting it. Keep the
    // result in a function-local static so it is compiled once.
    static Regex constant(std::string_view pattern, Options options = {});

    using Groups = std::vector<std::optional<std::string>>;

    // The first match: entry 0 the whole match, then each capture group, absent
    // where a group took no part. Absent when nothing matches. Never fails.
    std::optional<Groups> groups(std::string_view text) const;
    // Every match, left to right and not overlapping, each built like groups().
    std::vector<Groups> allGroups(std::string_view text) const;
    bool hasMatch(std::string_view text) const { return groups(text).has_value(); }

    ~Regex();
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;

private:
    struct Compiled;
    explicit Regex(std::unique_ptr<Compiled> compiled);
    std::unique_ptr<Compiled> compiled_;
};

}  // namespace vintrel
