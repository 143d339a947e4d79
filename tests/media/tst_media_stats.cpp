/*
 * Checks how MediaStatsMapper turns a webrtcbin-style stats structure into MediaStats, meaning the
 * reports found by id and the audio summary. Each test hands a reply, a remote SDP string and
 * kOpus to a new mapper, so no reading carries over from one test to the next. Replies are
 * assembled field by field with Reply, and find() picks single reports out of the result.
 * GStreamer has to be initialised before the first structure is built, which initTestCase() sees
 * to.
 */
#include "media/gst_ptr.h"
#include "media/media_runtime.h"
#include "media/media_stats.h"
#include "support/test_main.h"

#include <QTest>

#include <gst/webrtc/webrtc.h>

using namespace quorvex::media;

namespace {

// A get-stats reply built by hand, shaped as webrtcbin 1.22 gives it: one structure
// per report, under its id.
class Reply {
public:
    Reply() : m_reply(gst_structure_new_empty("application/x-webrtc-stats")) {}

    // Adds a report; `fields` as for gst_structure_set, ending in nullptr.
    template <typename... Fields>
    Reply& add(GstWebRTCStatsType type, const char* id, Fields... fields)
    {
        // The "type" field holds the GstWebRTCStatsType enum value under its own GType, not a
        // string.
        GstStructure* s = gst_structure_new("stats", "type", GST_TYPE_WEBRTC_STATS_TYPE, type, "id", G_TYPE_STRING,
                                            id, nullptr);
        // The fields travel as C varargs, so each value must have exactly the width its GType
        // announces, hence casts such as guint64(300). With no extra fields there is no first name
        // to pass, and the call is compiled out.
        if constexpr (sizeof...(fields) > 0)
            gst_structure_set(s, fields...);
        // Setting a GST_TYPE_STRUCTURE field copies the structure, so s still belongs to this
        // function and is freed just below. Adding the same id twice would replace the earlier
        // report.
        gst_structure_set(m_reply.get(), id, GST_TYPE_STRUCTURE, s, nullptr);
        gst_structure_free(s);
        return *this;
    }
    // The pointer is borrowed from m_reply, so the Reply must stay alive while map() reads it.
    const GstStructure* get() const { return m_reply.get(); }

private:
    StructurePtr m_reply;
};

// Returns a pointer into stats.reports, valid only while stats lives and its list is unchanged. An
// unknown id gives nullptr, so tests check the result before reading through it.
const StatsReport* find(const MediaStats& stats, const QString& id)
{
    for (const auto& r : stats.reports) {
        if (r.id == id)
            return &r;
    }
    return nullptr;
}

// Initialised before main() runs, hence before initTestCase(). The dereference relies on
// codecSpec() knowing "opus".
const sdp::CodecSpec kOpus = *sdp::codecSpec(QStringLiteral("opus"));

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name without the suffix, so rename both together.
class TestMediaStats : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before the other slots, and a failure here keeps them from running.
    void initTestCase() { QVERIFY(MediaRuntime::ensureInitialized()); }

    // A source that sent only RTCP is no stream: the summary reads the one that carries audio.
    void rtcpOnlySourcesAreNoStream()
    {
        Reply reply;
        reply.add(GST_WEBRTC_STATS_CODEC, "codec-a", "payload-type", G_TYPE_UINT, 111u, "mime-type", G_TYPE_STRING,
                  "audio/OPUS", "clock-rate", G_TYPE_UINT, 48000u, nullptr);
        reply.add(GST_WEBRTC_STATS_INBOUND_RTP, "in-a", "codec-id", G_TYPE_STRING, "codec-a", "kind", G_TYPE_STRING,
                  "audio", "packets-received", G_TYPE_UINT64, guint64(300), "jitter", G_TYPE_DOUBLE, 0.002,
                  "bytes-received", G_TYPE_UINT64, guint64(24000), nullptr);
        // Same codec and kind as in-a, so only the zero counts set this source apart.
        reply.add(GST_WEBRTC_STATS_INBOUND_RTP, "in-rtcp-only", "codec-id", G_TYPE_STRING, "codec-a", "kind",
                  G_TYPE_STRING, "audio", "packets-received", G_TYPE_UINT64, guint64(0), "jitter", G_TYPE_DOUBLE, 0.0,
                  "bytes-received", G_TYPE_UINT64, guint64(0), nullptr);
        // Its local-id names the RTCP-only source, and it is expected to disappear along with it.
        reply.add(GST_WEBRTC_STATS_REMOTE_OUTBOUND_RTP, "rout-rtcp-only", "local-id", G_TYPE_STRING, "in-rtcp-only",
                  nullptr);
        MediaStatsMapper mapper;
        const MediaStats stats = mapper.map(reply.get(), QString(), kOpus);
        QVERIFY(find(stats, QStringLiteral("in-a")));
        QVERIFY(!find(stats, QStringLiteral("in-rtcp-only")));
        QVERIFY(!find(stats, QStringLiteral("rout-rtcp-only")));
        // If the empty source were read instead, both values would be 0. Jitter arrives in
        // seconds, so 0.002 becomes 2.0 ms.
        QCOMPARE(stats.summary.packetsReceived, 300);
        QCOMPARE(stats.summary.jitterMs, 2.0);
    }

