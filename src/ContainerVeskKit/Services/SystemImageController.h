#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "ContainerVeskKit/Models/ContainerAction.h"
#include "ContainerVeskKit/Models/ImageModels.h"
#include "ContainerVeskKit/Reading/ContainerTools.h"

namespace vintrel {

class ImageControlling {
public:
    virtual ~ImageControlling() = default;
    virtual ContainerActionResult remove(const ImageInfo& image, std::stop_token cancel = {}) const = 0;
    virtual ContainerRunResult run(const ImageInfo& image, const ContainerRunOptions& options, std::stop_token cancel = {}) const = 0;
};

// Removes an image or starts a container from it, after checking every text
// that reaches Docker and that the same image (id and name) is still listed.
// Ports are published on the loopback address unless the user asked to expose
// them; the image is never pulled. Once the removal or run command is
// launched, a cancel no longer stops it and its real outcome is reported.
class SystemImageController : public ImageControlling {
public:
    SystemImageController(const CommandRunning& runner, ContainerToolLocators tools) : runner_(runner), tools_(std::move(tools)) {}

    ContainerActionResult remove(const ImageInfo& image, std::stop_token cancel = {}) const override;
    ContainerRunResult run(const ImageInfo& image, const ContainerRunOptions& options, std::stop_token cancel = {}) const override;

    static std::optional<std::string> problem(const ImageInfo& image);
    static std::vector<std::string> runArguments(const ImageInfo& image, const ContainerRunOptions& options);

private:
    struct Lookup {
        std::optional<ImageInfo> found;
        std::string goneReason;
    };
    // Throws what the listing threw, or ContainerError::commandFailed.
    Lookup find(const ImageInfo& image, const std::string& path, std::stop_token cancel) const;

    const CommandRunning& runner_;
    ContainerToolLocators tools_;
};

}  // namespace vintrel
