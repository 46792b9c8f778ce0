#pragma once

#include <QVariantMap>

#include <string>

#include "VintrelRemote/App/Sessions/SessionState.h"

namespace vintrel {

class MacSession;

// The block a tab shows for a Mac without readings that is not online: why,
// and the one button that brings it back.
struct OfflineNoticeLook {
    std::string icon;
    std::string title;
    std::string message;
    std::string action;
    friend bool operator==(const OfflineNoticeLook&, const OfflineNoticeLook&) = default;
};

// The offline reason, when there is one, before the standing sentence.
std::string offlineMessage(const SessionStatus& status);
OfflineNoticeLook offlineNotice(bool paused, const std::string& name, const SessionStatus& status);
// {icon, title, message, action} of the session's notice; empty without one.
QVariantMap offlineNoticeMap(const MacSession* session);
// The notice's button: "Try now" drops any attempt under way and starts a
// fresh one at once; "Connect" ends the user's disconnection.
void offlineNoticeAction(MacSession* session);

}  // namespace vintrel
