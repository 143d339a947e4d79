#pragma once

#include "platform/binary_messenger.h"
#include "platform/channel_value.h"
#include "platform/standard_codec.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace quorvex {

// The outcome of a method call on a channel.
struct MethodResult {
    enum class Status {
        Success,
        Error,          // the handler answered with an error
        NotImplemented, // the handler does not know the method
        MissingPlugin,  // no handler on the channel
    };
    Status status = Status::MissingPlugin;
    ChannelValue value; // the result when Success
    QString errorCode;
    QString errorMessage;
    ChannelValue errorDetails;

    bool ok() const { return status == Status::Success; }
    // A readable description of a failure, for the debug log.
    QString errorText() const;
};

// The answer function handed to a method-call handler. Answer once; later answers
// are ignored. Copies share the one answer.
class MethodReply {
public:
    explicit MethodReply(BinaryMessenger::Reply reply);
    void success(const ChannelValue& result = ChannelValue()) const;
    void error(const QString& code, const QString& message = QString(),
               const ChannelValue& details = ChannelValue()) const;
    void notImplemented() const;

private:
    std::shared_ptr<BinaryMessenger::Reply> m_reply;
};

// A named method channel with the standard method codec (UI thread).
class MethodChannel {
public:
    using CallHandler = std::function<void(const MethodCall& call, const MethodReply& reply)>;

    // Without a messenger the library's end of the process link is used.
    explicit MethodChannel(QString name, BinaryMessenger* messenger = nullptr);

    const QString& name() const { return m_name; }
    BinaryMessenger* messenger() const { return m_messenger; }

    // Never fails by exception: failures come back as the result's status.
    QCoro::Task<MethodResult> invokeMethod(QString method, ChannelValue arguments = ChannelValue()) const;

    // Calls from the other side; an undecodable call is answered with an error.
    // An empty handler removes it.
    void setMethodCallHandler(CallHandler handler) const;

private:
    QString m_name;
    QPointer<BinaryMessenger> m_messenger;
};

} // namespace quorvex
