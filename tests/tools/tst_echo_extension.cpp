// The echo-test extension registers through our own SIP agent, answers, and plays back what
// the caller says, after its delay (counted in the caller's microphone buffers); a second
// caller meanwhile is answered too and hears itself.

#include "config/timing.h"
#include "echo-extension/echo_extension.h"
#include "media/media_runtime.h"
#include "services/webrtc_call_media.h"
#include "sip/sip_ua_service.h"
#include "support/call_harness.h"
#include "support/media_listening.h"
#include "support/test_main.h"

#include <QTest>

using namespace quorvex;
using namespace std::chrono_literals;

namespace {

const QString kEchoDomain = testing::KamailioHarness::kDomain;
constexpr auto kDelay = 400ms;

} // namespace

class TestEchoExtension : public QObject {
    Q_OBJECT

    testing::CallHarness calls;

    // A caller whose test microphone plays 440 Hz and whose speaker listens for the same.
    testing::TestPhone* caller(const QString& ext) { return calls.phone(testing::TestPhone::withTones(ext, 440, 440)); }

private Q_SLOTS:
    void initTestCase()
    {
        if (!echo::EchoMediaFactory::available())
            QSKIP("GStreamer's inter elements are missing");
        QVERIFY2(media::MediaRuntime::checkRequirements().isEmpty(), qPrintable(media::MediaRuntime::checkRequirements()));
        media::MediaRuntime::prepareCertificate();
        Timing::reset();
        Timing::set(Delay::SipTransactionTimeout, 5000ms);
        QUORVEX_START_SIP_SERVER(calls.start({QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("9196")}));
    }
    void cleanupTestCase() { calls.reset(); }

    void playsBackWhatItHearsAfterItsDelay()
    {
        echo::EchoAccount account{calls.server->wsUrl(), kEchoDomain, QStringLiteral("9196"), QStringLiteral("secret-9196"),
                                  QStringLiteral("Echo Test"), {}};
        echo::EchoExtension echoExtension(account, kDelay, {QStringLiteral("127.0.0.1")});
        echoExtension.start();
        QTRY_VERIFY_WITH_TIMEOUT(echoExtension.isRegistered(), 5000);
        QVERIFY(calls.server->log().contains(QLatin1String("REGISTER 9196 accepted")));

        testing::TestPhone* first = caller(QStringLiteral("1001"));
        QVERIFY(first->engine->isRegistered());
        const QString id = first->call(QStringLiteral("9196"));
        QVERIFY(!id.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(first->saw(QStringLiteral("connected:") + id), 8000);
        QCOMPARE(echoExtension.answeredCalls(), 1);

        // The caller hears itself.
        QTRY_VERIFY_WITH_TIMEOUT(first->probe().toneBuffers > 20, 8000);

        // Quiet, then speaking again: the voice comes back no sooner than the delay.
        first->engine->setMuted(true);
        QVERIFY(testing::speakFor(first->probe(), 150)); // what was on its way comes back
        const qint64 heard = first->probe().toneBuffers;
        QCOMPARE(testing::tonesHeard(first->probe(), first->probe(), 60), 0);
        first->engine->setMuted(false);
        const qint64 spokenAtUs = first->probe().sourceUs;
        QVERIFY(testing::waitForGrowth(first->probe().toneBuffers, 1, first->probe()));
        const qint64 msUntilHeard = (first->probe().sourceUs - spokenAtUs) / 1000;
        QVERIFY2(msUntilHeard >= kDelay.count(), qPrintable(QString::number(msUntilHeard)));
        QVERIFY(first->probe().toneBuffers > heard);

        // Callers at once: a second one is answered too and hears itself, while the first
        // still does (each call echoes on a channel of its own).
        testing::TestPhone* second = calls.phone(testing::TestPhone::withTones(QStringLiteral("1002"), 1000, 1000));
        QVERIFY(second->engine->isRegistered());
        const QString secondId = second->call(QStringLiteral("9196"));
        QVERIFY(!secondId.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(second->saw(QStringLiteral("connected:") + secondId), 8000);
        QTRY_VERIFY_WITH_TIMEOUT(second->probe().toneBuffers > 20, 8000);
        QCOMPARE(echoExtension.answeredCalls(), 2);
        QCOMPARE(echoExtension.activeCalls(), 2);
        const qint64 firstHeard = first->probe().toneBuffers;
        QVERIFY(testing::waitForGrowth(first->probe().toneBuffers, 20, first->probe()));
        QVERIFY(first->probe().toneBuffers > firstHeard);
        second->engine->hangup();
        QTRY_VERIFY(second->saw(QStringLiteral("ended:%1|NORMAL_CLEARING|0").arg(secondId)));

        first->engine->hangup();
        QTRY_VERIFY(first->saw(QStringLiteral("ended:%1|NORMAL_CLEARING|0").arg(id)));
    }
};

QUORVEX_TEST_MAIN(TestEchoExtension)
#include "tst_echo_extension.moc"
