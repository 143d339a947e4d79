#pragma once

#include "platform/connectivity_monitor.h"

#include <QNetworkInformation>

namespace quorvex {

// Connectivity through Qt's QNetworkInformation (UI thread). NetworkManager's backend is
// preferred, as it alone names the transport medium; without it the first backend that
// reports reachability serves (on Linux the GLib one), and every connection then reads as
// "other". QNetworkInformation knows no VPN, so a VPN is never reported.
class NetworkInformationMonitor : public ConnectivityMonitor {
    Q_OBJECT
public:
    explicit NetworkInformationMonitor(QObject* parent = nullptr);

    QCoro::Task<std::optional<QList<ConnectivityKind>>> checkConnectivity() override;
    bool watch() override;

    // The backend in use ("" when none could be loaded).
    QString backendName() const;
    // What a reachability and a medium mean; nothing while the reachability is unknown.
    static std::optional<QList<ConnectivityKind>> kindsFor(QNetworkInformation::Reachability reachability,
                                                           QNetworkInformation::TransportMedium medium);

private:
    void report();

    QNetworkInformation* m_info = nullptr;
    bool m_watching = false;
};

} // namespace quorvex
