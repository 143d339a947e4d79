/*
 * Drives one SIP user agent through its registration and its calls, and turns the agent's events
 * into the callbacks the owner passed in. connectAndRegister starts the agent; a single-shot retry
 * timer and a periodic keepalive lead back to it through reconnect until disconnect withdraws the
 * wish to be registered. Call events arrive in callStateChanged, which sorts them into consult,
 * waiting or held, and primary by comparing them with the stored call pointers. Those pointers
 * also decide which call mute, hold, DTMF and transfer act on, so they have to be updated before
 * an event that depends on them can arrive.
 */
#include "services/sip_engine.h"

#include "config/app_config.h"
#include "config/timing.h"
#include "models/softphone_models.h"
#include "services/call_quality_monitor.h"
#include "services/media_module.h"
#include "sip/sip_user_agent.h"

#include <QDebug>
#include <QRegularExpression>

#include <array>

namespace quorvex {

using namespace std::chrono_literals;

namespace {

// A transport that went down with exactly this reason is not retried; transportStateChanged
// compares the whole text, case included.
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
    // Reached by a value with no case above. Leaving out a default label lets the compiler warn
    // when an enumerator is missing.
    return {};
}

SipEngine::SipEngine(SipEngineCallbacks callbacks, std::unique_ptr<sip::SipUaService> ua, QObject* parent)
    : QObject(parent)
    , m_callbacks(std::move(callbacks))
    , m_uaHelper(std::move(ua))
{
    // Remembered before the pointer is filled: an agent made here is given the media module's
    // factory, while one handed in keeps the media it came with.
    const bool ownAgent = !m_uaHelper;
    if (ownAgent)
        m_uaHelper = std::make_unique<sip::SipUserAgent>();
    m_uaHelper->setListener(this);
    if (ownAgent)
        setMediaFactory(MediaModule::callMediaFactory());
}

SipEngine::~SipEngine()
{
    // The agent forgets this listener before the members go, so nothing it does while being
    // destroyed calls back into a half-destroyed engine.
    if (m_uaHelper)
        m_uaHelper->setListener(nullptr);
}

std::chrono::milliseconds SipEngine::backoffDelay(int baseSeconds, int attempt)
{
    // The first wait is the caller's, the later ones are fixed. With base 6, attempts 0 to 4 give
    // 6, 10, 18, 30 and 45 seconds before scaling, and attempt 9 is clamped to 45 as well.
    const std::array<int, 5> table = {baseSeconds, 10, 18, 30, 45};
    const int index = std::clamp(attempt, 0, 4);
    return Timing::scaled(std::chrono::milliseconds(qint64(table[size_t(index)]) * 1000));
}

// Two configurations with the same key count as the same registration. The display name and the
// ICE servers are not part of it, so a change in those alone does not restart a registered agent
// unless forced. The key contains the password as plain text, so keep it out of logs.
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
    // False before the first start, when no time is stored yet. The steady clock keeps the test
    // right if the system time is changed.
    return m_lastConnectAt && std::chrono::steady_clock::now() - *m_lastConnectAt < Timing::of(Delay::SipConnectGuard);
}

QCoro::Task<void> SipEngine::connectAndRegister(SipRegistrationConfig params, bool force)
{
    // Taken over even when the request is then dropped as a repeat, so the next call's options
    // already follow the new settings.
    m_settings = params.settings;
    const QString key = buildConnectKey(params);
    const bool sameKey = m_connectKey && *m_connectKey == key;
    // m_connecting covers the synchronous start below, so this catches a callback that asks for
    // the same registration from inside it, forced or not.
    if (m_connecting && sameKey)
        co_return;
    if (!force && sameKey && (m_status == SipRegStatus::registered || m_status == SipRegStatus::connecting))
        co_return;
    // Several triggers can force the same registration at nearly the same moment, such as a retry
    // timer and the app resuming; the first one restarts the agent and the others stop here.
    if (force && sameKey && startedWithinGuard())
        co_return;

    // This start replaces a retry that is still waiting; left running, the timer would force
    // another restart later.
    cancelReconnectTimer();
    // Retries need this flag and the stored parameters. Both are set before the start, so that a
    // failing first attempt can be retried too; disconnect() clears them.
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
    // Modes other than the exact text "info" mean RFC 2833.
    config.dtmfMode = params.settings.dtmfMode == QLatin1String("info") ? sip::SipDtmfMode::Info : sip::SipDtmfMode::Rfc2833;
    config.sessionTimers = false;
    config.iceGatheringTimeoutMs = 1800;
    config.iceTransportPolicy = params.settings.turnRelayOnly ? sip::SipIceTransportPolicy::Relay : sip::SipIceTransportPolicy::All;
    config.iceServers = params.iceServers;

    // No error means that the agent was started, not that it is registered; that outcome arrives
    // later in registrationStateChanged.
    const auto error = m_uaHelper->start(config);
    if (error) {
        _updateStatus(SipRegStatus::failed, *error);
        // Cleared before the retry is asked for, because _scheduleReconnect does nothing while a
        // start is marked as running.
        m_connecting = false;
        _scheduleReconnect(6);
        co_return;
    }
    m_connecting = false;
}

