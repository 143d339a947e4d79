#include "main/app_entry.h"

#include "config/app_config.h"
#include "controller/api_service.h"
#include "main/deep_link_service.h"
#include "platform/app_links.h"
#include "controller/calls_state.h"
#include "platform/desktop_channel_handler.h"
#include "platform/memory_release.h"
#include "services/media_module.h"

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
    // The call media (its module, GStreamer's start and, on a fresh profile, its plugin
    // scan) comes up once someone is signed in and the splash has given way: it never
    // competes with the splash for the processor, and the sign-in screen does without it.
    // Whatever the splash drew is handed back once it is gone.
    if (m_controller) {
        connect(m_controller, &QuorvexController::changed, this, &AppEntry::startMediaWhenSignedIn);
        startMediaWhenSignedIn();
        connect(m_controller->call(), &CallState::activeCallChanged, this, &AppEntry::onCallChanged);
        connect(m_controller->call(), &CallState::callConnectedChanged, this, &AppEntry::onCallChanged);
    } else {
        MediaModule::prepare();
    }
    if (QObject* splash = m_engine->rootObjects().constFirst()->findChild<QObject*>(QStringLiteral("startupLoader")))
        connect(splash, &QObject::destroyed, this, &AppEntry::releaseAfterFrame);
    if (m_links) {
        // A later start of the program asked for this one.
        connect(m_links, &AppLinks::activationRequested, this, [] { DesktopChannelHandler::raiseWindows(); });
    }
    return true;
}

void AppEntry::startMediaWhenSignedIn()
{
    if (m_mediaStarted || !m_controller || m_controller->booting() || !m_controller->user())
        return;
    m_mediaStarted = true;
    MediaModule::prepare();
}

void AppEntry::onCallChanged()
{
    // A call's media, its pictures and its overlay are gone once it has ended; once it is
    // connected, what setting it up took (the offer and answer, the connectivity checks,
    // the secure handshake, the media elements made on the way) has been let go, and the
    // streaming threads' heaps hold it until handed back.
    if (m_controller && (!m_controller->call()->activeCall() || m_controller->call()->callConnected()))
        releaseAfterFrame();
}

void AppEntry::releaseAfterFrame()
{
    QQuickWindow* shown = window();
    if (!shown) {
        releaseFreeMemory();
        return;
    }
    // The scene graph lets go of textures and glyph caches no item uses any more; what they
    // held is freed with the next frame, after which the heap hands it back.
    shown->releaseResources();
    if (!m_releasePending) {
        m_releasePending = true;
        connect(shown, &QQuickWindow::afterFrameEnd, this, [this] {
            m_releasePending = false;
            releaseFreeMemory();
        }, Qt::SingleShotConnection);
        shown->update();
    }
}

QQuickWindow* AppEntry::window() const
{
    if (!m_engine || m_engine->rootObjects().isEmpty())
        return nullptr;
    return qobject_cast<QQuickWindow*>(m_engine->rootObjects().constFirst());
}

} // namespace quorvex
