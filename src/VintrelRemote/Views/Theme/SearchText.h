#pragma once

#include <QString>

namespace vintrel {

// Searches on the screens (the palette, the connection log's filter): spaces
// and tabs around the typed text do not count, and the rest is looked for
// anywhere, ignoring case. An empty needle keeps everything.
QString searchNeedle(const QString& text);
bool containsNeedle(const QString& haystack, const QString& needle);

}  // namespace vintrel