// Starts the agent again with the stored parameters. Unforced, a working registration is left
// alone; forced, it is restarted as well, unless a primary call is running over it.
QCoro::Task<void> SipEngine::reconnect(bool force)
{
    if (!m_reconnectWanted || !m_lastConnectParams || m_connecting)
        co_return;
    // Up means an open transport and a registration together; with one of them missing, even an
    // unforced reconnect goes ahead.
    const bool up = m_uaHelper->isRegistered() && m_uaHelper->isConnected();
    const bool inCall = hasPrimaryCall();
    if (inCall && up) {
        // Said only while it is true; the call's connection is left alone.
        _updateStatus(SipRegStatus::registered, QStringLiteral("Active Call \u2022 Preserving media"));
        co_return;
    }
    if (!force && up)
        co_return;
    // connectAndRegister tests this too, but by then the status would already say connecting for a
    // restart that is dropped.
    if (startedWithinGuard())
        co_return;
    _updateStatus(SipRegStatus::connecting, QStringLiteral("Reconnecting SIP WSS..."));
    SipRegistrationConfig params = *m_lastConnectParams;
    if (!inCall) {
        // Settings changed during a call reach the agent here: updateSoftphoneSettings stored them
        // in m_settings and left the running parameters as they were.
        params.settings = m_settings;
        co_await connectAndRegister(std::move(params), true);
        co_return;
    }
    // During a call the agent is started again with what it runs with, which gives it a
    // new connection and keeps its calls; settings held back by the call stay wanted.
    QPointer<SipEngine> self(this);
    // connectAndRegister overwrites m_settings with the settings in its parameters, so the wanted
    // ones are set aside and put back afterwards. The QPointer covers an engine destroyed before
    // the coroutine gets that far.
    const SoftphoneSettings wanted = m_settings;
    co_await connectAndRegister(std::move(params), true);
    if (self)
        m_settings = wanted;
}

QCoro::Task<void> SipEngine::disconnect()
{
    // Cleared before anything is closed, so that events the agent raises while stopping do not
    // schedule a retry.
    m_reconnectWanted = false;
    cancelReconnectTimer();
    if (m_keepaliveTimer)
        m_keepaliveTimer->stop();
    _stopQualityMonitor();
    m_lastConnectParams.reset();
    m_connectKey.reset();
    _cleanupMedia();
    // The consult, active, waiting and held pointers are cleared before stop(). An end event
    // raised in there matches none of them, goes to handlePrimaryEnd and finds no held call to
    // resume.
    m_consultCall = nullptr;
    m_consultTarget.reset();
    m_consultPending = false;
    m_activeCall = nullptr;
    m_waitingCall = nullptr;
    m_heldCall = nullptr;
    m_uaHelper->stop();
    releaseSpareMedia();
    _updateStatus(SipRegStatus::unregistered, std::nullopt);
    co_return;
}

QCoro::Task<void> SipEngine::handleAppResumed()
{
    // A call does not hold this back: a reconnect keeps the call.
    if (!m_reconnectWanted || !m_lastConnectParams || m_connecting)
        co_return;
    if (m_uaHelper->isConnected() && m_uaHelper->isRegistered())
        co_return;
    co_await reconnect(true);
}

QCoro::Task<void> SipEngine::updateSoftphoneSettings(SoftphoneSettings settings)
{
    const SoftphoneSettings old = m_settings;
    m_settings = settings;
    // These three go into the agent's start configuration, so a change needs a restart. Echo
    // cancellation, the codec and the like are read when a call's options are built and need none.
    // During a primary call a change is merely stored, and the next reconnect without a call
    // applies it.
    const bool registrationChanged = old.turnRelayOnly != settings.turnRelayOnly || old.dtmfMode != settings.dtmfMode
        || old.registerExpiresSec != settings.registerExpiresSec;
    if (registrationChanged && m_reconnectWanted && m_lastConnectParams && !hasPrimaryCall()) {
        SipRegistrationConfig params = *m_lastConnectParams;
        params.settings = settings;
        co_await connectAndRegister(std::move(params), true);
    }
}

bool SipEngine::isRegistered() const { return m_uaHelper && m_uaHelper->isRegistered(); }

bool SipEngine::isConnected() const { return m_uaHelper && m_uaHelper->isConnected(); }

std::optional<std::chrono::milliseconds> SipEngine::pendingReconnectDelay() const
{
    // What is returned is the whole interval the waiting retry was started with, not the time that
    // remains: 10 s stays 10 s until the timer fires.
    if (!m_reconnectTimer || !m_reconnectTimer->isActive())
        return std::nullopt;
    return std::chrono::milliseconds(m_reconnectTimer->interval());
}

