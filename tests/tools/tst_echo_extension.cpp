// The echo-test extension registers through our own engine, answers, and plays back what
// the caller says, after its delay (counted in the caller's microphone buffers); a second
// caller meanwhile hears busy.

#include "config/timing.h"
#include "echo-extension/echo_extension.h"
#include "media/media_runtime.h"
#include "services/webrtc_call_media.h"
#include "sip/sip_ua_service.h"
#include "support/kamailio_harness.h"
#include "support/media_listening.h"
#include "support/sip_test_phone.h"
#include "support/test_main.h"

#include <QTest>

using namespace quorvex;
using namespace std::chrono_literals;

namespace {

const QString kDomain = QStringLiteral("quorvex.test");
constexpr auto kDelay = 400ms;

// A caller whose test microphone plays 440 Hz and whose speaker listens for the same.
struct Caller {
    QStringList log;
    std::shared_ptr<media::TestMediaFactory> sounds = std::make_shared<media::TestMediaFactory>(440, 440);
    std::unique_ptr<SipEngine> engine;

    Caller()
    {
        engine = std::make_unique<SipEngine>(testing::loggedCallbacks(&log));
        engine->setMediaFactory(std::make_shared<WebRtcCallMediaFactory>(sounds, QStringList{QStringLiteral("127.0.0.1")}));
    }
    media::AudioProbe& probe() const { return *sounds->probe(); }
};

} // namespace

class TestEchoExtension : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::KamailioHarness> server;

    bool registerCaller(Caller& caller, const QString& ext)
    {
        QCoro::waitFor(caller.engine->connectAndRegister(testing::testAccount(*server, ext)));
        return QTest::qWaitFor([&] { return caller.engine->isRegistered(); }, 5000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!testing::KamailioHarness::available())
            QSKIP("kamailio is not installed");
        if (!echo::EchoMediaFactory::available())
            QSKIP("GStreamer's inter elements are missing");
        QVERIFY2(media::MediaRuntime::checkRequirements().isEmpty(), qPrintable(media::MediaRuntime::checkRequirements()));
        media::MediaRuntime::prepareCertificate();
        Timing::reset();
        Timing::set(Delay::SipTransactionTimeout, 5000ms);
        server = std::make_unique<testing::KamailioHarness>(
            QMap<QString, QString>{{QStringLiteral("1001"), QStringLiteral("secret-1001")},
                                   {QStringLiteral("1002"), QStringLiteral("secret-1002")},
                                   {QStringLiteral("9196"), QStringLiteral("secret-9196")}},
            kDomain);
        QVERIFY(server->start());
    }
    void cleanupTestCase() { server.reset(); }

    void playsBackWhatItHearsAfterItsDelay()
    {
        echo::EchoAccount account{server->wsUrl(), kDomain, QStringLiteral("9196"), QStringLiteral("secret-9196"),
                                  QStringLiteral("Echo Test"), {}};
        echo::EchoExtension echoExtension(account, kDelay, {QStringLiteral("127.0.0.1")});
        QCoro::waitFor(echoExtension.start());
        QTRY_VERIFY_WITH_TIMEOUT(echoExtension.engine().isRegistered(), 5000);
        QVERIFY(server->log().contains(QLatin1String("REGISTER 9196 accepted")));

        Caller caller;
        QVERIFY(registerCaller(caller, QStringLiteral("1001")));
        QVERIFY(QCoro::waitFor(caller.engine->makeCall(QStringLiteral("9196"), false)));
        const QString id = caller.engine->activeCall()->id();
        QTRY_VERIFY_WITH_TIMEOUT(caller.log.contains(QStringLiteral("connected:") + id), 8000);
        QCOMPARE(echoExtension.answeredCalls(), 1);

        // The caller hears itself.
        QTRY_VERIFY_WITH_TIMEOUT(caller.probe().toneBuffers > 20, 8000);

        // Quiet, then speaking again: the voice comes back no sooner than the delay.
        caller.engine->setMuted(true);
        QVERIFY(testing::speakFor(caller.probe(), 150)); // what was on its way comes back
        const qint64 heard = caller.probe().toneBuffers;
        QCOMPARE(testing::tonesHeard(caller.probe(), caller.probe(), 60), 0);
        caller.engine->setMuted(false);
        const qint64 spokenAt = caller.probe().sourceBuffers;
        QVERIFY(testing::waitForGrowth(caller.probe().toneBuffers, 1, caller.probe()));
        const qint64 buffersUntilHeard = caller.probe().sourceBuffers - spokenAt;
        QVERIFY2(buffersUntilHeard * media::TestMediaFactory::kBufferMs >= kDelay.count(),
                 qPrintable(QString::number(buffersUntilHeard)));
        QVERIFY(caller.probe().toneBuffers > heard);

        // One call at a time: a second caller hears busy.
        Caller second;
        QVERIFY(registerCaller(second, QStringLiteral("1002")));
        QVERIFY(QCoro::waitFor(second.engine->makeCall(QStringLiteral("9196"), false)));
        const QString secondId = second.engine->activeCall()->id();
        QTRY_VERIFY_WITH_TIMEOUT(second.log.contains(QStringLiteral("ended:%1|Busy Here|1").arg(secondId)), 5000);

        caller.engine->hangup();
        QTRY_VERIFY(caller.log.contains(QStringLiteral("ended:%1|NORMAL_CLEARING|0").arg(id)));
    }
};

QUORVEX_TEST_MAIN(TestEchoExtension)
#include "tst_echo_extension.moc"
