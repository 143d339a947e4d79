/*
 * Passes application links to the controller, first those the program was launched with, then
 * those that arrive while it runs. Without a link source, or when listening fails, it logs the
 * reason and stays unsubscribed.
 */
#include "main/deep_link_service.h"

#include "controller/api_service.h"
#include "platform/app_links.h"

#include <QDebug>

namespace quorvex {

DeepLinkService::DeepLinkService(QuorvexController* controller, AppLinks* links, QObject* parent)
    : QObject(parent)
    , m_controller(controller)
    , m_links(links)
{
}

DeepLinkService::~DeepLinkService() { dispose(); }

void DeepLinkService::start()
{
    if (!m_links) {
        qDebug().noquote() << "DeepLinkService: links unavailable (no link source)";
        return;
    }
    // Taken before listening begins, so launch links are delivered even if listening then fails.
    for (const QString& link : m_links->takeLaunchLinks())
        deliver(link);
    if (!m_links->listen()) {
        qDebug().noquote() << QStringLiteral("DeepLinkService: links unavailable (%1)").arg(m_links->errorString());
        return;
    }
    m_subscription = connect(m_links, &AppLinks::linkReceived, this, &DeepLinkService::deliver);
}

void DeepLinkService::dispose()
{
    if (m_subscription)
        disconnect(m_subscription);
    // Emptied so that the destructor's call after an explicit dispose finds nothing to disconnect.
    m_subscription = {};
}

void DeepLinkService::deliver(const QString& link)
{
    // The controller parses the link and ignores what it does not know.
    if (m_controller)
        m_controller->handleDeepLink(link);
}

} // namespace quorvex