void SipEngine::_updateStatus(SipRegStatus status, std::optional<QString> message)
{
    // Stored before the owner is told, so a connectAndRegister made from inside the callback is
    // judged by the new status.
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
    // A waiting retry keeps its time. When the transport is lost and the registration then fails,
    // the second event neither delays the retry nor uses up a step of the back-off.
    if (m_reconnectTimer && m_reconnectTimer->isActive())
        return;
    // Read before the count goes up, so the first retry waits the caller's base: with 6 the waits
    // are 6, 10, then 18 seconds, before scaling. A successful registration or an opened transport
    // sets the count back to 0.
    const auto delay = backoffDelay(baseSeconds, m_reconnectAttempt);
    ++m_reconnectAttempt;
    if (!m_reconnectTimer) {
        m_reconnectTimer = std::make_unique<QTimer>();
        m_reconnectTimer->setSingleShot(true);
        // A QCoro task starts running as soon as it is called, so nothing has to await it here.
        connect(m_reconnectTimer.get(), &QTimer::timeout, this, [this] { reconnect(true); });
    }
    m_reconnectTimer->start(delay);
}

void SipEngine::_ensureKeepaliveTimer()
{
    if (!m_keepaliveTimer) {
        m_keepaliveTimer = std::make_unique<QTimer>();
        connect(m_keepaliveTimer.get(), &QTimer::timeout, this, [this] { keepaliveTick(); });
    }
    // A running timer is left as it is; restarting it on each connect would keep pushing the next
    // tick back.
    if (!m_keepaliveTimer->isActive())
        m_keepaliveTimer->start(Timing::of(Delay::SipKeepalive));
}

// Catches a lost registration that no event led to a retry for. The tick asks for a retry instead
// of reconnecting itself, so it shares the back-off and changes nothing when one is already
// waiting.
void SipEngine::keepaliveTick()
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
        // Success ends the back-off, so the next loss starts again from the caller's base wait.
        m_reconnectAttempt = 0;
        cancelReconnectTimer();
        _updateStatus(SipRegStatus::registered, QStringLiteral("Registered"));
        keepSpareMedia();
        break;
    case sip::SipUaRegistrationState::RegistrationFailed:
        _updateStatus(SipRegStatus::failed, event.cause.isEmpty() ? QStringLiteral("Registration failed") : event.cause);
        // During a start the retry is left to connectAndRegister, which schedules its own when
        // start() returns an error.
        if (m_reconnectWanted && !m_connecting)
            _scheduleReconnect(6);
        break;
    case sip::SipUaRegistrationState::Unregistered:
        _updateStatus(SipRegStatus::unregistered, event.cause.isEmpty() ? QStringLiteral("Unregistered") : event.cause);
        // After disconnect() the flag is off, so an unregistration we asked for is reported but
        // not retried.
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
        // If the registration is already reported, news of the transport must not take the status
        // back to connecting.
        if (m_status != SipRegStatus::registered)
            _updateStatus(SipRegStatus::connecting, QStringLiteral("WSS Connected"));
        break;
    case sip::SipUaTransportState::Disconnected:
        if (m_reconnectWanted && m_connectKey && !m_connecting && event.reason != QLatin1String(kCloseByLocal)) {
            // The owner sees connecting rather than failed, since a retry follows: after 12
            // seconds before scaling if no failures were counted, or when a retry already waiting
            // fires.
            _updateStatus(SipRegStatus::connecting, QStringLiteral("SIP connection lost \u2022 Retrying..."));
            _scheduleReconnect(12);
        }
        break;
    }
}

// --- calls

void SipEngine::setMediaFactory(std::shared_ptr<sip::CallMediaFactory> factory)
{
    // Kept here as well as in the agent, because the engine itself asks the factory for the audio
    // outputs and the spare media.
    m_mediaFactory = factory;
    m_uaHelper->setMediaFactory(std::move(factory));
}

QString SipEngine::callIdOf(const sip::SipUaCall* call)
{
    // A null call, or one without an id, gets "sip_" and the current milliseconds. Asked again a
    // moment later the answer differs, so code that needs one name for such a call has to keep the
    // first.
    const QString id = call ? call->id() : QString();
    if (!id.isEmpty())
        return id;
    return QStringLiteral("sip_") + QString::number(QDateTime::currentMSecsSinceEpoch());
}

bool SipEngine::sameCall(const sip::SipUaCall* a, const sip::SipUaCall* b)
{
    // An unset pointer matches nothing, not even another unset one. Two objects with the same
    // non-empty id are one call, while two empty ids prove nothing.
    if (!a || !b)
        return false;
    return a == b || (!a->id().isEmpty() && a->id() == b->id());
}

QString SipEngine::cleanDestination(const QString& text)
{
    // Spaces, hyphens and round brackets go: "(555) 010-22" becomes "55501022". Text made up of
    // nothing else comes out empty, which the callers treat as no destination.
    static const QRegularExpression noise(QStringLiteral("[\\s\\-()]"));
    QString cleaned = text.trimmed();
    cleaned.remove(noise);
    return cleaned;
}

QString SipEngine::completeAddress(const QString& cleaned) const
{
    // Extension 101 gets the sip: prefix and the domain of the last connect, or the default domain
    // before the first one. Text that already has an @ or the prefix is passed on unchanged.
    if (cleaned.contains(QLatin1Char('@')) || cleaned.startsWith(QLatin1String("sip:")))
        return cleaned;
    return QStringLiteral("sip:") + cleaned + QLatin1Char('@') + m_domain.value_or(defaultSipDomain());
}

