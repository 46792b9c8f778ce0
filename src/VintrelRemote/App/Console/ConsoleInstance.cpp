/*
 * Decides whether this launch runs the console on a data folder, hands its work to a console
 * already there, or gives up. It first tries the handover, then the folder lock, and if another
 * process holds the lock it retries the handover until a deadline.
 */
#include "VintrelRemote/App/Console/ConsoleInstance.h"

#include <QDeadlineTimer>
#include <QThread>

#include "VintrelRemote/App/Account/CallbackAddresses.h"

namespace vintrel {

FolderClaim claimDataFolder(const std::string& folder, const QStringList& addresses) {
    const QString serverName = CallbackAddresses::serverNameFor(folder);
    FolderClaim claim;
    bool anotherUser = false;
    // Remembers across attempts whether another user's listener was met; only a taken handover
    // counts as success.
    const auto handOff = [&](int timeoutMilliseconds) {
        const CallbackAddresses::HandOff result = CallbackAddresses::handOff(serverName, addresses, timeoutMilliseconds);
        anotherUser = anotherUser || result == CallbackAddresses::HandOff::anotherUser;
        return result == CallbackAddresses::HandOff::taken;
    };
    const std::string where = "Another user listens on \"" + serverName.toStdString() +
                              "\", where Vintrel Remote looks for a console already running, and was handed nothing";
    if (handOff(CallbackAddresses::handOffMilliseconds)) {
        claim.outcome = FolderClaim::Outcome::handedOver;
        return claim;
    }
    try {
        claim.lock = FolderLock::take(folder);
    } catch (const std::exception& error) {
        // The outcome is left at its initial value, refused. An exception means the lock could not
        // be tried, unlike an empty lock, which means another holder.
        claim.refusal = "Vintrel Remote cannot lock its data folder: " + std::string(error.what());
        return claim;
    }
    if (claim.lock) {
        claim.outcome = FolderClaim::Outcome::running;
        if (anotherUser) {
            claim.notice = where +
                           ". This console starts on its own; sign-in addresses opened in the browser reach it only "
                           "once that listener is gone.";
        }
        return claim;
    }
    // The holder may be starting and not listen yet.
    const QDeadlineTimer deadline(FolderClaim::startingMilliseconds);
    // Tries about every 100 ms for up to 3000 ms.
    while (!deadline.hasExpired()) {
        QThread::msleep(100);
        // The sleep can run past the deadline, where remainingTime() is 0; adding 1 still gives
        // the last attempt a timeout of 1 ms.
        if (handOff(int(deadline.remainingTime()) + 1)) {
            claim.outcome = FolderClaim::Outcome::handedOver;
            return claim;
        }
    }
    claim.refusal = "Vintrel Remote is already running on the data folder \"" + folder +
                    "\" but does not answer; this one ends without changing anything.";
    if (anotherUser) claim.refusal += " " + where + ".";
    return claim;
}

}  // namespace vintrel
