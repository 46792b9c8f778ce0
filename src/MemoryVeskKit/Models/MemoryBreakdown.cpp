#include "MemoryVeskKit/Models/MemoryBreakdown.h"

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

MemoryBreakdown::MemoryBreakdown(const MemoryStats& s)
    : physical(s.physicalBytes),
      app(saturatingMultiply(saturatingSubtract(s.internalPages, s.purgeablePages), s.pageSize)),
      wired(saturatingMultiply(s.wiredPages, s.pageSize)),
      compressed(saturatingMultiply(s.compressorPages, s.pageSize)),
      cachedFiles(saturatingMultiply(saturatingAdd(s.purgeablePages, s.externalPages), s.pageSize)) {
    free = saturatingSubtract(physical, saturatingAdd(used(), cachedFiles));
}

std::uint64_t MemoryBreakdown::used() const { return saturatingAdd(saturatingAdd(app, wired), compressed); }

constexpr auto memoryBreakdownFields = coding::fields(
    coding::member("physical", &MemoryBreakdown::physical),
    coding::member("app", &MemoryBreakdown::app),
    coding::member("wired", &MemoryBreakdown::wired),
    coding::member("compressed", &MemoryBreakdown::compressed),
    coding::member("cachedFiles", &MemoryBreakdown::cachedFiles),
    coding::member("free", &MemoryBreakdown::free));

void to_json(Json& json, const MemoryBreakdown& breakdown) {
    coding::encodeFields(json, breakdown, memoryBreakdownFields);
}
void from_json(const Json& json, MemoryBreakdown& breakdown) {
    coding::decodeFields(json, breakdown, memoryBreakdownFields);
}

constexpr auto processMemoryRowFields = coding::fields(
    coding::member("pid", &ProcessMemoryRow::pid),
    coding::member("name", &ProcessMemoryRow::name),
    coding::member("footprintBytes", &ProcessMemoryRow::footprintBytes));

void to_json(Json& json, const ProcessMemoryRow& row) { coding::encodeFields(json, row, processMemoryRowFields); }
void from_json(const Json& json, ProcessMemoryRow& row) { coding::decodeFields(json, row, processMemoryRowFields); }

}  // namespace vintrel