QVariantMap SipEngine::mediaConstraints(bool video) const
{
    QVariantMap audio;
    audio.insert(QStringLiteral("echoCancellation"), m_settings.echoCancellation);
    audio.insert(QStringLiteral("noiseSuppression"), m_settings.noiseSuppression);
    audio.insert(QStringLiteral("autoGainControl"), m_settings.autoGainControl);
    QVariantMap constraints;
    constraints.insert(QStringLiteral("audio"), audio);
    if (!video) {
        // Written out as false, so the map itself says that no camera is wanted.
        constraints.insert(QStringLiteral("video"), false);
        return constraints;
    }
    QVariantMap mandatory;
    mandatory.insert(QStringLiteral("minWidth"), QStringLiteral("640"));
    mandatory.insert(QStringLiteral("minHeight"), QStringLiteral("480"));
    mandatory.insert(QStringLiteral("minFrameRate"), QStringLiteral("24"));
    QVariantMap camera;
    // In media constraints "user" names the camera that faces the user, the counterpart of
    // "environment".
    camera.insert(QStringLiteral("facingMode"), QStringLiteral("user"));
    camera.insert(QStringLiteral("mandatory"), mandatory);
    constraints.insert(QStringLiteral("video"), camera);
    return constraints;
}

// Built anew for each use, so changed audio settings or another output device count from the next
// call or re-INVITE on, without restarting the agent.
sip::SipCallOptions SipEngine::_buildCallCustomOptions(bool video) const
{
    sip::SipCallOptions options;
    options.video = video;
    options.mediaConstraints = mediaConstraints(video);
    // The codec preference goes into the media as it is made, so it shapes our first offer.
    options.preferredCodec = m_settings.preferredCodec.toLower();
    options.audioOutputId = m_audioOutputId;
    return options;
}

sip::SipCallOptions SipEngine::_buildAudioCallOptions(bool video) const { return _buildCallCustomOptions(video); }

void SipEngine::keepSpareMedia()
{
    // The ICE servers come from the stored parameters, so nothing can be prepared before the first
    // connect or after disconnect().
    if (!m_mediaFactory || !m_lastConnectParams)
        return;
    // As the user agent and a placed audio call make it.
    const sip::SipCallOptions options = _buildCallCustomOptions(false);
    sip::CallMediaConfig config;
    config.iceServers = m_lastConnectParams->iceServers;
    // The relay choice is the one the agent was started with. m_settings may hold a newer one that
    // still waits for a call to end, and spare media made from that would not match the agent.
    config.iceTransportPolicy = m_lastConnectParams->settings.turnRelayOnly ? sip::SipIceTransportPolicy::Relay
                                                                            : sip::SipIceTransportPolicy::All;
    config.video = options.video;
    config.mediaConstraints = options.mediaConstraints;
    config.preferredCodec = options.preferredCodec;
    config.audioOutputId = options.audioOutputId;
    m_mediaFactory->keepSpare(config);
}

void SipEngine::releaseSpareMedia()
{
    if (m_mediaFactory)
        m_mediaFactory->releaseSpare();
}

QCoro::Task<bool> SipEngine::makeCall(QString destination, bool video)
{
    // Cleared first, so an error left by an earlier attempt is not taken for this one's.
    m_lastCallError.reset();
    const QString cleaned = cleanDestination(destination);
    if (cleaned.isEmpty()) {
        m_lastCallError = QStringLiteral("Enter a valid destination number or extension.");
        co_return false;
    }
    if (hasPrimaryCall()) {
        // A second placement would leave the running call without an owner.
        m_lastCallError = QStringLiteral("A call is already in progress. End it before placing another.");
        co_return false;
    }
    const QString address = completeAddress(cleaned);
    m_isVideo = video;
    m_cameraEnabled = video;
    if (video)
        _ensureVideoRenderers();
    const sip::SipCallOptions options = _buildCallCustomOptions(video);
    const sip::SipCallAttempt attempt = m_uaHelper->call(address, options);
    if (attempt.error) {
        m_lastCallError = QStringLiteral("Call setup error: ") + *attempt.error;
        qDebug().noquote() << "SipEngine.makeCall error: " + *attempt.error;
        co_return false;
    }
    // An attempt can go unsent without an error text; the reason is then worked out from the state
    // of the agent and its transport.
    if (!attempt.sent) {
        if (!m_uaHelper->isRunning() || !m_uaHelper->isConnected())
            m_lastCallError = QStringLiteral("SIP transport is disconnected. Tap Reconnect and retry.");
        else
            m_lastCallError = QStringLiteral("Could not initiate SIP INVITE to ") + cleaned + QStringLiteral(".");
        co_return false;
    }
    // True means that the attempt was sent, not that it was answered. m_activeCall is set by the
    // call events and not here.
    co_return true;
}

