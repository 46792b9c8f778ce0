#pragma once

#include <QString>

namespace vintrel {

class Clock;

// Puts a secret on the clipboard with the hint that clipboard managers which
// keep a history honour ("x-kde-passwordManagerHint: secret"), and clears
// the clipboard after `keepSeconds` of `clock`'s time if it still holds that
// secret.
void copySecret(const QString& secret, Clock& clock, double keepSeconds = 60);

}  // namespace vintrel
