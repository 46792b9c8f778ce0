#include "ContainerVeskKit/Reading/ContainerTools.h"

#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelCore/Utilities/Text.h"
#include "VintrelCore/Utilities/ToolText.h"

namespace vintrel {

const ContainerToolLocators& ContainerToolLocators::standard() {
    static const ContainerToolLocators tools{
        ExecutableLocator::standard("docker", {"/Applications/Docker.app/Contents/Resources/bin/docker", "~/.orbstack/bin/docker",
                                               "~/.rd/bin/docker"}),
        ExecutableLocator::standard("podman", {"/opt/podman/bin/podman"}),
        ExecutableLocator::standard("limactl"),
        ExecutableLocator::standard("colima"),
        ExecutableLocator::standard("tart"),
        ExecutableLocator::standard("prlctl", {"/Applications/Parallels Desktop.app/Contents/MacOS/prlctl"}),
    };
    return tools;
}

ContainerError ContainerError::toolMissing(const std::string& toolLabel) {
    return ContainerError(Kind::toolMissing, toolLabel + " is not installed in a location Vintrel checks.");
}

ContainerError ContainerError::commandFailed(const std::string& message) { return ContainerError(Kind::commandFailed, message); }

ContainerError ContainerError::invalidID() { return ContainerError(Kind::invalidID, "That is not a container ID."); }

bool operator==(const ContainerError& a, const ContainerError& b) {
    return a.kind_ == b.kind_ && a.description() == b.description();
}

namespace containerTools {

std::string engineLabel(ContainerEngineKind kind) { return kind == ContainerEngineKind::docker ? "Docker" : "Podman"; }

const ExecutableLocator& locator(const ContainerToolLocators& tools, ContainerEngineKind kind) {
    return kind == ContainerEngineKind::docker ? tools.docker : tools.podman;
}

EngineStatus failureStatus(ContainerEngineKind kind, const CommandOutput& output) {
    const std::string lowered = text::lowercased(output.stderrText);
    const auto mentions = [&](std::string_view part) { return lowered.find(part) != std::string::npos; };
    if (mentions("cannot connect to the docker daemon") || mentions("is the docker daemon running") ||
        mentions("cannot connect to podman") || mentions("connection refused") ||
        (mentions("no such file or directory") && mentions(".sock"))) {
        return EngineStatus::notRunning(kind == ContainerEngineKind::docker
                                            ? "The Docker engine is not running. Start Docker Desktop, OrbStack, Colima or Rancher Desktop."
                                            : "No Podman machine is running. Start one with podman machine start.");
    }
    return EngineStatus::failed(
        toolText::firstLine(output.stderrText).value_or("exited with status " + decimalText(static_cast<std::int64_t>(output.status))));
}

}  // namespace containerTools

}  // namespace vintrel