QCoro::Task<void> SipEngine::answerIncoming(bool video)
{
    if (!m_activeCall)
        co_return;
    m_isVideo = video;
    m_cameraEnabled = video;
    if (video)
        _ensureVideoRenderers();
    // The result goes to the log, not to the caller; the owner follows the answer through the call
    // events.
    if (const auto error = m_activeCall->answer(_buildAudioCallOptions(video)))
        qDebug().noquote() << "SipEngine.answerIncoming error: " + *error;
}

bool SipEngine::answerWaiting(bool video)
{
    if (!m_waitingCall)
        return false;
    if (m_activeCall) {
        if (const auto error = m_activeCall->hold())
            qDebug().noquote() << "SipEngine.answerWaiting hold error: " + *error;
        // Moved to the held slot before the waiting call takes its place, so that handlePrimaryEnd
        // can bring it back when the new call ends.
        m_heldCall = m_activeCall;
    }
    // The call is made primary before answer() runs. Events raised by the answer would otherwise
    // match the waiting slot, where callStateChanged ignores everything but the end.
    m_activeCall = m_waitingCall;
    m_waitingCall = nullptr;
    m_isVideo = video;
    m_cameraEnabled = video;
    if (const auto error = m_activeCall->answer(_buildAudioCallOptions(video))) {
        qDebug().noquote() << "SipEngine.answerWaiting error: " + *error;
        return false;
    }
    return true;
}

void SipEngine::rejectWaiting()
{
    if (!m_waitingCall)
        return;
    // The pointer stays set: the end event that follows finds the call in the waiting slot, clears
    // it and reports it to the owner as "waiting".
    if (const auto error = m_waitingCall->hangup(486, "Busy Here"))
        qDebug().noquote() << "SipEngine.rejectWaiting error: " + *error;
}

void SipEngine::hangup()
{
    if (!m_activeCall)
        return;
    // The call stays active until its end event reaches handlePrimaryEnd, which resets the media
    // state or resumes a held call.
    if (const auto error = m_activeCall->hangup())
        qDebug().noquote() << "SipEngine.hangup error: " + *error;
}

void SipEngine::setMuted(bool muted)
{
    if (!m_activeCall)
        return;
    // The owner is told by the Muted and Unmuted events, so it sees what the call did and not what
    // was asked for.
    const auto error = muted ? m_activeCall->mute() : m_activeCall->unmute();
    if (error)
        qDebug().noquote() << "SipEngine.setMuted error: " + *error;
}

void SipEngine::setHold(bool hold)
{
    if (!m_activeCall)
        return;
    const auto error = hold ? m_activeCall->hold() : m_activeCall->unhold();
    if (error)
        qDebug().noquote() << "SipEngine.setHold error: " + *error;
}

void SipEngine::sendDtmf(const QString& tones)
{
    if (!m_activeCall)
        return;
    if (const auto error = m_activeCall->sendDtmf(tones))
        qDebug().noquote() << "SipEngine.sendDtmf error: " + *error;
}

void SipEngine::transfer(const QString& target)
{
    // Cleaned as a dialled number is: inner spaces would make an invalid address.
    const QString cleaned = cleanDestination(target);
    if (!m_activeCall || cleaned.isEmpty())
        return;
    if (const auto error = m_activeCall->refer(completeAddress(cleaned)))
        qDebug().noquote() << "SipEngine.transfer error: " + *error;
}

bool SipEngine::startConsultCall(const QString& target)
{
    const QString cleaned = cleanDestination(target);
    if (!m_activeCall || cleaned.isEmpty())
        return false;
    m_consultTarget = cleaned;
    // Set before the call is placed, since its first events may arrive during call(). Until
    // m_consultCall is known, this flag is what tells the new outgoing call from the primary one.
    m_consultPending = true;
    if (m_callbacks.onConsultStateChanged)
        m_callbacks.onConsultStateChanged(m_consultTarget, QStringLiteral("HOLDING CALLER"), false);
    // Tested again because the callback above runs the owner's code, which may have ended the
    // active call.
    if (m_activeCall)
        m_activeCall->hold();
    sip::SipCallOptions options = _buildCallCustomOptions(false);
    const sip::SipCallAttempt attempt = m_uaHelper->call(completeAddress(cleaned), options);
    if (attempt.sent)
        return true;
    if (attempt.error)
        qDebug().noquote() << "SipEngine.startConsultCall error: " + *attempt.error;
    // The failed start is undone: flag and target are cleared, the owner is told, and the caller
    // comes off hold.
    m_consultPending = false;
    m_consultTarget.reset();
    if (m_callbacks.onConsultStateChanged)
        m_callbacks.onConsultStateChanged(std::nullopt, std::nullopt, false);
    if (m_activeCall)
        m_activeCall->unhold();
    return false;
}

void SipEngine::cancelConsultCall()
{
    m_consultPending = false;
    // Set aside so the members are cleared before the hangup. The end event then no longer matches
    // the consult call; with another call active it reaches handlePrimaryEnd and is dropped there,
    // so the state is not reported and the caller not taken off hold a second time. The QPointer
    // covers a call deleted during the callback.
    QPointer<sip::SipUaCall> consult = m_consultCall;
    m_consultCall = nullptr;
    m_consultTarget.reset();
    if (m_callbacks.onConsultStateChanged)
        m_callbacks.onConsultStateChanged(std::nullopt, std::nullopt, false);
    if (consult)
        consult->hangup();
    if (m_activeCall)
        m_activeCall->unhold();
}

