// A history file as read back from disk, where a crash, a torn write or
// another program can leave anything. Besides the sanitizers it checks that
// whatever reads as a history is written back to text that reads as the same
// history and is written again to the very same bytes, and that the quick
// number text of every save is exactly the general shortest form.
//
// Input: the whole file's text; its first eight bytes are also taken as the
// bits of one number.

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "RemoteConsoleKit/Storage/HistoryFileCoding.h"
#include "RemoteConsoleKit/Storage/HistoryNumberText.h"

namespace {

using namespace vintrel;

// What history files held before the quick path: whole numbers below 9e15
// as integers, every other number in its shortest form.
std::string_view generalText(double value, char (&buffer)[64]) {
    if (value == std::trunc(value) && std::abs(value) < 9.0e15) {
        return {buffer, std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(value)).ptr};
    }
    return {buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr};
}

void checkNumberText(const std::uint8_t* data, std::size_t size) {
    if (size < sizeof(double)) return;
    double value = 0;
    std::memcpy(&value, data, sizeof value);
    if (!std::isfinite(value)) return;
    char general[64];
    char quick[historyFile::numberRoom];
    const std::string_view expected = generalText(value, general);
    fuzz::check(std::string_view(quick, historyFile::writeNumber(quick, value)) == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    checkNumberText(data, size);
    MacHistory history;
    try {
        history = historyFile::decode(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const DecodingError&) {
        return 0;
    }
    const std::string once = historyFile::encode(history);
    const MacHistory again = historyFile::decode(once);
    fuzz::check(historyFile::encode(again) == once);
    return 0;
}