    void reportsUseTheMonitorsNames()
    {
        Reply reply;
        reply.add(GST_WEBRTC_STATS_CODEC, "codec-a", "payload-type", G_TYPE_UINT, 111u, "mime-type", G_TYPE_STRING,
                  "audio/OPUS", "clock-rate", G_TYPE_UINT, 48000u, nullptr);
        reply.add(GST_WEBRTC_STATS_INBOUND_RTP, "in-a", "codec-id", G_TYPE_STRING, "codec-a", "packets-received",
                  G_TYPE_UINT64, guint64(500), "packets-lost", G_TYPE_INT64, gint64(2), "jitter", G_TYPE_DOUBLE, 0.004,
                  "bytes-received", G_TYPE_UINT64, guint64(40000), nullptr);
        reply.add(GST_WEBRTC_STATS_REMOTE_INBOUND_RTP, "rin-a", "codec-id", G_TYPE_STRING, "codec-a",
                  "round-trip-time", G_TYPE_DOUBLE, 0.025, nullptr);
        reply.add(GST_WEBRTC_STATS_TRANSPORT, "transport", "dtls-state", G_TYPE_STRING, "connected", nullptr);

        MediaStatsMapper mapper;
        const MediaStats stats = mapper.map(reply.get(), QString(), kOpus);
        // One report for each of the four added; none is dropped here.
        QCOMPARE(stats.reports.size(), 4);
        const StatsReport* inbound = find(stats, QStringLiteral("in-a"));
        QVERIFY(inbound);
        // Dashed field names become camel case, as packets-received becomes packetsReceived. The
        // type is moved to StatsReport::type and must not show up again among the values.
        QCOMPARE(inbound->type, QStringLiteral("inbound-rtp"));
        QCOMPARE(inbound->values.value(QStringLiteral("packetsReceived")).toLongLong(), 500);
        QCOMPARE(inbound->values.value(QStringLiteral("codecId")).toString(), QStringLiteral("codec-a"));
        QVERIFY(!inbound->values.contains(QStringLiteral("type")));
        // Reports without a kind take their codec's.
        QCOMPARE(inbound->values.value(QStringLiteral("kind")).toString(), QStringLiteral("audio"));
        const StatsReport* remoteInbound = find(stats, QStringLiteral("rin-a"));
        QVERIFY(remoteInbound);
        QCOMPARE(remoteInbound->values.value(QStringLiteral("kind")).toString(), QStringLiteral("audio"));
        const StatsReport* transport = find(stats, QStringLiteral("transport"));
        QVERIFY(transport);
        QCOMPARE(transport->values.value(QStringLiteral("dtlsState")).toString(), QStringLiteral("connected"));

        // Built from the codec report: "audio/OPUS" at 48000 Hz gives "OPUS 48kHz".
        QCOMPARE(stats.summary.codec, QStringLiteral("OPUS 48kHz"));
        QCOMPARE(stats.summary.packetsReceived, 500);
        QCOMPARE(stats.summary.packetsLost, 2);
        // Seconds become milliseconds: 0.004 gives 4.0 and the round trip of 0.025 gives 25.0.
        QCOMPARE(stats.summary.jitterMs, 4.0);
        QCOMPARE(stats.summary.roundTripMs, 25.0);
        QCOMPARE(stats.summary.inboundKbps, 0.0); // no earlier reading to compare with
    }

