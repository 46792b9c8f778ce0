#pragma once

#include <QByteArray>
#include <QList>

#include <map>
#include <optional>
#include <string>

// The head of an HTTP/1.1 request as the test peers read it, and the reason
// phrases they answer with. Header-only: each peer library includes it.
namespace vintrel::peerHttp {

inline std::string lowercased(std::string text) {
    for (auto& c : text) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return text;
}

inline std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

inline QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 413: return "Payload Too Large";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Refused";
    }
}

struct Head {
    std::string method;
    std::string target;  // path and query as sent
    std::string path;
    std::string query;
    std::map<std::string, std::string> headers;  // names in lower case
};

// The request line and headers, without the blank line that ends them.
inline std::optional<Head> parseHead(const QByteArray& head) {
    const QList<QByteArray> lines = head.split('\n');
    if (lines.isEmpty()) return std::nullopt;
    const QList<QByteArray> requestLine = lines.front().trimmed().split(' ');
    if (requestLine.size() != 3) return std::nullopt;
    Head out;
    out.method = requestLine[0].toStdString();
    out.target = requestLine[1].toStdString();
    const auto question = out.target.find('?');
    out.path = out.target.substr(0, question);
    if (question != std::string::npos) out.query = out.target.substr(question + 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const std::string line = lines[i].toStdString();
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        out.headers[lowercased(trimmed(line.substr(0, colon)))] = trimmed(line.substr(colon + 1));
    }
    return out;
}

}  // namespace vintrel::peerHttp
