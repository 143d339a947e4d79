// Call quality: the E-model MOS and labels, reading the media statistics, the
// fingerprints and the verification code, and the two-second monitor over a
// scripted statistics source.

#include "config/timing.h"
#include "services/call_quality_monitor.h"
#include "support/test_main.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QTest>

using namespace quorvex;
using namespace std::chrono_literals;

namespace {

// Builds one statistics entry for the tables below. The values are taken by copy and moved on, so
// a call can pass a braced JSON object directly.
MediaStatsReport report(const char* id, const char* type, Json values)
{
    return MediaStatsReport{QString::fromLatin1(id), QString::fromLatin1(type), std::move(values)};
}

// Both fingerprints are in lower case on purpose: the readers are expected to give them back in
// upper case, ab:cd:ef:01 as AB:CD:EF:01.
const QString kLocalSdp = QStringLiteral("v=0\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=fingerprint:sha-256 ab:cd:ef:01\r\n");
const QString kRemoteSdp = QStringLiteral("v=0\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=fingerprint:sha-256 12:34:56:78\r\n");

} // namespace

// The reports travel through a QList test column, and QTest::addColumn and QFETCH need the element
// type known to the meta-type system.
Q_DECLARE_METATYPE(quorvex::MediaStatsReport)

// A call's media as the tests script it.
class ScriptedMedia : public QObject, public CallMediaStats {
    Q_OBJECT
public:
    // Set to false, it makes CallQuality::measure end without a sample and without reading the
    // statistics.
    bool peer = true;
    // For both descriptions, nullopt scripts a failed read, while an empty string scripts a
    // description that isn't there yet. The first gives no sample, the second still gives one.
    std::optional<QString> local = kLocalSdp;
    std::optional<QString> remote = kRemoteSdp;
    // The default is a clean call: 100 packets, none lost and no round trip, which is reported as
    // 24 ms and gives a MOS of 4.4.
    std::optional<QList<MediaStatsReport>> reports = QList<MediaStatsReport>{
        report("in", "inbound-rtp", {{"kind", "audio"}, {"packetsReceived", 100}, {"packetsLost", 0}, {"jitter", 0.0}})};
    // While this is true, each new statistics read hangs until released() is emitted, so a test
    // can stop the monitor in the middle of a measurement.
    bool holdStatistics = false;
    int statisticsReads = 0;

    bool hasPeerConnection() const override { return peer; }
    // Copies first: QCoro's co_return moves from a non-const lvalue.
    QCoro::Task<std::optional<QString>> localDescription() override
    {
        std::optional<QString> copy = local;
        co_return copy;
    }
    QCoro::Task<std::optional<QString>> remoteDescription() override
    {
        std::optional<QString> copy = remote;
        co_return copy;
    }
    QCoro::Task<std::optional<QList<MediaStatsReport>>> statistics() override
    {
        // Counted before the wait, so a test can see that a read has begun while its result is
        // still held back.
        ++statisticsReads;
        // The flag is looked at once, on entry. Clearing it later doesn't wake a read that is
        // already waiting; only the signal does.
        if (holdStatistics)
            co_await qCoro(this, &ScriptedMedia::released);
        // Copied after the wait, so a held read returns what the script says at release. The
        // member itself must stay intact because the monitor reads the same media again on every
        // tick.
        std::optional<QList<MediaStatsReport>> copy = reports;
        co_return copy;
    }

Q_SIGNALS:
    // Resumes the reads suspended in statistics() at the moment it is emitted. An emission with
    // nobody waiting isn't remembered.
    void released();
};

