#pragma once

// Recording stand-ins for the notification service and the tone player of the call alerts,
// and for the dial pad's key click.

#include "platform/alert_tone_player.h"
#include "platform/key_click_sound.h"
#include "platform/local_notifications.h"

#include <QMap>
#include <QStringList>

#include <memory>

namespace quorvex::testing {

// Records what is asked of the notification service: "show:<id>", "cancel:<id>".
class RecordingNotifications final : public LocalNotifications {
public:
    QStringList log;
    QMap<int, LocalNotification> visible;
    int initializeCalls = 0;
    int permissionRequests = 0;

    QCoro::Task<std::optional<QString>> initialize() override
    {
        ++initializeCalls;
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> requestPermission() override
    {
        ++permissionRequests;
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> show(LocalNotification n) override
    {
        log << QStringLiteral("show:%1").arg(n.id);
        visible.insert(n.id, n);
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> cancel(int id) override
    {
        log << QStringLiteral("cancel:%1").arg(id);
        visible.remove(id);
        co_return std::nullopt;
    }
};

// Records the player's work into a log shared with the test: "play:<asset>", "stop".
class RecordingTonePlayer final : public AlertTonePlayer {
public:
    explicit RecordingTonePlayer(std::shared_ptr<QStringList> log)
        : m_log(std::move(log))
    {
    }
    QCoro::Task<std::optional<QString>> playLooped(QString asset, double) override
    {
        *m_log << QStringLiteral("play:") + asset;
        co_return std::nullopt;
    }
    void stop() override { *m_log << QStringLiteral("stop"); }

private:
    std::shared_ptr<QStringList> m_log;
};

// Counts the clicks asked for into a counter shared with the test.
class CountingKeyClick final : public KeyClickSound {
public:
    explicit CountingKeyClick(std::shared_ptr<int> clicks)
        : m_clicks(std::move(clicks))
    {
    }
    void click() override { ++*m_clicks; }

private:
    std::shared_ptr<int> m_clicks;
};

} // namespace quorvex::testing
