/*
 * Builds the wording the screens show for a WebSocket address, parsing its scheme and port afresh
 * on each call and keeping no state. The longer texts test for wss on 443 first, then for wss on
 * another port, and leave the rest to the plain wording. That order matters, because the second
 * test also holds for the first case.
 */
#include "controller/sip_link_text.h"

#include <QUrl>

namespace quorvex {

namespace {

QString schemeOf(const QString& url) { return QUrl(url.trimmed()).scheme().toLower(); }

int portOf(const QString& url)
{
    const QUrl parsed(url.trimmed());
    const bool secure = parsed.scheme().compare(QLatin1String("wss"), Qt::CaseInsensitive) == 0;
    return parsed.port(secure ? 443 : 80);
}

} // namespace

bool SipLinkText::isSecure(const QString& url) { return schemeOf(url) == QLatin1String("wss"); }

bool SipLinkText::isUsualSecure(const QString& url) { return isSecure(url) && portOf(url) == 443; }

QString SipLinkText::transport(const QString& url)
{
    return (isSecure(url) ? QStringLiteral("WSS :") : QStringLiteral("WS :")) + QString::number(portOf(url));
}

QString SipLinkText::bannerLine(const QString& url) { return QStringLiteral("INCOMING SIP CALL • ") + transport(url); }

QString SipLinkText::summaryHead(const QString& url)
{
    if (isUsualSecure(url))
        return QStringLiteral("TLS WSS");
    if (isSecure(url))
        return QStringLiteral("TLS ") + transport(url);
    return QStringLiteral("Unencrypted ") + transport(url);
}

QString SipLinkText::signalingLine(const QString& url, bool settings)
{
    if (isUsualSecure(url))
        return settings ? QStringLiteral("• Signaling: SIP over WSS (TLS 1.3 encrypted)")
                        : QStringLiteral("• Signaling: SIP over WSS (TLS 1.3)");
    // Off port 443 the text names the port and TLS, but no TLS version.
    if (isSecure(url))
        return QStringLiteral("• Signaling: SIP over ") + transport(url)
            + (settings ? QStringLiteral(" (TLS encrypted)") : QStringLiteral(" (TLS)"));
    return QStringLiteral("• Signaling: SIP over ") + transport(url) + QStringLiteral(" (not encrypted)");
}

QString SipLinkText::splashCallsSubtitle(const QString& url)
{
    if (isUsualSecure(url))
        return QStringLiteral("Encrypted WSS :443 · DTLS-SRTP & TURN Relay");
    if (isSecure(url))
        return QStringLiteral("Encrypted ") + transport(url) + QStringLiteral(" · DTLS-SRTP & TURN Relay");
    return transport(url) + QStringLiteral(" · DTLS-SRTP & TURN Relay");
}

QString SipLinkText::splashLockLine(const QString& url)
{
    if (isUsualSecure(url))
        return QStringLiteral("Encrypted calls (TLS 1.3 + SRTP)");
    if (isSecure(url))
        return QStringLiteral("Encrypted calls (TLS + SRTP)");
    // On a plain link only the media is called encrypted, since the signalling is not.
    return QStringLiteral("Encrypted call media (SRTP)");
}

} // namespace quorvex
