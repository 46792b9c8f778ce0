#include "ContainerVeskKit/Parsing/DockerImagesParser.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "ContainerVeskKit/Parsing/ImageReference.h"
#include "VintrelCore/Utilities/ByteSizeText.h"
#include "VintrelCore/Utilities/LooseJSON.h"

namespace vintrel {

namespace {

constexpr std::string_view digestPrefix = "sha256:";

std::string_view withoutDigestPrefix(std::string_view text) {
    if (text.starts_with(digestPrefix)) text.remove_prefix(digestPrefix.size());
    return text;
}

std::optional<std::string> namedPart(const nlohmann::json& object, std::string_view key) {
    auto value = LooseJSON::text(object, key);
    if (value && *value == "<none>") return std::nullopt;
    return value;
}

bool containerUses(const ImageInfo& image, const ContainerInfo& container) {
    if (image.repository && image.tag && container.image == *image.repository + ":" + *image.tag) return true;
    if (image.tag == "latest" && image.repository && container.image == *image.repository) return true;
    const std::string_view id = withoutDigestPrefix(container.image);
    return ImageReference::isValidID(id) && image.imageID.starts_with(id);
}

}  // namespace

std::vector<ImageInfo> DockerImagesParser::parse(std::string_view text) {
    std::vector<ImageInfo> images;
    for (const auto& object : LooseJSON::objects(text)) {
        const auto id = LooseJSON::text(object, "ID");
        if (!id) continue;
        ImageInfo image;
        image.imageID = std::string(withoutDigestPrefix(*id));
        if (image.imageID.empty()) continue;
        image.repository = namedPart(object, "Repository");
        image.tag = namedPart(object, "Tag");
        image.sizeText = LooseJSON::text(object, "Size").value_or("");
        image.sizeBytes = ByteSizeText::parse(image.sizeText);
        image.createdSince = LooseJSON::text(object, "CreatedSince");
        image.createdAt = LooseJSON::text(object, "CreatedAt");
        images.push_back(std::move(image));
    }
    return images;
}

std::vector<ImageInfo> ImageUsage::apply(std::vector<ImageInfo> images, const std::vector<ContainerInfo>& containers) {
    for (auto& image : images) {
        image.usedBy.clear();
        for (const auto& container : containers) {
            if (containerUses(image, container)) image.usedBy.push_back(container.name);
        }
    }
    return images;
}

void ImageUsage::sort(std::vector<ImageInfo>& images) {
    const auto name = [](const ImageInfo& image) {
        if (!image.repository) return std::string("untagged");
        return image.tag ? *image.repository + ":" + *image.tag : *image.repository;
    };
    std::stable_sort(images.begin(), images.end(), [&](const ImageInfo& a, const ImageInfo& b) {
        if (a.repository.has_value() != b.repository.has_value()) return a.repository.has_value();
        const std::string nameA = name(a);
        const std::string nameB = name(b);
        if (nameA != nameB) return nameA < nameB;
        return a.imageID < b.imageID;
    });
}

}  // namespace vintrel
