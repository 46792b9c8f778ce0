#include "ContainerVeskKit/Services/SystemImageReader.h"

#include "ContainerVeskKit/Parsing/DockerImagesParser.h"
#include "VintrelCore/Utilities/ToolText.h"

namespace vintrel {

ImageSnapshot SystemImageReader::snapshot(std::stop_token cancel) const {
    ImageSnapshot snapshot;
    const auto path = tools_.docker.locate();
    if (!path) {
        snapshot.status = EngineStatus::failed("Docker is not installed in a location Vintrel checks.");
        return snapshot;
    }
    snapshot.executable = path;
    if (const auto context = attemptCommand(runner_, *path, {"context", "show"}, cancel); context && context->status == 0) {
        snapshot.context = toolText::firstLine(context->stdoutText);
    }
    const auto list = attemptCommand(runner_, *path, containerTools::imageListArguments(), cancel);
    if (!list) {
        snapshot.status = EngineStatus::failed("Docker did not answer in time.");
        return snapshot;
    }
    if (list->status != 0) {
        snapshot.status = containerTools::failureStatus(ContainerEngineKind::docker, *list);
        return snapshot;
    }
    snapshot.images = DockerImagesParser::parse(list->stdoutText);
    const auto containers = attemptCommand(runner_, *path, containerTools::listArguments(ContainerEngineKind::docker), cancel);
    if (containers && containers->status == 0) {
        snapshot.images = ImageUsage::apply(std::move(snapshot.images), containerTools::parseList(ContainerEngineKind::docker, containers->stdoutText));
    }
    ImageUsage::sort(snapshot.images);
    snapshot.status = EngineStatus::running();
    return snapshot;
}

}  // namespace vintrel
