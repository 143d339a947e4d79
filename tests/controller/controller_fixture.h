#pragma once

// The real controller against the fake service, with a private preferences file,
// an empty secure store, scripted biometrics and a shortened timing table (its named delays;
// operations keep room for their answers).

#include "config/timing.h"
#include "support/fake_audio_bytes_player.h"
#include "support/fake_call_alerts.h"
#include "support/fake_connectivity_monitor.h"
#include "support/fake_local_authentication.h"
#include "fake-service/fake_service.h"
#include "support/fake_sip_user_agent.h"
#include "support/fake_wake_lock.h"
#include "controller/api_service.h"
#include "controller/controller_platform.h"
#include "platform/desktop_appearance.h"
#include "services/preferences.h"
#include "services/secure_store.h"
#include "services/sip_engine.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QTest>

#include <algorithm>

namespace quorvex::testing {

inline QString makeJwt(qint64 secondsFromNow, const QByteArray& subject = "usr_agent")
{
    const auto enc = [](const Json& j) {
        return json::dump(j).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    Json payload = Json::object();
    payload["sub"] = subject.toStdString();
    payload["exp"] = QDateTime::currentSecsSinceEpoch() + secondsFromNow;
    return QString::fromLatin1(enc(Json{{"alg", "none"}}) + '.' + enc(payload) + ".sig");
}

inline Json sampleUser(const QString& email = QStringLiteral("agent@sample.test"),
                       const QString& role = QStringLiteral("agent"))
{
    Json u = Json::object();
    u["id"] = "usr_agent";
    u["name"] = "Sam Agent";
    u["email"] = email.toStdString();
    u["role"] = role.toStdString();
    u["tenant_name"] = "Northwind";
    u["tenant_id"] = "tnt_1";
    u["extension_number"] = "1002";
    u["logo_url"] = "https://cdn.test/logo.png";
    return u;
}

inline Json sessionAnswer(const QString& token, const QString& refresh, const Json& user = sampleUser())
{
    Json a = Json::object();
    a["token"] = token.toStdString();
    a["refresh_token"] = refresh.toStdString();
    a["user"] = user;
    return a;
}

// A call-quality sample with the figures given as they are (the MOS too, not derived from
// the others).
inline CallQualitySample qualitySample(double mos, double lossPct, double jitterMs, double rttMs = 40)
{
    CallQualitySample s;
    s.mos = mos;
    s.lossPct = lossPct;
    s.jitterMs = jitterMs;
    s.rttMs = rttMs;
    s.codec = QStringLiteral("opus");
    return s;
}

inline std::optional<QString> storedValue(const QString& key)
{
    return QCoro::waitFor(SecureStore::read(key));
}

// support/qml_harness.h: fails the test function for a name the screen harnesses' `shown`
// was asked about that no item had during it.
void checkShownNames();

class ControllerFixture {
    // Keeps `aiSummaryReadsNotified` as the live-operations area notifies.
    void countAiSummaryReadsNotified();
    // Keeps `m_answersTaken` as the controller's session client ends transfers.
    void countAnswersTaken();
    QHash<QString, int> m_answersTaken; // by "METHOD /path"

public:
    // The least share of their length the operations' own time-outs keep (2 s and more).
    static constexpr double kOperationScale = 0.5;

    FakeService* service = nullptr;
    QuorvexController* controller = nullptr;
    std::shared_ptr<FakeLocalAuthentication> auth;
    std::shared_ptr<RecordingNotifications> notifications;
    std::shared_ptr<QStringList> tones; // the tone player's log
    std::shared_ptr<int> keyClicks;     // the key clicks asked for
    // The audio players the screens made, in order; a released one turns null.
    QList<QPointer<FakeAudioBytesPlayer>> players;
    FakeSipUserAgent* sipUa = nullptr;   // owned by the controller's engine
    QDateTime now;                       // the controller's clock
    BinaryMessenger* messenger = nullptr; // the platform channels' end, when a test links one
    DesktopAppearance* appearance = nullptr; // the desktop setting the controller follows (its child)
    std::shared_ptr<RecordingWakeLock> wakeLock;
    std::shared_ptr<FakeConnectivityMonitor> connectivity; // the device's network, as the test says
    // Set before setUp: the engine talks real SIP with this media instead of the scripted agent.
    std::shared_ptr<sip::CallMediaFactory> realSipMedia;
    int aiSummaryReadsNotified = 0;      // AI-summary reads whose end the live-operations area notified

    // Every named delay shortened to `scale` of itself (the session client's bound aside),
    // while an operation's own time-out keeps at least kOperationScale of its length: an
    // answer is read in time on a loaded machine (a sanitizer build on two busy cores). A test
    // that waits for a time-out shortens it with Timing::setScale, which then moves only the
    // operations' time-outs and the session client's bound.
    void setUp(QObject* owner, double scale = 0.1)
    {
        Timing::reset();
        for (int d = 0; d < int(Delay::Count_); ++d) {
            const auto delay = Delay(d);
            if (delay != Delay::HttpSend)
                Timing::set(delay, std::chrono::milliseconds(qRound64(double(Timing::defaultOf(delay).count()) * scale)));
        }
        Timing::setScale(std::max(scale, kOperationScale));
        service = new FakeService(owner);
        QVERIFY(service->start());
        qputenv("QUORVEX_SERVICE_URL", service->baseUrl().toString().toUtf8());
        Preferences::store().clear();
        Preferences::sync();
        for (const char* key : {"quorvex_user", "quorvex_biometric_creds", "quorvex_sip_profiles"})
            QCoro::waitFor(SecureStore::remove(QString::fromLatin1(key)));
        auth = std::make_shared<FakeLocalAuthentication>();
        notifications = std::make_shared<RecordingNotifications>();
        tones = std::make_shared<QStringList>();
        now = QDateTime::currentDateTimeUtc();
        ControllerPlatform platform;
        platform.localAuthentication = auth;
        platform.notifications = notifications;
        platform.alertTonePlayer = [log = tones] { return std::make_unique<RecordingTonePlayer>(log); };
        keyClicks = std::make_shared<int>(0);
        platform.keyClickSound = [clicks = keyClicks] { return std::make_unique<CountingKeyClick>(clicks); };
        platform.audioBytesPlayer = [this] {
            auto player = std::make_unique<FakeAudioBytesPlayer>();
            players.append(player.get());
            return player;
        };
        platform.sipEngine = [this](SipEngineCallbacks callbacks, QObject* parent) {
            if (realSipMedia) {
                auto* engine = new SipEngine(std::move(callbacks), {}, parent);
                engine->setMediaFactory(realSipMedia);
                return engine;
            }
            auto ua = std::make_unique<FakeSipUserAgent>();
            sipUa = ua.get();
            return new SipEngine(std::move(callbacks), std::move(ua), parent);
        };
        wakeLock = std::make_shared<RecordingWakeLock>();
        platform.wakeLock = wakeLock;
        connectivity = std::make_shared<FakeConnectivityMonitor>();
        platform.connectivity = connectivity;
        platform.clock = [this] { return now; };
        platform.messenger = messenger;
        appearance = new DesktopAppearance;
        platform.appearance = appearance;
        controller = new QuorvexController(std::move(platform));
        countAiSummaryReadsNotified();
        m_answersTaken.clear();
        countAnswersTaken();
        service->on("GET", QStringLiteral("/api/health"), Reply::json(Json{{"status", "ok"}}));
        service->on("GET", QStringLiteral("/api/team/unread"), Reply::json(Json{{"unread_total", 0}}));
        service->on("POST", QStringLiteral("/api/auth/logout"), Reply::json(Json::object()));
        service->on("DELETE", QStringLiteral("/api/mobile/push-token"), Reply::json(Json::object()));
    }

    void tearDown()
    {
        // The spare call media belongs to the test's media factory, which outlives the
        // controller: no spare is made again while the controller goes.
        if (controller && controller->sipEngine())
            controller->sipEngine()->releaseSpareMedia();
        // Let answers in flight land before the controller goes.
        QTest::qWait(20);
        delete controller;
        controller = nullptr;
        appearance = nullptr;
        sipUa = nullptr;
        delete service;
        service = nullptr;
        Timing::reset();
        checkShownNames();
    }

    // Waits until the reads of the full refresh that sign-in starts have landed: the hub
    // load, and the reports whose last read, the AI summary, notifies when it ends.
    // (controller_fixture.cpp: the area objects' headers stay out of every test.)
    void settleRefreshReads();

    // How many answers to `method` on `path` the controller has taken in (its session client's
    // transfers that ended, answered or not): a held answer released has reached the
    // program once it is counted.
    int answersTaken(const QByteArray& method, const QString& path) const
    {
        return m_answersTaken.value(QString::fromLatin1(method) + QLatin1Char(' ') + path);
    }

    // A round trip to the service that starts now (the health check, which needs no session):
    // once its answer is in, what the controller sent or was answered before has landed.
    bool roundTrip() { return QCoro::waitFor(controller->checkGatewayHealth()); }

    // The scripted SIP agent reports the registrar's answer: the softphone is registered.
    void reportSipRegistered()
    {
        sipUa->connected = true;
        sipUa->registered = true;
        sip::SipUaRegistrationEvent event;
        event.state = sip::SipUaRegistrationState::Registered;
        sipUa->listener->registrationStateChanged(event);
    }

    // The engine registers the extension with a test account; the registrar has not
    // answered yet, so the softphone is connecting.
    void startSipRegistration(const QString& extension)
    {
        SipRegistrationConfig account;
        account.domain = QStringLiteral("pbx.sample.test");
        account.extension = extension;
        account.password = QStringLiteral("sip-secret");
        account.wssUrl = QStringLiteral("wss://pbx.sample.test/sip-ws");
        QCoro::waitFor(controller->sipEngine()->connectAndRegister(account));
        QTRY_COMPARE(controller->sipStatus(), SipRegStatus::connecting);
    }

    // A call that the scripted agent reports as ringing in.
    std::unique_ptr<FakeSipCall> ringIn(const QString& id, const QString& number)
    {
        auto call = std::make_unique<FakeSipCall>(id, sip::SipCallDirection::Incoming, number, QStringLiteral("Caller"));
        sip::SipCallEvent event;
        event.state = sip::SipCallState::CallInitiation;
        event.originator = sip::SipOriginator::Remote;
        sipUa->listener->callStateChanged(call.get(), event);
        return call;
    }

    // Signs in through the real sign-in request.
    void signIn(const QString& token, const QString& refresh = QStringLiteral("refresh-1"),
                bool keepSignedIn = true, const Json& user = sampleUser())
    {
        service->on("POST", QStringLiteral("/api/auth/login"), Reply::json(sessionAnswer(token, refresh, user)));
        const auto error = QCoro::waitFor(controller->login(QStringLiteral("agent@sample.test"),
                                                                 QStringLiteral("pw-1234567890"), keepSignedIn));
        QVERIFY2(!error, qPrintable(error.value_or(QString())));
        QVERIFY(controller->user());
    }
};

} // namespace quorvex::testing

// Json rows in data-driven tests.
Q_DECLARE_METATYPE(quorvex::Json)
