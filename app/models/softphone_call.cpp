/*
 * Makes a changed copy of a call: a set optional overwrites its field, even with false or empty
 * text.
 */
#include "models/softphone_call.h"

namespace quorvex {

ActiveSoftphoneCall ActiveSoftphoneCall::copyWith(const Changes& c) const
{
    ActiveSoftphoneCall next = *this;
    if (c.dtmfSent)
        next.dtmfSent = *c.dtmfSent;
    if (c.isCameraEnabled)
        next.isCameraEnabled = *c.isCameraEnabled;
    if (c.isMuted)
        next.isMuted = *c.isMuted;
    if (c.isOnHold)
        next.isOnHold = *c.isOnHold;
    if (c.isHeldByRemote)
        next.isHeldByRemote = *c.isHeldByRemote;
    if (c.isSpeaker)
        next.isSpeaker = *c.isSpeaker;
    if (c.isVideo)
        next.isVideo = *c.isVideo;
    // Copies the optional itself, so an empty text still counts as a transfer target.
    if (c.transferredTo)
        next.transferredTo = c.transferredTo;
    return next;
}

} // namespace quorvex
