/*
 * Carries native push and call events to the owner's callbacks, and the app's own call news back,
 * over one method channel. Live events and those queued before start-up both pass through
 * handleNativeEvent(), so they are treated alike. initialize() has to come first: it stores the
 * callbacks and installs the handler. m_available gates the way out: a map of tokens, a token
 * update or an incoming wake sets it, and until then tell() sends nothing.
 */
#include "services/voip_push_service.h"

#include <QLoggingCategory>
#include <QPointer>

#include <exception>

namespace quorvex {

namespace {

Q_LOGGING_CATEGORY(lcPush, "quorvex.push")

// One line per failure the bridge swallows, naming the step.
void logFailure(const QString& step, const QString& reason)
{
    qCDebug(lcPush).noquote() << QStringLiteral("VoipPushService.") + step + QStringLiteral(" failed: ") + reason;
}

// What an owner's callback threw.
QString thrownText()
{
    // Rethrows the exception being handled to learn its type, so this may be called only from
    // inside a catch block: with no exception in flight, a bare throw ends the program.
    try {
        throw;
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

VoipPushService::VoipPushService(BinaryMessenger* messenger, QObject* parent)
    : QObject(parent), m_channel(kChannel, messenger)
{
}

QCoro::Task<void> VoipPushService::initialize(Callbacks callbacks)
{
    if (m_initialized)
        co_return;
    // Set before the first await, so a second call made while the tokens are still pending returns
    // at once. A failed start is not tried again either.
    m_initialized = true;
    m_callbacks = std::move(callbacks);

    // Both the handler and this coroutine may run on after the service is deleted, so they reach
    // it through a guarded pointer.
    QPointer<VoipPushService> self(this);
    m_channel.setMethodCallHandler([self](const MethodCall& call, const MethodReply& reply) {
        try {
            if (self)
                self->handleNativeEvent(call.method, call.arguments);
        } catch (...) {
            // An owner's failure never reaches the native side.
            logFailure(call.method, thrownText());
        }
        // Success is answered in every case: for an unknown method, for a service already gone and
        // after a callback that threw.
        reply.success();
    });

    const MethodResult tokens = co_await m_channel.invokeMethod(QStringLiteral("getPushTokens"));
    if (!self)
        co_return;
    if (!tokens.ok()) {
        // Always so on the desktop: there is no native side.
        logFailure(QStringLiteral("initialize getPushTokens"), tokens.errorText());
        m_available = false;
    } else if (tokens.value.isMap()) {
        m_available = true;
        m_deviceToken = tokens.value.value(QStringLiteral("fcm_token")).textForm().trimmed();
        m_voipToken = tokens.value.value(QStringLiteral("voip_token")).textForm().trimmed();
        m_apnsToken = tokens.value.value(QStringLiteral("apns_token")).textForm().trimmed();
        // A map without any token still makes the bridge available, but the owner is not called.
        // An Apple token alone does call the owner, with two empty strings.
        if (hasNativeToken() && m_callbacks.onTokensUpdated)
            m_callbacks.onTokensUpdated(m_deviceToken, m_voipToken);
    }

    // Asked even when the token request failed, and only after the handler and the callbacks are
    // in place to receive events.
    const MethodResult queued = co_await m_channel.invokeMethod(QStringLiteral("ready"));
    if (!self)
        co_return;
    if (!queued.ok()) {
        // A bridge found missing above is said once, not again for each of its methods.
        const bool absent = !tokens.ok() && tokens.status == MethodResult::Status::MissingPlugin
            && queued.status == MethodResult::Status::MissingPlugin;
        if (!absent)
            logFailure(QStringLiteral("initialize ready"), queued.errorText());
        co_return;
    }
    try {
        // The try block spans the whole loop: when the second of three queued events throws, the
        // third is not replayed.
        for (const ChannelValue& event : queued.value.toList()) {
            // Checked before each event, since a callback run for the one before may have deleted
            // the service.
            if (!self)
                co_return;
            if (event.isMap())
                self->handleNativeEvent(event.value(QStringLiteral("method")).textForm(),
                                        event.value(QStringLiteral("args")));
        }
    } catch (...) {
        // A failing replay ends here.
        logFailure(QStringLiteral("initialize replay"), thrownText());
    }
}

void VoipPushService::handleNativeEvent(const QString& method, const ChannelValue& arguments)
{
    if (!arguments.isMap())
        return;
    const QString uuid = arguments.value(QStringLiteral("uuid")).textForm();

    if (method == u"onTokensUpdated") {
        m_available = true;
        const auto take = [&](const char* key, QString& token) {
            // A key left out keeps the token known so far, while one sent with blank text clears
            // it. An update with only "voip_token" leaves the other two as they were.
            if (arguments.contains(QString::fromLatin1(key)))
                token = arguments.value(QString::fromLatin1(key)).textForm().trimmed();
        };
        take("fcm_token", m_deviceToken);
        take("voip_token", m_voipToken);
        take("apns_token", m_apnsToken);
        if (m_callbacks.onTokensUpdated)
            m_callbacks.onTokensUpdated(m_deviceToken, m_voipToken);
    } else if (method == u"onIncomingVoipWake") {
        m_available = true;
        QMap<QString, ChannelValue> data;
        for (const auto& [key, value] : arguments.toMap())
            data.insert(key.textForm(), value);
        if (m_callbacks.onIncomingVoipWake)
            m_callbacks.onIncomingVoipWake(data);
    } else if (method == u"onCallAnswer") {
        if (m_callbacks.onCallAnswer)
            m_callbacks.onCallAnswer(uuid);
    } else if (method == u"onCallEnd") {
        if (m_callbacks.onCallEnd)
            m_callbacks.onCallEnd(uuid);
    } else if (method == u"onCallExpired") {
        if (m_callbacks.onCallExpired)
            m_callbacks.onCallExpired(uuid);
    } else if (method == u"onCallMute") {
        const ChannelValue muted = arguments.value(QStringLiteral("muted"));
        // Only a real boolean true mutes; a missing value or a number such as 1 counts as not
        // muted.
        if (m_callbacks.onCallMute)
            m_callbacks.onCallMute(uuid, muted.isBool() && muted.toBool());
    }
}

bool VoipPushService::hasNativeToken() const
{
    return !m_deviceToken.isEmpty() || !m_voipToken.isEmpty() || !m_apnsToken.isEmpty();
}

QMap<QString, QString> VoipPushService::registrationTokens() const
{
    QMap<QString, QString> tokens;
    // With only an Apple token the map stays empty, although hasNativeToken() is true.
    if (!m_deviceToken.isEmpty())
        tokens.insert(QStringLiteral("device_token"), m_deviceToken);
    if (!m_voipToken.isEmpty())
        tokens.insert(QStringLiteral("voip_token"), m_voipToken);
    return tokens;
}

QCoro::Task<void> VoipPushService::reportCallEnded(QString uuid) { return tell(QStringLiteral("reportCallEnded"), std::move(uuid)); }

QCoro::Task<void> VoipPushService::answerCall(QString uuid) { return tell(QStringLiteral("answerCall"), std::move(uuid)); }

QCoro::Task<void> VoipPushService::callLinked(QString uuid) { return tell(QStringLiteral("callLinked"), std::move(uuid)); }

QCoro::Task<void> VoipPushService::tell(QString method, QString uuid)
{
    if (!m_available)
        co_return;
    const ChannelValue arguments = ChannelValue::textMap({{QStringLiteral("uuid"), ChannelValue(uuid)}});
    // Nothing after this await reads a member, so there is no guard as in initialize(); a line
    // added below that does would need one.
    const MethodResult result = co_await m_channel.invokeMethod(method, arguments);
    // What the native side answers does not matter; that it could not be told is logged.
    if (!result.ok())
        logFailure(method, result.errorText());
}

} // namespace quorvex
