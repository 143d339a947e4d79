// Start-up: preference restore, the splash minimum, and the restore of a saved session.

#include "controller/controller_fixture.h"
#include "support/test_main.h"

#include <QSignalSpy>

#include <QElapsedTimer>

using namespace quorvex;
using namespace quorvex::testing;
using namespace std::chrono_literals;

// Runs the controller's start-up against a fake service and checks what it leaves behind: restored
// preferences, the session, the stage texts and the requests made. Each test first writes its
// stored state and only then starts the controller, because start-up reads that state as it runs.
// init() sets up the fixture and begins recording stages, so the list covers start-up from its
// first stage. Most tests go through initializeNow(), which drops the splash wait; the later ones
// exercise theme, desktop setting and notification rights without start-up.
class TestControllerStartup : public QObject {
    Q_OBJECT
private:
    ControllerFixture f;
    // Stage texts in the order they appeared, for the test that is running. The one test object
    // serves all test functions, so recordStages() empties the list each time.
    QStringList stages;

    void recordStages()
    {
        stages.clear();
        // The signal also fires for changes other than the stage, so a text is added just when it
        // differs from the last one. The sequence A, A, no stage, A, B is recorded as A, B.
        connect(f.controller, &QuorvexController::changed, this, [this] {
            const auto stage = f.controller->startupStage();
            if (stage && (stages.isEmpty() || stages.last() != *stage))
                stages << *stage;
        });
    }

    // Puts a user under the key that start-up restores from. The wait matters: the write is
    // asynchronous and has to be finished before initialize() looks for the entry.
    void storeUser(const QString& token, bool live = true, const QString& refresh = QStringLiteral("refresh-1"))
    {
        AuthUser u = AuthUser::fromJson(sampleUser(), live, token, refresh);
        QCoro::waitFor(SecureStore::write(QStringLiteral("quorvex_user"), QString::fromUtf8(json::dump(u.toJson()))));
    }

    void initializeNow()
    {
        // With no minimum, start-up lasts as long as its own steps, which keeps the many tests
        // that use this helper quick.
        Timing::set(Delay::SplashMinimum, 0ms);
        QCoro::waitFor(f.controller->initialize());
        // QVERIFY returns from the function it stands in. A failure here marks the test as failed,
        // but the calling test function carries on with its next line.
        QVERIFY(!f.controller->booting());
        QVERIFY(!f.controller->startupStage());
    }

private Q_SLOTS:
    void init()
    {
        // The fixture comes first because recordStages() connects to f.controller.
        f.setUp(this);
        recordStages();
    }
    void cleanup() { f.tearDown(); }

    // Each row makes a different limit the larger one. With 0 and 400 the splash minimum decides
    // when start-up ends; with 250 and 100 the health answer does.
    void splashMinimumHolds_data()
    {
        QTest::addColumn<int>("healthDelayMs");
        QTest::addColumn<int>("minimumMs");
        QTest::newRow("quick steps wait for the minimum") << 0 << 400;
        QTest::newRow("slow steps end after themselves") << 250 << 100;
    }
    void splashMinimumHolds()
    {
        QFETCH(int, healthDelayMs);
        QFETCH(int, minimumMs);
        Timing::set(Delay::SplashMinimum, std::chrono::milliseconds(minimumMs));
        Reply health = Reply::json(Json{{"status", "ok"}});
        health.delayMs = healthDelayMs;
        f.service->on("GET", QStringLiteral("/api/health"), health);
        QVERIFY(f.controller->booting());
        // When things happened, as they happened: a poll afterwards may come too late on a
        // loaded machine.
        QElapsedTimer clock;
        // -1 stands for "not seen yet". The slots below write just while the value is negative, so
        // they keep the first moment and later signals do not overwrite it.
        qint64 healthAsked = -1;
        bool bootingWhenAsked = false;
        qint64 bootEnded = -1;
        // Declared after the variables that the slots capture by reference, so it is destroyed
        // before them and no slot can run on a variable that is gone.
        QObject listening; // the connections end with this function
        connect(f.service, &FakeService::requestReceived, &listening, [&](const RecordedRequest& request) {
            if (request.path == QLatin1String("/api/health") && healthAsked < 0) {
                healthAsked = clock.elapsed();
                bootingWhenAsked = f.controller->booting();
            }
        });
        // The signal also comes while start-up is still running, so the end is the first change at
        // which booting() is false.
        connect(f.controller, &QuorvexController::changed, &listening, [&] {
            if (!f.controller->booting() && bootEnded < 0)
                bootEnded = clock.elapsed();
        });
        // Started right before initialize(), since both slots read this clock and the minimum is
        // measured from here.
        clock.start();
        QCoro::waitFor(f.controller->initialize());
        QCOMPARE(f.service->countOf("GET", QStringLiteral("/api/health")), 1);
        QVERIFY(bootingWhenAsked);
        // Start-up ended no sooner than the minimum, nor than the health step's answer.
        QVERIFY2(bootEnded >= minimumMs, qPrintable(QStringLiteral("ended after %1 ms").arg(bootEnded)));
        // Counted from the moment of the request, not from the start of the clock: asked at 30 ms
        // with a delay of 250, start-up may not end before 280. If no end was seen, bootEnded is
        // still -1 and the check fails.
        QVERIFY2(bootEnded >= healthAsked + healthDelayMs,
                 qPrintable(QStringLiteral("asked at %1 ms, ended at %2 ms").arg(healthAsked).arg(bootEnded)));
        QVERIFY(!f.controller->booting());
        QVERIFY(!f.controller->startupStage());
        // With no stored user there is nothing to renew, so start-up goes from the restore
        // straight to the health step.
        QCOMPARE(stages, (QStringList{"Restoring your session…", "Connecting to Quorvex…"}));
    }

