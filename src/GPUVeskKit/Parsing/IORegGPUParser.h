#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "GPUVeskKit/Models/GPUInfo.h"
#include "GPUVeskKit/Models/GPUSnapshot.h"
#include "VintrelCore/Utilities/PropertyList.h"

// Reads the registry tool's property-list dump of the GPU accelerators and
// their user clients (two levels: accelerators, then their clients).
namespace vintrel::IORegGPUParser {

struct Result {
    std::vector<GPUInfo> gpus;
    std::vector<GPUClient> clients;  // the first accelerator's clients, then the second's, ...

    friend bool operator==(const Result&, const Result&) = default;
};

// Absent when the text is not a property list or its root is neither a list
// nor a dictionary; an empty root list gives an empty result.
std::optional<Result> parse(std::string_view document);

GPUInfo gpu(const PropertyList& entry);
std::optional<GPUClient> client(const PropertyList& child);

// Tolerant readers of one property value; a missing value or one of another
// type is absent. Texts are never read as numbers, nor numbers as texts.
std::optional<std::string> string(const PropertyList* value);
std::optional<std::uint64_t> number(const PropertyList* value);
std::optional<double> doubleValue(const PropertyList* value);

}  // namespace vintrel::IORegGPUParser
