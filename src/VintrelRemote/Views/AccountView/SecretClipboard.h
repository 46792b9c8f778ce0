#pragma once

#include <QString>

#include <chrono>

namespace vintrel {

// Puts a secret on the clipboard with the hint that clipboard managers which
// keep a history honour ("x-kde-passwordManagerHint: secret"), and clears
// the clipboard after `keep` if it still holds that secret.
void copySecret(const QString& secret, std::chrono::milliseconds keep = std::chrono::seconds(60));

}  // namespace vintrel