    // The rows fix the precedence of the two theme keys. The legacy dark flag counts when the mode
    // is missing or "system", and an explicit "light" overrides it. A locale that is not supported
    // falls back to "en".
    void preferencesRestore_data()
    {
        QTest::addColumn<QVariantMap>("prefs");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("keep");
        QTest::newRow("nothing stored") << QVariantMap{} << "system" << "en" << true;
        QTest::newRow("light beats legacy dark")
            << QVariantMap{{"quorvex_theme_mode", "light"}, {"quorvex_dark_mode", true}} << "light" << "en" << true;
        QTest::newRow("legacy dark") << QVariantMap{{"quorvex_dark_mode", true}} << "dark" << "en" << true;
        QTest::newRow("legacy dark beats system")
            << QVariantMap{{"quorvex_theme_mode", "system"}, {"quorvex_dark_mode", true}} << "dark" << "en" << true;
        QTest::newRow("unknown locale stays en") << QVariantMap{{"quorvex_app_locale", "fr"}} << "system" << "en" << true;
        QTest::newRow("urdu, keep off")
            << QVariantMap{{"quorvex_app_locale", "ur"}, {"quorvex_keep_signed_in", false}} << "system" << "ur" << false;
    }
    void preferencesRestore()
    {
        QFETCH(QVariantMap, prefs);
        QFETCH(QString, theme);
        QFETCH(QString, locale);
        QFETCH(bool, keep);
        QSettings& store = Preferences::store();
        // The map holds the raw store keys, so a row can leave a key out altogether, which is a
        // different case from storing a default.
        for (auto it = prefs.begin(); it != prefs.end(); ++it)
            store.setValue(it.key(), it.value());
        // Start-up is expected to remove this key, as the last check shows, while the remembered
        // email beside it has to survive.
        store.setValue(QStringLiteral("quorvex_base_url"), QStringLiteral("https://old.example"));
        store.setValue(QStringLiteral("quorvex_remembered_email"), QStringLiteral("sam@x.test"));
        // Written out before start-up, so the controller starts from a settled store.
        Preferences::sync();
        initializeNow();
        QCOMPARE(f.controller->themeModeName(), theme);
        QCOMPARE(f.controller->appLocale(), locale);
        QCOMPARE(f.controller->keepSignedIn(), keep);
        QCOMPARE(f.controller->rememberedEmail(), QStringLiteral("sam@x.test"));
        QVERIFY(!Preferences::store().contains(QStringLiteral("quorvex_base_url")));
    }

    // The setters write to the store at once, so this test needs no start-up.
    void themeAndLocaleSetters()
    {
        Preferences::store().setValue(QStringLiteral("quorvex_dark_mode"), true);
        f.controller->setThemeMode(QStringLiteral("light"));
        QCOMPARE(Preferences::store().value(QStringLiteral("quorvex_theme_mode")).toString(), QStringLiteral("light"));
        // Choosing a mode has to remove the legacy flag. If it stayed, a later choice of "system"
        // would be restored as dark, as the "legacy dark beats system" row shows.
        QVERIFY(!Preferences::store().contains(QStringLiteral("quorvex_dark_mode")));
        f.controller->toggleThemeMode();
        QCOMPARE(f.controller->themeModeName(), QStringLiteral("dark"));
        // An unsupported locale is saved as "en" and not as given, so the store keeps a value that
        // can be restored.
        f.controller->setAppLocale(QStringLiteral("fr"));
        QCOMPARE(Preferences::store().value(QStringLiteral("quorvex_app_locale")).toString(), QStringLiteral("en"));
        f.controller->setAppLocale(QStringLiteral("ar"));
        QCOMPARE(f.controller->appLocale(), QStringLiteral("ar"));
    }

