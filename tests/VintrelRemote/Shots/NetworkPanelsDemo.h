#pragma once

#include "VintrelCore/Utilities/Date.h"

namespace vintrel {

class MacSession;

// The network, DNS and sleep panels' fixed data, loaded `now`: a Wi-Fi Mac
// with a VPN and Tailscale, three name servers tested three ways with a
// hosts line and a resolver file, and two processes keeping it awake.
void showNetworkPanels(MacSession& session, Date now);

}  // namespace vintrel
