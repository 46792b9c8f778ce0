// Feeds what the readers on the watched machine take in from outside: the
// local model server's HTTP reply, the lines of ps and the proxy listing.
// Besides the sanitizers it checks that nothing read grows beyond its input,
// and that fields read from a line come out trimmed.
//
// Input: the first byte picks the reader, the rest is its input (for the two
// process listings, split at the first NUL).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "ModelVeskKit/Parsing/RunnerMatcher.h"
#include "ModelVeskKit/Services/LoopbackAPIClient.h"
#include "NetVeskKit/Parsing/ExtrasParsers.h"
#include "ProcessVeskKit/Reading/PSProcessLister.h"
#include "VintrelCore/Utilities/Text.h"

namespace {

using namespace vintrel;
using fuzz::check;

bool isTrimmed(std::string_view text) { return text::trimmed(text) == text; }

void httpReply(std::string_view input) {
    try {
        check(LoopbackAPIClient::bodyOf(input).size() <= input.size());
    } catch (const LocalAPIError&) {
    }
}

void processLines(std::string_view input) {
    const auto split = input.find('\0');
    const auto comm = input.substr(0, split);
    const auto args = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
    for (const auto& line : ProcessLineParser::parse(comm, args)) {
        check(!line.command.empty() && isTrimmed(line.command) && isTrimmed(line.arguments));
        RunnerMatcher::match(line);
        RunnerMatcher::modelArgument(line);
    }
}

void processListing(std::string_view input) {
    for (const auto& row : PSParser::parse(input)) check(!row.executable.empty() && isTrimmed(row.executable));
}

void processIdentity(std::string_view input) {
    if (const auto parsed = PSParser::startAndArguments(input)) {
        check(isTrimmed(parsed->second));
        PSParser::date(parsed->first);
    }
}

void proxies(std::string_view input) {
    if (const auto settings = ProxyParser::parse(input)) {
        for (const auto& exception : settings->exceptions) check(!exception.empty() && isTrimmed(exception));
    }
}

using Reader = void (*)(std::string_view);
constexpr Reader readers[] = {httpReply, processLines, processListing, processIdentity, proxies};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    readers[data[0] % std::size(readers)](input);
    return 0;
}