    // Follows one renewal from end to end: the stored refresh token goes out, and the new pair
    // reaches both the user in memory and the stored entry.
    void expiringStoredSessionIsRenewedFirst()
    {
        // A token made with 20 is already renewed at start-up, whereas one made with 3600 is used
        // as it stands in the biometric test below.
        storeUser(makeJwt(20));
        const QString renewed = makeJwt(3600);
        f.service->on("POST", QStringLiteral("/api/auth/refresh"),
                      Reply::json(Json{{"token", renewed.toStdString()}, {"refresh_token", "refresh-2"}}));
        initializeNow();
        QCOMPARE(f.service->countOf("POST", QStringLiteral("/api/auth/refresh")), 1);
        // Compares the exact bytes, so the body holds the default refresh token of storeUser() and
        // no other field.
        QCOMPARE(f.service->requestsTo("POST", QStringLiteral("/api/auth/refresh"))[0].body,
                 QByteArray("{\"refresh_token\":\"refresh-1\"}"));
        QVERIFY(f.controller->user());
        QCOMPARE(f.controller->user()->token, renewed);
        QCOMPARE(f.controller->registeredExtension(), QStringLiteral("1002"));
        QCOMPARE(stages, (QStringList{"Restoring your session…", "Renewing secure session…"}));
        // The stored entry has to carry the new refresh token as well. Otherwise the next start
        // would send "refresh-1" again, which the renewal has replaced.
        const auto stored = json::parseObject(storedValue(QStringLiteral("quorvex_user")).value_or(QString()).toUtf8());
        QVERIFY(stored);
        QCOMPARE(_asStr(json::get(*stored, "refresh_token")), QStringLiteral("refresh-2"));
        // The full refresh started: the realtime socket connects with the renewed token.
        QTRY_VERIFY(f.controller->realtimeConnected());
        // The full refresh may still be under way when initialize() returns, so the request is
        // polled for. The stage list above has no connecting step.
        QTRY_COMPARE(f.service->countOf("GET", QStringLiteral("/api/health")), 1);
    }

    // The lock needs both the preference and working biometrics. With either one missing the
    // session opens unlocked, so a user without biometrics is not shut out.
    void usableStoredSessionLocksWithBiometricUnlock_data()
    {
        QTest::addColumn<bool>("biometricUnlock");
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("locked");
        QTest::newRow("unlock on, available") << true << true << true;
        QTest::newRow("unlock on, no biometrics") << true << false << false;
        QTest::newRow("unlock off") << false << true << false;
    }
    void usableStoredSessionLocksWithBiometricUnlock()
    {
        QFETCH(bool, biometricUnlock);
        QFETCH(bool, available);
        QFETCH(bool, locked);
        // Both flags follow the one column, so the rows compare a device with biometrics to one
        // that has neither support nor a usable check.
        f.auth->supported = available;
        f.auth->canCheck = available;
        Preferences::store().setValue(QStringLiteral("quorvex_biometric_unlock"), biometricUnlock);
        const QString token = makeJwt(3600);
        storeUser(token);
        initializeNow();
        // No renewal is asked for, and the user keeps the very token that was stored.
        QCOMPARE(f.service->countOf("POST", QStringLiteral("/api/auth/refresh")), 0);
        QVERIFY(f.controller->user());
        QCOMPARE(f.controller->user()->token, token);
        QCOMPARE(f.controller->appLocked(), locked);
        QCOMPARE(stages, QStringList{"Restoring your session…"});
    }

