/*
 * Holds what the container readers and controllers share when they talk to Docker and Podman:
 * where the tools are looked for, the error type, and the building and parsing of list commands. A
 * caller picks a tool with locator, runs listArguments through its own runner, then hands a
 * zero-status output to parseList and any other to failureStatus or errorLine. The same engine
 * kind must go through all the listing steps, because the engines take different arguments and
 * have different parsers.
 */
#include "ContainerVeskKit/Reading/ContainerTools.h"

#include "ContainerVeskKit/Parsing/ContainerListParsers.h"
#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelCore/Utilities/Text.h"
#include "VintrelCore/Utilities/ToolText.h"

namespace vintrel {

const ContainerToolLocators& ContainerToolLocators::standard() {
    // Built on the first call and kept until the program ends, so the returned reference can be
    // held. The initialisers are positional and must stay in the order of the struct's fields, or
    // one tool would be looked for under another's name.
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

std::vector<std::string> listArguments(ContainerEngineKind kind, const std::optional<std::string>& id) {
    const bool docker = kind == ContainerEngineKind::docker;
    std::vector<std::string> arguments{"ps", "--all"};
    // Docker's ps shortens ids unless told otherwise.
    if (docker) arguments.push_back("--no-trunc");
    if (id) {
        arguments.push_back("--filter");
        // With id "3f2a" this adds --filter id=3f2a, so the engine does the narrowing and the
        // output can still hold several containers that share the prefix.
        arguments.push_back("id=" + *id);
    }
    arguments.push_back("--format");
    arguments.push_back(docker ? "{{json .}}" : "json");
    return arguments;
}

std::vector<ContainerInfo> parseList(ContainerEngineKind kind, std::string_view output) {
    return kind == ContainerEngineKind::docker ? DockerPSParser::parse(output) : PodmanPSParser::parse(output);
}

std::vector<std::string> imageListArguments() { return {"image", "ls", "--no-trunc", "--format", "{{json .}}"}; }

std::string errorLine(const CommandOutput& output, std::string_view toolLabel) {
    // The tool's own words win; the status sentence is built only when firstLine finds nothing in
    // the error text.
    if (auto line = toolText::firstLine(output.stderrText)) return std::move(*line);
    // Status 125 with the label "Docker" gives "Docker exited with status 125".
    const std::string exited = "exited with status " + decimalText(static_cast<std::int64_t>(output.status));
    return toolLabel.empty() ? exited : std::string(toolLabel) + " " + exited;
}

EngineStatus failureStatus(ContainerEngineKind kind, const CommandOutput& output) {
    const std::string lowered = text::lowercased(output.stderrText);
    const auto mentions = [&](std::string_view part) { return lowered.find(part) != std::string::npos; };
    // These phrases are compared with lowered text, so any phrase added here must be in lower case
    // too. The missing-file phrase counts only together with ".sock", because a missing file of
    // another kind does not mean that the engine is down.
    if (mentions("cannot connect to the docker daemon") || mentions("is the docker daemon running") ||
        mentions("cannot connect to podman") || mentions("connection refused") ||
        (mentions("no such file or directory") && mentions(".sock"))) {
        return EngineStatus::notRunning(kind == ContainerEngineKind::docker
                                            ? "The Docker engine is not running. Start Docker Desktop, OrbStack, Colima or Rancher Desktop."
                                            : "No Podman machine is running. Start one with podman machine start.");
    }
    return EngineStatus::failed(errorLine(output));
}

}  // namespace containerTools

}  // namespace vintrel
