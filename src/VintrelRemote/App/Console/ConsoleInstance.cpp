#include "VintrelRemote/App/Console/ConsoleInstance.h"

#include <QDeadlineTimer>
#include <QThread>

#include "VintrelRemote/App/Account/CallbackAddresses.h"

namespace vintrel {

FolderClaim claimDataFolder(const std::string& folder, const QStringList& addresses) {
    const QString serverName = CallbackAddresses::serverNameFor(folder);
    FolderClaim claim;
    if (CallbackAddresses::handOff(serverName, addresses)) {
        claim.outcome = FolderClaim::Outcome::handedOver;
        return claim;
    }
    try {
        claim.lock = FolderLock::take(folder);
    } catch (const std::exception& error) {
        claim.refusal = "Vintrel Remote cannot lock its data folder: " + std::string(error.what());
        return claim;
    }
    if (claim.lock) {
        claim.outcome = FolderClaim::Outcome::running;
        return claim;
    }
    // The holder may be starting and not listen yet.
    const QDeadlineTimer deadline(FolderClaim::startingMilliseconds);
    while (!deadline.hasExpired()) {
        QThread::msleep(100);
        if (CallbackAddresses::handOff(serverName, addresses, int(deadline.remainingTime()) + 1)) {
            claim.outcome = FolderClaim::Outcome::handedOver;
            return claim;
        }
    }
    claim.refusal = "Vintrel Remote is already running on the data folder \"" + folder +
                    "\" but does not answer; this one ends without changing anything.";
    return claim;
}

}  // namespace vintrel
