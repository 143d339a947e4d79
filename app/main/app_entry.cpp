#include "main/app_entry.h"

#include "config/app_config.h"
#include "controller/api_service.h"
#include "main/deep_link_service.h"
#include "platform/app_links.h"
#include "platform/desktop_channel_handler.h"
#include "services/webrtc_call_media.h"

#include <QCoreApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QUrl>

namespace quorvex {

AppEntry::AppEntry(QuorvexController* controller, AppLinks* links, QObject* parent)
    : QObject(parent)
    , m_controller(controller)
    , m_links(links)
{
}

AppEntry::~AppEntry()
{
    if (m_deepLinks)
        m_deepLinks->dispose();
    // The window goes before the controller it shows.
    m_engine.reset();
}

void AppEntry::applyVersion(const QString& version)
{
    if (!version.isEmpty())
        AppConfig::setVersions(version, version);
}

bool AppEntry::start()
{
    applyVersion(QCoreApplication::applicationVersion());
    // One locale, whatever the system's: English as used in the United States.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    // Not awaited: the splash stands while it runs.
    if (m_controller)
        m_controller->initialize();

    m_deepLinks = new DeepLinkService(m_controller, m_links, this);
    m_deepLinks->start();

    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    m_engine->setInitialProperties({{QStringLiteral("controller"), QVariant::fromValue(m_controller.data())}});
    m_engine->load(QUrl(QStringLiteral("qrc:/Quorvex/main/Main.qml")));
    if (m_engine->rootObjects().isEmpty())
        return false;
    // The media engine comes up once the window has drawn, so nothing slow stands before the
    // first frame; it is ready long before anyone can sign in and call.
    if (QQuickWindow* shown = window())
        connect(shown, &QQuickWindow::frameSwapped, this, [] { prepareCallMedia(); }, Qt::SingleShotConnection);
    else
        prepareCallMedia();
    if (m_links) {
        // A later start of the program asked for this one.
        connect(m_links, &AppLinks::activationRequested, this, [] { DesktopChannelHandler::raiseWindows(); });
    }
    return true;
}

QQuickWindow* AppEntry::window() const
{
    if (!m_engine || m_engine->rootObjects().isEmpty())
        return nullptr;
    return qobject_cast<QQuickWindow*>(m_engine->rootObjects().constFirst());
}

} // namespace quorvex
