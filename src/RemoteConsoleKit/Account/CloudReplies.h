#pragma once

#include <string>
#include <string_view>

#include "RemoteConsoleKit/Account/CloudError.h"
#include "VintrelCore/Utilities/JsonCoding.h"

// How the client reads and writes bodies; shared by its endpoint files only.
namespace vintrel::cloudReplies {

// The reply body as T; anything that does not decode is invalidResponse.
template <class T>
T decode(std::string_view body) {
    try {
        return decodeJson<T>(body);
    } catch (const DecodingError&) {
        throw CloudError::invalidResponse();
    } catch (const Json::exception&) {
        throw CloudError::invalidResponse();
    }
}

// The array under `key` of a reply object, element by element.
template <class T>
std::vector<T> decodeList(std::string_view body, std::string_view key) {
    try {
        return coding::required<std::vector<T>>(coding::parse(body), key);
    } catch (const DecodingError&) {
        throw CloudError::invalidResponse();
    } catch (const Json::exception&) {
        throw CloudError::invalidResponse();
    }
}

inline std::string text(const Json& json) { return coding::serialize(json); }

}  // namespace vintrel::cloudReplies
