#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quorvex {

// Carries encoded messages between the App library and the host over named
// channels, in process, on the UI thread. A message reaches its channel's handler
// on a later turn of the event loop; the handler's answer goes back at once.
class BinaryMessenger : public QObject {
    Q_OBJECT
public:
    // The answer: nothing when no handler took the message, else its bytes
    // (empty when the handler does not implement what was asked).
    using Reply = std::function<void(std::optional<QByteArray> answer)>;
    using Handler = std::function<void(const QByteArray& message, Reply reply)>;

    explicit BinaryMessenger(QObject* parent = nullptr);
    ~BinaryMessenger() override;

    // The messenger shared by the host and the library in this process.
    static BinaryMessenger& shared();

    // An empty handler removes the channel's handler.
    void setMessageHandler(const QString& channel, Handler handler);
    bool hasHandler(const QString& channel) const;

    // `onReply` runs exactly once: with the handler's answer, or with nothing when
    // the channel has no handler. A handler that drops its reply answers empty.
    void send(const QString& channel, QByteArray message, Reply onReply);

private:
    void deliver(const QString& channel, const QByteArray& message, const Reply& onReply);

    QHash<QString, Handler> m_handlers;
};

} // namespace quorvex
