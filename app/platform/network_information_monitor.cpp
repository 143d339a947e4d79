/*
 * Derives the kind of connection from the reachability and transport medium of Qt's process-wide
 * QNetworkInformation. The backend is found or loaded at construction; after that
 * checkConnectivity answers on request, and watch subscribes to changes, which report passes on as
 * connectivityChanged. Both paths go through kindsFor, so a check and a signal read the same state
 * alike. Without a backend a check yields nothing and watch returns false.
 */
#include "platform/network_information_monitor.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcConnectivity, "quorvex.platform.connectivity")

namespace quorvex {

namespace {

// The process's one QNetworkInformation: NetworkManager's when it runs, else any backend
// that tells reachability. Qt keeps the first backend loaded for the process's life.
QNetworkInformation* loadedInformation()
{
    // A backend loaded earlier elsewhere in the process is taken as it is, even if it lacks the
    // transport medium.
    if (QNetworkInformation* info = QNetworkInformation::instance())
        return info;
    if (!QNetworkInformation::loadDefaultBackend()
        && !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        qCWarning(lcConnectivity) << "no network information backend; connectivity is not followed";
        return nullptr;
    }
    QNetworkInformation* info = QNetworkInformation::instance();
    if (info && !info->supports(QNetworkInformation::Feature::TransportMedium))
        qCInfo(lcConnectivity).noquote() << "backend" << info->backendName()
                                         << "does not name the transport medium: Wi-Fi and Ethernet read alike";
    return info;
}

} // namespace

NetworkInformationMonitor::NetworkInformationMonitor(QObject* parent)
    : ConnectivityMonitor(parent)
    , m_info(loadedInformation())
{
}

QString NetworkInformationMonitor::backendName() const { return m_info ? m_info->backendName() : QString(); }

std::optional<QList<ConnectivityKind>> NetworkInformationMonitor::kindsFor(QNetworkInformation::Reachability reachability,
                                                                         QNetworkInformation::TransportMedium medium)
{
    using R = QNetworkInformation::Reachability;
    using M = QNetworkInformation::TransportMedium;
    // Reachability decides first: Disconnected gives None even if the medium still says WiFi.
    // Local and Site count as connected just as Online does, so a network without internet access
    // is still reported by its medium.
    switch (reachability) {
    case R::Unknown:
        return std::nullopt;
    case R::Disconnected:
        return QList<ConnectivityKind>{ConnectivityKind::None};
    case R::Local:
    case R::Site:
    case R::Online:
        break;
    }
    switch (medium) {
    case M::WiFi:
        return QList<ConnectivityKind>{ConnectivityKind::Wifi};
    case M::Ethernet:
        return QList<ConnectivityKind>{ConnectivityKind::Ethernet};
    case M::Cellular:
        return QList<ConnectivityKind>{ConnectivityKind::Mobile};
    case M::Bluetooth:
        return QList<ConnectivityKind>{ConnectivityKind::Bluetooth};
    case M::Unknown:
        break;
    }
    // Reached when there is a connection of unknown medium: Online with Unknown gives Other, not
    // None.
    return QList<ConnectivityKind>{ConnectivityKind::Other};
}

QCoro::Task<std::optional<QList<ConnectivityKind>>> NetworkInformationMonitor::checkConnectivity()
{
    if (!m_info)
        co_return std::nullopt;
    co_return kindsFor(m_info->reachability(), m_info->transportMedium());
}

bool NetworkInformationMonitor::watch()
{
    if (!m_info)
        return false;
    // Connecting a second time would make report run twice for each change.
    if (m_watching)
        return true;
    m_watching = true;
    // A change of network may move both at once; each reports the whole state, and the
    // listener's debounce makes one hand-off of them.
    connect(m_info, &QNetworkInformation::reachabilityChanged, this, &NetworkInformationMonitor::report);
    connect(m_info, &QNetworkInformation::transportMediumChanged, this, &NetworkInformationMonitor::report);
    return true;
}

void NetworkInformationMonitor::report()
{
    // While the reachability is unknown nothing is emitted, so listeners keep the last state they
    // were given. m_info is not null here, as only watch connects this slot, after its own check.
    if (const std::optional<QList<ConnectivityKind>> kinds = kindsFor(m_info->reachability(), m_info->transportMedium()))
        Q_EMIT connectivityChanged(*kinds);
}

std::shared_ptr<ConnectivityMonitor> ConnectivityMonitor::platformDefault()
{
    return std::make_shared<NetworkInformationMonitor>();
}

} // namespace quorvex
