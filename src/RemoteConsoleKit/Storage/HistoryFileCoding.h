#pragma once

#include <string>
#include <string_view>

#include "RemoteConsoleKit/Fleet/MacHistory.h"

// The history file's JSON, written and read without a document tree: a full
// 30-day history holds some 11,000 points and is saved every minute.
// The form is the one MacHistory's to_json/from_json give.
namespace vintrel::historyFile {

// Throws EncodingError for a figure that JSON cannot hold.
std::string encode(const MacHistory& history);
// The same into `text`, replacing what it held and using its room again.
void encode(const MacHistory& history, std::string& text);
// Throws DecodingError when the text is not a history.
MacHistory decode(std::string_view text);

}  // namespace vintrel::historyFile
