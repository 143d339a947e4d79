#pragma once

#include <QUrl>

namespace quorvex {

// The compiled-in web addresses. The service URL is a build setting; the environment
// variable QUORVEX_SERVICE_URL overrides it at run time (the sample service and tests use it).
class AppConfig {
public:
    static QUrl serviceUrl();
    static QUrl webAppUrl();
    static QUrl termsUrl();
    static QUrl privacyUrl();
    static QUrl supportUrl();

    // The member and moderator PINs a new conference room starts with: four digits each, a
    // build setting (QUORVEX_CONFERENCE_MEMBER_PIN, QUORVEX_CONFERENCE_MODERATOR_PIN).
    static QString defaultConferenceMemberPin();
    static QString defaultConferenceModeratorPin();

    // The application version and the SIP user-agent version, set by the entry at start.
    static QString appVersion();
    static QString sipUserAgentVersion();
    static void setVersions(const QString& appVersion, const QString& sipUserAgentVersion);
};

} // namespace quorvex
