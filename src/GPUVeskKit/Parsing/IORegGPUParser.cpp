/*
 * Turns the registry tool's property list into GPU records and client records. parse walks the
 * dictionaries at the root, gives each one to gpu, and gives each dictionary among its children to
 * client, which may decline it. Both look up properties through string, number and doubleValue,
 * which accept a null pointer so that a missing key simply becomes an absent value. A property of
 * an unexpected type therefore costs a field or a client, while the rest of the document is still
 * read.
 */
#include "GPUVeskKit/Parsing/IORegGPUParser.h"

#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelCore/Utilities/Regex.h"
#include "VintrelCore/Utilities/Text.h"
#include "VintrelCore/Utilities/ToolText.h"

namespace vintrel::IORegGPUParser {

namespace {

// Compiled once, on first use; the dereference relies on the literal pattern being valid. Group 1
// is the digits and group 2 the rest, so "pid 412, Some App" gives "412" and "Some App".
const Regex& creatorPattern() {
    static const Regex pattern = *Regex::compile(R"(^pid\s+(\d+),\s*(.+)$)");
    return pattern;
}

bool isDictionary(const PropertyList* value) { return value != nullptr && value->isDictionary(); }

// The pointers lead into the items of value itself, so that property list must outlive the result
// and stay unmodified.
std::vector<const PropertyList*> dictionaryElements(const PropertyList* value) {
    std::vector<const PropertyList*> out;
    if (value == nullptr || !value->isArray()) return out;
    for (const PropertyList& item : value->items) {
        if (item.isDictionary()) out.push_back(&item);
    }
    return out;
}

// White space, line breaks and NUL characters (the registry pads some names
// with them) come off both ends; inner ones stay.
std::string trimmedWithNul(std::string_view text) {
    std::string current(text);
    // One pass is not enough when blanks and NULs alternate. For "a", NUL, space, NUL the first
    // pass removes the last NUL, the second the space and the other NUL, and the third finds
    // nothing to change and returns "a". Every pass that does not return shortens the text, so the
    // loop ends.
    for (;;) {
        std::string next = text::trimmed(current);
        const auto first = next.find_first_not_of('\0');
        next = first == std::string::npos ? std::string() : next.substr(first, next.find_last_not_of('\0') - first + 1);
        if (next == current) return next;
        current = std::move(next);
    }
}

std::uint64_t saturatingSum(std::uint64_t a, std::uint64_t b) { return saturatingAdd(a, b); }

}  // namespace

std::optional<std::string> string(const PropertyList* value) {
    if (value == nullptr) return std::nullopt;
    // Text may also arrive as raw data, so its bytes are repaired to valid UTF-8 before trimming.
    // A text of nothing but padding counts as absent, which lets callers fall back to another key.
    if (value->kind != PropertyList::Kind::string && value->kind != PropertyList::Kind::data) return std::nullopt;
    std::string text = trimmedWithNul(text::repairedUtf8(value->text));
    if (text.empty()) return std::nullopt;
    return text;
}

std::optional<std::uint64_t> number(const PropertyList* value) {
    if (value == nullptr) return std::nullopt;
    if (value->kind == PropertyList::Kind::integer) {
        // The sign is stored apart from the magnitude; without this check -5 would be read as 5.
        if (value->negative) return std::nullopt;
        return value->magnitude;
    }
    if (value->kind == PropertyList::Kind::real) {
        const double real = value->real;
        // Written as negated comparisons so that NaN is refused too. The upper bound lies below
        // 2^64 (about 1.845e19), which keeps the cast defined; the cast drops the fraction, so 2.9
        // gives 2.
        if (!(real >= 0) || !(real < 1.8e19)) return std::nullopt;
        return static_cast<std::uint64_t>(real);
    }
    return std::nullopt;
}

std::optional<double> doubleValue(const PropertyList* value) {
    if (value == nullptr) return std::nullopt;
    if (value->kind == PropertyList::Kind::integer) {
        const auto magnitude = static_cast<double>(value->magnitude);
        return value->negative ? -magnitude : magnitude;
    }
    if (value->kind == PropertyList::Kind::real) return value->real;
    return std::nullopt;
}

GPUInfo gpu(const PropertyList& entry) {
    GPUInfo info;
    info.registryClass = string(entry.find("IOClass")).value_or(string(entry.find("IOObjectClass")).value_or("GPU"));
    static const PropertyList noStatistics{.kind = PropertyList::Kind::dictionary};
    const PropertyList* found = entry.find("PerformanceStatistics");
    const PropertyList& stats = isDictionary(found) ? *found : noStatistics;
    info.name = string(entry.find("model")).value_or(string(entry.find("IOGLBundleName")).value_or(info.registryClass));
    // Depends on both the class and the name, so it has to follow their fallbacks.
    info.unifiedMemory = info.registryClass.starts_with("AGX") || info.name.starts_with("Apple ");

    // The two counters are preferred and must both be present; otherwise the total comes from the
    // megabyte property, where 8192 gives 8192 * 2^20 = 8589934592 bytes.
    std::optional<std::uint64_t> vramTotal;
    const auto used = number(stats.find("vramUsedBytes"));
    const auto free = number(stats.find("vramFreeBytes"));
    if (used && free) {
        vramTotal = saturatingSum(*used, *free);
    } else if (const auto megabytes = number(entry.find("VRAM,totalMB"))) {
        // Beyond 2^44 MB the byte count no longer fits; it is capped instead.
        vramTotal = saturatingMultiply<std::uint64_t>(*megabytes, std::uint64_t{1} << 20);
    }
    // The field is signed; a count that does not fit leaves it unset.
    if (const auto cores = number(entry.find("gpu-core-count")); cores && *cores <= static_cast<std::uint64_t>(INT64_MAX)) {
        info.coreCount = static_cast<std::int64_t>(*cores);
    }
    info.deviceUtilization = doubleValue(stats.find("Device Utilization %"));
    // The second key is tried only when the first is absent; a reported 0 is a real figure and
    // stays.
    if (!info.deviceUtilization) info.deviceUtilization = doubleValue(stats.find("GPU Activity(%)"));
    info.rendererUtilization = doubleValue(stats.find("Renderer Utilization %"));
    info.tilerUtilization = doubleValue(stats.find("Tiler Utilization %"));
    info.memoryInUseBytes = number(stats.find("In use system memory"));
    info.memoryAllocatedBytes = number(stats.find("Alloc system memory"));
    // With unified memory both VRAM fields stay unset, even if the entry carried figures for them.
    if (!info.unifiedMemory) {
        info.vramTotalBytes = vramTotal;
        info.vramUsedBytes = used;
    }
    return info;
}

std::optional<GPUClient> client(const PropertyList& child) {
    const auto creator = string(child.find("IOUserClientCreator"));
    if (!creator) return std::nullopt;
    const auto groups = creatorPattern().groups(*creator);
    if (!groups || !(*groups)[1] || !(*groups)[2]) return std::nullopt;
    // The pattern sets no limit on the number of digits, so the conversion can still fail; the
    // client is then dropped.
    const auto pid = toolText::decimal(*(*groups)[1]);
    if (!pid) return std::nullopt;

    GPUClient result;
    result.pid = *pid;
    result.processName = text::trimmed(*(*groups)[2], text::TrimSet::spacesAndTabs);
    // Adds up the time of all usage entries: 300 and 500 give 800. If none carries a time the
    // total stays absent, which differs from a measured 0.
    for (const PropertyList* usage : dictionaryElements(child.find("AppUsage"))) {
        if (const auto time = number(usage->find("accumulatedGPUTime"))) {
            result.gpuTimeNanoseconds = saturatingSum(result.gpuTimeNanoseconds.value_or(0), *time);
        }
    }
    return result;
}

std::optional<Result> parse(std::string_view document) {
    const auto root = PropertyList::parse(document);
    if (!root) return std::nullopt;
    std::vector<const PropertyList*> entries;
    if (root->isArray()) {
        entries = dictionaryElements(&*root);
    } else if (root->isDictionary()) {
        // A lone dictionary is treated like a list of one.
        entries.push_back(&*root);
    } else {
        return std::nullopt;
    }
    Result result;
    for (const PropertyList* entry : entries) {
        result.gpus.push_back(gpu(*entry));
        for (const PropertyList* child : dictionaryElements(entry->find("IORegistryEntryChildren"))) {
            if (auto found = client(*child)) result.clients.push_back(std::move(*found));
        }
    }
    return result;
}

}  // namespace vintrel::IORegGPUParser
