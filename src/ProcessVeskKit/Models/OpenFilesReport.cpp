#include "ProcessVeskKit/Models/OpenFilesReport.h"

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

std::optional<std::string> OpenFilesReport::workingDirectory() const {
    for (const auto& file : files) {
        if (file.descriptor == "cwd") return file.name;
    }
    return std::nullopt;
}

constexpr auto openFileFields = coding::fields(
    coding::member("descriptor", &OpenFile::descriptor),
    coding::member("type", &OpenFile::type),
    coding::member("name", &OpenFile::name));

void to_json(Json& json, const OpenFile& value) { coding::encodeFields(json, value, openFileFields); }
void from_json(const Json& json, OpenFile& value) { coding::decodeFields(json, value, openFileFields); }

constexpr auto openFilesReportFields = coding::fields(
    coding::member("pid", &OpenFilesReport::pid),
    coding::member("files", &OpenFilesReport::files),
    coding::member("truncated", &OpenFilesReport::truncated),
    coding::member("note", &OpenFilesReport::note));

void to_json(Json& json, const OpenFilesReport& value) { coding::encodeFields(json, value, openFilesReportFields); }
void from_json(const Json& json, OpenFilesReport& value) { coding::decodeFields(json, value, openFilesReportFields); }

}  // namespace vintrel
