#pragma once

#include <string>
#include <string_view>

#include "ModelVeskKit/Models/ModelModels.h"

// What the models panel says about each runner and each loaded model.
namespace vintrel::panels {

inline constexpr std::string_view modelsDetail = "ModelVesk recognises Ollama, LM Studio, MLX, llama.cpp and llamafile.";

// The neutral headline of a snapshot without runners.
std::string noRunnerHeadline(std::string_view macName);
// "1.5 GB memory · 37% CPU · 12% GPU"; "Measuring…" before any figure is known.
std::string runnerUsageNote(const LLMRunner& runner);
// "4 GB · 75% GPU / 25% CPU · Q4_K_M · 8192 ctx"; a model seen only on a
// command line says so instead of showing an empty value.
std::string modelDetails(const LoadedModel& model);

}  // namespace vintrel::panels
