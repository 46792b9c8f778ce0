#pragma once

#include <string>
#include <string_view>

#include "ContainerVeskKit/Models/ImageModels.h"

// What the images pane shows of the engine's images and what its delete
// confirmation says.
namespace vintrel::panels {

// "Docker · colima"
std::string imagesTitle(const ImageSnapshot& snapshot);
// "12 images · 3 in use"; the count never takes a singular form.
std::string imagesNote(const ImageSnapshot& snapshot);
// "sha256abcdef · 3 weeks ago · used by web, db"
std::string imageSubtitle(const ImageInfo& image);
std::string runHelp(bool actionsAllowed, std::string_view macName);
std::string deleteHelp(bool actionsAllowed, std::string_view macName);
bool imageButtonsEnabled(bool actionsAllowed, bool imageBusy);

std::string deleteImageTitle(const ImageInfo& image, std::string_view macName);
std::string deleteImageMessage(std::string_view macName);

}  // namespace vintrel::panels
