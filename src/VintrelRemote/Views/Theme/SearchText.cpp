/*
 * Trims typed search text and tests other texts against the result.
 */
#include "VintrelRemote/Views/Theme/SearchText.h"

namespace vintrel {

QString searchNeedle(const QString& text) {
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    // " \tmac " has size 6: start stops at 2, end at 5, leaving "mac". Blanks alone give an empty
    // needle.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && blank(text[start])) ++start;
    while (end > start && blank(text[end - 1])) --end;
    return text.mid(start, end - start);
}

bool containsNeedle(const QString& haystack, const QString& needle) {
    return needle.isEmpty() || haystack.contains(needle, Qt::CaseInsensitive);
}

}  // namespace vintrel
