#pragma once

// The device's connectivity as the platform reports it (UI thread): what it is now, and a
// signal at each change once `watch` has started following them. `platformDefault` gives
// this build's implementation (on Linux Qt's network information).

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>

namespace quorvex {

// One kind of connection. An answer is a list: several may be up at once (Wi-Fi and a VPN).
enum class ConnectivityKind { None, Wifi, Ethernet, Mobile, Vpn, Bluetooth, Other };

class ConnectivityMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The connectivity now; nothing when the platform cannot tell.
    virtual QCoro::Task<std::optional<QList<ConnectivityKind>>> checkConnectivity() = 0;
    // Starts reporting changes through `connectivityChanged`; false when this platform
    // cannot follow them. Repeating it is harmless.
    virtual bool watch() = 0;

    static std::shared_ptr<ConnectivityMonitor> platformDefault();

Q_SIGNALS:
    void connectivityChanged(const QList<quorvex::ConnectivityKind>& kinds);
};

} // namespace quorvex
