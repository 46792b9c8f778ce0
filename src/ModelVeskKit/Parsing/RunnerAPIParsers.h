#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "ModelVeskKit/Models/ModelModels.h"

// Readers of the local model runners' HTTP replies. Absent: the reply is not
// in a form these understand; an empty list: understood, nothing loaded.
namespace vintrel {

// Ollama's "/api/ps".
namespace OllamaPSParser {
std::optional<std::vector<LoadedModel>> parse(std::string_view body);
}

// LM Studio's "/api/v0/models"; only loaded models are kept.
namespace LMStudioModelsParser {
std::optional<std::vector<LoadedModel>> parse(std::string_view body);
}

}  // namespace vintrel
