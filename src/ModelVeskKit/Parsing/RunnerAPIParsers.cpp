#include "ModelVeskKit/Parsing/RunnerAPIParsers.h"

#include <nlohmann/json.hpp>

#include "VintrelCore/Utilities/LooseJSON.h"
#include "VintrelCore/Utilities/Text.h"

namespace vintrel {

namespace {

using nlohmann::json;

std::optional<json> topLevelObject(std::string_view body) {
    std::optional<json> document = LooseJSON::parse(body);
    if (!document || !document->is_object()) return std::nullopt;
    return document;
}

}  // namespace

std::optional<std::vector<LoadedModel>> OllamaPSParser::parse(std::string_view body) {
    const auto document = topLevelObject(body);
    if (!document) return std::nullopt;
    const auto models = document->find("models");
    if (models == document->end()) return std::nullopt;
    std::vector<LoadedModel> result;
    if (!models->is_array()) return result;
    for (const auto& element : *models) {
        if (!element.is_object()) continue;
        auto name = LooseJSON::text(element, "name");
        if (!name) name = LooseJSON::text(element, "model");
        if (!name) continue;
        const json details = LooseJSON::object(element, "details").value_or(json::object());
        LoadedModel model;
        model.name = std::move(*name);
        model.sizeBytes = LooseJSON::uint64(element, "size");
        model.gpuBytes = LooseJSON::uint64(element, "size_vram");
        model.contextLength = LooseJSON::intValue(element, "context_length");
        model.quantization = LooseJSON::text(details, "quantization_level");
        model.parameterSize = LooseJSON::text(details, "parameter_size");
        model.family = LooseJSON::text(details, "family");
        model.expiresAt = LooseJSON::text(element, "expires_at");
        model.source = ModelSource::api;
        result.push_back(std::move(model));
    }
    return result;
}

std::optional<std::vector<LoadedModel>> LMStudioModelsParser::parse(std::string_view body) {
    const auto document = topLevelObject(body);
    if (!document) return std::nullopt;
    const auto data = document->find("data");
    if (data == document->end() || !data->is_array()) return std::nullopt;
    std::vector<LoadedModel> result;
    for (const auto& element : *data) {
        if (!element.is_object()) continue;
        const auto state = LooseJSON::text(element, "state");
        if (!state || text::lowercased(*state) != "loaded") continue;
        auto id = LooseJSON::text(element, "id");
        if (!id) continue;
        LoadedModel model;
        model.name = std::move(*id);
        model.contextLength = LooseJSON::intValue(element, "loaded_context_length");
        if (!model.contextLength) model.contextLength = LooseJSON::intValue(element, "max_context_length");
        model.quantization = LooseJSON::text(element, "quantization");
        model.family = LooseJSON::text(element, "arch");
        model.source = ModelSource::api;
        result.push_back(std::move(model));
    }
    return result;
}

}  // namespace vintrel
