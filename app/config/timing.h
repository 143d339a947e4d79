#pragma once

#include <chrono>

namespace quorvex {

// Every named delay of the workspace, in one table. Tests shorten them through
// Timing::set or Timing::setScale so that nothing waits for a real delay.
enum class Delay {
    HttpSend,               // session client: no answer after this fails the send
    SocketOpen,             // realtime socket: opening gives up
    SocketReconnect,        // realtime socket: fixed reconnection delay
    SocketPing,             // realtime socket: application and protocol ping
    SipKeepalive,           // SIP registration watchdog
    SipConnectGuard,        // SIP: a second connect this soon is ignored
    SipTransactionTimeout,  // SIP: a client transaction without a final answer
    SipRegisterWaitPoll,    // placing a call: poll spacing while registration settles
    IceGathering,           // media: send the SDP at the latest after this
    CallTicker,             // call timer tick
    QualitySampling,        // call-quality sample interval
    QualityTelemetry,       // spacing of call-quality telemetry posts
    NetworkHandoffDebounce, // network change debounce
    RedialGuard,            // placing the same call again
    LiveOpsPolling,
    ChatRefresh,
    TypingSweep,
    TypingSendSpacing,      // staff chat: one typing request per this long at most
    TypingShown,            // staff chat: a colleague's typing shows this long after their last event
    DirectoryRefresh,
    GatewayRecheck,
    SplashMinimum,          // start-up lasts at least this long
    SplashPulse,            // splash clocks
    SplashShimmer,
    SplashProgress,
    RootCrossFade,
    PageCrossFade,
    CopyConfirmation,
    CoordinatorDeclineWindow,
    DtmfTone,               // media: length of one RFC 4733 tone
    DtmfGap,                // media: pause between two tones
    FloatingNotice,         // a floating notice (snack bar) stays this long
    JitterBufferCheck,      // media: how often the jitter buffers' latency is reconsidered
    IceServerGrace,         // media: once host candidates are in, how long STUN/TURN servers may take to add theirs
    SpareMediaRefresh,      // media: the spare call media is made again this often (fresh candidates)
    ChatNoticeFold,         // staff chat: further messages of a room within this long share one notification
    EchoMediaTimeout,       // echo-test extension: a call from which no media arrived for this long is ended
    SheetRise,              // a bottom sheet rises into place
    SheetFall,              // a bottom sheet falls away as it closes
    SheetSettle,            // a dragged sheet let go short of closing goes back
    Count_
};

class Timing {
public:
    // The delay in force for `d`: its default, an override, or the scaled default.
    static std::chrono::milliseconds of(Delay d);
    static int ms(Delay d) { return int(of(d).count()); }
    // A delay that has no name of its own (an operation's time-out), under the same scale.
    static std::chrono::milliseconds scaled(std::chrono::milliseconds real);
    static std::chrono::milliseconds defaultOf(Delay d);

    static void set(Delay d, std::chrono::milliseconds value);
    // Multiplies every default without an override (tests use e.g. 0.01).
    static void setScale(double scale);
    static void reset();
};

} // namespace quorvex
