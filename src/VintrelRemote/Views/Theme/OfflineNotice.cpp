/*
 * Builds the texts of the notice shown for a Mac that is not being read, and carries out its
 * button. Both the wording and the action depend on whether the session is paused.
 */
#include "OfflineNotice.h"

#include "VintrelRemote/App/Sessions/MacSession.h"

namespace vintrel {

std::string offlineMessage(const SessionStatus& status) {
    const std::string standing =
        "Vintrel Remote keeps trying. Check that the Mac is awake, on this network, and that Remote management is on.";
    if (status.kind == SessionStatus::Kind::offline && status.reason) return *status.reason + " " + standing;
    return standing;
}

OfflineNoticeLook offlineNotice(bool paused, const std::string& name, const SessionStatus& status) {
    // A pause is checked first and hides the status, so a reason for being offline is not shown
    // for a Mac the user disconnected.
    if (paused)
        return {"pause.circle", "Disconnected", "You disconnected this Mac. Connect to start reading it again.",
                "Connect"};
    return {"wifi.slash", name + " is offline", offlineMessage(status), "Try now"};
}

QVariantMap offlineNoticeMap(const MacSession* session) {
    // Without a session the map has none of its four keys.
    if (!session) return {};
    const auto notice = offlineNotice(session->isPaused(), session->mac().name(), session->status());
    return {{QStringLiteral("icon"), QString::fromStdString(notice.icon)},
            {QStringLiteral("title"), QString::fromStdString(notice.title)},
            {QStringLiteral("message"), QString::fromStdString(notice.message)},
            {QStringLiteral("action"), QString::fromStdString(notice.action)}};
}

void offlineNoticeAction(MacSession* session) {
    if (!session) return;
    // A paused session goes straight to connect(); one that is not paused is disconnected first,
    // so the order of these two calls matters.
    if (!session->isPaused()) session->disconnect(false);
    session->connect();
}

}  // namespace vintrel
