#pragma once

#include <QStringList>

#include <optional>
#include <string>

#include "RemoteConsoleKit/Storage/FolderLock.h"

namespace vintrel {

// What a launch of the program does about the console's data folder. Two
// consoles on one folder would each rewrite the other's paired Macs, groups,
// alert history and histories from their own memory, so one runs the folder
// and every later launch hands it its work.
struct FolderClaim {
    enum class Outcome {
        running,     // this process holds the folder and runs the console
        handedOver,  // the console on the folder took the addresses and shows its window
        refused,     // another process holds the folder and does not answer
    };
    Outcome outcome = Outcome::refused;
    std::optional<FolderLock> lock;  // held while running
    std::string refusal;             // the sentence that says why, when refused
    // Said when running: another user holds the name of the console's
    // socket, so this console starts on its own and later launches cannot
    // reach it.
    std::string notice;

    // How long a console that holds the folder but does not answer yet (it
    // is starting) is waited for.
    static constexpr int startingMilliseconds = 3000;
};

// Hands `addresses` and a request for the window to the console that runs on
// `folder`, or takes the folder for this process; nothing is handed to a
// listener of another user. Touches no file of the folder unless it takes
// it. Blocks; used before any event loop runs.
FolderClaim claimDataFolder(const std::string& folder, const QStringList& addresses);

}  // namespace vintrel
