#pragma once

// The call benchmarks' one process-wide setup: the sample tenant served in-process, the
// sample PBX's Kamailio, the real controller started as the program starts it (with its
// root window) and signed in as the sample agent (1002), and a second engine (1001) that
// answers every call by itself. Test tones for microphones; no echo cancelling, noise
// suppression or gain control.

#include "bench/bench_support.h"
#include "controller/api_service.h"
#include "main/app_entry.h"
#include "media/media_factory.h"
#include "media/media_runtime.h"
#include "sample-service/sample_pbx.h"
#include "sample-service/sample_service.h"
#include "services/sip_engine.h"
#include "services/webrtc_call_media.h"
#include "sip-server/kamailio_server.h"

#include "config/timing.h"

#include <benchmark/benchmark.h>

#include <QCoroTask>
#include <QGuiApplication>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace quorvex::bench {

struct Rig {
    testing::FakeService service;
    sample::SampleState tenant;
    std::unique_ptr<sipserver::KamailioServer> server;
    QuorvexController* controller = nullptr;
    std::unique_ptr<AppEntry> entry;
    std::unique_ptr<SipEngine> callee;
    int calleeConnected = 0;
    int calleeEnded = 0;
    bool calleeAnswersWithVideo = false;
    bool ok = false;
    QString error;

    Rig()
    {
        if (!sipserver::KamailioServer::available() || !media::MediaRuntime::checkRequirements().isEmpty()) {
            error = QStringLiteral("kamailio or media elements missing");
            return;
        }
        tenant.accessTokenSeconds = 3600;
        for (const auto& [name, install] : sample::areas())
            install(service, tenant);
        if (!service.start()) {
            error = QStringLiteral("the sample tenant could not listen");
            return;
        }
        qputenv("QUORVEX_SERVICE_URL", service.baseUrl().toString().toUtf8());
        server = std::make_unique<sipserver::KamailioServer>(sample::samplePbxOptions());
        if (!server->start()) {
            error = QStringLiteral("kamailio did not start");
            return;
        }
        // The sample tenant's credentials point at it: the controller registers by itself.
        tenant.sipServer = Json{{"wss_url", server->wsUrl().toStdString()}, {"stun_url", server->stunUrl().toStdString()}};

        // The program's steps: the controller, the entry (which prepares the DTLS
        // certificate and starts the controller), the root window.
        controller = new QuorvexController(qApp);
        entry = std::make_unique<AppEntry>(controller, nullptr);
        if (!entry->start() || !waitUntil([&] { return !controller->booting(); }, 20000)) {
            error = QStringLiteral("the application did not start");
            return;
        }
        // The test tone is not speech: no echo cancelling, noise suppression or gain control.
        SoftphoneSettings plain = controller->softphoneSettings();
        plain.echoCancellation = plain.noiseSuppression = plain.autoGainControl = false;
        QCoro::waitFor(controller->updateSoftphoneSettings(plain));
        const auto signInError = QCoro::waitFor(controller->login(QStringLiteral("agent@sample.quorvex.test"),
                                                                  QStringLiteral("sample-agent-1"), false));
        if (signInError || !controller->user()) {
            error = QStringLiteral("sign-in failed: ") + signInError.value_or(QString());
            return;
        }

        const auto elements = [](double tone, double expect) {
            return std::make_shared<WebRtcCallMediaFactory>(std::make_shared<media::TestMediaFactory>(tone, expect),
                                                            QStringList{QStringLiteral("127.0.0.1")});
        };
        controller->sipEngine()->setMediaFactory(elements(440, 880));
        SipEngineCallbacks cb;
        cb.onCallConnected = [this](const QString&) { ++calleeConnected; };
        cb.onCallEnded = [this](const QString&, const QString&, bool) { ++calleeEnded; };
        cb.onIncomingCall = [this](const QString&, const QString&, const QString&) {
            QTimer::singleShot(0, callee.get(), [this] { callee->answerIncoming(calleeAnswersWithVideo); });
        };
        callee = std::make_unique<SipEngine>(cb);
        callee->setMediaFactory(elements(880, 440));
        SipRegistrationConfig c;
        c.domain = server->domain();
        c.extension = QStringLiteral("1001");
        c.password = server->options().users.value(c.extension);
        c.wssUrl = server->wsUrl();
        c.settings.echoCancellation = c.settings.noiseSuppression = c.settings.autoGainControl = false;
        QCoro::waitFor(callee->connectAndRegister(c));
        ok = waitUntil([&] { return controller->sipStatus() == SipRegStatus::registered && callee->isRegistered(); }, 5000);
        if (!ok)
            error = QStringLiteral("the engines did not register");
    }

    ~Rig()
    {
        if (callee)
            QCoro::waitFor(callee->disconnect());
        if (controller)
            QCoro::waitFor(controller->sipEngine()->disconnect());
        entry.reset();
        delete controller;
    }

    bool call()
    {
        const int before = calleeConnected;
        const bool sent = QCoro::waitFor(controller->sipEngine()->makeCall(QStringLiteral("1001"), false));
        return sent && waitUntil([&] { return calleeConnected > before; }, 10000);
    }

    void hangUp()
    {
        const int before = calleeEnded;
        controller->sipEngine()->hangup();
        waitUntil([&] { return calleeEnded > before; }, 5000);
    }
};

// A call benchmark's program: offscreen, software-rendered, with a private home (the bench
// signs in and stores nothing of the user's); `beforeExit` runs while the application still
// does (the rig hangs up and unregisters there).
inline int runCallBenchmarks(int argc, char** argv, const std::function<void()>& beforeExit)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QTemporaryDir home(privateHomeTemplate());
    usePrivateHome(home);

    QGuiApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Quorvex"));
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    Timing::reset();
    Timing::set(Delay::SplashMinimum, std::chrono::milliseconds(0));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    beforeExit();
    return 0;
}

} // namespace quorvex::bench
