#pragma once

#include <string_view>
#include <vector>

#include "ContainerVeskKit/Models/ContainerModels.h"
#include "ContainerVeskKit/Models/ImageModels.h"

namespace vintrel {

// Docker's image list, one JSON object per line, in input order, with no
// containers marked; images without an id are skipped.
namespace DockerImagesParser {
std::vector<ImageInfo> parse(std::string_view text);
}

namespace ImageUsage {
// The images, same order, each with the names of the containers made from it.
std::vector<ImageInfo> apply(std::vector<ImageInfo> images, const std::vector<ContainerInfo>& containers);
// Named images by name (untagged ones after them), equal names by id.
void sort(std::vector<ImageInfo>& images);
}  // namespace ImageUsage

}  // namespace vintrel
