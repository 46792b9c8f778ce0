/*
 * Removes a Docker image or starts a container from it, in the same order for both: check the
 * texts, locate Docker, find the image in a fresh listing, then run the command through runAction.
 * The command is built from the listed image that find returns, not from the caller's copy.
 * Exceptions from the listing and the command are caught in remove and run and become failed
 * results, while an image that is no longer listed gives a changed result.
 */
#include "ContainerVeskKit/Services/SystemImageController.h"

#include "ContainerVeskKit/Parsing/ContainerListParsers.h"
#include "ContainerVeskKit/Parsing/DockerImagesParser.h"
#include "ContainerVeskKit/Parsing/ImageReference.h"
#include "ContainerVeskKit/Services/SystemContainerController.h"
#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelCore/Utilities/ToolText.h"

namespace vintrel {

namespace {

// Needs both parts: an image with a repository but no tag has no usable name here and is addressed
// by its id.
std::optional<std::string> repositoryAndTag(const ImageInfo& image) {
    if (!image.repository || !image.tag) return std::nullopt;
    return *image.repository + ":" + *image.tag;
}

// The name is preferred because Docker then removes just that tag when the image has several; by
// id, it refuses an image tagged in more than one repository unless forced.
std::string reference(const ImageInfo& image) { return repositoryAndTag(image).value_or(image.imageID); }

std::string spokenName(const ImageInfo& image) {
    if (!image.repository) return "untagged";
    return repositoryAndTag(image).value_or(*image.repository);
}

}  // namespace

std::optional<std::string> SystemImageController::problem(const ImageInfo& image) {
    if (!ImageReference::isValidID(image.imageID)) return "That is not an image ID.";
    // The name is checked only when there is one; an untagged image passes on its id alone, which
    // is also what reference would send.
    if (const auto name = repositoryAndTag(image); name && !ImageReference::isValidReference(*name)) return "That is not an image name.";
    return std::nullopt;
}

std::vector<std::string> SystemImageController::runArguments(const ImageInfo& image, const ContainerRunOptions& options) {
    // Detached, Docker prints the new container's id and returns, and run reads that id from the
    // output. With "--pull never" an image that has gone missing makes the command fail instead of
    // being downloaded.
    std::vector<std::string> arguments{"run", "--detach", "--pull", "never"};
    // An absent and an empty name are treated alike: the option is left out and Docker makes up a
    // name.
    if (options.name && !options.name->empty()) {
        arguments.push_back("--name");
        arguments.push_back(*options.name);
    }
    for (const auto& port : options.ports) {
        arguments.push_back("--publish");
        arguments.push_back((options.exposeToNetwork ? "" : "127.0.0.1:") + decimalText(port.hostPort) + ":" + decimalText(port.containerPort) +
                            "/" + port.protocolName);
    }
    // The image has to come last, since Docker takes whatever follows it as the command to run
    // inside the container.
    arguments.push_back(reference(image));
    return arguments;
}

SystemImageController::Lookup SystemImageController::find(const ImageInfo& image, const std::string& path, std::stop_token cancel) const {
    const auto listing = runner_.run(path, containerTools::imageListArguments(), cancel);
    if (listing.status != 0) {
        throw ContainerError::commandFailed(toolText::firstLine(listing.stderrText).value_or("Docker could not list images."));
    }
    const auto wanted = repositoryAndTag(image);
    for (auto& listed : DockerImagesParser::parse(listing.stdoutText)) {
        // The id alone is not enough, because one image is listed once for each of its tags, and
        // the name alone could by now point to another image. Two absent names compare as equal,
        // so an untagged image is matched by id and by still being untagged.
        if (listed.imageID == image.imageID && repositoryAndTag(listed) == wanted) return {std::move(listed), {}};
    }
    return {std::nullopt, spokenName(image) + " no longer exists, or is now a different image."};
}

ContainerActionResult SystemImageController::remove(const ImageInfo& image, std::stop_token cancel) const {
    if (const auto sentence = problem(image)) return ContainerActionResult::failed(*sentence);
    const auto path = tools_.docker.locate();
    if (!path) return ContainerActionResult::failed("Docker is not installed.");
    try {
        // Inside the try because find throws when the listing fails or is cancelled; the catch
        // turns that into a failed result.
        const auto lookup = find(image, *path, cancel);
        if (!lookup.found) return ContainerActionResult::changed(lookup.goneReason);
        const auto output = containerTools::runAction(runner_, *path, {"image", "rm", reference(*lookup.found)}, cancel);
        if (output.status != 0) return ContainerActionResult::failed(containerTools::errorLine(output, "Docker"));
        return ContainerActionResult::done();
    } catch (...) {
        return ContainerActionResult::failed(describeFailure(std::current_exception()));
    }
}

ContainerRunResult SystemImageController::run(const ImageInfo& image, const ContainerRunOptions& options, std::stop_token cancel) const {
    if (const auto sentence = problem(image)) return ContainerRunResult::failed(*sentence);
    // The user's options are checked before Docker is even looked for, so a bad name or port is
    // reported without running anything.
    if (const auto sentence = ImageReference::problem(options)) return ContainerRunResult::failed(*sentence);
    const auto path = tools_.docker.locate();
    if (!path) return ContainerRunResult::failed("Docker is not installed.");
    try {
        const auto lookup = find(image, *path, cancel);
        if (!lookup.found) return ContainerRunResult::changed(lookup.goneReason);
        // The arguments come from the listed image together with the options checked above.
        const auto output = containerTools::runAction(runner_, *path, runArguments(*lookup.found, options), cancel);
        if (output.status != 0) return ContainerRunResult::failed(containerTools::errorLine(output, "Docker"));
        // The engine started the container even when its id cannot be read, so
        // this is still a start; the console then shows it without an id.
        const auto id = toolText::firstLine(output.stdoutText);
        return ContainerRunResult::started(id && ContainerID::isValid(*id) ? *id : std::string());
    } catch (...) {
        return ContainerRunResult::failed(describeFailure(std::current_exception()));
    }
}

}  // namespace vintrel
