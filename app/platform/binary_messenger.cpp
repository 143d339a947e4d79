/*
 * Carries byte messages between two linked ends, each with its own table of handlers by channel
 * name. A send is queued on the event loop; when it runs, the peer's deliver looks up the handler
 * and gives it a callback for the answer. That callback shares one ReplyOnce, which ignores a
 * second answer and turns a dropped reply into an empty one.
 */
#include "platform/binary_messenger.h"

#include <QCoreApplication>
#include <QPointer>

#include <memory>

namespace quorvex {

namespace {

// Makes sure a reply is given once; a reply that is dropped unanswered answers empty
// on a later turn, so a sender never waits for ever.
class ReplyOnce {
public:
    explicit ReplyOnce(BinaryMessenger::Reply onReply) : m_onReply(std::move(onReply)) {}
    ~ReplyOnce()
    {
        if (m_answered || !m_onReply)
            return;
        // Moved to a local, as the queued call runs after this object is gone.
        auto onReply = std::move(m_onReply);
        QObject* context = QCoreApplication::instance();
        if (!context)
            return;
        QMetaObject::invokeMethod(
            context, [onReply] { onReply(QByteArray()); }, Qt::QueuedConnection);
    }
    ReplyOnce(const ReplyOnce&) = delete;
    ReplyOnce& operator=(const ReplyOnce&) = delete;

    void answer(std::optional<QByteArray> bytes)
    {
        if (m_answered)
            return;
        // Set before the callback runs, so a callback that leads back here finds the reply already
        // given.
        m_answered = true;
        auto onReply = std::move(m_onReply);
        if (onReply)
            onReply(std::move(bytes));
    }

private:
    BinaryMessenger::Reply m_onReply;
    bool m_answered = false;
};

} // namespace

BinaryMessenger::BinaryMessenger(QObject* parent) : QObject(parent) {}

BinaryMessenger::~BinaryMessenger() = default;

namespace {

struct ProcessEnds {
    // Live as long as the process.
    BinaryMessenger* app = new BinaryMessenger();
    BinaryMessenger* host = new BinaryMessenger();
    ProcessEnds() { BinaryMessenger::link(*app, *host); }
};

ProcessEnds& processEnds()
{
    static ProcessEnds ends;
    return ends;
}

} // namespace

BinaryMessenger& BinaryMessenger::appSide() { return *processEnds().app; }

BinaryMessenger& BinaryMessenger::hostSide() { return *processEnds().host; }

void BinaryMessenger::link(BinaryMessenger& a, BinaryMessenger& b)
{
    for (BinaryMessenger* end : {&a, &b}) {
        // If a was linked to c, c must forget a, or c's messages would still reach a. Linking the
        // same pair again skips this.
        if (end->m_peer && end->m_peer != &a && end->m_peer != &b)
            end->m_peer->m_peer = nullptr;
    }
    a.m_peer = &b;
    b.m_peer = &a;
}

void BinaryMessenger::setMessageHandler(const QString& channel, Handler handler)
{
    if (handler)
        m_handlers.insert(channel, std::move(handler));
    else
        m_handlers.remove(channel);
}

bool BinaryMessenger::hasHandler(const QString& channel) const { return m_handlers.contains(channel); }

void BinaryMessenger::send(const QString& channel, QByteArray message, Reply onReply)
{
    QPointer<BinaryMessenger> self(this);
    auto deliverLater = [self, channel, message = std::move(message), onReply = std::move(onReply)] {
        // The peer is looked up on this later turn, so a relink after send takes the message to
        // the new peer.
        if (self && self->m_peer)
            self->m_peer->deliver(channel, message, onReply);
        else if (onReply)
            onReply(std::nullopt);
    };
    // Queued on the application, so the sender hears back even if this messenger goes first.
    QObject* context = QCoreApplication::instance();
    QMetaObject::invokeMethod(context ? context : this, std::move(deliverLater), Qt::QueuedConnection);
}

void BinaryMessenger::deliver(const QString& channel, const QByteArray& message, const Reply& onReply)
{
    const auto it = m_handlers.constFind(channel);
    if (it == m_handlers.cend()) {
        if (onReply)
            onReply(std::nullopt);
        return;
    }
    // Shared by all copies of the callback below. A handler may keep a copy and answer on a later
    // turn; once the last copy goes unanswered, the destructor queues the empty answer.
    auto once = std::make_shared<ReplyOnce>(onReply);
    Handler handler = it.value(); // the handler may replace itself while it runs
    handler(message, [once](std::optional<QByteArray> answer) { once->answer(std::move(answer)); });
}

} // namespace quorvex