QList<AudioOutputDevice> SipEngine::listAudioOutputDevices()
{
    QList<AudioOutputDevice> list;
    if (!m_mediaFactory) {
        qDebug().noquote() << "SipEngine.listAudioOutputDevices error: no media";
        return list;
    }
    const auto devices = m_mediaFactory->audioOutputs();
    for (const auto& d : devices) {
        // A device without a label is shown by its id, as in "Audio Device (7)".
        const QString label = d.label.isEmpty() ? QStringLiteral("Audio Device (") + d.id + QLatin1Char(')') : d.label;
        list.append({d.id, label});
    }
    return list;
}

bool SipEngine::selectAudioOutput(const QString& id)
{
    // Kept even if the running call refuses the device below; _buildCallCustomOptions passes it to
    // later calls.
    m_audioOutputId = id;
    sip::CallMedia* media = m_activeCall ? m_activeCall->media() : nullptr;
    if (!media)
        return true;  // the next call's media starts on it
    if (!media->selectAudioOutput(id)) {
        qDebug().noquote() << "SipEngine.selectAudioOutput error: the device is not available";
        return false;
    }
    return true;
}

QCoro::Task<void> SipEngine::setSpeaker(bool on)
{
    Q_UNUSED(on);
    co_return;
}

bool SipEngine::switchCamera()
{
    sip::CallMedia* media = m_activeCall ? m_activeCall->media() : nullptr;
    // m_localStream turns true with the local Stream event, so a switch asked for before that is
    // refused.
    if (!media || !m_localStream || !m_isVideo)
        return false;
    if (!media->switchCamera()) {
        qDebug().noquote() << "SipEngine.switchCamera error: no other camera";
        return false;
    }
    return true;
}

void SipEngine::setCameraEnabled(bool on)
{
    m_cameraEnabled = on;
    if (sip::CallMedia* media = m_activeCall ? m_activeCall->media() : nullptr)
        media->setCameraEnabled(on);
    if (m_callbacks.onVideoStateChanged)
        m_callbacks.onVideoStateChanged(m_isVideo, m_cameraEnabled);
}

// Fills both outputs on either path. Identity "102" without a display name gives 102 twice;
// "anonymous" or the text "null" counts as no identity, so a display name "Desk" is used for both,
// and without one both read "Unknown".
void SipEngine::_describeRemote(const sip::SipUaCall* call, QString* name, QString* number) const
{
    const QString identity = call->remoteIdentity().trimmed();
    const QString display = call->remoteDisplayName().trimmed();
    if (!identity.isEmpty() && identity.compare(QLatin1String("null"), Qt::CaseInsensitive) != 0
        && identity.compare(QLatin1String("anonymous"), Qt::CaseInsensitive) != 0) {
        *name = display.isEmpty() ? identity : display;
        *number = identity;
        return;
    }
    *name = display.isEmpty() ? QStringLiteral("Unknown") : display;
    *number = *name;
}

