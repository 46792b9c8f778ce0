#pragma once

#include <string_view>

#include "VintrelCore/Utilities/Date.h"

namespace vintrel {

class MacSession;

// The GPU, models and Bluetooth panels' data for one Mac, the same on every
// run. The usual look: one Apple GPU half busy with two minutes of history,
// Ollama with two models beside an idle LM Studio and an MLX server seen on
// its command line, a mouse low on battery. Other looks: "twoGPUs" (an
// integrated and a removable GPU, facts of neither), "noGPU" (no GPU listed
// and no power yet), "noRunners", "bluetoothOff".
void showGPUModelsBluetooth(MacSession& session, Date now, std::string_view look = {});

}  // namespace vintrel
