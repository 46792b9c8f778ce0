#pragma once

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "RemoteConsoleKit/Connection/FramedConnection.h"
#include "RemoteCrypto/SecureSession.h"
#include "VintrelLive/Clock.h"

namespace vintrel {

// The console's side of the handshake over a fresh framed connection: sends
// the hello, waits at most `timeout` seconds for the Mac's reply, checks that
// the Mac is `mac` and sends the finish. A refusal fails with
// ConnectionError::refused, any other answer with unexpectedMessage, and the
// handshake's own checks with their SessionError. Until the Mac has proved
// who it is, the connection accepts only frames of a handshake's size.
// Closes nothing: the caller decides.
QCoro::Task<ConsoleHandshake::Finished> runHandshake(std::shared_ptr<FramedConnection> connection,
                                                     DeviceIdentity identity, PublicIdentity mac,
                                                     std::optional<WorkspaceChain> chain, double timeout, Clock& clock);

}  // namespace vintrel
