#pragma once

// The softphone's values that the controller's state and the screens read, without the
// engine, its callbacks or the user agent behind them.

#include <QList>
#include <QMap>
#include <QString>

namespace quorvex {

enum class SipRegStatus { unregistered, connecting, registered, failed };
// "SipRegStatus." followed by the member's name.
QString sipRegStatusName(SipRegStatus status);

// An audio output the platform offers.
struct AudioOutputDevice {
    QString id;
    QString label;
    bool operator==(const AudioOutputDevice&) const = default;
};

namespace sip {
// An ICE server as the WebRTC stack takes it (the same alias as sip/sip_ua_service.h's).
using SipIceServer = QMap<QString, QString>;
} // namespace sip

} // namespace quorvex
