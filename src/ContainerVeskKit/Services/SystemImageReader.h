#pragma once

#include <stop_token>

#include "ContainerVeskKit/Models/ImageModels.h"
#include "ContainerVeskKit/Reading/ContainerTools.h"

namespace vintrel {

class ImageReading {
public:
    virtual ~ImageReading() = default;
    // Fails only with CommandError::cancelled; every other trouble is the snapshot's status.
    virtual ImageSnapshot snapshot(std::stop_token cancel = {}) const = 0;
};

// Docker's images with the containers made from each (Podman's are not read).
class SystemImageReader : public ImageReading {
public:
    SystemImageReader(const CommandRunning& runner, ContainerToolLocators tools) : runner_(runner), tools_(std::move(tools)) {}

    ImageSnapshot snapshot(std::stop_token cancel = {}) const override;

private:
    const CommandRunning& runner_;
    ContainerToolLocators tools_;
};

}  // namespace vintrel
