// The modules App loads when it first needs them (platform/loadable_module.h): one missing is
// warned about once and gives nothing; the media module's sounds and video sinks reach Qt
// Multimedia through App's stand-ins. The modules are linked into this test, as into every
// test: loading finds them there. (The keychain module: tst_secure_store, through the store.)

#include "platform/key_click_sound.h"
#include "platform/loadable_module.h"
#include "screens/calling/video_frame_view.h"
#include "services/media_module.h"
#include "support/test_main.h"

#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

using namespace quorvex;

namespace {

struct AbsentApi {
    static constexpr int kVersion = 1;
    int version = kVersion;
};

QStringList g_warnings;

void captureWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg)
        g_warnings << message;
}

// A small opaque frame of one colour.
QVideoFrame frameOf(QColor colour)
{
    QVideoFrame frame(QVideoFrameFormat(QSize(4, 4), QVideoFrameFormat::Format_RGBA8888));
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    for (int y = 0; y < 4; ++y) {
        auto* row = reinterpret_cast<quint32*>(frame.bits(0) + y * frame.bytesPerLine(0));
        for (int x = 0; x < 4; ++x)
            row[x] = qToLittleEndian(quint32(colour.red()) | quint32(colour.green()) << 8 | quint32(colour.blue()) << 16
                                     | 0xFF000000u);
    }
    frame.unmap();
    return frame;
}

} // namespace

class TestLoadableModules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void missingModuleIsWarnedAboutOnceAndGivesNothing()
    {
        LoadableModule<AbsentApi> absent("quorvexAbsentModule", "QuorvexAbsent", "the absent module");
        g_warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(captureWarnings);
        const AbsentApi* first = absent.api();
        const AbsentApi* second = absent.api();
        qInstallMessageHandler(previous);
        QCOMPARE(first, nullptr);
        QCOMPARE(second, nullptr);
        QCOMPARE(absent.loaded(), nullptr);
        QCOMPARE(g_warnings.size(), 1);
        QVERIFY2(g_warnings.constFirst().startsWith(QStringLiteral("Cannot load the absent module")),
                 qPrintable(g_warnings.constFirst()));
    }

    // The dial pad's click is made at the first press, by the module (tones: tst_call_alerts,
    // the in-memory player: tst_audio_bytes_player).
    void keyClickComesFromTheMediaModule()
    {
        const std::unique_ptr<KeyClickSound> click = MediaModule::keyClickSound();
        QVERIFY(click);
        QVERIFY(MediaModule::loaded());
        click->click();
    }

    // The call screen's picture takes its sink from the module: a frame pushed into it shows,
    // and the empty frame a detached renderer sends turns it black again.
    void pictureShowsTheFramesOfItsSink()
    {
        VideoFrameView view;
        auto* sink = qobject_cast<QVideoSink*>(view.videoSink());
        QVERIFY(sink);
        QVERIFY(!view.hasFrame());
        sink->setVideoFrame(frameOf(Qt::red));
        QVERIFY(view.hasFrame());
        QCOMPARE(view.framesShown(), 1);
        sink->setVideoFrame(QVideoFrame());
        QVERIFY(!view.hasFrame());
    }
};

QUORVEX_TEST_MAIN(TestLoadableModules)
#include "tst_loadable_modules.moc"
