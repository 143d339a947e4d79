/*
 * Hands each published event to the listeners subscribed at that moment, through a call queued on
 * the application's event loop. An entry is shared by the feed's list, its subscription and any
 * queued delivery, so its active flag tells a delivery already under way that the listener has
 * cancelled. Subscriptions hold the list weakly and may therefore outlive the feed.
 */
#include "controller/team_event_feed.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>

namespace quorvex {

TeamEventFeed::TeamEventFeed()
    : m_entries(std::make_shared<Entries>())
{
}

TeamEventFeed::Subscription TeamEventFeed::listen(Listener listener)
{
    auto entry = std::make_shared<Entry>();
    entry->listener = std::move(listener);
    m_entries->push_back(entry);
    return Subscription(std::move(entry), m_entries);
}

void TeamEventFeed::publish(Json event)
{
    // The listeners are the ones subscribed now, whoever subscribes before delivery.
    Entries receivers = *m_entries;
    if (receivers.empty())
        return;
    // Held weakly, so a delivery still queued when the feed is destroyed finds it expired and
    // calls no one.
    std::weak_ptr<Entries> feed = m_entries;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [receivers = std::move(receivers), feed, event = std::move(event)] {
            if (feed.expired())
                return;
            // The flag is read at each listener's turn: one cancelled by an earlier listener of
            // the same event is skipped.
            for (const std::shared_ptr<Entry>& entry : receivers)
                if (entry->active)
                    entry->listener(event);
        },
        Qt::QueuedConnection);
}

TeamEventFeed::Subscription::Subscription(std::shared_ptr<Entry> entry, std::weak_ptr<Entries> entries)
    : m_entry(std::move(entry))
    , m_entries(std::move(entries))
{
}

TeamEventFeed::Subscription::Subscription(Subscription&& other) noexcept
    : m_entry(std::move(other.m_entry))
    , m_entries(std::move(other.m_entries))
{
}

TeamEventFeed::Subscription& TeamEventFeed::Subscription::operator=(Subscription&& other) noexcept
{
    if (this != &other) {
        // Without this the replaced entry would stay listed and active, with no handle left to
        // cancel it.
        cancel();
        m_entry = std::move(other.m_entry);
        m_entries = std::move(other.m_entries);
    }
    return *this;
}

void TeamEventFeed::Subscription::cancel()
{
    // Null after a move or an earlier cancel, so repeating the call does nothing.
    if (!m_entry)
        return;
    // The listener itself stays alive for a delivery that is running it now.
    m_entry->active = false;
    if (const std::shared_ptr<Entries> entries = m_entries.lock())
        entries->erase(std::remove(entries->begin(), entries->end(), m_entry), entries->end());
    m_entry.reset();
    m_entries.reset();
}

bool TeamEventFeed::Subscription::active() const { return m_entry && m_entry->active; }

} // namespace quorvex
