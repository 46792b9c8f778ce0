// A process-usage reply lists every process of a Mac, and the console reads
// one from each Mac every few seconds: building the general JSON tree first
// took several times as long as the reading itself. This reads the records
// straight from the parsed text. It takes only what it is sure of; anything
// else (a missing key, a null, a fraction, text that does not parse) is read
// again the general way, which decides and words the outcome, so the two
// never disagree.

#include <simdjson.h>

#include "VintrelCore/Process/ProcessUsage.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

namespace {

bool signedField(simdjson::dom::element value, std::int64_t& out) {
    if (value.type() != simdjson::dom::element_type::INT64) return false;
    out = value.get_int64().value_unsafe();
    return true;
}

bool unsignedField(simdjson::dom::element value, std::uint64_t& out) {
    if (value.type() == simdjson::dom::element_type::UINT64) {
        out = value.get_uint64().value_unsafe();
        return true;
    }
    if (value.type() != simdjson::dom::element_type::INT64 || value.get_int64().value_unsafe() < 0) return false;
    out = static_cast<std::uint64_t>(value.get_int64().value_unsafe());
    return true;
}

bool textField(simdjson::dom::element value, std::string& out) {
    std::string_view text;
    if (value.get_string().get(text) != simdjson::SUCCESS) return false;
    out.assign(text);
    return true;
}

// Absent, or null, reads as no value.
bool optionalUnsignedField(simdjson::dom::element value, std::optional<std::uint64_t>& out) {
    if (value.is_null()) {
        out.reset();
        return true;
    }
    std::uint64_t read = 0;
    if (!unsignedField(value, read)) return false;
    out = read;
    return true;
}

// The required counters, each with its bit in the set of keys found.
struct CounterKey {
    std::string_view key;
    std::uint64_t ProcessUsage::*member;
};
constexpr CounterKey counterKeys[] = {
    {"generation", &ProcessUsage::generation},
    {"cpuTimeNanoseconds", &ProcessUsage::cpuTimeNanoseconds},
    {"memoryFootprintBytes", &ProcessUsage::memoryFootprintBytes},
    {"diskBytesRead", &ProcessUsage::diskBytesRead},
    {"diskBytesWritten", &ProcessUsage::diskBytesWritten},
};
constexpr unsigned pidFound = 1U << std::size(counterKeys);
constexpr unsigned nameFound = pidFound << 1;
constexpr unsigned allRequired = (nameFound << 1) - 1;

// A repeated key counts with its last value, as in the general reader.
bool usageRecord(simdjson::dom::element value, ProcessUsage& usage) {
    simdjson::dom::object object;
    if (value.get_object().get(object) != simdjson::SUCCESS) return false;
    unsigned found = 0;
    for (const auto [key, field] : object) {
        bool ok = true;
        if (key == "pid") {
            ok = signedField(field, usage.pid);
            found |= pidFound;
        } else if (key == "name") {
            ok = textField(field, usage.name);
            found |= nameFound;
        } else if (key == "ageNanoseconds") {
            ok = optionalUnsignedField(field, usage.ageNanoseconds);
        } else {
            for (std::size_t i = 0; i < std::size(counterKeys); ++i) {
                if (key != counterKeys[i].key) continue;
                ok = unsignedField(field, usage.*counterKeys[i].member);
                found |= 1U << i;
                break;
            }
        }
        if (!ok) return false;
    }
    return found == allRequired;
}

std::optional<ProcessUsageSnapshot> usageSnapshotDirectly(std::string_view text) {
    // The bounds every text is held to, without a pass of their own: a text
    // this short holds fewer values than allowed, and the parser refuses to
    // nest deeper than a reply does, well within the allowed depth. What it
    // refuses, the general reader checks and words.
    constexpr std::size_t longestText = 1 << 20;
    static_assert(longestText / 3 * 2 + 2 < coding::maximumValues);
    constexpr std::size_t deepestNesting = 16;
    static_assert(deepestNesting < coding::maximumDepth);
    if (text.size() > longestText) return std::nullopt;
    thread_local simdjson::dom::parser parser = [] {
        simdjson::dom::parser made;
        if (made.allocate(simdjson::SIMDJSON_PADDING, deepestNesting) != simdjson::SUCCESS) throw std::bad_alloc();
        return made;
    }();
    thread_local std::vector<char> input;
    if (input.size() < text.size() + simdjson::SIMDJSON_PADDING) input.resize(text.size() + simdjson::SIMDJSON_PADDING);
    std::copy(text.begin(), text.end(), input.begin());
    std::fill_n(input.begin() + static_cast<std::ptrdiff_t>(text.size()), simdjson::SIMDJSON_PADDING, '\0');
    simdjson::dom::element root;
    if (parser.parse(input.data(), text.size(), false).get(root) != simdjson::SUCCESS) return std::nullopt;
    simdjson::dom::object object;
    if (root.get_object().get(object) != simdjson::SUCCESS) return std::nullopt;
    ProcessUsageSnapshot snapshot;
    bool hasUsages = false;
    bool hasUnreadable = false;
    for (const auto [key, value] : object) {
        if (key == "usages") {
            simdjson::dom::array array;
            if (value.get_array().get(array) != simdjson::SUCCESS) return std::nullopt;
            snapshot.usages.clear();
            snapshot.usages.reserve(array.size());
            for (const simdjson::dom::element item : array) {
                if (!usageRecord(item, snapshot.usages.emplace_back())) return std::nullopt;
            }
            hasUsages = true;
        } else if (key == "unreadable") {
            if (!signedField(value, snapshot.unreadable)) return std::nullopt;
            hasUnreadable = true;
        }
    }
    if (!hasUsages || !hasUnreadable) return std::nullopt;
    return snapshot;
}

}  // namespace

ProcessUsageSnapshot decodeProcessUsageGenerally(std::string_view text) {
    const Json json = coding::parse(text);
    try {
        return coding::decode<ProcessUsageSnapshot>(json);
    } catch (const Json::exception& error) {
        throw DecodingError(error.what());
    }
}

template <>
ProcessUsageSnapshot decodeJson<ProcessUsageSnapshot>(std::string_view text) {
    if (auto snapshot = usageSnapshotDirectly(text)) return std::move(*snapshot);
    return decodeProcessUsageGenerally(text);
}

}  // namespace vintrel
