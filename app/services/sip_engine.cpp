#include "services/sip_engine.h"

#include "config/app_config.h"
#include "config/timing.h"
#include "sip/sip_user_agent.h"

#include <QDebug>

#include <array>

namespace quorvex {

using namespace std::chrono_literals;

namespace {

constexpr const char* kCloseByLocal = "close by local";

} // namespace

QString sipRegStatusName(SipRegStatus status)
{
    switch (status) {
    case SipRegStatus::unregistered: return QStringLiteral("SipRegStatus.unregistered");
    case SipRegStatus::connecting: return QStringLiteral("SipRegStatus.connecting");
    case SipRegStatus::registered: return QStringLiteral("SipRegStatus.registered");
    case SipRegStatus::failed: return QStringLiteral("SipRegStatus.failed");
    }
    return {};
}

SipEngine::SipEngine(SipEngineCallbacks callbacks, std::unique_ptr<sip::SipUaService> ua, QObject* parent)
    : QObject(parent)
    , m_callbacks(std::move(callbacks))
    , m_uaHelper(std::move(ua))
{
    if (!m_uaHelper)
        m_uaHelper = std::make_unique<sip::SipUserAgent>();
    m_uaHelper->setListener(this);
}

SipEngine::~SipEngine()
{
    if (m_uaHelper)
        m_uaHelper->setListener(nullptr);
}

std::chrono::milliseconds SipEngine::backoffDelay(int baseSeconds, int attempt)
{
    const std::array<int, 5> table = {baseSeconds, 10, 18, 30, 45};
    const int index = std::clamp(attempt, 0, 4);
    return Timing::scaled(std::chrono::milliseconds(qint64(table[size_t(index)]) * 1000));
}

QString SipEngine::buildConnectKey(const SipRegistrationConfig& p)
{
    return QStringList{p.wssUrl,
                       p.domain,
                       p.extension,
                       p.password,
                       p.settings.turnRelayOnly ? QStringLiteral("true") : QStringLiteral("false"),
                       p.settings.dtmfMode,
                       QString::number(p.settings.registerExpiresSec)}
        .join(QLatin1Char('|'));
}

bool SipEngine::startedWithinGuard() const
{
    return m_lastConnectAt && std::chrono::steady_clock::now() - *m_lastConnectAt < Timing::of(Delay::SipConnectGuard);
}

QCoro::Task<void> SipEngine::connectAndRegister(SipRegistrationConfig params, bool force)
{
    m_settings = params.settings;
    const QString key = buildConnectKey(params);
    const bool sameKey = m_connectKey && *m_connectKey == key;
    if (m_connecting && sameKey)
        co_return;
    if (!force && sameKey && (m_status == SipRegStatus::registered || m_status == SipRegStatus::connecting))
        co_return;
    if (force && sameKey && startedWithinGuard())
        co_return;

    cancelReconnectTimer();
    m_reconnectWanted = true;
    m_connecting = true;
    m_lastConnectAt = std::chrono::steady_clock::now();
    m_lastConnectParams = params;
    m_connectKey = key;
    m_domain = params.domain;
    _ensureKeepaliveTimer();
    _updateStatus(SipRegStatus::connecting, QStringLiteral("Registering Ext ") + params.extension + QStringLiteral("..."));

    sip::SipUaConfig config;
    config.wssUrl = QUrl(params.wssUrl);
    config.uri = QStringLiteral("sip:") + params.extension + QLatin1Char('@') + params.domain;
    config.authorizationUser = params.extension;
    config.password = params.password;
    config.displayName = params.displayName.isEmpty() ? QStringLiteral("Ext ") + params.extension : params.displayName;
    config.userAgent = QStringLiteral("Quorvex/") + AppConfig::sipUserAgentVersion();
    config.registerAtStart = true;
    config.registerExpires = params.settings.registerExpiresSec;
    config.dtmfMode = params.settings.dtmfMode == QLatin1String("info") ? sip::SipDtmfMode::Info : sip::SipDtmfMode::Rfc2833;
    config.sessionTimers = false;
    config.iceGatheringTimeoutMs = 1800;
    config.iceTransportPolicy = params.settings.turnRelayOnly ? sip::SipIceTransportPolicy::Relay : sip::SipIceTransportPolicy::All;
    config.iceServers = params.iceServers;

    const auto error = m_uaHelper->start(config);
    if (error) {
        _updateStatus(SipRegStatus::failed, *error);
        m_connecting = false;
        _scheduleReconnect(6);
        co_return;
    }
    m_connecting = false;
}

QCoro::Task<void> SipEngine::reconnect(bool force)
{
    if (!m_reconnectWanted || !m_lastConnectParams || m_connecting)
        co_return;
    if (hasPrimaryCall()) {
        _updateStatus(SipRegStatus::registered, QStringLiteral("Active Call \u2022 Preserving media"));
        co_return;
    }
    if (!force && m_uaHelper->isRegistered() && m_uaHelper->isConnected())
        co_return;
    if (startedWithinGuard())
        co_return;
    _updateStatus(SipRegStatus::connecting, QStringLiteral("Reconnecting SIP WSS..."));
    SipRegistrationConfig params = *m_lastConnectParams;
    params.settings = m_settings;
    co_await connectAndRegister(std::move(params), true);
}

QCoro::Task<void> SipEngine::disconnect()
{
    m_reconnectWanted = false;
    cancelReconnectTimer();
    if (m_keepaliveTimer)
        m_keepaliveTimer->stop();
    m_lastConnectParams.reset();
    m_connectKey.reset();
    m_activeCallId.reset();
    m_uaHelper->stop();
    _updateStatus(SipRegStatus::unregistered, std::nullopt);
    co_return;
}

QCoro::Task<void> SipEngine::handleAppResumed()
{
    if (!m_reconnectWanted || !m_lastConnectParams || m_connecting || hasPrimaryCall())
        co_return;
    if (m_uaHelper->isConnected() && m_uaHelper->isRegistered())
        co_return;
    co_await reconnect(true);
}

QCoro::Task<void> SipEngine::updateSoftphoneSettings(SipEngineSettings settings)
{
    const SipEngineSettings old = m_settings;
    m_settings = settings;
    const bool registrationChanged = old.turnRelayOnly != settings.turnRelayOnly || old.dtmfMode != settings.dtmfMode
        || old.registerExpiresSec != settings.registerExpiresSec;
    if (registrationChanged && m_reconnectWanted && m_lastConnectParams && !hasPrimaryCall()) {
        SipRegistrationConfig params = *m_lastConnectParams;
        params.settings = settings;
        co_await connectAndRegister(std::move(params), true);
    }
}

bool SipEngine::isRegistered() const { return m_uaHelper && m_uaHelper->isRegistered(); }

std::optional<std::chrono::milliseconds> SipEngine::pendingReconnectDelay() const
{
    if (!m_reconnectTimer || !m_reconnectTimer->isActive())
        return std::nullopt;
    return std::chrono::milliseconds(m_reconnectTimer->interval());
}

void SipEngine::_updateStatus(SipRegStatus status, std::optional<QString> message)
{
    m_status = status;
    if (m_callbacks.onRegistrationChanged)
        m_callbacks.onRegistrationChanged(status, std::move(message));
}

void SipEngine::cancelReconnectTimer()
{
    if (m_reconnectTimer)
        m_reconnectTimer->stop();
}

void SipEngine::_scheduleReconnect(int baseSeconds)
{
    if (!m_reconnectWanted || !m_lastConnectParams || m_connecting)
        return;
    if (m_reconnectTimer && m_reconnectTimer->isActive())
        return;
    const auto delay = backoffDelay(baseSeconds, m_reconnectAttempt);
    ++m_reconnectAttempt;
    if (!m_reconnectTimer) {
        m_reconnectTimer = std::make_unique<QTimer>();
        m_reconnectTimer->setSingleShot(true);
        connect(m_reconnectTimer.get(), &QTimer::timeout, this, [this] { reconnect(true); });
    }
    m_reconnectTimer->start(delay);
}

void SipEngine::_ensureKeepaliveTimer()
{
    if (!m_keepaliveTimer) {
        m_keepaliveTimer = std::make_unique<QTimer>();
        connect(m_keepaliveTimer.get(), &QTimer::timeout, this, [this] { _keepaliveTick(); });
    }
    if (!m_keepaliveTimer->isActive())
        m_keepaliveTimer->start(Timing::of(Delay::SipKeepalive));
}

void SipEngine::_keepaliveTick()
{
    if (!m_reconnectWanted || !m_lastConnectParams || m_connecting)
        return;
    if (m_uaHelper->isConnected() && m_uaHelper->isRegistered())
        return;
    _scheduleReconnect(5);
}

void SipEngine::registrationStateChanged(const sip::SipUaRegistrationEvent& event)
{
    switch (event.state) {
    case sip::SipUaRegistrationState::Registered:
        m_reconnectAttempt = 0;
        cancelReconnectTimer();
        _updateStatus(SipRegStatus::registered, QStringLiteral("Registered"));
        break;
    case sip::SipUaRegistrationState::RegistrationFailed:
        _updateStatus(SipRegStatus::failed, event.cause.isEmpty() ? QStringLiteral("Registration failed") : event.cause);
        if (m_reconnectWanted && !m_connecting)
            _scheduleReconnect(6);
        break;
    case sip::SipUaRegistrationState::Unregistered:
        _updateStatus(SipRegStatus::unregistered, event.cause.isEmpty() ? QStringLiteral("Unregistered") : event.cause);
        if (m_reconnectWanted && !m_connecting)
            _scheduleReconnect(8);
        break;
    }
}

void SipEngine::transportStateChanged(const sip::SipUaTransportEvent& event)
{
    switch (event.state) {
    case sip::SipUaTransportState::Connecting:
        _updateStatus(SipRegStatus::connecting, QStringLiteral("Connecting WSS..."));
        break;
    case sip::SipUaTransportState::Connected:
        m_reconnectAttempt = 0;
        cancelReconnectTimer();
        if (m_status != SipRegStatus::registered)
            _updateStatus(SipRegStatus::connecting, QStringLiteral("WSS Connected"));
        break;
    case sip::SipUaTransportState::Disconnected:
        if (m_reconnectWanted && m_connectKey && !m_connecting && event.reason != QLatin1String(kCloseByLocal)) {
            _updateStatus(SipRegStatus::connecting, QStringLiteral("SIP connection lost \u2022 Retrying..."));
            _scheduleReconnect(12);
        }
        break;
    }
}

} // namespace quorvex