    // webrtcbin's receiving codec reports carry only a payload type.
    void bareCodecReportsAreNamed_data()
    {
        QTest::addColumn<QString>("remoteSdp");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<uint>("payloadType");
        QTest::addColumn<QString>("mimeType");
        QTest::addColumn<int>("clockRate");
        QTest::addColumn<QString>("summary");
        const QString pcmu = QStringLiteral("v=0\r\ns=-\r\nt=0 0\r\nm=audio 9 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n");
        // The a=rtpmap line for payload type 0 supplies both name and clock rate, even though
        // kOpus is passed as well.
        QTest::newRow("from the SDP") << pcmu << "audio" << 0u << "audio/PCMU" << 8000 << "PCMU 8kHz";
        QTest::newRow("the codec sent") << QString() << "audio" << 111u << "audio/OPUS" << 48000 << "OPUS 48kHz";
        // With no SDP, a video payload type must not be named after kOpus. The summary codec stays
        // empty, since the reply holds no audio.
        QTest::newRow("video") << QString() << "video" << 96u << "video/VP8" << 90000 << "";
    }
    void bareCodecReportsAreNamed()
    {
        QFETCH(QString, remoteSdp);
        QFETCH(QString, kind);
        QFETCH(uint, payloadType);
        QFETCH(QString, mimeType);
        QFETCH(int, clockRate);
        QFETCH(QString, summary);
        Reply reply;
        reply.add(GST_WEBRTC_STATS_CODEC, "codec-in", "payload-type", G_TYPE_UINT, payloadType, nullptr);
        // The codec report has no kind of its own, so the inbound report pointing to it through
        // codec-id is what tells audio from video. The toUtf8() temporary lives until add()
        // returns, and the structure keeps its own copy of the string.
        reply.add(GST_WEBRTC_STATS_INBOUND_RTP, "in", "codec-id", G_TYPE_STRING, "codec-in", "kind", G_TYPE_STRING,
                  kind.toUtf8().constData(), nullptr);
        MediaStatsMapper mapper;
        const MediaStats stats = mapper.map(reply.get(), remoteSdp, kOpus);
        const StatsReport* codec = find(stats, QStringLiteral("codec-in"));
        QVERIFY(codec);
        QCOMPARE(codec->values.value(QStringLiteral("mimeType")).toString(), mimeType);
        QCOMPARE(codec->values.value(QStringLiteral("clockRate")).toInt(), clockRate);
        QCOMPARE(stats.summary.codec, summary);
    }

    // Without a=ssrc lines webrtcbin leaves packetsLost out; the RTP source counts it
    // (-1 while it knows nothing).
    void lossFallsBackOnTheRtpSource_data()
    {
        QTest::addColumn<int>("sourceLost");
        QTest::addColumn<int>("reportLost");
        QTest::addColumn<qint64>("lost");
        // A reportLost of -1 means the report gets no packets-lost field at all, whereas a
        // sourceLost of -1 is really written into the source structure.
        QTest::newRow("from the source") << 3 << -1 << qint64(3);
        // The source's -1 must come out as 0, not as a negative loss.
        QTest::newRow("unknown yet") << -1 << -1 << qint64(0);
        QTest::newRow("report wins") << 3 << 5 << qint64(5);
    }
    void lossFallsBackOnTheRtpSource()
    {
        QFETCH(int, sourceLost);
        QFETCH(int, reportLost);
        QFETCH(qint64, lost);
        // The source counts losses as a 32-bit G_TYPE_INT, while the report's own field is
        // G_TYPE_INT64.
        GstStructure* source = gst_structure_new("application/x-rtp-source-stats", "packets-lost", G_TYPE_INT,
                                                 sourceLost, nullptr);
        Reply reply;
        if (reportLost >= 0)
            reply.add(GST_WEBRTC_STATS_INBOUND_RTP, "in", "kind", G_TYPE_STRING, "audio", "gst-rtpsource-stats",
                      GST_TYPE_STRUCTURE, source, "packets-lost", G_TYPE_INT64, gint64(reportLost), nullptr);
        else
            reply.add(GST_WEBRTC_STATS_INBOUND_RTP, "in", "kind", G_TYPE_STRING, "audio", "gst-rtpsource-stats",
                      GST_TYPE_STRUCTURE, source, nullptr);
        // Both branches stored a copy of source in the report, so the original is released here
        // once.
        gst_structure_free(source);
        MediaStatsMapper mapper;
        const MediaStats stats = mapper.map(reply.get(), QString(), kOpus);
        const StatsReport* inbound = find(stats, QStringLiteral("in"));
        QVERIFY(inbound);
        // The report and the summary must agree on the loss, whichever place it came from.
        QCOMPARE(inbound->values.value(QStringLiteral("packetsLost")).toLongLong(), lost);
        QCOMPARE(stats.summary.packetsLost, lost);
    }

    // A null reply is valid input to map() and yields an empty result.
    void noReplyGivesNothing()
    {
        MediaStatsMapper mapper;
        const MediaStats stats = mapper.map(nullptr, QString(), kOpus);
        QVERIFY(stats.reports.isEmpty());
        QVERIFY(stats.summary.codec.isEmpty());
    }
};

// The Q_OBJECT class is defined in a .cpp file, so moc's output has to be included after it.
QUORVEX_TEST_MAIN(TestMediaStats)
#include "tst_media_stats.moc"