// The order of the tests matters. A consult call's first event is recognised by the pending flag,
// and if it went on to the primary switch it would replace the active call. Likewise a second
// incoming call has to be caught before CallInitiation is handled as primary.
void SipEngine::callStateChanged(sip::SipUaCall* call, const sip::SipCallEvent& event)
{
    using S = sip::SipCallState;
    if (!call)
        return;
    // 1. The consult call.
    if (sameCall(call, m_consultCall)
        || (m_consultPending && m_activeCall && !sameCall(call, m_activeCall)
            && call->direction() == sip::SipCallDirection::Outgoing)) {
        handleConsultEvent(call, event);
        return;
    }
    // 2. The waiting or the held call.
    if (sameCall(call, m_waitingCall) || sameCall(call, m_heldCall)) {
        // Other events of these calls stop here, since the hold, mute and ringing callbacks speak
        // of the primary call. Which slot it was is noted before the pointer is cleared, as the
        // report needs it.
        if (event.state == S::Failed || event.state == S::Ended) {
            const bool waiting = sameCall(call, m_waitingCall);
            if (waiting)
                m_waitingCall = nullptr;
            else
                m_heldCall = nullptr;
            const QString cause = event.cause.isEmpty() ? QStringLiteral("NORMAL_CLEARING") : event.cause;
            if (m_callbacks.onSecondaryCallEnded)
                m_callbacks.onSecondaryCallEnded(callIdOf(call), waiting ? QStringLiteral("waiting") : QStringLiteral("held"),
                                                 cause);
        }
        return;
    }
    // 3. A new incoming call while another is primary.
    if (event.state == S::CallInitiation && call->direction() == sip::SipCallDirection::Incoming && m_activeCall
        && !sameCall(call, m_activeCall)) {
        // Besides the active call one more is kept at most: with a call already waiting or held,
        // the next caller gets 486.
        if (m_callWaiting && !m_waitingCall && !m_heldCall) {
            m_waitingCall = call;
            QString name, number;
            _describeRemote(call, &name, &number);
            if (m_callbacks.onCallWaiting)
                m_callbacks.onCallWaiting(callIdOf(call), name, number);
        } else {
            // The refused call is not stored, so its end event goes on to handlePrimaryEnd, which
            // ignores calls other than the active one.
            call->hangup(486, "Busy Here");
        }
        return;
    }
    // 4. The primary call.
    switch (event.state) {
    case S::CallInitiation:
        m_activeCall = call;
        if (call->direction() == sip::SipCallDirection::Incoming) {
            QString name, number;
            _describeRemote(call, &name, &number);
            if (m_callbacks.onIncomingCall)
                m_callbacks.onIncomingCall(callIdOf(call), name, number);
        } else if (m_callbacks.onCallConnecting) {
            m_callbacks.onCallConnecting(callIdOf(call));
        }
        break;
    case S::Connecting:
        m_activeCall = call;
        if (m_callbacks.onCallConnecting)
            m_callbacks.onCallConnecting(callIdOf(call));
        break;
    case S::Progress:
        m_activeCall = call;
        if (m_callbacks.onCallRinging)
            m_callbacks.onCallRinging(callIdOf(call));
        break;
    case S::Accepted:
    case S::Confirmed:
        m_activeCall = call;
        // When both Accepted and Confirmed arrive, the second replaces the monitor begun by the
        // first.
        _startQualityMonitor(call);
        // Once a call: the 2xx and the ACK both say it connected.
        if (m_connectedCall != call) {
            m_connectedCall = call;
            if (m_callbacks.onCallConnected)
                m_callbacks.onCallConnected(callIdOf(call));
        }
        break;
    case S::Stream:
        handleStream(call, event);
        break;
    case S::Muted:
        // A Muted event that does not say whether the audio is concerned counts as an audio mute.
        if (m_callbacks.onMuteChanged)
            m_callbacks.onMuteChanged(event.audio.value_or(true));
        break;
    case S::Unmuted:
        if (m_callbacks.onMuteChanged)
            m_callbacks.onMuteChanged(false);
        break;
    case S::Hold:
    case S::Unhold: {
        const bool held = event.state == S::Hold;
        // The far end's hold and our own are reported separately, so the owner can show both at
        // once.
        if (event.originator == sip::SipOriginator::Remote) {
            if (m_callbacks.onRemoteHoldChanged)
                m_callbacks.onRemoteHoldChanged(held);
        } else if (m_callbacks.onHoldChanged) {
            m_callbacks.onHoldChanged(held);
        }
        break;
    }
    case S::Failed:
    case S::Ended:
        handlePrimaryEnd(call, event);
        break;
    case S::TransferFailed:
        // A failed transfer does not end the call, so the pointers stay as they are and the signal
        // passes on the cause.
        Q_EMIT transferFailed(callIdOf(call), event.cause);
        break;
    case S::Refer:
    case S::None:
        break;
    }
}

void SipEngine::handleConsultEvent(sip::SipUaCall* call, const sip::SipCallEvent& event)
{
    using S = sip::SipCallState;
    auto report = [this](std::optional<QString> target, std::optional<QString> status, bool connected) {
        if (m_callbacks.onConsultStateChanged)
            m_callbacks.onConsultStateChanged(std::move(target), std::move(status), connected);
    };
    switch (event.state) {
    case S::CallInitiation:
    case S::Connecting:
        m_consultCall = call;
        // From here on the pointer identifies the consult call. Left set, the flag would claim
        // other outgoing calls too.
        m_consultPending = false;
        report(m_consultTarget, QStringLiteral("CONNECTING"), false);
        break;
    case S::Progress:
        m_consultCall = call;
        report(m_consultTarget, QStringLiteral("RINGING"), false);
        break;
    case S::Accepted:
    case S::Confirmed:
        m_consultCall = call;
        report(m_consultTarget, QStringLiteral("CONNECTED"), true);
        break;
    case S::Failed:
    case S::Ended:
        m_consultCall = nullptr;
        m_consultTarget.reset();
        m_consultPending = false;
        report(std::nullopt, std::nullopt, false);
        // The first caller comes off hold however the consult ended, by refusal or by a hangup
        // after talking.
        if (m_activeCall)
            m_activeCall->unhold();
        break;
    default:
        break;  // a remote stream plays by itself
    }
}

