#pragma once

#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "ContainerVeskKit/Models/ContainerModels.h"
#include "VintrelCore/Utilities/CommandAttempt.h"
#include "VintrelCore/Utilities/CommandRunning.h"
#include "VintrelCore/Utilities/ExecutableLocator.h"

namespace vintrel {

// Where the container engines and VM managers may be installed: the package
// managers' folders, the tools' own application folders and, on Linux, the
// system's folders.
struct ContainerToolLocators {
    ExecutableLocator docker;
    ExecutableLocator podman;
    ExecutableLocator limactl;
    ExecutableLocator colima;
    ExecutableLocator tart;
    ExecutableLocator prlctl;

    static const ContainerToolLocators& standard();
};

// The container readers' and actions' failure; its description is the sentence.
class ContainerError : public std::runtime_error {
public:
    enum class Kind { toolMissing, commandFailed, invalidID };

    // "Docker is not installed in a location Vintrel checks."
    static ContainerError toolMissing(const std::string& toolLabel);
    static ContainerError commandFailed(const std::string& message);
    static ContainerError invalidID();

    Kind kind() const { return kind_; }
    std::string description() const { return what(); }

    friend bool operator==(const ContainerError& a, const ContainerError& b);

private:
    ContainerError(Kind kind, const std::string& description) : std::runtime_error(description), kind_(kind) {}
    Kind kind_;
};

namespace containerTools {

// "Docker" or "Podman".
std::string engineLabel(ContainerEngineKind kind);
const ExecutableLocator& locator(const ContainerToolLocators& tools, ContainerEngineKind kind);

// The arguments that list every container, one JSON record each (Docker's
// ids in full), or only the container whose id starts with `id`.
std::vector<std::string> listArguments(ContainerEngineKind kind, const std::optional<std::string>& id = std::nullopt);
std::vector<ContainerInfo> parseList(ContainerEngineKind kind, std::string_view output);

// Docker's list of every image, one JSON record each, ids in full.
std::vector<std::string> imageListArguments();

// What a tool that ended with a non-zero status said: the first line of its
// error, or else "<toolLabel> exited with status <status>" (without a label,
// "exited with status <status>").
std::string errorLine(const CommandOutput& output, std::string_view toolLabel = {});

// The engine's own status for a list command that failed: `notRunning` with a
// hint when its error says the engine cannot be reached, else `failed` with
// the error's first line.
EngineStatus failureStatus(ContainerEngineKind kind, const CommandOutput& output);

}  // namespace containerTools

}  // namespace vintrel
