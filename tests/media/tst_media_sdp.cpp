/*
 * Checks the functions that read and rewrite SDP text: codec order and choice, telephone events,
 * direction, SSRC lines and packet time. The inputs are small texts, some made by a helper with a
 * single audio section, others written out with several sections to show that a reading or a
 * change stays in its own section. Rewritten text is fed back into the same functions or into the
 * reading ones. The tests that add lines also check that a rejected audio section, one with port
 * 0, comes back unchanged.
 */
#include "media/media_sdp.h"
#include "support/test_main.h"

#include <QTest>

using namespace quorvex;
using namespace quorvex::media;

namespace {

// Makes an SDP text with one section, ending in its direction line. audioLine is passed without
// its line end, while attributes must be empty or whole lines ending in CRLF, as the direction is
// added straight after them.
QString offer(const QString& audioLine, const QString& attributes, const QString& direction = QStringLiteral("sendrecv"))
{
    return QStringLiteral("v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n") + audioLine + QStringLiteral("\r\n")
        + QStringLiteral("c=IN IP4 127.0.0.1\r\n") + attributes + QStringLiteral("a=") + direction + QStringLiteral("\r\n");
}

} // namespace

class TestMediaSdp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void offerOrderPutsThePreferredFirst_data()
    {
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<QString>("first");
        // Both auto and an unknown name leave OPUS first. A known name is matched whatever its
        // case, so pcmu gives PCMU.
        QTest::newRow("auto") << "auto" << "OPUS";
        QTest::newRow("pcmu") << "pcmu" << "PCMU";
        QTest::newRow("PCMA upper") << "PCMA" << "PCMA";
        QTest::newRow("unknown") << "speex" << "OPUS";
    }
    void offerOrderPutsThePreferredFirst()
    {
        QFETCH(QString, preferred);
        QFETCH(QString, first);
        const auto order = sdp::offerOrder(preferred);
        QCOMPARE(order.first().encoding, first);
        // Each codec once; the others keep their usual order.
        QStringList names;
        for (const auto& c : order)
            names << c.encoding;
        // removeDuplicates() returns how many entries it removed, so 0 means that no codec is
        // listed twice.
        QCOMPARE(names.removeDuplicates(), 0);
        QVERIFY(names.contains(QStringLiteral("PCMU")) && names.contains(QStringLiteral("OPUS")));
    }

    void answerCodecFollowsPreferenceThenOffer_data()
    {
        QTest::addColumn<QString>("mline");
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<int>("payloadType");
        const QString full = QStringLiteral("a=rtpmap:109 opus/48000/2\r\na=rtpmap:0 PCMU/8000\r\na=rtpmap:8 PCMA/8000\r\n"
                                            "a=rtpmap:101 telephone-event/8000\r\n");
        // With auto the order of the m-line decides, so 109 (opus) wins here; in the next row the
        // preference beats that order and picks 8, though it comes after 109 and 0.
        QTest::newRow("offer order") << "m=audio 9 UDP/TLS/RTP/SAVPF 109 0 8 101" << full << "auto" << "OPUS" << 109;
        QTest::newRow("preferred in offer") << "m=audio 9 UDP/TLS/RTP/SAVPF 109 0 8 101" << full << "pcma" << "PCMA" << 8;
        // 18 comes first, but G729 is not a codec we answer with, so it is passed over. 0 has no
        // rtpmap line and is known as PCMU by its static RTP payload type.
        QTest::newRow("static without rtpmap") << "m=audio 9 RTP/AVP 18 0" << "a=rtpmap:18 G729/8000\r\n" << "auto" << "PCMU" << 0;
        // The preferred opus is not offered, so the offered PCMA is taken rather than nothing.
        QTest::newRow("preferred missing") << "m=audio 9 RTP/AVP 8" << "" << "opus" << "PCMA" << 8;
    }
    void answerCodecFollowsPreferenceThenOffer()
    {
        QFETCH(QString, mline);
        QFETCH(QString, attributes);
        QFETCH(QString, preferred);
        QFETCH(QString, encoding);
        QFETCH(int, payloadType);
        const auto codec = sdp::answerCodec(offer(mline, attributes), preferred);
        QVERIFY(codec);
        QCOMPARE(codec->encoding, encoding);
        QCOMPARE(codec->payloadType, payloadType);
    }

    void noCommonCodec()
    {
        QVERIFY(!sdp::answerCodec(offer(QStringLiteral("m=audio 9 RTP/AVP 18"), QStringLiteral("a=rtpmap:18 G729/8000\r\n")),
                                  QStringLiteral("auto")));
    }

    void telephoneEventsAreAddedOncePerRate()
    {
        const QString answer = offer(QStringLiteral("m=audio 9 UDP/TLS/RTP/SAVPF 0"), QStringLiteral("a=rtpmap:0 PCMU/8000\r\n"));
        // The pairs are clock rate and payload type. The section's one codec, PCMU, runs at 8000,
        // so 101 is added and the pair for 48000 is passed over.
        const QString fixed = sdp::withTelephoneEvents(answer, {{8000, 101}, {48000, 110}});
        QVERIFY(fixed.contains(QLatin1String("m=audio 9 UDP/TLS/RTP/SAVPF 0 101\r\n")));
        QVERIFY(fixed.contains(QLatin1String("a=rtpmap:101 telephone-event/8000\r\na=fmtp:101 0-15\r\n")));
        QVERIFY(!fixed.contains(QLatin1String("telephone-event/48000")));
        QCOMPARE(sdp::telephoneEventType(fixed, 8000), 101);
        // Already there: untouched.
        QCOMPARE(sdp::withTelephoneEvents(fixed, {{8000, 101}}), fixed);
        // A rejected section stays rejected.
        const QString rejected = offer(QStringLiteral("m=audio 0 RTP/AVP 0"), QString());
        QCOMPARE(sdp::withTelephoneEvents(rejected, {{8000, 101}}), rejected);
    }

    void directionIsRewritten_data()
    {
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<MediaDirection>("direction");
        QTest::newRow("sendrecv") << "sendrecv" << MediaDirection::SendRecv;
        QTest::newRow("sendonly") << "sendonly" << MediaDirection::SendOnly;
        QTest::newRow("recvonly") << "recvonly" << MediaDirection::RecvOnly;
        QTest::newRow("inactive") << "inactive" << MediaDirection::Inactive;
    }
    void directionIsRewritten()
    {
        QFETCH(QString, attribute);
        QFETCH(MediaDirection, direction);
        // With empty attributes the direction is the one a= line in the text, and the count at the
        // end relies on this.
        const QString text = offer(QStringLiteral("m=audio 9 RTP/AVP 0"), QString(), attribute);
        QCOMPARE(sdpDirection(text, u"audio"), direction);
        const QString rewritten = sdp::withDirection(text, QStringLiteral("audio"), MediaDirection::SendOnly);
        QCOMPARE(sdpDirection(rewritten, u"audio"), MediaDirection::SendOnly);
        QCOMPARE(rewritten.count(QLatin1String("a=sendonly")), 1);
        // Turned back to the row's direction, the text still has a single a= line, so each rewrite
        // replaces the line and adds none.
        QCOMPARE(sdp::withDirection(rewritten, QStringLiteral("audio"), direction).count(QLatin1String("a=")), 1);
    }

    void bundledSectionCountsAsMedia()
    {
        // Both video sections have port 0. The first is marked a=bundle-only, so it shares another
        // section's transport and counts as media; the second has no such mark and counts as
        // rejected.
        const QString text = QStringLiteral("v=0\r\ns=-\r\nt=0 0\r\nm=audio 9 RTP/AVP 0\r\na=sendrecv\r\n"
                                            "m=video 0 UDP/TLS/RTP/SAVPF 96\r\na=bundle-only\r\na=rtpmap:96 VP8/90000\r\n"
                                            "m=video 0 RTP/AVP 97\r\n");
        QVERIFY(sdp::hasMedia(text, QStringLiteral("video")));
        QVERIFY(!sdp::hasMedia(QStringLiteral("v=0\r\nm=video 0 RTP/AVP 97\r\n"), QStringLiteral("video")));
        QCOMPARE(sdp::formats(text, QStringLiteral("video")).first().encoding, QStringLiteral("VP8"));
        // No direction in a section means sendrecv.
        QCOMPARE(sdpDirection(text, u"video"), MediaDirection::SendRecv);
    }

    // Each section names the SSRC it sends, once, in its own section (a bundled one too).
    void ssrcIsNamedInItsSection()
    {
        const QString text = QStringLiteral("v=0\r\ns=-\r\nt=0 0\r\nm=audio 9 RTP/AVP 0\r\na=sendrecv\r\n"
                                            "m=video 0 UDP/TLS/RTP/SAVPF 96\r\na=bundle-only\r\na=rtpmap:96 VP8/90000\r\n");
        // Video is named first and audio second, so the audio line goes in ahead of a section
        // already changed and must not end up in it.
        const QString named = sdp::withSsrc(sdp::withSsrc(text, QStringLiteral("video"), 22, QStringLiteral("me")),
                                            QStringLiteral("audio"), 11, QStringLiteral("me"));
        QVERIFY(named.contains(QLatin1String("a=sendrecv\r\na=ssrc:11 cname:me\r\nm=video")));
        QVERIFY(named.endsWith(QLatin1String("a=rtpmap:96 VP8/90000\r\na=ssrc:22 cname:me\r\n")));
        // A section that names one keeps it; a rejected one gets none.
        QCOMPARE(sdp::withSsrc(named, QStringLiteral("audio"), 33, QStringLiteral("me")), named);
        const QString rejected = offer(QStringLiteral("m=audio 0 RTP/AVP 0"), QString());
        QCOMPARE(sdp::withSsrc(rejected, QStringLiteral("audio"), 11, QStringLiteral("me")), rejected);
    }

    // The packet time we send at, from what the far side's SDP asks of the audio: Opus 40 ms
    // unless a=ptime or a=maxptime asks for less (then 20, or 10 when even 20 is too
    // long); G.711 and G.722 20 ms unless a=ptime asks otherwise, within a=maxptime.
    void packetTimeFollowsTheFarSide_data()
    {
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<int>("packetMs");
        // For Opus the smaller of ptime and maxptime is the limit, and the longest of 40, 20 and
        // 10 that fits is sent. A ptime of 30 rules out 40, so 20 is taken; 60 with a maxptime of
        // 120 still gives 40.
        QTest::newRow("opus, nothing asked") << "opus" << "" << 40;
        QTest::newRow("opus, ptime 20") << "opus" << "a=ptime:20\r\n" << 20;
        QTest::newRow("opus, maxptime 20") << "opus" << "a=maxptime:20\r\n" << 20;
        QTest::newRow("opus, ptime 30") << "opus" << "a=ptime:30\r\n" << 20;
        QTest::newRow("opus, ptime 40") << "opus" << "a=ptime:40\r\n" << 40;
        QTest::newRow("opus, ptime 60, maxptime 120") << "opus" << "a=ptime:60\r\na=maxptime:120\r\n" << 40;
        QTest::newRow("opus, ptime 40, maxptime 20") << "opus" << "a=ptime:40\r\na=maxptime:20\r\n" << 20;
        QTest::newRow("opus, maxptime 10") << "opus" << "a=maxptime:10\r\n" << 10;
        // 10 is the shortest Opus packet used, so it is sent even though 5 was asked for.
        QTest::newRow("opus, ptime 5") << "opus" << "a=ptime:5\r\n" << 10;
        QTest::newRow("opus, unreadable ptime") << "opus" << "a=ptime:soon\r\n" << 40;
        QTest::newRow("pcmu, nothing asked") << "pcmu" << "" << 20;
        // G.711 takes the asked value itself: 30 stays 30, where Opus drops to 20.
        QTest::newRow("pcmu, ptime 30") << "pcmu" << "a=ptime:30\r\n" << 30;
        QTest::newRow("pcma, ptime 40, maxptime 20") << "pcma" << "a=ptime:40\r\na=maxptime:20\r\n" << 20;
        QTest::newRow("g722, maxptime 10") << "g722" << "a=maxptime:10\r\n" << 10;
    }
    void packetTimeFollowsTheFarSide()
    {
        QFETCH(QString, codec);
        QFETCH(QString, attributes);
        QFETCH(int, packetMs);
        const QString text = offer(QStringLiteral("m=audio 9 UDP/TLS/RTP/SAVPF 111 0 8 9"),
                                   QStringLiteral("a=rtpmap:111 opus/48000/2\r\n") + attributes);
        // The result of codecSpec() is dereferenced at once, so a new row must use a codec name it
        // knows.
        QCOMPARE(sdp::sendPacketMs(*sdp::codecSpec(codec), text), packetMs);
    }

    // A ptime in the audio section counts, not one in another section; one at the session
    // level counts when the section says nothing.
    void packetTimeIsReadFromTheAudioSection()
    {
        const QString text = QStringLiteral("v=0\r\ns=-\r\na=ptime:30\r\nt=0 0\r\n"
                                            "m=video 9 RTP/AVP 96\r\na=ptime:10\r\na=maxptime:10\r\n"
                                            "m=audio 9 RTP/AVP 0\r\na=maxptime:60\r\n");
        // 30 comes from the session level, since the audio section has no ptime of its own; the 10
        // of the video section before it must not carry over.
        QCOMPARE(sdp::packetTimes(text, QStringLiteral("audio")).ptime, 30);
        QCOMPARE(sdp::packetTimes(text, QStringLiteral("audio")).maxptime, 60);
        QCOMPARE(sdp::packetTimes(text, QStringLiteral("video")).ptime, 10);
        // 0 stands for no packet time asked.
        QCOMPARE(sdp::packetTimes(offer(QStringLiteral("m=audio 9 RTP/AVP 0"), QString()), QStringLiteral("audio")).ptime, 0);
    }

    // Our packet time goes into the audio section once (replacing the one there), and every
    // other line, attributes this stack does not know included, stays as it was and where it was.
    void packetTimeKeepsEveryOtherLine()
    {
        const QString text = QStringLiteral(
            "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\na=x-session-thing:1 2 3\r\n"
            "m=audio 9 UDP/TLS/RTP/SAVPF 111 110\r\nc=IN IP4 0.0.0.0\r\na=mid:0\r\n"
            "a=rtpmap:111 opus/48000/2\r\na=fmtp:111 minptime=10;useinbandfec=1\r\n"
            "a=rtcp-fb:111 transport-cc\r\na=rtpmap:110 telephone-event/48000\r\n"
            "a=x-vendor-flag\r\na=ssrc:5 cname:me\r\na=sendrecv\r\n"
            "m=video 9 UDP/TLS/RTP/SAVPF 96\r\na=rtpmap:96 VP8/90000\r\n");
        const QString withPtime = sdp::withPacketTime(text, 40);
        // The whole text is compared line by line, its order and its last CRLF included: that line
        // end leaves an empty final entry in the list.
        QStringList expected = text.split(QStringLiteral("\r\n"));
        // The expected place is right after the audio section's last rtpmap line, here that of
        // 110, and not at the end of the section.
        expected.insert(expected.indexOf(QStringLiteral("a=rtpmap:110 telephone-event/48000")) + 1,
                        QStringLiteral("a=ptime:40"));
        QCOMPARE(withPtime.split(QStringLiteral("\r\n")), expected);
        QCOMPARE(sdp::packetTimes(withPtime, QStringLiteral("audio")).ptime, 40);
        // Neither the video section nor the session has a ptime, so 0 shows that the new line
        // stayed with the audio.
        QCOMPARE(sdp::packetTimes(withPtime, QStringLiteral("video")).ptime, 0);
        // Once: a second word replaces the first in place.
        const QString again = sdp::withPacketTime(withPtime, 20);
        QCOMPARE(again.count(QLatin1String("a=ptime:")), 1);
        // replace() edits in place, so it works on a copy of the const text.
        QCOMPARE(again, QString(withPtime).replace(QLatin1String("a=ptime:40"), QLatin1String("a=ptime:20")));
        // A rejected audio section is left alone.
        const QString rejected = offer(QStringLiteral("m=audio 0 RTP/AVP 0"), QStringLiteral("a=x-keep:me\r\n"));
        QCOMPARE(sdp::withPacketTime(rejected, 40), rejected);
    }
};

// The Q_OBJECT class is declared in this .cpp, so its moc output is included here, after the
// class.
QUORVEX_TEST_MAIN(TestMediaSdp)
#include "tst_media_sdp.moc"
