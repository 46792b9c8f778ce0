/*
 * Words the images pane: its title, counts, row subtitles, button help and delete confirmation,
 * and decides when the row buttons work. The functions are pure and take the permission, the busy
 * state and the Mac's name as arguments, so the caller supplies current values on each call.
 */
#include "VintrelRemote/Views/PanelsView/ImagesPaneRules.h"

#include <vector>

#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelRemote/Views/PanelsView/PanelJoin.h"

namespace vintrel::panels {

namespace {
// Shared by both help texts, so Run and Delete give the same reason when actions are forbidden.
constexpr std::string_view imageActionsForbidden =
    "This Mac allows actions only for consoles paired as \u201cView and act\u201d, with Allow actions on in Vintrel.";
}

std::string imagesTitle(const ImageSnapshot& snapshot) {
    return snapshot.context ? "Docker" + std::string(middleDot) + *snapshot.context : std::string("Docker");
}

std::string imagesNote(const ImageSnapshot& snapshot) {
    return decimalText(static_cast<std::uint64_t>(snapshot.images.size())) + " images" + std::string(middleDot) +
           decimalText(static_cast<std::uint64_t>(snapshot.inUseCount())) + " in use";
}

// Each part is added only when it has text, so no stray separator appears. An unused image with a
// short id and no age shows the id alone.
std::string imageSubtitle(const ImageInfo& image) {
    std::vector<std::string> parts;
    if (auto shortID = image.shortID(); !shortID.empty()) parts.push_back(std::move(shortID));
    if (image.createdSince && !image.createdSince->empty()) parts.push_back(*image.createdSince);
    if (image.isInUse()) parts.push_back("used by " + joinedWith(image.usedBy, ", "));
    return joinedWith(parts, middleDot);
}

// The permission is tested first, so a forbidden button explains itself and doesn't promise an
// action. A busy image doesn't change the help.
std::string runHelp(bool actionsAllowed, std::string_view macName) {
    if (!actionsAllowed) return std::string(imageActionsForbidden);
    return "Start a container from this image on " + std::string(macName);
}

std::string deleteHelp(bool actionsAllowed, std::string_view macName) {
    if (!actionsAllowed) return std::string(imageActionsForbidden);
    return "Delete this image from " + std::string(macName);
}

// The busy flag isn't tied to a row: one image being worked on disables the buttons of the whole
// list.
bool imageButtonsEnabled(bool actionsAllowed, bool imageBusy) { return actionsAllowed && !imageBusy; }

// Names both the image and the Mac, so that the question is clear when several Macs are in use.
std::string deleteImageTitle(const ImageInfo& image, std::string_view macName) {
    return "Delete " + image.displayName() + " on " + std::string(macName) + "?";
}

std::string deleteImageMessage(std::string_view macName) {
    return std::string(macName) +
           " will check that this is still the same image before it deletes it. Docker refuses an image a container "
           "still uses. If the image has other tags, only this tag is removed.";
}

}  // namespace vintrel::panels
