#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace quorvex {

// One end of the in-process link that carries encoded messages between the App
// library and the host over named channels (UI thread). Each end has its own
// handlers: a message sent on one end reaches the other end's handler for its
// channel on a later turn of the event loop, and the handler's answer goes back
// at once.
class BinaryMessenger : public QObject {
    Q_OBJECT
public:
    // The answer: nothing when no handler took the message, else its bytes
    // (empty when the handler does not implement what was asked).
    using Reply = std::function<void(std::optional<QByteArray> answer)>;
    using Handler = std::function<void(const QByteArray& message, Reply reply)>;

    explicit BinaryMessenger(QObject* parent = nullptr);
    ~BinaryMessenger() override;

    // The process's two linked ends: the library's and the host's.
    static BinaryMessenger& appSide();
    static BinaryMessenger& hostSide();

    // Links two ends (unlinking them from any earlier peer).
    static void link(BinaryMessenger& a, BinaryMessenger& b);
    BinaryMessenger* peer() const { return m_peer; }

    // Handlers for messages from the peer. An empty handler removes the channel's.
    void setMessageHandler(const QString& channel, Handler handler);
    bool hasHandler(const QString& channel) const;

    // To the peer. `onReply` runs exactly once: with the handler's answer, or with
    // nothing when the peer has no handler for the channel (or there is no peer).
    // A handler that drops its reply answers empty.
    void send(const QString& channel, QByteArray message, Reply onReply);

private:
    void deliver(const QString& channel, const QByteArray& message, const Reply& onReply);

    QHash<QString, Handler> m_handlers;
    QPointer<BinaryMessenger> m_peer;
};

} // namespace quorvex
