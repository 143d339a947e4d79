#pragma once

namespace quorvex {

// The realtime socket's connection and the staff-chat unread count. The open room, the
// group-meeting session and the message threads join with the realtime area.
struct RealtimeState {
    bool realtimeConnected = false;
    int teamUnreadTotal = 0;

    void endSession()
    {
        realtimeConnected = false;
        teamUnreadTotal = 0;
    }
};

} // namespace quorvex
