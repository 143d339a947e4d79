// The call media on a machine without a sound card: a silent microphone and a sink that
// plays to nothing instead of the automatic elements (which print a page of ALSA and OpenAL
// errors and stop the stream), said once; a machine with devices keeps its real ones. A call
// from such a machine connects and carries its silence to the far side.

#include "media/media_factory.h"
#include "media/media_runtime.h"
#include "media/media_types.h"
#include "services/sound_device_media.h"
#include "services/webrtc_call_media.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QTest>

using namespace quorvex;
using namespace quorvex::media;

namespace {

// Filled only while captureLog is installed, and compared as a whole list, so an unexpected extra
// message fails the test just as a missing one does.
QStringList g_said;
void captureLog(QtMsgType, const QMessageLogContext&, const QString& message) { g_said << message; }

// The factory names of `element` and of the elements inside it.
QStringList factoriesIn(GstElement* element)
{
    QStringList out;
    // The element itself comes first, because the iterator below yields only what is inside a bin.
    // A factory may thus return a single element or a bin that wraps it.
    if (GstElementFactory* f = gst_element_get_factory(element))
        out << QString::fromUtf8(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(f)));
    if (!GST_IS_BIN(element))
        return out;
    // Also goes into nested bins, so an element is found however deeply it is wrapped.
    GstIterator* it = gst_bin_iterate_recurse(GST_BIN(element));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        if (GstElementFactory* f = gst_element_get_factory(GST_ELEMENT(g_value_get_object(&item))))
            out << QString::fromUtf8(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(f)));
        // Releases the reference to the current element before the iterator stores the next one in
        // the same value.
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    return out;
}

// Lists the factory names and disposes of the element. A new element has a floating reference;
// sinking it makes this function the owner, so the unref at the end frees it. A null element gives
// an empty list, and the contains() check of the caller then fails.
QStringList made(GstElement* element)
{
    if (!element)
        return {};
    gst_object_ref_sink(element);
    QStringList names = factoriesIn(element);
    gst_object_unref(element);
    return names;
}

// Stands in for the real device search, so the result does not depend on the machine that runs the
// test. The flags are captured by value because the returned function outlives this call.
SoundDeviceMediaFactory::DeviceList machineWith(bool microphone, bool speakers)
{
    return [microphone, speakers](MediaDeviceInfo::Kind kind) {
        QList<MediaDeviceInfo> out;
        if (kind == MediaDeviceInfo::Kind::AudioInput && microphone)
            out.append({QStringLiteral("mic"), QStringLiteral("Microphone"), kind});
        if (kind == MediaDeviceInfo::Kind::AudioOutput && speakers)
            out.append({QStringLiteral("out"), QStringLiteral("Speakers"), kind});
        return out;
    };
}

} // namespace

class TestSoundDeviceMedia : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The check returns a text that is empty when nothing is missing; otherwise that text
        // becomes the failure message.
        QVERIFY2(MediaRuntime::checkRequirements().isEmpty(), qPrintable(MediaRuntime::checkRequirements()));
        MediaRuntime::prepareCertificate();
    }

    // All four combinations of microphone and speakers. With neither, one common message is
    // expected instead of the two separate ones.
    void elementsFollowWhatTheMachineHas_data()
    {
        QTest::addColumn<bool>("microphone");
        QTest::addColumn<bool>("speakers");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("sink");
        QTest::addColumn<QString>("said");
        QTest::newRow("no sound card") << false << false << "audiotestsrc" << "fakesink"
                                       << "No sound card found: calls connect without sound.";
        QTest::newRow("no microphone") << false << true << "audiotestsrc" << "autoaudiosink"
                                       << "No microphone found: the other side hears silence.";
        QTest::newRow("no speakers") << true << false << "autoaudiosrc" << "fakesink"
                                     << "No sound output found: calls play to nothing.";
        QTest::newRow("both") << true << true << "autoaudiosrc" << "autoaudiosink" << "";
    }
    void elementsFollowWhatTheMachineHas()
    {
        QFETCH(bool, microphone);
        QFETCH(bool, speakers);
        QFETCH(QString, source);
        QFETCH(QString, sink);
        QFETCH(QString, said);
        // One factory serves both rounds of the loop, since a message can only be held back the
        // second time by the object that gave it the first time.
        SoundDeviceMediaFactory factory(machineWith(microphone, speakers));
        g_said.clear();
        const auto previous = qInstallMessageHandler(captureLog);
        // Two calls: said once.
        for (int call = 0; call < 2; ++call) {
            QVERIFY(made(factory.createAudioSource(QString())).contains(source));
            QVERIFY(made(factory.createAudioSink(QString())).contains(sink));
        }
        qInstallMessageHandler(previous);
        // An empty text in the table means that nothing may be logged, so it is turned into an
        // empty list and not into a list with one empty entry.
        QCOMPARE(g_said, said.isEmpty() ? QStringList() : QStringList{said});
    }

    // From a machine without a sound card the call connects, and the far side receives
    // its (silent) audio.
    void aCallWithoutASoundCardConnects()
    {
        auto quiet = std::make_shared<SoundDeviceMediaFactory>(machineWith(false, false));
        auto far = std::make_shared<TestMediaFactory>(1000, 440);
        sip::CallMediaConfig config;
        // Audio with its processing switched off, and no video.
        config.mediaConstraints = {{QStringLiteral("audio"), QVariantMap{{QStringLiteral("echoCancellation"), false},
                                                                       {QStringLiteral("noiseSuppression"), false},
                                                                       {QStringLiteral("autoGainControl"), false}}},
                                   {QStringLiteral("video"), false}};
        // Both sides use only the loopback address, so the call does not depend on the network of
        // the machine.
        WebRtcCallMediaFactory ours(quiet, {QStringLiteral("127.0.0.1")});
        WebRtcCallMediaFactory theirs(far, {QStringLiteral("127.0.0.1")});
        std::unique_ptr<sip::CallMedia> a = ours.create(config);
        std::unique_ptr<sip::CallMedia> b = theirs.create(config);
        // The steps depend on each other: the answer is made from the offer, and the first side
        // can take the answer only after making its offer.
        const QString offer = QCoro::waitFor(a->createOffer(MediaDirection::SendRecv));
        QVERIFY2(!offer.isEmpty(), qPrintable(a->lastError()));
        const QString answer = QCoro::waitFor(b->createAnswer(offer, MediaDirection::SendRecv));
        QVERIFY2(!answer.isEmpty(), qPrintable(b->lastError()));
        QVERIFY(QCoro::waitFor(a->setRemoteAnswer(answer)));
        // Waits up to 8 seconds for more than 10 buffers. This must come before the tone check,
        // which would also pass if no audio had arrived at all.
        QTRY_VERIFY_WITH_TIMEOUT(far->probe()->buffers > 10, 8000);
        QCOMPARE(far->probe()->toneBuffers.load(), 0); // silence, not a tone
        QVERIFY2(a->lastError().isEmpty(), qPrintable(a->lastError()));
        a->close();
        b->close();
    }
};

// As the test class is defined in this source file, its moc code is included below.
QUORVEX_TEST_MAIN(TestSoundDeviceMedia)
#include "tst_sound_device_media.moc"
