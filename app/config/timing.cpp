/*
 * Answers how long each named delay lasts, from a table of defaults built at compile time. An
 * override set for a delay wins and is returned as given; otherwise the default is multiplied by
 * the global scale. Overrides and scale are plain globals shared by the whole process, and reset()
 * brings the defaults back.
 */
#include "config/timing.h"

#include <array>
#include <cmath>

namespace quorvex {

using namespace std::chrono_literals;

namespace {

// The table starts out zeroed, so a new Delay without a line here lasts 0 ms.
constexpr std::array<std::chrono::milliseconds, size_t(Delay::Count_)> kDefaults = [] {
    std::array<std::chrono::milliseconds, size_t(Delay::Count_)> t{};
    t[size_t(Delay::HttpSend)] = 20s;
    t[size_t(Delay::SocketOpen)] = 6s;
    t[size_t(Delay::SocketReconnect)] = 6s;
    t[size_t(Delay::SocketPing)] = 20s;
    t[size_t(Delay::SipKeepalive)] = 20s;
    t[size_t(Delay::SipConnectGuard)] = 3s;
    t[size_t(Delay::SipTransactionTimeout)] = 32s;
    t[size_t(Delay::SipRegisterWaitPoll)] = 150ms;
    t[size_t(Delay::IceGathering)] = 1800ms;
    t[size_t(Delay::CallTicker)] = 1s;
    t[size_t(Delay::QualitySampling)] = 2s;
    t[size_t(Delay::QualityTelemetry)] = 20s;
    t[size_t(Delay::NetworkHandoffDebounce)] = 900ms;
    t[size_t(Delay::RedialGuard)] = 15s;
    t[size_t(Delay::LiveOpsPolling)] = 5s;
    t[size_t(Delay::ChatRefresh)] = 45s;
    t[size_t(Delay::TypingSweep)] = 1s;
    t[size_t(Delay::TypingSendSpacing)] = 2500ms;
    t[size_t(Delay::TypingShown)] = 4500ms;
    t[size_t(Delay::DirectoryRefresh)] = 10s;
    t[size_t(Delay::GatewayRecheck)] = 15s;
    t[size_t(Delay::SplashMinimum)] = 5s;
    t[size_t(Delay::SplashPulse)] = 2400ms;
    t[size_t(Delay::SplashShimmer)] = 900ms;
    t[size_t(Delay::SplashProgress)] = 4800ms;
    t[size_t(Delay::RootCrossFade)] = 450ms;
    t[size_t(Delay::PageCrossFade)] = 220ms;
    t[size_t(Delay::CopyConfirmation)] = 2s;
    t[size_t(Delay::CoordinatorDeclineWindow)] = 30s;
    t[size_t(Delay::DtmfTone)] = 100ms;
    t[size_t(Delay::DtmfGap)] = 70ms;
    t[size_t(Delay::FloatingNotice)] = 4s;
    t[size_t(Delay::JitterBufferCheck)] = 500ms;
    t[size_t(Delay::IceServerGrace)] = 250ms;
    t[size_t(Delay::SpareMediaRefresh)] = 60s;
    t[size_t(Delay::ChatNoticeFold)] = 2s;
    t[size_t(Delay::EchoMediaTimeout)] = 5s;
    t[size_t(Delay::SheetRise)] = 220ms;
    t[size_t(Delay::SheetFall)] = 180ms;
    t[size_t(Delay::SheetSettle)] = 160ms;
    return t;
}();

// Tells a set value from an unset one through g_overridden, so an override of 0 ms is possible.
std::array<std::chrono::milliseconds, size_t(Delay::Count_)> g_overrides{};
std::array<bool, size_t(Delay::Count_)> g_overridden{};
double g_scale = 1.0;

} // namespace

std::chrono::milliseconds Timing::defaultOf(Delay d) { return kDefaults[size_t(d)]; }

std::chrono::milliseconds Timing::of(Delay d)
{
    if (g_overridden[size_t(d)])
        return g_overrides[size_t(d)];
    // With a scale of 0.01 the 20 s of HttpSend become 200 ms.
    return scaled(kDefaults[size_t(d)]);
}

std::chrono::milliseconds Timing::scaled(std::chrono::milliseconds real)
{
    if (g_scale == 1.0)
        return real;
    // Rounds to the nearest millisecond, so a small scale can reach zero: 70 ms at 0.001 is 0.07
    // and gives 0 ms.
    return std::chrono::milliseconds(std::llround(double(real.count()) * g_scale));
}

void Timing::set(Delay d, std::chrono::milliseconds value)
{
    g_overrides[size_t(d)] = value;
    g_overridden[size_t(d)] = true;
}

void Timing::setScale(double scale) { g_scale = scale; }

void Timing::reset()
{
    // Clearing the flags is enough: the old values stay in g_overrides but are no longer read.
    g_overridden.fill(false);
    g_scale = 1.0;
}

} // namespace quorvex
