// In-call operations: hold, mute, speaker, keypad, transfer, consult, conference,
// recording, park and flip.

#include "controller/api_service.h"

namespace quorvex {

// Fills in with the in-call operations: the native screen's mute reaches the call through
// the mute toggle when the two differ.
void QuorvexController::_syncNativeMute(const QString& uuid, bool muted)
{
    Q_UNUSED(uuid);
    Q_UNUSED(muted);
}

} // namespace quorvex
