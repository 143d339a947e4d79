/*
 * Carries method calls over one named binary channel, in both directions. An outgoing call is
 * encoded and sent, its coroutine sleeps until the answer bytes arrive, and those are then sorted
 * into a MethodResult status. An incoming message is decoded and passed to the handler with a
 * MethodReply, whose methods encode answers in the form that invokeMethod decodes.
 */
#include "platform/method_channel.h"

#include <coroutine>

namespace quorvex {

namespace {

// Suspends until the messenger answers (it always answers exactly once).
struct AnswerAwaiter {
    // Held weakly: when the messenger is already gone, await_ready skips the suspension, nothing
    // is sent, and the empty answer ends the call as MissingPlugin.
    QPointer<BinaryMessenger> messenger;
    QString channel;
    QByteArray message;
    std::optional<QByteArray> answer;

    bool await_ready() const noexcept { return messenger.isNull(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        // The callback may write into this awaiter because it is a local of the suspended
        // coroutine, whose frame lives until the resume.
        messenger->send(channel, std::move(message), [this, handle](std::optional<QByteArray> bytes) {
            answer = std::move(bytes);
            handle.resume();
        });
    }
    std::optional<QByteArray> await_resume() { return std::move(answer); }
};

} // namespace

QString MethodResult::errorText() const
{
    switch (status) {
    case Status::Success:
        return QString();
    case Status::Error:
        return QStringLiteral("platform error %1: %2").arg(errorCode, errorMessage);
    case Status::NotImplemented:
    case Status::MissingPlugin:
        return QStringLiteral("missing plugin: %1").arg(errorMessage);
    }
    return QString();
}

MethodReply::MethodReply(BinaryMessenger::Reply reply) : m_reply(std::make_shared<BinaryMessenger::Reply>(std::move(reply)))
{
}

void MethodReply::success(const ChannelValue& result) const
{
    (*m_reply)(StandardMethodCodec::encodeSuccessEnvelope(result));
}

void MethodReply::error(const QString& code, const QString& message, const ChannelValue& details) const
{
    (*m_reply)(StandardMethodCodec::encodeErrorEnvelope(code, message, details));
}

// Empty bytes cannot be mistaken for an envelope, which has at least its tag byte; invokeMethod
// reads them as NotImplemented.
void MethodReply::notImplemented() const { (*m_reply)(QByteArray()); }

MethodChannel::MethodChannel(QString name, BinaryMessenger* messenger)
    : m_name(std::move(name)), m_messenger(messenger ? messenger : &BinaryMessenger::appSide())
{
}

QCoro::Task<MethodResult> MethodChannel::invokeMethod(QString method, ChannelValue arguments) const
{
    // Copied into the coroutine frame: nothing after the co_await touches a member, so the call
    // does not need this channel object to outlive the wait.
    const QString channel = m_name;
    MethodCall call;
    call.method = method;
    call.arguments = std::move(arguments);
    AnswerAwaiter awaiter{m_messenger, channel, StandardMethodCodec::encodeMethodCall(call), std::nullopt};
    std::optional<QByteArray> answer = co_await awaiter;

    MethodResult result;
    // No answer means that nobody handles the channel, an empty one that the handler does not know
    // the method; both get the same message and differ in status only.
    if (!answer || answer->isEmpty()) {
        result.status = answer ? MethodResult::Status::NotImplemented : MethodResult::Status::MissingPlugin;
        result.errorMessage = QStringLiteral("No implementation found for method %1 on channel %2").arg(method, channel);
        co_return result;
    }
    std::optional<MethodEnvelope> envelope = StandardMethodCodec::decodeEnvelope(*answer);
    if (!envelope) {
        result.status = MethodResult::Status::Error;
        result.errorCode = QStringLiteral("invalid-envelope");
        result.errorMessage = QStringLiteral("Invalid envelope");
        co_return result;
    }
    if (envelope->success) {
        result.status = MethodResult::Status::Success;
        result.value = std::move(envelope->value);
        co_return result;
    }
    result.status = MethodResult::Status::Error;
    result.errorCode = envelope->errorCode;
    result.errorMessage = envelope->errorMessage;
    result.errorDetails = envelope->errorDetails;
    co_return result;
}

void MethodChannel::setMethodCallHandler(CallHandler handler) const
{
    if (!m_messenger)
        return;
    if (!handler) {
        m_messenger->setMessageHandler(m_name, {});
        return;
    }
    // The lambda owns the handler and captures nothing of this object, so the registration does
    // not depend on the channel object staying alive.
    m_messenger->setMessageHandler(
        m_name, [handler = std::move(handler)](const QByteArray& message, BinaryMessenger::Reply reply) {
            MethodReply methodReply(std::move(reply));
            std::optional<MethodCall> call = StandardMethodCodec::decodeMethodCall(message);
            if (!call) {
                methodReply.error(QStringLiteral("invalid-call"), QStringLiteral("Undecodable method call"));
                return;
            }
            handler(*call, methodReply);
        });
}

} // namespace quorvex
