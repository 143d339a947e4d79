#pragma once

#include "models/json.h"

#include <functional>
#include <memory>
#include <vector>

namespace quorvex {

// The staff-chat event feed (UI thread). Every listener subscribed when an event is
// published receives it once, on a later turn of the event loop, after the publishing call
// has returned; a listener that subscribes after that, even while the event is being
// delivered, gets nothing of it, and nothing is ever replayed. A listener whose
// subscription ended before delivery is skipped.
class TeamEventFeed {
    struct Entry;
    using Entries = std::vector<std::shared_ptr<Entry>>;

public:
    using Listener = std::function<void(const Json& event)>;

    // One listener's delivery; it ends when cancelled or destroyed.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept;
        Subscription& operator=(Subscription&& other) noexcept;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription() { cancel(); }

        void cancel();
        bool active() const;

    private:
        friend class TeamEventFeed;
        Subscription(std::shared_ptr<Entry> entry, std::weak_ptr<Entries> entries);

        std::shared_ptr<Entry> m_entry;
        std::weak_ptr<Entries> m_entries;
    };

    TeamEventFeed();
    TeamEventFeed(const TeamEventFeed&) = delete;
    TeamEventFeed& operator=(const TeamEventFeed&) = delete;

    [[nodiscard]] Subscription listen(Listener listener);
    void publish(Json event);
    int listenerCount() const { return int(m_entries->size()); }

private:
    struct Entry {
        Listener listener;
        bool active = true;
    };

    std::shared_ptr<Entries> m_entries;
};

} // namespace quorvex
