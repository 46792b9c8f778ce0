#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ContainerVeskKit/Models/ContainerModels.h"

// Readers of the container engines' list output. Docker prints one JSON
// object per line with flat texts; Podman prints one array whose objects
// carry lists and nested objects. Both give the same records, in input order;
// objects without an id are skipped, and nothing here fails.
namespace vintrel {

namespace DockerPSParser {
std::vector<ContainerInfo> parse(std::string_view text);
}

namespace PodmanPSParser {
std::vector<ContainerInfo> parse(std::string_view text);
}

// Docker's label text: comma-separated key=value pieces; a later key wins.
namespace LabelParser {
std::map<std::string, std::string> parse(std::string_view text);
}

// Docker's port text: "0.0.0.0:8080->80/tcp, :::8080->80/tcp, 443/tcp".
namespace DockerPortsParser {
std::vector<PortMapping> parse(std::string_view text);
}

// Whether a text may reach an engine's command line as a container id.
namespace ContainerID {
bool isValid(std::string_view text);
}

}  // namespace vintrel
