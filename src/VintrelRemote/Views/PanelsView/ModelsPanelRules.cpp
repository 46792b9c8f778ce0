/*
 * Words the usage line of a runner and the details of a loaded model. Both collect the figures
 * that are known and join them with a middle dot, so a missing figure leaves no gap.
 */
#include "VintrelRemote/Views/PanelsView/ModelsPanelRules.h"

#include <vector>

#include "VintrelCore/Utilities/ByteCountText.h"
#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelRemote/Views/PanelsView/PanelJoin.h"

namespace vintrel::panels {

std::string noRunnerHeadline(std::string_view macName) {
    return "No local LLM runner is running on " + std::string(macName);
}

std::string runnerUsageNote(const LLMRunner& runner) {
    std::vector<std::string> parts;
    if (auto bytes = runner.memoryFootprintBytes()) parts.push_back(ByteCountText::memory(*bytes) + " memory");
    // Printed without decimals, so 37.2 reads "37% CPU". A known 0 is still shown, as the test is
    // for presence, not size.
    if (auto cpu = runner.cpuPercent()) parts.push_back(formatFixed(*cpu, 0) + "% CPU");
    if (auto gpu = runner.gpuPercent()) parts.push_back(formatFixed(*gpu, 0) + "% GPU");
    return parts.empty() ? std::string("Measuring\u2026") : joinedWith(parts, middleDot);
}

std::string modelDetails(const LoadedModel& model) {
    std::vector<std::string> parts;
    if (model.sizeBytes) parts.push_back(ByteCountText::memory(*model.sizeBytes));
    if (auto split = model.processorSplit()) parts.push_back(*split);
    if (model.quantization) parts.push_back(*model.quantization);
    if (model.contextLength) parts.push_back(decimalText(*model.contextLength) + " ctx");
    // With no detail known, only a model from a command line gets a wording; one from another
    // source gives an empty text.
    if (parts.empty()) return model.source == ModelSource::commandLine ? "from its command line" : "";
    return joinedWith(parts, middleDot);
}

}  // namespace vintrel::panels
