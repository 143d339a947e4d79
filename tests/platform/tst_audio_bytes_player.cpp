// The in-memory audio player: Qt Multimedia's player fed real speech-like WAV bytes of the
// sample tenant's voicemail (played into whatever output the machine has; on a machine
// without a sound card nothing is heard), as App makes it (through the call media module,
// which it loads at the first play), and the reporting rules every player shares, through
// the fake.

#include "platform/audio_bytes_player.h"
#include "services/media_module.h"
#include "support/fake_audio_bytes_player.h"
#include "support/test_main.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>

using namespace quorvex;
using State = AudioBytesPlayer::State;

namespace {

// Three seconds of a voicemail.
QByteArray voicemailBytes()
{
    QFile file(QStringLiteral(QUORVEX_SOURCE_DIR "/tools/sample-service/data/audio/vm_1001_0413.wav"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A start decodes the bytes and opens the output: seconds on a loaded machine, where the
// default five did not always do.
constexpr int kStartMs = 30000;

QList<State> statesOf(const QSignalSpy& spy)
{
    QList<State> states;
    for (const auto& args : spy)
        states.append(args.at(0).value<State>());
    return states;
}

// Plays `bytes` and skips to their last quarter of a second, to reach the end soon.
void playNearlyToTheEnd(AudioBytesPlayer& player, const QByteArray& bytes)
{
    player.playBytes(bytes);
    QTRY_VERIFY_WITH_TIMEOUT(player.duration() > 0, kStartMs);
    player.seek(player.duration() - 250);
}

} // namespace

class TestAudioBytesPlayer : public QObject {
    Q_OBJECT
private:
    QByteArray bytes;

private Q_SLOTS:
    void initTestCase()
    {
        qRegisterMetaType<AudioBytesPlayer::State>();
        bytes = voicemailBytes();
        QVERIFY(bytes.startsWith("RIFF"));
    }

    void playsToTheEndAtTheRateSetBeforehand()
    {
        const auto player = MediaModule::audioBytesPlayer();
        QSignalSpy states(player.get(), &AudioBytesPlayer::stateChanged);
        QSignalSpy completed(player.get(), &AudioBytesPlayer::completed);
        QSignalSpy failed(player.get(), &AudioBytesPlayer::failed);
        QList<std::pair<qint64, qint64>> positions; // (wall ms, media ms)
        QElapsedTimer clock;
        connect(player.get(), &AudioBytesPlayer::positionChanged, this,
                [&](qint64 at) { positions.append({clock.elapsed(), at}); });
        player->setRate(4.0); // before anything has loaded
        clock.start();
        player->playBytes(bytes);
        QTRY_COMPARE(player->duration(), qint64(3000));
        QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 1, 10000);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(player->state(), State::Completed);
        QCOMPARE(statesOf(states).first(), State::Playing);
        QCOMPARE(statesOf(states).last(), State::Completed);
        QVERIFY(player->position() >= 2900);
        // Media time ran about four times as fast as the wall clock.
        QVERIFY(positions.size() >= 2);
        const double media = double(positions.last().second - positions.first().second);
        const double wall = double(positions.last().first - positions.first().first);
        QVERIFY2(wall > 0 && media / wall > 2.5, qPrintable(QStringLiteral("%1 ms of audio in %2 ms").arg(media).arg(wall)));

        // Resuming after the end plays again from the start.
        player->resume();
        QTRY_COMPARE(player->state(), State::Playing);
        QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 2, 10000);
    }

    void pauseSeekAndResume()
    {
        const auto player = MediaModule::audioBytesPlayer();
        QSignalSpy completed(player.get(), &AudioBytesPlayer::completed);
        player->playBytes(bytes);
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > 0, kStartMs);
        player->pause();
        QTRY_COMPARE(player->state(), State::Paused);
        const qint64 pausedAt = player->position();
        player->seek(2500);
        QTRY_COMPARE(player->position(), qint64(2500));
        QVERIFY(pausedAt < 2500);
        QCOMPARE(player->state(), State::Paused);
        player->setRate(2.0);
        player->resume();
        QTRY_COMPARE(player->state(), State::Playing);
        QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 1, 10000);
        QCOMPARE(player->rate(), 2.0);
    }

    void stopAndRelease()
    {
        const auto player = MediaModule::audioBytesPlayer();
        player->playBytes(bytes);
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > 0, kStartMs);
        player->stop();
        QTRY_COMPARE(player->state(), State::Stopped);
        player->release();
        QCOMPARE(player->state(), State::Stopped);
        QCOMPARE(player->duration(), qint64(0));
        QCOMPARE(player->position(), qint64(0));
        player->resume(); // nothing left to play
        player->seek(100);
        QCOMPARE(player->state(), State::Stopped);
        QCOMPARE(player->position(), qint64(0));

        // The player plays again after a release.
        QSignalSpy completed(player.get(), &AudioBytesPlayer::completed);
        playNearlyToTheEnd(*player, bytes);
        QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 1, 10000);
    }

    void bytesThatAreNotAudioFail_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("text") << QByteArray("not audio at all, only words");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut-off header") << QByteArray("RIFF\x10\x00\x00\x00WAVEfmt ", 16);
    }
    void bytesThatAreNotAudioFail()
    {
        QFETCH(QByteArray, data);
        const auto player = MediaModule::audioBytesPlayer();
        QSignalSpy failed(player.get(), &AudioBytesPlayer::failed);
        QSignalSpy completed(player.get(), &AudioBytesPlayer::completed);
        player->playBytes(data);
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 10000);
        QCOMPARE(player->state(), State::Stopped);
        QCOMPARE(completed.count(), 0);
        // A failed player takes the next bytes.
        playNearlyToTheEnd(*player, bytes);
        QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 1, 10000);
        QCOMPARE(failed.count(), 1);
    }

    void destroyedWhilePlaying()
    {
        auto player = MediaModule::audioBytesPlayer();
        player->playBytes(bytes);
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > 0, kStartMs);
        player.reset();
    }

    void reportsOnlyChanges()
    {
        testing::FakeAudioBytesPlayer player;
        QSignalSpy positions(&player, &AudioBytesPlayer::positionChanged);
        QSignalSpy durations(&player, &AudioBytesPlayer::durationChanged);
        QSignalSpy states(&player, &AudioBytesPlayer::stateChanged);
        QSignalSpy completed(&player, &AudioBytesPlayer::completed);
        player.playBytes("abc");
        player.loaded(1200);
        player.loaded(1200);
        player.playedTo(400);
        player.playedTo(400);
        player.finish();
        QCOMPARE(durations.count(), 1);
        QCOMPARE(positions.count(), 2); // 400, then the end
        QCOMPARE(player.position(), qint64(1200));
        QCOMPARE(statesOf(states), QList<State>({State::Playing, State::Completed}));
        QCOMPARE(completed.count(), 1);
        player.resume();
        QCOMPARE(player.position(), qint64(0));
        player.fail(QStringLiteral("device lost"));
        QCOMPARE(player.state(), State::Stopped);
    }

    void rateMustBeAPositiveNumber_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("kept");
        QTest::addColumn<QStringList>("commands");
        QTest::newRow("faster") << 1.5 << 1.5 << QStringList{QStringLiteral("rate 1.5")};
        QTest::newRow("same as now") << 1.0 << 1.0 << QStringList{};
        QTest::newRow("zero") << 0.0 << 1.0 << QStringList{};
        QTest::newRow("negative") << -2.0 << 1.0 << QStringList{};
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 1.0 << QStringList{};
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 1.0 << QStringList{};
    }
    void rateMustBeAPositiveNumber()
    {
        QFETCH(double, rate);
        QFETCH(double, kept);
        QFETCH(QStringList, commands);
        testing::FakeAudioBytesPlayer player;
        player.setRate(rate);
        QCOMPARE(player.rate(), kept);
        QCOMPARE(player.commands, commands);
    }
};

QUORVEX_TEST_MAIN(TestAudioBytesPlayer)
#include "tst_audio_bytes_player.moc"
