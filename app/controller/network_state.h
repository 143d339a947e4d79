#pragma once

#include <QDateTime>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQmlIntegration>

#include <memory>
#include <optional>

namespace quorvex {

// What the network banner and the call overlay show: a level ("offline", "reconnecting",
// "slow" or "ok"), a title, a detail line and 1 to 4 signal bars. An immutable value.
class NetworkWarningState {
    Q_GADGET
    QML_VALUE_TYPE(networkWarningState)
    Q_PROPERTY(QString level MEMBER level CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString detail MEMBER detail CONSTANT)
    Q_PROPERTY(int signalBars MEMBER signalBars CONSTANT)

public:
    QString level;
    QString title;
    QString detail;
    int signalBars = 4;

    bool operator==(const NetworkWarningState&) const = default;
};

// The network monitor and the call-quality telemetry.
struct NetworkState {
    QString connectivityLabel = QStringLiteral("Online");
    bool connectivityKnown = false;                // the first connectivity answer has arrived
    QMetaObject::Connection connectivitySub;       // the running subscription to changes
    std::unique_ptr<QTimer> handoffDebounce;       // the pending hand-off
    bool handoffForce = false;                     // what the pending hand-off was asked with
    std::optional<QDateTime> lastTelemetryAt;      // when the last telemetry report started
    std::optional<NetworkWarningState> lastWarning; // the warning last announced

    // The monitor runs for the program's life; the telemetry spacing outlives sign-out too.
    void endSession() {}
};

} // namespace quorvex