void SipEngine::handlePrimaryEnd(sip::SipUaCall* call, const sip::SipCallEvent& event)
{
    const bool failed = event.state == sip::SipCallState::Failed;
    QString cause = event.cause;
    if (cause.isEmpty())
        cause = failed ? QStringLiteral("CALL_FAILED") : QStringLiteral("NORMAL_CLEARING");
    // The end of another call is dropped here. With no active call at all the end is still
    // reported, for instance after disconnect() has cleared the pointers.
    if (m_activeCall && !sameCall(call, m_activeCall))
        return;
    _stopQualityMonitor();
    const QString id = callIdOf(call);
    m_activeCall = nullptr;
    if (!m_heldCall) {
        // This reports the video as off, so the owner gets that callback before onCallEnded.
        _cleanupMedia();
        if (m_callbacks.onCallEnded)
            m_callbacks.onCallEnded(id, cause, failed);
        return;
    }
    // Made active before unhold() runs, so that the events it raises are handled as primary; from
    // the held slot they would not reach the owner.
    m_activeCall = m_heldCall;
    m_heldCall = nullptr;
    m_activeCall->unhold();
    _startQualityMonitor(m_activeCall);
    // Taken before the callbacks, because the owner's code in onCallEnded may change m_activeCall.
    // The end is reported first and the resumption second.
    const QString resumedId = callIdOf(m_activeCall);
    if (m_callbacks.onCallEnded)
        m_callbacks.onCallEnded(id, cause, failed);
    if (m_callbacks.onHeldCallResumed)
        m_callbacks.onHeldCallResumed(resumedId);
}

void SipEngine::handleStream(sip::SipUaCall* call, const sip::SipCallEvent& event)
{
    // The media module shows the streams (the WebRTC media's; scripted media has none).
    const MediaModuleApi* module = MediaModule::loaded();
    if (event.originator == sip::SipOriginator::Local) {
        m_localStream = true;
        if (event.streamHasVideo) {
            // A stream with video makes this a video call even if it was placed as audio, and
            // onNewReinvite answers with video from then on.
            m_isVideo = true;
            m_cameraEnabled = true;
            _ensureVideoRenderers();
            if (module && m_localRenderer)
                module->showStream(m_localRenderer, call->media(), false);
            if (m_callbacks.onVideoStateChanged)
                m_callbacks.onVideoStateChanged(true, m_cameraEnabled);
        }
        return;
    }
    m_remoteStream = true;
    // m_cameraEnabled is left alone here: the far end's picture can be shown while our camera is
    // off.
    if (event.streamHasVideo) {
        m_isVideo = true;
        _ensureVideoRenderers();
        if (module && m_remoteRenderer)
            module->showStream(m_remoteRenderer, call->media(), true);
        if (m_callbacks.onVideoStateChanged)
            m_callbacks.onVideoStateChanged(true, m_cameraEnabled);
    }
}

media::VideoRenderer* SipEngine::localRenderer() const { return m_localRenderer; }

media::VideoRenderer* SipEngine::remoteRenderer() const { return m_remoteRenderer; }

void SipEngine::_ensureVideoRenderers()
{
    // The renderers belong to the media module, loaded by the time a call has video.
    const MediaModuleApi* module = MediaModule::api();
    if (!module)
        return;
    // Each renderer is tested by itself, so an existing one is kept across calls and one that
    // could not be made earlier is tried again.
    if (!m_localRenderer)
        m_localRenderer = module->newVideoRenderer(this);
    if (!m_remoteRenderer)
        m_remoteRenderer = module->newVideoRenderer(this);
}

void SipEngine::_cleanupMedia()
{
    // The call's media closes with the call; the engine forgets its streams. The renderers
    // stay for the next video call.
    if (const MediaModuleApi* module = MediaModule::loaded()) {
        module->showStream(m_localRenderer, nullptr, false);
        module->showStream(m_remoteRenderer, nullptr, true);
    }
    m_localStream = false;
    m_remoteStream = false;
    m_isVideo = false;
    m_cameraEnabled = false;
    // Sent after audio calls as well, since the flags are reset without a look at their old
    // values.
    if (m_callbacks.onVideoStateChanged)
        m_callbacks.onVideoStateChanged(false, false);
}

void SipEngine::onNewReinvite(sip::SipReinviteEvent& event)
{
    // The answer follows the call's present kind, not the offer: an audio call is answered as
    // audio. An event that carries no accept function gets no answer from here.
    if (event.accept)
        event.accept(_buildAudioCallOptions(m_isVideo));
}

QString SipEngine::computeDtlsSas(const QString& localFingerprint, const QString& remoteFingerprint)
{
    return CallQuality::computeDtlsSas(localFingerprint, remoteFingerprint);
}

void SipEngine::_startQualityMonitor(sip::SipUaCall* call)
{
    // The old monitor goes before the null test, so a null call leaves none running.
    _stopQualityMonitor();
    if (!call)
        return;
    m_qualityCallId = callIdOf(call);
    // The engine owns the monitor, so capturing it in the handler is enough to reach the
    // callbacks.
    m_qualityTimer = std::make_unique<CallQualityMonitor>([this](const CallQualitySample& sample) {
        if (m_callbacks.onQualitySample)
            m_callbacks.onQualitySample(sample);
    });
    // Without the media module there is no reader for the statistics; the monitor then exists
    // unstarted and reports no samples.
    if (const MediaModuleApi* module = MediaModule::api())
        m_qualityTimer->start(module->statsReader(call));
}

void SipEngine::_stopQualityMonitor()
{
    // A reading still under way is dropped with the monitor.
    m_qualityTimer.reset();
    m_qualityCallId.reset();
}

} // namespace quorvex
