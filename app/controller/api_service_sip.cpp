// SIP registration, the custom SIP accounts, the softphone settings and the push device.

#include "controller/api_service.h"

#include "controller/admin_area.h"
#include "controller/sip_link_text.h"

#include "config/app_config.h"
#include "services/sip_engine.h"
#include "services/softphone_profile_store.h"
#include "services/voip_push_service.h"

#include <QDateTime>
#include <QSysInfo>

namespace quorvex {

using namespace std::chrono_literals;

namespace {

// Registration searches only the custom accounts for the active id, so this id finds no match
// there and leads on to the workspace branch. An import that arrives with this id is given another
// one.
const QString kPrimaryProfileId = QStringLiteral("primary_workspace");

bool isSecureWss(const QString& url) { return url.trimmed().toLower().startsWith(QLatin1String("wss://")); }

// The operating system's name as the push service knows it.
QString platformName()
{
#if defined(Q_OS_MACOS)
    // Fixed here because `kernelType()` answers "darwin" on macOS, which is the kernel's name and
    // not the system's.
    return QStringLiteral("macos");
#else
    // Gives "linux" or "winnt", for example, as one lower-case word.
    return QSysInfo::kernelType().toLower();
#endif
}

} // namespace

// Fills in the registration callback only; the call callbacks come from `bindCallCallbacks`. The
// lambda holds a guarded pointer because the engine may report at a moment when the controller is
// already gone.
void QuorvexController::bindSipCallbacks(SipEngineCallbacks& callbacks)
{
    QPointer<QuorvexController> self(this);
    callbacks.onRegistrationChanged = [self](SipRegStatus status, std::optional<QString> message) {
        if (self)
            self->_handleSipRegistrationChanged(status, std::move(message));
    };
}

// Start-up waits for this before it restores the session, so the accounts are in place by then. It
// sends no notification itself: `initialize` notifies every area at its end. The number of the
// active account is not set here; registration takes it from the account.
QCoro::Task<void> QuorvexController::loadSoftphoneProfiles()
{
    QPointer<QuorvexController> self(this);
    const SoftphoneProfileData data = co_await m_profileStore->load();
    if (!self)
        co_return;
    m_sip.softphoneSettings = data.settings;
    m_sip.customSipProfiles = data.profiles;
    m_sip.activeSipProfileId = data.activeProfileId;
}

void QuorvexController::disconnectSip()
{
    // Not awaited: the call is hung up, then the engine unregisters and closes.
    m_sipEngine->hangup();
    m_sipEngine->disconnect();
}

// ---- the accounts ----

QString QuorvexController::sipStatusName() const { return sipRegStatusName(m_sip.sipStatus).section(QLatin1Char('.'), 1); }

// Takes only host and port from the service address and drops its path. With "wss" and a base on
// port 8443 the result is wss, the host, ":8443" and "/sip-ws".
QString QuorvexController::defaultSipWssUrl(const QString& scheme) const
{
    const QUrl base(m_core.baseUrl);
    QString host = base.host(QUrl::FullyEncoded);
    // `QUrl::host` returns an IPv6 address without its brackets, and a colon in the host can only
    // come from one. Without the brackets a port added below would read as part of the address.
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    QString url = scheme + QStringLiteral("://") + host;
    // -1 means the base names no port; the scheme's own default then applies.
    if (base.port() != -1)
        url += QLatin1Char(':') + QString::number(base.port());
    return url + QStringLiteral("/sip-ws");
}

// Returns a copy, so the caller may keep it across a wait while the admin list is reloaded.
// Nothing is returned when the number is not in the list, and callers then fall back to the user's
// own data or a default.
std::optional<PbxExtension> QuorvexController::tenantExtension(const QString& number) const
{
    for (const PbxExtension& extension : m_admin->extensions()) {
        if (extension.extensionNumber == number)
            return extension;
    }
    return std::nullopt;
}

// Built anew at every call from the session, the registered number and the tenant's extension
// list, so it follows them without being stored. Where the list has a value it wins over the
// user's own; an empty value in the list counts as missing.
SipAccountProfile QuorvexController::_buildPrimaryWorkspaceProfile() const
{
    const AuthUser* user = m_session.user ? &*m_session.user : nullptr;
    std::optional<PbxExtension> extension;
    if (!m_sip.registeredExtension.isEmpty())
        extension = tenantExtension(m_sip.registeredExtension);

    SipAccountProfile profile;
    profile.id = kPrimaryProfileId;
    const QString tenant = user ? user->tenantName : QString();
    profile.label = (tenant.isEmpty() ? QStringLiteral("Quorvex") : tenant) + QStringLiteral(" (Primary)");
    // Registration does not read this profile. It works out its own address and falls back to wss
    // there, even when the base is plain http.
    const bool plainHttp = QUrl(m_core.baseUrl).scheme() == QLatin1String("http");
    profile.wssUrl = defaultSipWssUrl(plainHttp ? QStringLiteral("ws") : QStringLiteral("wss"));
    profile.domain = extension && !extension->domain.isEmpty() ? extension->domain : serviceHost();
    profile.extensionNumber = m_sip.registeredExtension;
    if (extension && !extension->sipPassword.isEmpty())
        profile.password = extension->sipPassword;
    else if (user)
        profile.password = user->sipPassword;
    if (extension && !extension->callerIdName.isEmpty())
        profile.displayName = extension->callerIdName;
    else if (user)
        profile.displayName = user->name;
    profile.isPrimaryWorkspace = true;
    return profile;
}

// The order matters: the workspace account stands first when someone is signed in, and
// `activeSipProfile` falls back to the first entry.
QList<SipAccountProfile> QuorvexController::sipProfiles() const
{
    QList<SipAccountProfile> profiles;
    if (m_session.user)
        profiles.append(_buildPrimaryWorkspaceProfile());
    profiles.append(m_sip.customSipProfiles);
    return profiles;
}

// An active id that matches nothing is not an error: the first account answers for it, which is
// the workspace account when signed in and otherwise the first custom one. The result is empty
// only when nobody is signed in and no custom account exists.
std::optional<SipAccountProfile> QuorvexController::activeSipProfile() const
{
    const QList<SipAccountProfile> profiles = sipProfiles();
    if (profiles.isEmpty())
        return std::nullopt;
    if (m_sip.activeSipProfileId) {
        for (const SipAccountProfile& p : profiles)
            if (p.id == *m_sip.activeSipProfileId)
                return p;
    }
    return profiles.first();
}

// Gives an empty text when there is no account to export.
QString QuorvexController::exportActiveSipProvisioningUri() const
{
    const std::optional<SipAccountProfile> active = activeSipProfile();
    return active ? active->toProvisionUri() : QString();
}

// Saves the list and the active id as they stand at the call, so callers change both in memory
// first.
QCoro::Task<void> QuorvexController::_persistSipProfiles()
{
    co_await m_profileStore->saveProfiles(m_sip.customSipProfiles, m_sip.activeSipProfileId);
}

// Replaces the account with the same id or appends a new one. Memory changes first, then the
// store, then the views hear of it. With `activate` a registration starts last, and the caller
// resumes without knowing its outcome.
QCoro::Task<void> QuorvexController::addOrUpdateSipProfile(SipAccountProfile profile, bool activate)
{
    // The workspace account is rebuilt from the session each time; a stored copy would go stale
    // and appear beside the built one.
    if (profile.isPrimaryWorkspace)
        co_return;
    QPointer<QuorvexController> self(this);
    QList<SipAccountProfile> profiles = m_sip.customSipProfiles;
    auto same = std::find_if(profiles.begin(), profiles.end(), [&](const SipAccountProfile& p) { return p.id == profile.id; });
    if (same != profiles.end())
        *same = profile;
    else
        profiles.append(profile);
    m_sip.customSipProfiles = profiles;
    // Id and number change together and before the save is awaited, so a registration that starts
    // during the save already sees the new account.
    if (activate) {
        m_sip.activeSipProfileId = profile.id;
        m_sip.registeredExtension = profile.extensionNumber;
    }
    co_await _persistSipProfiles();
    if (!self)
        co_return;
    notify(Area::Sip);
    if (activate)
        _registerActiveSipExtension(); // not awaited
}

// An id that is not in the list leaves the list as it was, but the save and the new registration
// still happen. The same holds when the deleted account was not the active one.
QCoro::Task<void> QuorvexController::deleteSipProfile(QString id)
{
    QPointer<QuorvexController> self(this);
    QList<SipAccountProfile> profiles;
    for (const SipAccountProfile& p : std::as_const(m_sip.customSipProfiles))
        if (p.id != id)
            profiles.append(p);
    m_sip.customSipProfiles = profiles;
    // The extension number stays: the primary workspace account takes it over.
    if (m_sip.activeSipProfileId == id)
        m_sip.activeSipProfileId = kPrimaryProfileId;
    co_await _persistSipProfiles();
    if (!self)
        co_return;
    notify(Area::Sip);
    _registerActiveSipExtension(); // not awaited
}

// Makes the account with this id the active one, stores the choice and starts a registration with
// it.
QCoro::Task<void> QuorvexController::activateSipProfile(QString id)
{
    QPointer<QuorvexController> self(this);
    // Must be set before the next step, since `activeSipProfile` looks it up. For the workspace id
    // the profile found carries the number already registered, so the number stays as it is.
    m_sip.activeSipProfileId = id;
    if (const std::optional<SipAccountProfile> active = activeSipProfile())
        m_sip.registeredExtension = active->extensionNumber;
    co_await _persistSipProfiles();
    if (!self)
        co_return;
    notify(Area::Sip);
    _registerActiveSipExtension(); // not awaited
}

// Returns nothing, and changes nothing, when the text cannot be parsed or its address is not wss.
// Otherwise the account is saved and made active, and the result is the account as stored, perhaps
// under a new id. The result says nothing about whether registration succeeded.
QCoro::Task<std::optional<SipAccountProfile>> QuorvexController::importSipProvisioningPayload(QString text)
{
    std::optional<SipAccountProfile> parsed = SipAccountProfile::tryParseProvisionPayload(text);
    if (!parsed || !isSecureWss(parsed->wssUrl))
        co_return std::nullopt;
    // An import is always one of the user's own accounts: the workspace account is built,
    // never stored, and an id already in use would overwrite another account.
    SipAccountProfile profile = *parsed;
    profile.isPrimaryWorkspace = false;
    // The workspace id has to be tested by itself because that account is not in the custom list.
    const auto taken = [this](const QString& id) {
        if (id == kPrimaryProfileId)
            return true;
        return std::any_of(m_sip.customSipProfiles.cbegin(), m_sip.customSipProfiles.cend(),
                           [&](const SipAccountProfile& p) { return p.id == id; });
    };
    // The replacement id joins the time in milliseconds and the extension number. Extension 101 at
    // millisecond 5000 gives "sip_5000_101"; while that is taken, "sip_5000_101_2", then "_3" and
    // so on. The list is finite, so the loop ends.
    if (taken(profile.id)) {
        const QString base = QStringLiteral("sip_%1_").arg(QDateTime::currentMSecsSinceEpoch()) + profile.extensionNumber;
        profile.id = base;
        for (int n = 2; taken(profile.id); ++n)
            profile.id = base + QLatin1Char('_') + QString::number(n);
    }
    co_await addOrUpdateSipProfile(profile, true);
    co_return profile;
}

// Switches to the workspace account under the given number. With the workspace id active no custom
// account matches, so the number alone decides what is registered. An empty number ends in the "No
// extension assigned yet" failure.
void QuorvexController::setRegisteredExtension(const QString& extension)
{
    m_sip.registeredExtension = extension;
    m_sip.activeSipProfileId = kPrimaryProfileId; // not stored
    notify(Area::Sip);
    _registerActiveSipExtension(); // not awaited
}

// Clears the last error first, so an old message does not stand beside the new attempt. The wait
// ends when the engine's connect step returns; the status itself arrives by callback.
QCoro::Task<void> QuorvexController::reconnectSip()
{
    m_startup.lastActionError.reset();
    notify({Area::Sip, Area::Startup});
    co_await _registerActiveSipExtension();
}

// ---- registration ----

void QuorvexController::failSipRegistration(const QString& cause)
{
    // For failures found before the engine is asked. They go into the same two fields as the
    // engine's own reports, so the views need only one source.
    m_sip.sipStatus = SipRegStatus::failed;
    m_sip.sipStatusCause = cause;
    notify(Area::Sip);
}

// Builds the engine's configuration by one of two routes: an active custom account brings its own
// address and password, while a workspace number gets them from the server, the tenant list or the
// session. Both routes then fetch the ICE servers and hand over to the engine. A failure on the
// way sets the status and returns without touching the engine.
QCoro::Task<void> QuorvexController::_registerActiveSipExtension()
{
    if (!m_session.user)
        co_return;
    QPointer<QuorvexController> self(this);
    // After each wait: still this user's session, and no later registration began meanwhile.
    const quint64 round = ++m_sip.registrationRound;
    const quint64 generation = m_core.sessionGeneration;
    const QString userId = m_session.user->id;
    // If this call took round 4 and another took round 5 while this one waited, 4 no longer equals
    // 5 and this one stops, so only the later call reaches the engine. The guarded pointer is
    // tested first, because the other tests read members of the controller.
    const auto stillCurrent = [this, self, round, generation, userId] {
        return self && m_sip.registrationRound == round && m_core.sessionGeneration == generation && m_session.user
            && m_session.user->id == userId;
    };

    SipRegistrationConfig config;
    config.settings = m_sip.softphoneSettings;

    std::optional<SipAccountProfile> custom;
    // No match, as with the workspace id, leaves `custom` empty and sends the code to the
    // workspace branch.
    if (m_sip.activeSipProfileId) {
        for (const SipAccountProfile& p : std::as_const(m_sip.customSipProfiles))
            if (p.id == *m_sip.activeSipProfileId) {
                custom = p;
                break;
            }
    }

    if (custom) {
        // Loading the stored accounts sets the active id but not the number, so it is taken over
        // here. The push registration later sends this number.
        m_sip.registeredExtension = custom->extensionNumber;
        // Import checks the address, but `addOrUpdateSipProfile` and loading from the store do
        // not, so it is tested again before use.
        if (!isSecureWss(custom->wssUrl)) {
            failSipRegistration(QStringLiteral("Use a secure wss:// address for ") + custom->label);
            co_return;
        }
        if (custom->password.isEmpty()) {
            failSipRegistration(QStringLiteral("Missing SIP secret for ") + custom->label);
            co_return;
        }
        config.displayName = custom->displayName.isEmpty() ? QStringLiteral("Ext ") + custom->extensionNumber
                                                           : custom->displayName;
        config.domain = custom->domain;
        config.extension = custom->extensionNumber;
        config.password = custom->password;
        config.wssUrl = custom->wssUrl; // as stored
    } else if (!m_sip.registeredExtension.isEmpty()) {
        const QString extensionNumber = m_sip.registeredExtension;
        // User and extension are copied because the session and the admin list may change while
        // the credentials are fetched.
        const AuthUser user = *m_session.user;
        const std::optional<PbxExtension> extension = tenantExtension(extensionNumber);
        const bool ownExtension = extensionNumber == user.extensionNumber;
        std::optional<OwnSipCredentials> own;
        // The server is asked only for the signed-in user's own number. A different number depends
        // on the password in the tenant list.
        if (ownExtension) {
            std::optional<OwnSipCredentials> fetched = co_await _fetchOwnSipCredentials();
            if (!stillCurrent())
                co_return;
            own = std::move(fetched);
        }

        // The server's answer comes first, then the tenant list, then the password held in the
        // session. The last belongs to the user's own number and is used for no other: user 101
        // registering as 102, with no password for 102 in the list, ends in the failure below.
        QString password;
        if (own && !own->password.isEmpty())
            password = own->password;
        else if (extension && !extension->sipPassword.isEmpty())
            password = extension->sipPassword;
        else if (ownExtension)
            password = user.sipPassword;
        if (password.isEmpty()) {
            failSipRegistration(QStringLiteral("SIP credentials unavailable for Ext ") + extensionNumber);
            co_return;
        }
        // Address, domain and password fall back separately, so an answer with a password but no
        // address still works with the default address. That default asks for wss whatever the
        // scheme of the base.
        if (own && !own->wssUrl.isEmpty())
            config.wssUrl = own->wssUrl;
        else
            config.wssUrl = defaultSipWssUrl(QStringLiteral("wss"));
        if (own && !own->domain.isEmpty())
            config.domain = own->domain;
        else if (extension && !extension->domain.isEmpty())
            config.domain = extension->domain;
        else
            config.domain = serviceHost();
        if (extension && !extension->callerIdName.isEmpty())
            config.displayName = extension->callerIdName;
        else
            config.displayName = QStringLiteral("Ext ") + extensionNumber;
        config.extension = extensionNumber;
        config.password = password;
    } else {
        failSipRegistration(QStringLiteral("No extension assigned yet — ask your administrator."));
        co_return;
    }

    // Done for custom accounts too. A failed fetch does not stop the registration, because the
    // earlier server list stays in place.
    co_await _fetchIceConfig();
    if (!stillCurrent())
        co_return;
    config.iceServers = m_sip.iceServers;
    // What the screens say of the connection follows the address registered with.
    if (m_sip.signalingUrl != config.wssUrl) {
        m_sip.signalingUrl = config.wssUrl;
        notify(Area::Sip);
    }
    // Progress and the outcome come back through `_handleSipRegistrationChanged`.
    co_await m_sipEngine->connectAndRegister(std::move(config));
}

// Returns nothing when the reply holds no usable object. Single fields may still come back empty,
// and the caller tests each of them before use.
QCoro::Task<std::optional<QuorvexController::OwnSipCredentials>> QuorvexController::_fetchOwnSipCredentials()
{
    const rest::Operation operation = op("_fetchOwnSipCredentials", 6s);
    const rest::Reply reply = co_await rest::send(restSession(), "GET", serviceUrl(QStringLiteral("/api/mobile/me/sip-credentials")),
                                                  operation);
    const std::optional<Json> body = rest::readObject(reply, operation);
    if (!body)
        co_return std::nullopt;
    // The fields may sit inside "sip" or, when that is absent or null, directly in the answer. A
    // "sip" of another type, such as a text, rejects the whole answer.
    const Json* sip = json::get(*body, "sip");
    const Json* section = nullptr;
    if (!sip || sip->is_null())
        section = &*body;
    else if (sip->is_object())
        section = sip;
    else
        co_return std::nullopt;

    OwnSipCredentials credentials;
    credentials.password = textAt(*section, "password");
    credentials.domain = textAt(*section, "domain");
    // Read from the top level even when the other fields came from "sip". Only the first address
    // is used; if it yields no text, the address stays empty and the caller takes the default.
    const Json* urls = json::get(*body, "wss_urls");
    if (urls && urls->is_array() && !urls->empty())
        credentials.wssUrl = asOptStr(&urls->front()).value_or(QString());
    co_return credentials;
}

// Replaces the server list as a whole and never merges it with the old one. It reports no failure:
// each early return simply leaves the list as it was.
QCoro::Task<void> QuorvexController::_fetchIceConfig()
{
    if (!m_session.user)
        co_return;
    const rest::Operation operation = op("_fetchIceConfig", 5s);
    const rest::Reply reply = co_await rest::send(restSession(), "GET", serviceUrl(QStringLiteral("/api/webrtc/ice-config")),
                                                  operation);
    const std::optional<Json> body = rest::readObject(reply, operation);
    if (!body)
        co_return;
    const Json* servers = json::get(*body, "iceServers");
    // A value that is present but not a list stops here. An absent one goes on, yields no entries
    // and so keeps the old list as well.
    if (servers && !servers->is_array())
        co_return;

    QList<sip::SipIceServer> entries;
    if (servers) {
        for (const Json& server : *servers) {
            if (!server.is_object())
                continue;
            // Read once for each server and given to every address it lists.
            const std::optional<QString> username = asOptStr(json::get(server, "username"));
            const std::optional<QString> credential = asOptStr(json::get(server, "credential"));
            QStringList urls;
            // The field may hold one address or a list of them; both forms end up in the same
            // list.
            if (const Json* value = json::get(server, "urls")) {
                if (value->is_array()) {
                    for (const Json& url : *value)
                        urls << json::textForm(url);
                } else {
                    urls << json::textForm(*value);
                }
            }
            for (const QString& url : std::as_const(urls)) {
                if (url.isEmpty())
                    continue;
                // One entry is made per address: a server with two addresses and one username
                // gives two entries that both carry that username. Empty values are left out
                // instead of being sent as empty fields.
                sip::SipIceServer entry{{QStringLiteral("urls"), url}};
                if (username && !username->isEmpty())
                    entry.insert(QStringLiteral("username"), *username);
                if (credential && !credential->isEmpty())
                    entry.insert(QStringLiteral("credential"), *credential);
                entries.append(entry);
            }
        }
    }
    // Nothing usable keeps what we had: the defaults or the last list.
    if (!entries.isEmpty())
        m_sip.iceServers = entries;
}

// The engine's reports arrive here through `bindSipCallbacks`. A report without a message clears
// the cause of an earlier failure.
void QuorvexController::_handleSipRegistrationChanged(SipRegStatus status, std::optional<QString> message)
{
    m_sip.sipStatus = status;
    m_sip.sipStatusCause = std::move(message);
    // Runs at every report of success, not only the first, so the push service also learns of a
    // changed extension number.
    if (status == SipRegStatus::registered)
        _registerMobilePushDevice(); // not awaited
    notify(Area::Sip);
}

// ---- the wake of a VoIP push ----

void QuorvexController::startPendingSipWake()
{
    // The other half of `_wakeSip`: it starts the registration for a push that came while nobody
    // was signed in. Call it once the session has its user; without one the registration returns
    // at once and the wake is used up.
    if (!m_sip.pendingSipWake)
        return;
    // Cleared before the start, so one remembered wake leads to one registration.
    m_sip.pendingSipWake = false;
    _registerActiveSipExtension(); // not awaited
}

// Forgets a remembered wake without registering.
void QuorvexController::clearPendingSipWake() { m_sip.pendingSipWake = false; }

// Chooses the lightest step that makes the line reachable: remember the wake, do nothing,
// reconnect, or register from the start.
QCoro::Task<void> QuorvexController::_wakeSip()
{
    if (!m_session.user) {
        m_sip.pendingSipWake = true;
        co_return;
    }
    // A call in progress is left alone; renewing the connection could disturb it.
    if (m_sipEngine->hasPrimaryCall())
        co_return;
    // A registration is taken at its word only while the application is in the foreground. In any
    // other state the connection is renewed even if the engine reports it as registered.
    if (m_lock.lifecycleState == AppLifecycleState::resumed && m_sipEngine->isRegistered())
        co_return;
    // `reconnect` repeats an earlier connection. Where none is remembered or wanted, the
    // configuration has to be built anew.
    if (!m_sipEngine->reconnectWanted() || !m_sipEngine->lastConnectParams())
        co_await _registerActiveSipExtension();
    else
        co_await m_sipEngine->reconnect(true);
}

// ---- softphone settings and the relay advice ----

QCoro::Task<void> QuorvexController::updateSoftphoneSettings(SoftphoneSettings settings)
{
    // The views change at once, before the save. The engine gets the settings only after the save,
    // and only if the controller still exists, since the engine goes with it.
    QPointer<QuorvexController> self(this);
    m_sip.softphoneSettings = settings;
    notify(Area::Sip);
    co_await m_profileStore->saveSettings(settings);
    if (!self)
        co_return;
    co_await m_sipEngine->updateSoftphoneSettings(settings);
}

QCoro::Task<void> QuorvexController::enableRecommendedTurnRelay()
{
    // Needs no notification of its own: `updateSoftphoneSettings` sends one before its first wait,
    // and by then the notice is already gone.
    m_sip.turnRelayNotice.reset();
    SoftphoneSettings::Changes relayOnly;
    relayOnly.turnRelayOnly = true;
    const SoftphoneSettings settings = m_sip.softphoneSettings.copyWith(relayOnly);
    co_await updateSoftphoneSettings(settings);
}

void QuorvexController::dismissTurnRelayNotice()
{
    // Without a notice nothing changes, so the views are not woken.
    if (!m_sip.turnRelayNotice)
        return;
    m_sip.turnRelayNotice.reset();
    notify(Area::Sip);
}

QString QuorvexController::activeSipSecuritySummary() const
{
    // The head follows the signalling address and the last part follows the relay setting; the
    // middle is fixed text.
    return SipLinkText::summaryHead(sipSignalingUrl()) + QStringLiteral(" • DTLS-SRTP • ")
        + (m_sip.softphoneSettings.turnRelayOnly ? QStringLiteral("TURN Privacy Relay") : QStringLiteral("STUN/TURN ICE"));
}

QString QuorvexController::sipSignalingUrl() const
{
    // Empty until a registration has got as far as the engine. Until then the address is derived
    // from the service address, with ws for a plain http base.
    if (!m_sip.signalingUrl.isEmpty())
        return m_sip.signalingUrl;
    const bool plainHttp = QUrl(m_core.baseUrl).scheme() == QLatin1String("http");
    return defaultSipWssUrl(plainHttp ? QStringLiteral("ws") : QStringLiteral("wss"));
}

// ---- the push device ----

bool QuorvexController::voipPushNativeAvailable() const { return m_voipPush->available(); }

// Tells the server which device belongs to the registered number. It runs after each successful
// registration and whenever the tokens change, and does nothing while nobody is signed in.
QCoro::Task<void> QuorvexController::_registerMobilePushDevice()
{
    if (!m_session.user)
        co_return;
    Json body = Json::object();
    body["platform"] = json::str(platformName());
    body["extension_number"] = json::str(m_sip.registeredExtension);
    const QMap<QString, QString> tokens = m_voipPush->registrationTokens();
    // Each token becomes a field of its own at the top level of the body. With no tokens the
    // request is still sent, without those fields.
    for (auto it = tokens.cbegin(); it != tokens.cend(); ++it)
        body[json::str(it.key())] = json::str(it.value());
    body["device_name"] = json::str(QStringLiteral("Quorvex ") + platformName().toUpper() + QStringLiteral(" Client"));
    body["app_version"] = json::str(AppConfig::appVersion());

    const rest::Operation operation = op("_registerMobilePushDevice", 5s);
    const rest::Reply reply = co_await rest::send(restSession(), "POST", serviceUrl(QStringLiteral("/api/mobile/push-token")),
                                                  operation, json::dump(body));
    // Without an answer the readiness keeps its last value. A dropped request is not logged as a
    // failure.
    if (!reply.reached()) {
        if (!reply.dropped)
            rest::logFailure(operation, reply.response);
        co_return; // nothing changes
    }
    const int status = reply.response.status;
    // Both halves are needed: status 200 without a native token gives false, and so does a token
    // with status 400.
    m_sip.pushReady = m_voipPush->hasNativeToken() && status < 400;
    if (status >= 400)
        qDebug().noquote() << QStringLiteral("push-token: ") + QString::number(status);
    notify(Area::Sip);
    if (m_sip.pushReady)
        sendPushHeartbeat(); // not awaited
}

// Starts the heartbeat without waiting and drops the text it returns; the flags still reach the
// views by notification.
void QuorvexController::startPushHeartbeat() { sendPushHeartbeat(); }

// Returns one line for the user. On failure that is a fixed message, and the flags keep their last
// values.
QCoro::Task<QString> QuorvexController::sendPushHeartbeat()
{
    const QString failed = QStringLiteral("Heartbeat failed — check gateway connectivity");
    Json body = Json::object();
    body["extension_number"] = json::str(m_sip.registeredExtension);
    const rest::Operation operation = op("sendPushHeartbeat", 5s);
    const rest::Reply reply = co_await rest::send(restSession(), "POST", serviceUrl(QStringLiteral("/api/mobile/push/heartbeat")),
                                                  operation, json::dump(body));
    const std::optional<Json> answer = rest::readObject(reply, operation);
    if (!answer)
        co_return failed;
    m_sip.apnsConfigured = isTrue(json::get(*answer, "apns_configured"));
    m_sip.fcmConfigured = isTrue(json::get(*answer, "fcm_configured"));
    m_sip.hasWakeableDevice = isTrue(json::get(*answer, "has_wakeable_device"));
    // Looser than the test after the device registration: a device the server can wake is enough,
    // even when this one has no token.
    m_sip.pushReady = m_sip.hasWakeableDevice || m_voipPush->hasNativeToken();
    notify(Area::Sip);
    const auto readyOrNot = [](bool on) { return on ? QStringLiteral("Ready") : QStringLiteral("Not Set"); };
    // For example "Socket Connected • Wakeable: Yes • APNs: Ready • FCM v1: Not Set".
    co_return QStringLiteral("Socket ")
        + (m_realtime.realtimeConnected ? QStringLiteral("Connected") : QStringLiteral("Reconnecting"))
        + QStringLiteral(" • Wakeable: ") + (m_sip.hasWakeableDevice ? QStringLiteral("Yes") : QStringLiteral("No"))
        + QStringLiteral(" • APNs: ") + readyOrNot(m_sip.apnsConfigured) + QStringLiteral(" • FCM v1: ")
        + readyOrNot(m_sip.fcmConfigured);
}

// ---- QML views ----

QVariant QuorvexController::sipStatusCauseValue() const
{
    // An absent value becomes an invalid QVariant, which QML sees as undefined, so a missing cause
    // differs from an empty one.
    return m_sip.sipStatusCause ? QVariant(*m_sip.sipStatusCause) : QVariant();
}

QVariant QuorvexController::activeSipProfileValue() const
{
    // Follows the fallback of `activeSipProfile`, so QML gets undefined only when there is no
    // account at all.
    const std::optional<SipAccountProfile> active = activeSipProfile();
    return active ? QVariant::fromValue(*active) : QVariant();
}

QVariant QuorvexController::turnRelayNoticeValue() const
{
    return m_sip.turnRelayNotice ? QVariant(*m_sip.turnRelayNotice) : QVariant();
}

} // namespace quorvex
