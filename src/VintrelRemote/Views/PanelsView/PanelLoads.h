#pragma once

#include <QPointer>

#include <functional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "VintrelLive/CancelToken.h"
#include "VintrelLive/Clock.h"

namespace vintrel {
class MacSession;
}

// What the network, DNS, GPU, models and containers panels ask of the
// session when they open and while they stay on screen. Each wait starts
// after the reply, so a slow Mac is never asked twice at once.
namespace vintrel::panels {

inline constexpr double modelsPollSeconds = 3;
inline constexpr double containersPollSeconds = 5;

// Until the token is cancelled: load the models, wait 3 s.
QCoro::Task<> pollModels(QPointer<MacSession> session, Clock& clock, CancelToken token);
// Until the token is cancelled: load the containers unless the images pane
// is in effect, wait 5 s.
QCoro::Task<> pollContainers(QPointer<MacSession> session, Clock& clock, CancelToken token,
                             std::function<bool()> showsImages);
// The snapshot, then the extras; never both at once. A panel gone by the
// time the first answer comes (`shown` false) asks for nothing more.
QCoro::Task<> openNetwork(QPointer<MacSession> session, std::function<bool()> shown = [] { return true; });
// The configuration, then the overrides, as the network's pair.
QCoro::Task<> openDNS(QPointer<MacSession> session, std::function<bool()> shown = [] { return true; });
// A chart "since opened" starts empty, then the first reading.
QCoro::Task<> openGPU(QPointer<MacSession> session);
// One probe per server, all at once, each with the name exactly as typed.
void testAllServers(QPointer<MacSession> session, const std::vector<std::string>& servers, const std::string& name);

}  // namespace vintrel::panels
