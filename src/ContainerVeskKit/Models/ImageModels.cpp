#include "ContainerVeskKit/Models/ImageModels.h"

#include <algorithm>
#include <array>

#include "ContainerVeskKit/Models/KeyedText.h"
#include "VintrelCore/Utilities/JsonCoding.h"
#include "VintrelCore/Utilities/Text.h"

namespace vintrel {

std::string ImageInfo::id() const { return imageID + "#" + reference().value_or("-"); }

std::optional<std::string> ImageInfo::reference() const {
    if (!repository || !tag) return std::nullopt;
    return *repository + ":" + *tag;
}

std::string ImageInfo::target() const { return reference().value_or(imageID); }

std::string ImageInfo::displayName() const {
    if (!repository) return "untagged";
    if (!tag) return *repository;
    return *repository + ":" + *tag;
}

std::string ImageInfo::shortID() const { return text::graphemePrefix(imageID, 12); }

std::size_t ImageSnapshot::inUseCount() const {
    return static_cast<std::size_t>(std::count_if(images.begin(), images.end(), [](const ImageInfo& i) { return i.isInUse(); }));
}

std::string ContainerRunResult::message(std::string_view image) const {
    switch (kind) {
    case Kind::started: return "Started a container from " + std::string(image) + ".";
    case Kind::changed: return "Nothing done: " + text;
    case Kind::failed: return "Run failed: " + text;
    }
    return {};
}

// ---- JSON ----

namespace {
constexpr std::array<keyedtext::Case, 3> runResultCases{{{"started", "containerID"}, {"changed", "_0"}, {"failed", "_0"}}};
}  // namespace

constexpr auto imageInfoFields = coding::fields(
    coding::member("imageID", &ImageInfo::imageID),
    coding::member("repository", &ImageInfo::repository),
    coding::member("tag", &ImageInfo::tag),
    coding::member("sizeText", &ImageInfo::sizeText),
    coding::member("sizeBytes", &ImageInfo::sizeBytes),
    coding::member("createdSince", &ImageInfo::createdSince),
    coding::member("createdAt", &ImageInfo::createdAt),
    coding::member("usedBy", &ImageInfo::usedBy));

void to_json(Json& json, const ImageInfo& value) { coding::encodeFields(json, value, imageInfoFields); }
void from_json(const Json& json, ImageInfo& value) { coding::decodeFields(json, value, imageInfoFields); }

constexpr auto imageSnapshotFields = coding::fields(
    coding::member("executable", &ImageSnapshot::executable),
    coding::member("context", &ImageSnapshot::context),
    coding::member("status", &ImageSnapshot::status),
    coding::member("images", &ImageSnapshot::images));

void to_json(Json& json, const ImageSnapshot& value) { coding::encodeFields(json, value, imageSnapshotFields); }
void from_json(const Json& json, ImageSnapshot& value) { coding::decodeFields(json, value, imageSnapshotFields); }

constexpr auto runPortFields = coding::fields(
    coding::member("hostPort", &RunPort::hostPort),
    coding::member("containerPort", &RunPort::containerPort),
    coding::member("protocolName", &RunPort::protocolName));

void to_json(Json& json, const RunPort& value) { coding::encodeFields(json, value, runPortFields); }
void from_json(const Json& json, RunPort& value) { coding::decodeFields(json, value, runPortFields); }

constexpr auto containerRunOptionsFields = coding::fields(
    coding::member("name", &ContainerRunOptions::name),
    coding::member("ports", &ContainerRunOptions::ports),
    coding::member("exposeToNetwork", &ContainerRunOptions::exposeToNetwork));

void to_json(Json& json, const ContainerRunOptions& value) {
    coding::encodeFields(json, value, containerRunOptionsFields);
}
void from_json(const Json& json, ContainerRunOptions& value) {
    coding::decodeFields(json, value, containerRunOptionsFields);
}

void to_json(Json& json, const ContainerRunResult& value) {
    json = keyedtext::encode(runResultCases[static_cast<std::size_t>(value.kind)], value.text);
}

void from_json(const Json& json, ContainerRunResult& value) {
    auto decoded = keyedtext::decode(json, runResultCases);
    value = {static_cast<ContainerRunResult::Kind>(decoded.index), std::move(decoded.text)};
}

}  // namespace vintrel
