/*
 * Keeps the softphone settings and the active account id in the preferences, and the account list
 * as one JSON text in the secure store. load() fills its result in stages and returns what it has
 * at the first failure it detects, so the later parts keep their defaults. The two save operations
 * are independent, and the failures detected here go to the debug log instead of the caller.
 */
#include "services/softphone_profile_store.h"

#include "services/preferences.h"
#include "services/secure_store.h"

#include <QLoggingCategory>

namespace quorvex {

namespace {

Q_LOGGING_CATEGORY(lcProfiles, "quorvex.profiles")

const QString kSettingsKey = QStringLiteral("quorvex_softphone_settings");
const QString kProfilesKey = QStringLiteral("quorvex_sip_profiles");
const QString kActiveIdKey = QStringLiteral("quorvex_active_sip_profile_id");

// QSettings reports the first error it met, so an earlier failed access also makes this false.
bool usable(const QSettings& prefs) { return prefs.status() == QSettings::NoError; }

// One line per failure the store swallows: the operation and why, never a value.
void logFailure(const char* operation, const QString& reason)
{
    qCDebug(lcProfiles).noquote() << QStringLiteral("SoftphoneProfileStore.%1 failed: %2")
                                         .arg(QLatin1String(operation), reason);
}

const QString kPreferencesUnusable = QStringLiteral("the preferences store cannot be read or written");

} // namespace

QCoro::Task<SoftphoneProfileData> SoftphoneProfileStore::load()
{
    SoftphoneProfileData data;
    QSettings& prefs = Preferences::store();
    if (!usable(prefs)) {
        logFailure("load", kPreferencesUnusable);
        co_return data;
    }

    // An absent key reads as an empty string, which skips the parsing and leaves the default
    // settings without logging a failure.
    const QString settingsText = prefs.value(kSettingsKey).toString();
    if (!settingsText.isEmpty()) {
        const std::optional<Json> parsed = json::parse(settingsText.toUtf8());
        if (!parsed) {
            logFailure("load", QStringLiteral("the stored settings are not JSON"));
            co_return data; // malformed: the rest keeps its defaults
        }
        // Valid JSON of another type, such as a list, is passed over and loading goes on to the
        // accounts; only malformed text ends it.
        if (parsed->is_object())
            data.settings = SoftphoneSettings::fromJson(*parsed);
    }

    const std::optional<QString> profilesText = co_await SecureStore::read(kProfilesKey);
    if (profilesText && !profilesText->isEmpty()) {
        const std::optional<Json> parsed = json::parse(profilesText->toUtf8());
        if (!parsed) {
            logFailure("load", QStringLiteral("the stored accounts are not JSON"));
            co_return data;
        }
        if (parsed->is_array()) {
            for (const Json& item : *parsed) {
                // An item that is not an object is skipped without giving up the rest: [5, {…}]
                // still yields the second entry if it isn't primary.
                if (!item.is_object())
                    continue;
                SipAccountProfile profile = SipAccountProfile::fromJson(item);
                // The primary account is built from the signed-in user, never stored.
                if (!profile.isPrimaryWorkspace)
                    data.profiles.append(profile);
            }
        }
    }

    QSettings& after = Preferences::store(); // looked up again after the wait
    // Without the key the id stays unset, which differs from a stored empty id.
    if (after.contains(kActiveIdKey))
        data.activeProfileId = after.value(kActiveIdKey).toString();
    co_return data;
}

QCoro::Task<void> SoftphoneProfileStore::saveSettings(SoftphoneSettings settings)
{
    QSettings& prefs = Preferences::store();
    prefs.setValue(kSettingsKey, QString::fromUtf8(json::dump(settings.toJson())));
    // QSettings may delay its writes, so the sync has to come before the status check for a write
    // error to show there.
    Preferences::sync();
    if (!usable(prefs))
        logFailure("saveSettings", kPreferencesUnusable);
    co_return;
}

QCoro::Task<void> SoftphoneProfileStore::saveProfiles(QList<SipAccountProfile> profiles,
                                                      std::optional<QString> activeProfileId)
{
    QSettings& prefs = Preferences::store();
    // Checked before anything is written, so an unusable preferences store leaves the stored
    // accounts as they were.
    if (!usable(prefs)) {
        logFailure("saveProfiles", kPreferencesUnusable);
        co_return;
    }
    Json list = Json::array();
    for (const SipAccountProfile& profile : profiles)
        list.push_back(profile.toJson());
    const QString text = QString::fromUtf8(json::dump(list));
    // The whole list replaces the stored one. The active id follows only after this wait, so it
    // isn't changed before the accounts' write has finished.
    co_await SecureStore::write(kProfilesKey, text);
    QSettings& after = Preferences::store(); // looked up again after the wait
    // No active account removes the key, so the next load() finds no id instead of an old one.
    if (activeProfileId)
        after.setValue(kActiveIdKey, *activeProfileId);
    else
        after.remove(kActiveIdKey);
    Preferences::sync();
    if (!usable(after))
        logFailure("saveProfiles", kPreferencesUnusable);
}

} // namespace quorvex
