/*
 * Supplies the web addresses, default conference PINs and version strings the program is built
 * with. The page addresses are made from serviceUrl(), so an override through the environment
 * moves them all together. The versions are process-wide and hold the build's value until
 * setVersions() replaces them.
 */
#include "config/app_config.h"

#include <QString>

namespace quorvex {

namespace {

QUrl withPath(const char* path)
{
    QUrl url = AppConfig::serviceUrl();
    // Replaces the whole path, so a path within the service URL itself does not carry over to the
    // page addresses.
    url.setPath(QString::fromLatin1(path));
    return url;
}

QString g_appVersion = QStringLiteral(QUORVEX_APP_VERSION);
QString g_sipUserAgentVersion = QStringLiteral(QUORVEX_APP_VERSION);

} // namespace

QUrl AppConfig::serviceUrl()
{
    // Read each time: tests point one process at several fake services.
    const QByteArray fromEnv = qgetenv("QUORVEX_SERVICE_URL").trimmed();
    QString text = fromEnv.isEmpty() ? QStringLiteral(QUORVEX_DEFAULT_SERVICE_URL) : QString::fromUtf8(fromEnv);
    // Takes off every trailing slash: a value ending in "//" loses both.
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return QUrl(text);
}

QUrl AppConfig::webAppUrl() { return serviceUrl(); }
QUrl AppConfig::termsUrl() { return withPath("/terms"); }
QUrl AppConfig::privacyUrl() { return withPath("/privacy"); }
QUrl AppConfig::supportUrl() { return withPath("/support"); }

QString AppConfig::defaultConferenceMemberPin() { return QStringLiteral(QUORVEX_CONFERENCE_MEMBER_PIN); }
QString AppConfig::defaultConferenceModeratorPin() { return QStringLiteral(QUORVEX_CONFERENCE_MODERATOR_PIN); }

QString AppConfig::appVersion() { return g_appVersion; }
QString AppConfig::sipUserAgentVersion() { return g_sipUserAgentVersion; }

void AppConfig::setVersions(const QString& appVersion, const QString& sipUserAgentVersion)
{
    g_appVersion = appVersion;
    g_sipUserAgentVersion = sipUserAgentVersion;
}

} // namespace quorvex