// Works upwards: first the pure calculations on plain numbers and texts, then one whole
// measurement over ScriptedMedia, then the monitor that repeats it on a timer.
class TestCallQuality : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest runs this before every test function and data row, so the 5 ms sampling set by the
    // monitor tests doesn't carry over into another test.
    void init() { Timing::reset(); }

    void mosAndLabel_data()
    {
        QTest::addColumn<double>("rtt");
        QTest::addColumn<double>("jitter");
        QTest::addColumn<double>("loss");
        QTest::addColumn<double>("mos");
        QTest::addColumn<QString>("label");
        QTest::newRow("clean line") << 24.0 << 0.0 << 0.0 << 4.4 << "HD";
        // Half of the 300 ms round trip is 150, plus the fixed 10 makes 160; the remaining 60 ms
        // is twice the jitter of 30.
        QTest::newRow("220 ms effective latency") << 300.0 << 30.0 << 0.0 << 4.1 << "HD";
        QTest::newRow("220 ms and 5 % loss") << 300.0 << 30.0 << 5.0 << 3.6 << "Good";
        QTest::newRow("12 % loss") << 24.0 << 0.0 << 12.0 << 3.2 << "Fair";
        QTest::newRow("bad line") << 600.0 << 50.0 << 10.0 << 2.0 << "Poor";
        QTest::newRow("everything lost") << 24.0 << 0.0 << 100.0 << 1.0 << "Poor";
    }

    void mosAndLabel()
    {
        QFETCH(double, rtt);
        QFETCH(double, jitter);
        QFETCH(double, loss);
        QFETCH(double, mos);
        QFETCH(QString, label);
        // The last three arguments are jitter, loss, round trip, not the column order of the
        // table. All are doubles, so a swap would still compile. The three empty arguments play no
        // part in what is compared here.
        const CallQualitySample s = CallQualitySample::fromStats(QStringLiteral("OPUS 48kHz"), CallQuality::kTransport,
                                                                 CallQuality::kDefaultCipher, {}, {}, {}, jitter, loss, rtt);
        // QCOMPARE allows doubles only a tiny relative difference, so the score has to come back
        // already rounded to one decimal, as the table writes it.
        QCOMPARE(s.mos, mos);
        QCOMPARE(s.label, label);
        QCOMPARE(s.rttMs, rtt);
        QCOMPARE(s.jitterMs, jitter);
    }

    void mosNeverRisesWithLatency()
    {
        // Effective latency e = rtt/2 + 10 here; the two impairment formulas meet at 160 ms.
        double previous = 5.0;
        // Turns the effective latency back into a round trip: e = 10 gives 0 ms, 160 gives 300 ms
        // and 500 gives 980 ms. Equal neighbours are allowed, since rounding to one decimal makes
        // the score fall in steps.
        for (double e = 10; e <= 500; e += 2) {
            const double mos = CallQualitySample::mosFor((e - 10) * 2, 0, 0);
            QVERIFY2(mos <= previous, qPrintable(QString::number(e)));
            previous = mos;
        }
        // 300 ms is exactly e = 160 and 299.9 ms is 159.95, just below it. A jump between the two
        // formulas would show here.
        QCOMPARE(CallQualitySample::mosFor(300, 0, 0), CallQualitySample::mosFor(299.9, 0, 0));
    }

    void lossIsRoundedToOneDecimal()
    {
        // The pair pins rounding to the nearest tenth: 3.04 going to 3.0 rules out rounding up,
        // and 3.06 going to 3.1 rules out cutting off.
        QCOMPARE(CallQualitySample::fromStats({}, {}, {}, {}, {}, {}, 0, 3.04, 24).lossPct, 3.0);
        QCOMPARE(CallQualitySample::fromStats({}, {}, {}, {}, {}, {}, 0, 3.06, 24).lossPct, 3.1);
    }

    void readsTheStatistics_data()
    {
        QTest::addColumn<QList<MediaStatsReport>>("reports");
        // False means that sampleFromStats returns nothing. The figures in such a row only fill
        // its columns and aren't compared.
        QTest::addColumn<bool>("reported");
        QTest::addColumn<double>("rtt");
        QTest::addColumn<double>("jitter");
        QTest::addColumn<double>("loss");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("cipher");

        const QString opus = QStringLiteral("OPUS 48kHz");
        const QString aes = CallQuality::kDefaultCipher;
        QTest::newRow("no traffic, no round trip") << QList<MediaStatsReport>{report("in", "inbound-rtp", {{"kind", "audio"}})}
                                                   << false << 0.0 << 0.0 << 0.0 << opus << aes;
        // Received packets are enough for a sample. Without a measured round trip, 24 ms stands in
        // for it.
        QTest::newRow("packets without a round trip")
            << QList<MediaStatsReport>{report("in", "inbound-rtp", {{"kind", "audio"}, {"packetsReceived", 50}})}
            << true << 24.0 << 0.0 << 0.0 << opus << aes;
        // Loss is the share of all expected packets, not of those received: 3 / (97 + 3) = 3 %.
        QTest::newRow("3 of 100 lost")
            << QList<MediaStatsReport>{report("in", "inbound-rtp", {{"kind", "audio"}, {"packetsReceived", 97}, {"packetsLost", 3}})}
            << true << 24.0 << 0.0 << 3.0 << opus << aes;
        // Numbers may arrive as JSON strings, and mediaType may stand in for kind. Here 10 / (90 +
        // 10) is 10 % and 0.02 s is 20 ms.
        QTest::newRow("numeric texts")
            << QList<MediaStatsReport>{report("in", "inbound-rtp", {{"mediaType", "audio"}, {"packetsReceived", "90"}, {"packetsLost", "10"}, {"jitter", "0.02"}})}
            << true << 24.0 << 20.0 << 10.0 << opus << aes;
        QTest::newRow("negative jitter stays 0")
            << QList<MediaStatsReport>{report("in", "inbound-rtp", {{"kind", "audio"}, {"packetsReceived", 10}, {"jitter", -0.5}})}
            << true << 24.0 << 0.0 << 0.0 << opus << aes;
        QTest::newRow("unreadable jitter stays 0")
            << QList<MediaStatsReport>{report("in", "inbound-rtp", {{"kind", "audio"}, {"packetsReceived", 10}, {"jitter", "soon"}})}
            << true << 24.0 << 0.0 << 0.0 << opus << aes;
        // RTP's cumulative loss count can drop below zero when duplicate packets arrive.
        // Unclamped, -1 of 96 would come out as about -1 %.
        QTest::newRow("negative lost count clamps to 0 %")
            << QList<MediaStatsReport>{report("in", "inbound-rtp", {{"kind", "audio"}, {"packetsReceived", 97}, {"packetsLost", -1}})}
            << true << 24.0 << 0.0 << 0.0 << opus << aes;
        // Both entries hold values that would produce a sample if they were audio, so getting none
        // shows that the kind is checked for packets and for the round trip.
        QTest::newRow("video is not read")
            << QList<MediaStatsReport>{report("v", "inbound-rtp", {{"kind", "video"}, {"packetsReceived", 500}}),
                                       report("rv", "remote-inbound-rtp", {{"kind", "video"}, {"roundTripTime", 0.3}})}
            << false << 0.0 << 0.0 << 0.0 << opus << aes;
        // Round trips are given in seconds: 0.05 becomes 50 ms. No packet count is needed beside
        // one.
        QTest::newRow("round trip alone reports")
            << QList<MediaStatsReport>{report("cp", "candidate-pair", {{"nominated", true}, {"currentRoundTripTime", 0.05}})}
            << true << 50.0 << 0.0 << 0.0 << opus << aes;
        QTest::newRow("pair not nominated")
            << QList<MediaStatsReport>{report("cp", "candidate-pair", {{"nominated", false}, {"currentRoundTripTime", 0.05}})}
            << false << 0.0 << 0.0 << 0.0 << opus << aes;
        // The pair's 50 ms is replaced by the 80 ms of the entry after it in the list. The pair
        // also shows that nominated may be the text "true".
        QTest::newRow("later report overwrites")
            << QList<MediaStatsReport>{report("cp", "candidate-pair", {{"nominated", "true"}, {"currentRoundTripTime", 0.05}}),
                                       report("ri", "remote-inbound-rtp", {{"kind", "audio"}, {"roundTripTime", 0.08}})}
            << true << 80.0 << 0.0 << 0.0 << opus << aes;
        QTest::newRow("PCMU at 8 kHz, cipher")
            << QList<MediaStatsReport>{report("c0", "codec", {{"mimeType", "audio/PCMU"}, {"clockRate", 8000}}),
                                       report("t", "transport", {{"srtpCipher", "AES_CM_128_HMAC_SHA1_80"}}),
                                       report("in", "inbound-rtp", {{"kind", "audio"}, {"packetsReceived", 10}})}
            << true << 24.0 << 0.0 << 0.0 << QStringLiteral("PCMU 8kHz") << QStringLiteral("AES_CM_128_HMAC_SHA1_80");
        // The wanted codec is neither first nor last in the list, so only following codecId to c1
        // gives G722; taking the first would give OPUS.
        QTest::newRow("codec picked by id")
            << QList<MediaStatsReport>{report("c0", "codec", {{"mimeType", "audio/opus"}, {"clockRate", "48000"}}),
                                       report("c1", "codec", {{"mimeType", "audio/G722"}, {"clockRate", 16000}}),
                                       report("cv", "codec", {{"mimeType", "video/VP8"}, {"clockRate", 90000}}),
                                       report("in", "inbound-rtp", {{"kind", "audio"}, {"packetsReceived", 10}, {"codecId", "c1"}})}
            << true << 24.0 << 0.0 << 0.0 << QStringLiteral("G722 16kHz") << aes;
        // With no codecId, the first codec entry wins, even though it is telephone-event. Its 800
        // Hz is under 1 kHz, so the label stays without a rate.
        QTest::newRow("first codec without an id; low rate adds nothing")
            << QList<MediaStatsReport>{report("c0", "codec", {{"mimeType", "audio/telephone-event"}, {"clockRate", 800}}),
                                       report("c1", "codec", {{"mimeType", "audio/opus"}, {"clockRate", 48000}}),
                                       report("in", "inbound-rtp", {{"kind", "audio"}, {"packetsReceived", 10}})}
            << true << 24.0 << 0.0 << 0.0 << QStringLiteral("TELEPHONE-EVENT") << aes;
    }

    void readsTheStatistics()
    {
        QFETCH(QList<MediaStatsReport>, reports);
        QFETCH(bool, reported);
        // The fingerprints are passed in as plain arguments, so any two texts will do; the same
        // two must yield the code checked at the end.
        const auto sample = CallQuality::sampleFromStats(reports, QStringLiteral("AA"), QStringLiteral("BB"));
        QCOMPARE(sample.has_value(), reported);
        // Rows that expect no sample end here, as there is nothing to compare.
        if (!sample)
            return;
        QTEST(sample->rttMs, "rtt");
        QTEST(sample->jitterMs, "jitter");
        QTEST(sample->lossPct, "loss");
        QTEST(sample->codec, "codec");
        QTEST(sample->cipher, "cipher");
        QCOMPARE(sample->transport, QStringLiteral("DTLS-SRTP • WSS"));
        QCOMPARE(sample->sas, CallQuality::computeDtlsSas(QStringLiteral("AA"), QStringLiteral("BB")));
    }

    void extractsFingerprints_data()
    {
        QTest::addColumn<QString>("sdp");
        QTest::addColumn<QString>("fingerprint");
        QTest::newRow("none") << QString() << QString();
        QTest::newRow("no line") << QStringLiteral("v=0\r\n") << QString();
        QTest::newRow("sha-256") << kLocalSdp << QStringLiteral("AB:CD:EF:01");
        // The hash name is matched without regard to case.
        QTest::newRow("upper-case hash name") << QStringLiteral("a=fingerprint:SHA-256 ab:cd\r\n") << QStringLiteral("AB:CD");
        QTest::newRow("sha-1") << QStringLiteral("a=fingerprint:sha-1 0a:0b\r\n") << QStringLiteral("0A:0B");
        // Position decides, not the strength or familiarity of the hash: the sha-512 line comes
        // first, so its value is returned.
        QTest::newRow("first of several") << QStringLiteral("a=fingerprint:sha-512 11\r\na=fingerprint:sha-256 22\r\n") << QStringLiteral("11");
        // A hash name that isn't recognised gives an empty result, even though the value after it
        // is well formed.
        QTest::newRow("unknown hash") << QStringLiteral("a=fingerprint:md5 11:22\r\n") << QString();
    }

    void extractsFingerprints()
    {
        QFETCH(QString, sdp);
        QTEST(CallQuality::extractSdpFingerprint(sdp), "fingerprint");
    }

    void verificationCode()
    {
        const QString a = QStringLiteral("AB:CD:EF");
        const QString b = QStringLiteral("12:34:56");
        // A fixed expected value: changing how the code is derived breaks this line, and would
        // also make two ends running different derivations show different codes for one call.
        QCOMPARE(CallQuality::computeDtlsSas(a, b), QStringLiteral("PT-2L"));
        // Each end passes its own fingerprint first, so the order must not matter or the two
        // people would read out different codes.
        QCOMPARE(CallQuality::computeDtlsSas(b, a), CallQuality::computeDtlsSas(a, b));
        // Surrounding spaces and letter case are evened out before the code is derived.
        QCOMPARE(CallQuality::computeDtlsSas(QStringLiteral(" ab:cd:ef "), b), QStringLiteral("PT-2L"));
        QCOMPARE(CallQuality::computeDtlsSas(QString(), QString()), QString());
        QCOMPARE(CallQuality::computeDtlsSas(QString(), b), QStringLiteral("CD-PN"));
        QCOMPARE(CallQuality::computeDtlsSas(b, QString()), QStringLiteral("CD-PN"));
        // Holds for this pair, not for every pair: four symbols out of 32 allow 32^4 = 1,048,576
        // codes, so different fingerprints can share one.
        QVERIFY(CallQuality::computeDtlsSas(a, QStringLiteral("12:34:57")) != CallQuality::computeDtlsSas(a, b));
        const QString code = CallQuality::computeDtlsSas(QStringLiteral("AA"), QStringLiteral("AB"));
        QCOMPARE(code.size(), 5);
        QCOMPARE(code.at(2), u'-');
        QCOMPARE(CallQuality::kSasAlphabet.size(), 32);
    }

    void measuresACall()
    {
        auto media = std::make_shared<ScriptedMedia>();
        // waitFor runs an event loop until the coroutine has finished, which lets a plain test
        // slot check its result.
        std::optional<CallQualitySample> sample = QCoro::waitFor(CallQuality::measure(media));
        QVERIFY(sample);
        QCOMPARE(sample->localFingerprint, QStringLiteral("AB:CD:EF:01"));
        QCOMPARE(sample->remoteFingerprint, QStringLiteral("12:34:56:78"));
        // The arguments are swapped on purpose; the code is the same in either order.
        QCOMPARE(sample->sas, CallQuality::computeDtlsSas(QStringLiteral("12:34:56:78"), QStringLiteral("AB:CD:EF:01")));

        media->remote = QString(); // no remote description yet: no remote fingerprint, still a code
        sample = QCoro::waitFor(CallQuality::measure(media));
        QVERIFY(sample);
        QCOMPARE(sample->remoteFingerprint, QString());
        QVERIFY(!sample->sas.isEmpty());

        media->remote = std::nullopt; // reading failed
        QVERIFY(!QCoro::waitFor(CallQuality::measure(media)));
        media->remote = kRemoteSdp;
        media->reports = std::nullopt;
        QVERIFY(!QCoro::waitFor(CallQuality::measure(media)));
        media->reports = QList<MediaStatsReport>{};
        // The reports are a valid empty list by now, so no read is scripted to fail. The count
        // below shows that the missing peer connection ended the measurement before the
        // statistics.
        media->peer = false;
        QVERIFY(!QCoro::waitFor(CallQuality::measure(media)));
        // The three reads are the complete measurement, the one with the empty remote description
        // and the one whose statistics failed.
        QCOMPARE(media->statisticsReads, 3); // not read without descriptions or without a peer connection
    }

    void monitorTicksAndStops()
    {
        Timing::set(Delay::QualitySampling, 5ms);
        // Declared before the monitor, whose callback holds a reference to it: locals are
        // destroyed in reverse order, so the list outlives the monitor.
        QList<CallQualitySample> samples;
        CallQualityMonitor monitor([&](const CallQualitySample& s) { samples << s; });
        auto media = std::make_shared<ScriptedMedia>();
        monitor.start(media);
        QVERIFY(monitor.isRunning());
        QTRY_VERIFY(samples.size() >= 3);
        // The scripted default matches the "clean line" row above: 24 ms, no jitter, no loss.
        QCOMPARE(samples.first().mos, 4.4);

        monitor.stop();
        QVERIFY(!monitor.isRunning());
        const qsizetype count = samples.size();
        // Taken right after stop(), with no event loop turn in between, so whatever is added later
        // came from a monitor that should be idle.
        const int reads = media->statisticsReads;
        // A second monitor on the same spacing samples three times; the stopped one, its
        // timer due earlier, would have sampled in between.
        QList<CallQualitySample> witnessed;
        CallQualityMonitor witness([&](const CallQualitySample& s) { witnessed << s; });
        // The witness gets media of its own; sharing the first one would raise the read count that
        // is compared at the end.
        witness.start(std::make_shared<ScriptedMedia>());
        QTRY_VERIFY(witnessed.size() >= 3);
        QCOMPARE(samples.size(), count);
        // Stopping has to end the reading itself, not merely the delivery of samples.
        QCOMPARE(media->statisticsReads, reads);
    }

    // A call's first round trip is not taken alone: the report that brings it echoes a
    // sender report made while the media came up (436 ms on a loopback call, the warning's
    // "Slow Network"). The next report's round trip counts, and every one after it; a new
    // call starts over.
    void firstRoundTripOfACallWaitsForTheNext()
    {
        Timing::set(Delay::QualitySampling, 5ms);
        QList<double> rtts;
        CallQualityMonitor monitor([&](const CallQualitySample& s) { rtts << s.rttMs; });
        auto media = std::make_shared<ScriptedMedia>();
        // The packets in each report guarantee a sample even while the round trip is held back;
        // such a sample shows 24 ms.
        const auto withRoundTrip = [](double seconds) {
            return QList<MediaStatsReport>{
                report("in", "inbound-rtp", {{"kind", "audio"}, {"packetsReceived", 100}, {"packetsLost", 0}}),
                report("ri", "remote-inbound-rtp", {{"kind", "audio"}, {"roundTripTime", seconds}})};
        };
        media->reports = withRoundTrip(0.436);
        monitor.start(media);
        // Two samples matter: the second tick reads the unchanged 436 ms again, and that repeat
        // must not pass for the next report.
        QTRY_VERIFY(rtts.size() >= 2); // the same report read again
        QVERIFY(std::all_of(rtts.cbegin(), rtts.cend(), [](double rtt) { return rtt == 24.0; }));
        media->reports = withRoundTrip(0.002);
        // Retried, because samples taken before the script changed may still be the last in the
        // list.
        QTRY_COMPARE(rtts.last(), 2.0);
        // This is the same value that was held back at first. It counts now, so the rule concerns
        // the start of the call and not the figure.
        media->reports = withRoundTrip(0.436); // a later slow report is a slow network
        QTRY_COMPARE(rtts.last(), 436.0);

        rtts.clear();
        // Started without stop() and on the same media object, so it is start() that marks a new
        // call. Had the old state survived, the 436 ms still scripted would show up at once.
        monitor.start(media); // another call
        QTRY_VERIFY(rtts.size() >= 2);
        QVERIFY(std::all_of(rtts.cbegin(), rtts.cend(), [](double rtt) { return rtt == 24.0; }));
    }

    void monitorDropsAMeasurementThatEndsAfterStop()
    {
        Timing::set(Delay::QualitySampling, 5ms);
        int samples = 0;
        CallQualityMonitor monitor([&](const CallQualitySample&) { ++samples; });
        auto media = std::make_shared<ScriptedMedia>();
        media->holdStatistics = true;
        monitor.start(media);
        // Waits until a measurement is suspended inside statistics(); stopping earlier would leave
        // nothing in flight to drop.
        QTRY_VERIFY(media->statisticsReads >= 1);
        monitor.stop();
        // Cleared before the release so that later reads of this media, by the second monitor
        // below, don't hang.
        media->holdStatistics = false;
        Q_EMIT media->released();
        // Gives the resumed measurement a turn of the event loop. Without it, a count of 0 could
        // merely mean that the sample hadn't been delivered yet.
        QCoreApplication::processEvents();
        QCOMPARE(samples, 0);

        // Started again for another call: only that call's readings count.
        auto next = std::make_shared<ScriptedMedia>();
        // 12 / (88 + 12) = 12 % loss, which can't be confused with the 0 % of the first media.
        next->reports = QList<MediaStatsReport>{report("in", "inbound-rtp", {{"kind", "audio"}, {"packetsReceived", 88}, {"packetsLost", 12}})};
        QList<double> losses;
        CallQualityMonitor second([&](const CallQualitySample& s) { losses << s.lossPct; });
        second.start(media);
        // Replaces the first media while the monitor is running, with no event loop turn between
        // the two starts.
        second.start(next);
        QTRY_VERIFY(!losses.isEmpty());
        // The first entry is checked, not the last: a single 0 % reading from the replaced media
        // would stand at the front and fail here.
        QCOMPARE(losses.first(), 12.0);
    }
};

// Both Q_OBJECT classes are defined in this source file, so the moc output is included below,
// after their definitions.
QUORVEX_TEST_MAIN(TestCallQuality)
#include "tst_call_quality.moc"