    // Three ways for a stored session to be unusable. A renewal is tried just for the live user
    // that has a refresh token: the first row has a token but is not live, and the second has
    // nothing to send.
    void unusableStoredSessionIsDeleted_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("live");
        QTest::addColumn<QString>("refresh");
        QTest::addColumn<int>("renewals");
        QTest::newRow("not live") << makeJwt(3600) << false << "refresh-1" << 0;
        QTest::newRow("expired, no refresh token") << makeJwt(-5) << true << "" << 0;
        QTest::newRow("empty token, renewal refused") << "" << true << "refresh-1" << 1;
    }
    void unusableStoredSessionIsDeleted()
    {
        QFETCH(QString, token);
        QFETCH(bool, live);
        QFETCH(QString, refresh);
        QFETCH(int, renewals);
        // Set for all rows, though only the last one reaches it. In the others the count of 0
        // shows that the service was not asked.
        f.service->on("POST", QStringLiteral("/api/auth/refresh"), Reply::json(401, Json{{"error", "revoked"}}));
        storeUser(token, live, refresh);
        initializeNow();
        QVERIFY(!f.controller->user());
        QVERIFY(!storedValue(QStringLiteral("quorvex_user")));
        QCOMPARE(f.service->countOf("POST", QStringLiteral("/api/auth/refresh")), renewals);
        // Without a user, start-up goes on to the health step as it does on a first start.
        QCOMPARE(f.service->countOf("GET", QStringLiteral("/api/health")), 1);
        // Checks the last stage alone, because the row that tries a renewal may pass through one
        // stage more than the others.
        QCOMPARE(stages.last(), QStringLiteral("Connecting to Quorvex…"));
        // The session is dropped on this side only; no sign-out is sent to the service.
        QCOMPARE(f.service->countOf("POST", QStringLiteral("/api/auth/logout")), 0);
    }

    void keepSignedInOffNeverReadsTheStoredUser()
    {
        Preferences::store().setValue(QStringLiteral("quorvex_keep_signed_in"), false);
        storeUser(makeJwt(3600));
        initializeNow();
        QVERIFY(!f.controller->user());
        // The entry is skipped, not deleted, unlike the unusable sessions above.
        QVERIFY(storedValue(QStringLiteral("quorvex_user")));
        QCOMPARE(f.service->countOf("GET", QStringLiteral("/api/health")), 1);
    }

    // Text that cannot be parsed ends start-up before the health step, and the entry stays exactly
    // as it was. This differs from a readable but unusable user, whose entry is deleted and for
    // whom the health step still runs.
    void unreadableStoredUserEndsStartUpEarly()
    {
        QCoro::waitFor(SecureStore::write(QStringLiteral("quorvex_user"), QStringLiteral("{not json")));
        initializeNow();
        QVERIFY(!f.controller->user());
        QCOMPARE(storedValue(QStringLiteral("quorvex_user")), QStringLiteral("{not json"));
        QCOMPARE(f.service->countOf("GET", QStringLiteral("/api/health")), 0);
    }

    void savedBiometricLoginIsNoticed()
    {
        // Stored before start-up, with both the email and the password present.
        QCoro::waitFor(SecureStore::write(QStringLiteral("quorvex_biometric_creds"),
                                          QStringLiteral("{\"email\":\"a@b.c\",\"password\":\"p\"}")));
        initializeNow();
        QVERIFY(f.controller->hasSavedBiometricLogin());
        QVERIFY(f.controller->canOfferBiometricSignIn());
    }

    // In the system mode the controller's dark flag is the desktop setting that the drawn
    // theme follows, and a change of that setting is announced.
    void darkModeFollowsTheDesktopSetting()
    {
        // Sets a known light starting point before the spy exists, so the spy counts just the
        // change to dark.
        f.appearance->setColorSchemePreference(false);
        QCOMPARE(f.controller->themeModeName(), QStringLiteral("system"));
        QVERIFY(!f.controller->isDarkMode());
        QSignalSpy notified(f.controller, &QuorvexController::startupChanged);
        f.appearance->setColorSchemePreference(true);
        QVERIFY(f.controller->isDarkMode());
        QCOMPARE(notified.size(), 1);
        // On a dark desktop the first press of the theme button turns the look light.
        f.controller->toggleThemeMode();
        QCOMPARE(f.controller->themeModeName(), QStringLiteral("light"));
        QVERIFY(!f.controller->isDarkMode());
        // A chosen mode no longer follows the desktop.
        notified.clear();
        // The setting is dark at this point, so going to light and back makes two real changes.
        // Setting dark alone would change nothing, and the silence would prove nothing.
        f.appearance->setColorSchemePreference(false);
        f.appearance->setColorSchemePreference(true);
        QVERIFY(!f.controller->isDarkMode());
        QVERIFY(notified.isEmpty());
    }

    // Every full refresh asks for the notification rights.
    void fullRefreshAsksForNotificationPermission()
    {
        QCOMPARE(f.notifications->permissionRequests, 0);
        f.signIn(makeJwt(3600)); // starts a full refresh
        // The refresh runs on after signIn(). Waiting for the first request here keeps it apart
        // from the one that the explicit refresh adds.
        QTRY_COMPARE(f.notifications->permissionRequests, 1);
        QCoro::waitFor(f.controller->refreshAllData());
        QCOMPARE(f.notifications->permissionRequests, 2);
    }
};

QUORVEX_TEST_MAIN(TestControllerStartup)
#include "tst_controller_startup.moc"
