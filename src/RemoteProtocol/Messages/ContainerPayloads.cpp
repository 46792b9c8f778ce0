#include "RemoteProtocol/Messages/ContainerPayloads.h"

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

namespace {

// The three responses are one field, "result".
template <class Response>
constexpr auto responseResultFields = coding::fields(coding::member("result", &Response::result));

template <class Response>
void resultToJson(Json& json, const Response& value) {
    coding::encodeFields(json, value, responseResultFields<Response>);
}

template <class Response>
void resultFromJson(const Json& json, Response& value) {
    coding::decodeFields(json, value, responseResultFields<Response>);
}

}  // namespace

constexpr auto containerActionRequestFields = coding::fields(
    coding::member("action", &ContainerActionRequest::action),
    coding::member("container", &ContainerActionRequest::container),
    coding::member("engine", &ContainerActionRequest::engine));

void to_json(Json& json, const ContainerActionRequest& value) {
    coding::encodeFields(json, value, containerActionRequestFields);
}
void from_json(const Json& json, ContainerActionRequest& value) {
    coding::decodeFields(json, value, containerActionRequestFields);
}

void to_json(Json& json, const ContainerActionResponse& value) { resultToJson(json, value); }
void from_json(const Json& json, ContainerActionResponse& value) { resultFromJson(json, value); }

constexpr auto imageRemoveRequestFields = coding::fields(coding::member("image", &ImageRemoveRequest::image));

void to_json(Json& json, const ImageRemoveRequest& value) {
    coding::encodeFields(json, value, imageRemoveRequestFields);
}
void from_json(const Json& json, ImageRemoveRequest& value) {
    coding::decodeFields(json, value, imageRemoveRequestFields);
}

void to_json(Json& json, const ImageRemoveResponse& value) { resultToJson(json, value); }
void from_json(const Json& json, ImageRemoveResponse& value) { resultFromJson(json, value); }

constexpr auto containerRunRequestFields = coding::fields(
    coding::member("image", &ContainerRunRequest::image),
    coding::member("options", &ContainerRunRequest::options));

void to_json(Json& json, const ContainerRunRequest& value) {
    coding::encodeFields(json, value, containerRunRequestFields);
}
void from_json(const Json& json, ContainerRunRequest& value) {
    coding::decodeFields(json, value, containerRunRequestFields);
}

void to_json(Json& json, const ContainerRunResponse& value) { resultToJson(json, value); }
void from_json(const Json& json, ContainerRunResponse& value) { resultFromJson(json, value); }

}  // namespace vintrel
