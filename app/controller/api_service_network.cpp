// The network monitor and its hand-off, the call-quality telemetry and the network warning.

#include "controller/api_service.h"

#include "config/timing.h"
#include "services/sip_engine.h"

#include <cmath>

namespace quorvex {

using namespace std::chrono_literals;

namespace {

// Follows the device's connectivity, reports poor call quality to the service and works out the
// network warning to show. A change of connectivity updates the label at once, then a debounce
// timer starts the hand-off: health check, SIP reconnect, push registration. networkWarning()
// computes the state from the label, SIP status, call sample and gateway health on each call, and
// m_network.lastWarning remembers what was last announced. Code that changes an input and notifies
// by itself must refresh lastWarning first. This label doubles as the offline marker, so
// comparisons use the constant.
const QString kOffline = QStringLiteral("Offline");

// The fixed warnings; the slow and reconnecting ones carry measured values and are built.
const NetworkWarningState& offlineWarning()
{
    // Built on the first call and shared afterwards, so callers may keep the reference. The other
    // fixed warnings work the same way.
    static const NetworkWarningState state{QStringLiteral("offline"), QStringLiteral("No Internet Connection"),
                                           QStringLiteral("Waiting for a network connection to restore SIP audio."), 1};
    return state;
}

const NetworkWarningState& readyWarning()
{
    static const NetworkWarningState state{QStringLiteral("ok"), QStringLiteral("HD Voice Ready"),
                                           QStringLiteral("Low latency connection"), 4};
    return state;
}

const NetworkWarningState& weakGatewayWarning()
{
    static const NetworkWarningState state{QStringLiteral("slow"), QStringLiteral("Weak Gateway Connection"),
                                           QStringLiteral("PBX health check delayed — retrying in background."), 2};
    return state;
}

// A decimal with at least one digit after the point: 2.5, 3.0, 12.3.
QString decimalText(double value)
{
    // The shortest form drops a trailing zero, so 3.0 comes out as "3" and gets ".0" back, while
    // 2.5 stays as it is. Infinity and NaN have no point either and are kept from the suffix by
    // isfinite.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

// Rounded to a whole number, halves away from zero.
QString wholeText(double value)
{
    // llround has no defined result for NaN or infinity, so those show as dashes.
    if (!std::isfinite(value))
        return QStringLiteral("--");
    return QString::number(std::llround(value));
}

// Comparisons with a value that is not a number fail, as the rules want.
bool isPoorSample(const CallQualitySample& s) { return s.mos < 3.5 || s.lossPct >= 3.0 || s.jitterMs >= 30.0; }

// Decides the warning, while isPoorSample decides the report, and their limits differ. With good
// other values, a loss of 2.6 is slow but not poor, and a jitter of exactly 30 is poor but not
// slow.
bool isSlowSample(const CallQualitySample& s)
{
    return s.rttMs > 180.0 || s.lossPct >= 2.5 || s.jitterMs > 30.0 || s.mos < 3.6;
}

} // namespace

// ---- the connectivity monitor ----

QString QuorvexController::_describeConnectivity(const QList<ConnectivityKind>& kinds)
{
    // all_of is true for an empty list, so no kinds at all also means offline.
    const bool none = std::all_of(kinds.cbegin(), kinds.cend(), [](ConnectivityKind k) { return k == ConnectivityKind::None; });
    if (none)
        return kOffline;
    // Several kinds can be present at once and the first match names the connection: Wi-Fi
    // together with VPN reads "Wi-Fi". A kind without a name of its own ends as "Online".
    if (kinds.contains(ConnectivityKind::Wifi))
        return QStringLiteral("Wi-Fi");
    if (kinds.contains(ConnectivityKind::Ethernet))
        return QStringLiteral("Ethernet");
    if (kinds.contains(ConnectivityKind::Mobile))
        return QStringLiteral("Cellular");
    if (kinds.contains(ConnectivityKind::Vpn))
        return QStringLiteral("VPN");
    return QStringLiteral("Online");
}

void QuorvexController::_startNetworkSwitchMonitor()
{
    if (!m_connectivity)
        m_connectivity = ConnectivityMonitor::platformDefault();
    // Makes a repeated start harmless: the old connection goes first, or each change would be
    // handled twice, and a hand-off still waiting is cancelled.
    disconnect(m_network.connectivitySub);
    m_network.connectivitySub = {};
    if (m_network.handoffDebounce)
        m_network.handoffDebounce->stop();
    // Runs alongside the change reports connected below; whichever answers first makes the label
    // known.
    readConnectivity(); // not awaited
    // Without change reports there is no monitor; the label stays as the first answer left it.
    if (m_connectivity->watch())
        m_network.connectivitySub = connect(m_connectivity.get(), &ConnectivityMonitor::connectivityChanged, this,
                                            &QuorvexController::handleConnectivityChange);
}

QCoro::Task<void> QuorvexController::readConnectivity()
{
    QPointer<QuorvexController> self(this);
    // A shared pointer of its own keeps the monitor alive during the wait, even if the member is
    // replaced.
    const std::shared_ptr<ConnectivityMonitor> monitor = m_connectivity;
    const std::optional<QList<ConnectivityKind>> kinds = co_await monitor->checkConnectivity();
    if (!self || !kinds)
        co_return; // a platform that cannot tell leaves the label as it is
    m_network.connectivityLabel = _describeConnectivity(*kinds);
    m_network.connectivityKnown = true;
    // Needs the new label in place, since networkWarning() reads it. Storing the result here keeps
    // announceNetworkWarning from sending the same warning a second time.
    m_network.lastWarning = networkWarning();
    notify(Area::Network);
}

void QuorvexController::handleConnectivityChange(const QList<ConnectivityKind>& kinds)
{
    const QString label = _describeConnectivity(kinds);
    if (!m_network.connectivityKnown) {
        // The first answer only records.
        m_network.connectivityLabel = label;
        m_network.connectivityKnown = true;
        m_network.lastWarning = networkWarning();
        notify(Area::Network);
        return;
    }
    // Must be read before the label is overwritten; it later decides whether the reconnect is
    // forced.
    const bool wasOffline = m_network.connectivityLabel == kOffline;
    if (label == m_network.connectivityLabel)
        return;
    m_network.connectivityLabel = label;
    m_network.lastWarning = networkWarning();
    notify(Area::Network);
    // There is nothing to reconnect to while offline, and no session to move without a user.
    if (label == kOffline || !m_session.user)
        return;
    // Changes closer together than the debounce make one hand-off, the last one's.
    if (!m_network.handoffDebounce) {
        m_network.handoffDebounce = std::make_unique<QTimer>();
        m_network.handoffDebounce->setSingleShot(true);
        connect(m_network.handoffDebounce.get(), &QTimer::timeout, this,
                [this] { _handleNetworkHandoff(m_network.handoffForce); });
    }
    // Read when the timer fires, not now. Going from Wi-Fi to Offline to Cellular arrives here
    // with true, a direct change from Wi-Fi to Cellular with false.
    m_network.handoffForce = wasOffline;
    // Starting a running QTimer restarts it, so each further change pushes the hand-off back.
    m_network.handoffDebounce->start(Timing::of(Delay::NetworkHandoffDebounce));
}

QCoro::Task<void> QuorvexController::_handleNetworkHandoff(bool force)
{
    QPointer<QuorvexController> self(this);
    // Each step handles its own failures; a newer change does not cut this one short.
    const bool healthy = co_await checkGatewayHealth();
    Q_UNUSED(healthy);
    if (!self)
        co_return;
    co_await m_sipEngine->reconnect(force);
    if (!self)
        co_return;
    co_await _registerMobilePushDevice();
}

// ---- the call-quality telemetry ----

void QuorvexController::checkCallQualityTelemetry(const CallQualitySample& sample)
{
    _maybeReportCallQualityTelemetry(sample); // not awaited
}

// Sends a poor sample of the active call at most once per interval and, if the service advises it,
// suggests relay mode. The sample is a copy because its score is used again after the request.
QCoro::Task<void> QuorvexController::_maybeReportCallQualityTelemetry(CallQualitySample sample)
{
    // Nothing is sent without a user, an active call and a poor sample; good samples do not use up
    // the interval either.
    const std::optional<ActiveSoftphoneCall> active = m_call->activeCall();
    if (!m_session.user || !active || !isPoorSample(sample))
        co_return;
    const QDateTime now = clockNow();
    if (m_network.lastTelemetryAt) {
        // Whole seconds, truncated: 19.9 s counts as 19.
        const qint64 wholeSeconds = m_network.lastTelemetryAt->msecsTo(now) / 1000;
        if (wholeSeconds * 1000 < Timing::of(Delay::QualityTelemetry).count())
            co_return;
    }
    // Taken as the request starts: a slow answer does not let a second report through.
    m_network.lastTelemetryAt = now;

    Json body = Json::object();
    body["call_uuid"] = json::str(active->callUuid);
    body["mos"] = sample.mos;
    body["loss_pct"] = sample.lossPct;
    body["jitter_ms"] = sample.jitterMs;
    body["source"] = "quorvex_mobile";
    const rest::Operation operation = op("_maybeReportCallQualityTelemetry", 5s);
    const rest::Reply reply = co_await rest::send(restSession(), "POST", serviceUrl(QStringLiteral("/api/reports/quality/client-telemetry")),
                                                  operation, json::dump(body));
    const std::optional<Json> answer = rest::readObject(reply, operation);
    // No suggestion if the user already uses relay only, or if the answer is unreadable or does
    // not recommend it.
    if (!answer || !isTrue(json::get(*answer, "recommend_turn_relay")) || m_sip.softphoneSettings.turnRelayOnly)
        co_return;
    // The score is shown with one decimal, so 3.24 reads "MOS 3.2".
    m_sip.turnRelayNotice = QStringLiteral("Network quality dipped (MOS ") + QString::number(sample.mos, 'f', 1)
        + QStringLiteral("). Enable TURN Relay Mode for clearer audio.");
    notify(Area::Sip);
}

// ---- the network warning ----

NetworkWarningState QuorvexController::networkWarning() const
{
    // The checks run from the most to the least serious cause and the first match wins: offline
    // hides a reconnect, a reconnect hides a slow call, and gateway health counts only when none
    // of these applies.
    if (m_network.connectivityLabel == kOffline)
        return offlineWarning();
    if (m_sip.sipStatus == SipRegStatus::connecting) {
        QString detail = QStringLiteral("Handshaking with ") + serviceHost();
        // A cause reported by the SIP side is more precise than the host name and replaces it.
        if (m_sip.sipStatusCause)
            detail = *m_sip.sipStatusCause;
        return {QStringLiteral("reconnecting"), QStringLiteral("Reconnecting SIP Audio..."), detail, 2};
    }
    if (const std::optional<CallQualitySample>& sample = m_call->callQualitySample(); sample && isSlowSample(*sample)) {
        // A round trip of 212.4 ms with 2.5 % loss gives "Slow Network (212ms • 2.5% loss)". The
        // last value is 1 for a score below 3.0 and 2 otherwise.
        return {QStringLiteral("slow"),
                QStringLiteral("Slow Network (") + wholeText(sample->rttMs) + QStringLiteral("ms • ")
                    + decimalText(sample->lossPct) + QStringLiteral("% loss)"),
                QStringLiteral("High latency detected — audio buffering or jitter may occur."),
                sample->mos < 3.0 ? 1 : 2};
    }
    if (m_core.gatewayHealthy)
        return readyWarning();
    return weakGatewayWarning();
}

void QuorvexController::bindNetworkWarning()
{
    // Set before connecting, so the first signal is announced only if the warning has changed
    // since. Call this once: Qt keeps duplicate connections, and each signal would then be handled
    // twice.
    m_network.lastWarning = networkWarning();
    connect(this, &QuorvexController::sipChanged, this, &QuorvexController::announceNetworkWarning);
    connect(this, &QuorvexController::coreChanged, this, &QuorvexController::announceNetworkWarning);
    connect(m_call, &CallState::callQualitySampleChanged, this, &QuorvexController::announceNetworkWarning);
}

void QuorvexController::announceNetworkWarning()
{
    // The three signals fire for many reasons that do not touch the warning, so it is computed
    // again and passed on only when it differs.
    const NetworkWarningState warning = networkWarning();
    if (m_network.lastWarning == warning)
        return;
    // Stored before the signal goes out, so a listener that causes another call here finds the new
    // value and does not set off a repeat.
    m_network.lastWarning = warning;
    Q_EMIT networkChanged();
}

} // namespace quorvex
