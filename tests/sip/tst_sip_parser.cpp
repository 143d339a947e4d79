/*
 * Exercises the SIP parser, digest authentication and dialog code on messages held as byte arrays.
 * The torture tests take a message through two stages: parse() either yields a message or an error
 * text, and check() then names the response a parsed message deserves, if it deserves one. A row
 * therefore fixes not just that a message is turned away but at which stage. The later tests build
 * messages or challenges by hand, put them through the parser, builder or dialog, and compare the
 * results field by field. The tests share no state, so they can run singly.
 */
#include "sip/sip_dialog.h"
#include "sip/sip_digest.h"
#include "sip/sip_parser.h"
#include "support/sip_torture.h"
#include "support/test_main.h"

#include <QTest>

using namespace quorvex::sip;

namespace {

// An empty result means there is no usable test data; tortureMessages() checks for that before it
// parses.
QByteArray torture(const QString& name) { return quorvex::testing::sipTortureMessage(name); }

} // namespace

// Qt Test runs a slot whose name ends in _data first, then calls its partner once for each row it
// added.
class TestSipParser : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Expected outcome: "ok" parses and passes the checks; "reject" the parser refuses,
    // for the reason `why` names; a number is the response the checks give.
    void tortureMessages_data()
    {
        // The column names and types must match the QFETCH lines in tortureMessages(), and the
        // rows stream their values in this order.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("why");
        for (const char* ok : {"wsinv", "intmeth", "esc01", "escnull", "esc02", "lwsdisp", "longreq", "dblreq",
                               "semiuri", "transports", "mpart01", "unreason", "noreason"})
            QTest::newRow(ok) << QString::fromLatin1(ok) << QStringLiteral("ok") << QString();
        // These texts are compared as prefixes of the parser's error, so rewording an error in the
        // parser breaks the row, while adding detail at its end does not.
        const QList<QPair<const char*, const char*>> rejected = {
            {"badinv01", "Via: empty parameter name"},
            {"clerr", "Content-Length larger than the body"},
            {"ncl", "bad content-length"},
            {"scalar02", "bad CSeq number"},
            {"scalarlg", "bad CSeq number"},
            {"quotbal", "to: unterminated quoted display name"},
            {"ltgtruri", "bad Request-URI"},
            {"lwsruri", "request line must be method, URI and version"},
            {"lwsstart", "request line must be method, URI and version"},
            {"trws", "request line must be method, URI and version"},
            {"baddate", "Date not in GMT"},
            {"regbadct", "Contact: a bare URI with ? or , must be in <>"},
            {"badaspec", "to: URI without scheme"},
            {"baddn", "from: bad character in display name"},
            {"bigcode", "bad status code"},
        };
        for (const auto& [bad, why] : rejected)
            QTest::newRow(bad) << QString::fromLatin1(bad) << QStringLiteral("reject") << QString::fromLatin1(why);
        // The status is kept as text so that one column can hold "ok", "reject" or a number. These
        // messages must get through parse(); a refusal there fails the row.
        QTest::newRow("escruri") << "escruri" << "400" << QString();
        QTest::newRow("badvers") << "badvers" << "505" << QString();
        QTest::newRow("mismatch01") << "mismatch01" << "400" << QString();
        QTest::newRow("mismatch02") << "mismatch02" << "400" << QString();
        // Transaction and application-layer cases: they parse; the checks answer where a
        // user agent must.
        for (const char* ok : {"badbranch", "regaut01", "zeromf", "cparam01", "cparam02", "regescrt", "inv2543",
                               "bcast", "unksm2"})
            QTest::newRow(ok) << QString::fromLatin1(ok) << QStringLiteral("ok") << QString();
        QTest::newRow("insuf") << "insuf" << "400" << QString();
        QTest::newRow("unkscm") << "unkscm" << "416" << QString();
        QTest::newRow("novelsc") << "novelsc" << "416" << QString();
        QTest::newRow("bext01") << "bext01" << "420" << QString();
        QTest::newRow("invut") << "invut" << "415" << QString();
        QTest::newRow("multi01") << "multi01" << "400" << QString();
        QTest::newRow("mcl01") << "mcl01" << "400" << QString();
        QTest::newRow("sdp01") << "sdp01" << "406" << QString();
    }
    // A refused message ends the test early, as there is nothing to check or serialize. A message
    // that check() answers with a number still goes through the round trip, because it did parse.
    void tortureMessages()
    {
        QFETCH(QString, file);
        QFETCH(QString, outcome);
        QFETCH(QString, why);
        const QByteArray data = torture(file);
        // Stops on empty data by file name, so that it is not mistaken for a parser refusal
        // further down.
        QVERIFY2(!data.isEmpty(), qPrintable(file));
        const auto result = SipParser::parse(data);
        if (outcome == QLatin1String("reject")) {
            QVERIFY2(!result, qPrintable(file));
            QVERIFY2(result.error.startsWith(why), qPrintable(result.error));
            return;
        }
        QVERIFY2(result, qPrintable(file + QStringLiteral(": ") + result.error));
        const auto problem = SipParser::check(*result.message);
        if (outcome == QLatin1String("ok")) {
            // The reason is read through `problem` only when there is one; on a pass it is empty
            // and must not be dereferenced.
            QVERIFY2(!problem, problem ? problem->reasonPhrase.constData() : "");
        } else {
            QVERIFY(problem);
            QCOMPARE(QString::number(problem->statusCode), outcome);
        }
        // Whatever parsed serializes and parses again to the same headers and body.
        const auto again = SipParser::parse(result.message->serialize());
        QVERIFY2(again, qPrintable(again.error));
        QCOMPARE(again.message->body, result.message->body);
        // Content-Length is written once, whatever came in.
        QCOMPARE(again.message->headers.size(), result.message->headers.size() - result.message->headerCount("l") + 1);
    }

    void tortureDetails()
    {
        const auto ws = SipParser::parse(torture(QStringLiteral("wsinv")));
        QVERIFY(ws);
        const auto& m = *ws.message;
        QCOMPARE(m.cseq()->number, 9u);
        QCOMPARE(m.cseq()->method, QByteArray("INVITE"));
        QCOMPARE(m.headerValues("via").size(), 3);
        // The literal stands for the name, a space, one backslash and one quote mark: the value
        // after the surrounding quotes and the escapes are removed.
        QCOMPARE(m.from()->displayName, QByteArray("J Rosenberg \\\""));
        QCOMPARE(*m.from()->tag(), QByteArray("98asjd8"));
        QCOMPARE(*m.to()->tag(), QByteArray("1918181833n"));
        QCOMPARE(m.contacts().first().displayName, QByteArray("Quoted string \"\""));
        QCOMPARE(paramValue(m.contacts().first().params, "q"), std::optional<QByteArray>("0.33"));
        // Unknown headers keep their bytes, fold included.
        QCOMPARE(m.header("NewFangledHeader"), std::optional<QByteArray>("newfangled value continued newfangled value"));
        // header() above gives the fold as a single space, while serialize() must write the line
        // break back. Reading a value may therefore not alter what is stored.
        QVERIFY(m.serialize().contains("NewFangledHeader: newfangled value\r\n continued newfangled value\r\n"));
        QCOMPARE(m.body.size(), 150);

        const auto dbl = SipParser::parse(torture(QStringLiteral("dblreq")));
        QVERIFY(dbl);
        QCOMPARE(dbl.message->method, QByteArray("REGISTER"));
        // The frame goes on after this message, and the bytes that follow must not be taken for
        // its body.
        QVERIFY(dbl.message->body.isEmpty());

        const auto esc = SipParser::parse(torture(QStringLiteral("esc02")));
        QCOMPARE(esc.message->headerValues("contact").size(), 2);  // "C%6Fntact" is another header
    }

    // A request that does not parse is answered only when its answer has somewhere to go.
    void malformedRequestAnswer()
    {
        // Has a To and a Call-ID but no Via, the header a SIP response follows back to the sender.
        const QByteArray noVia = "INVITE sip:a@b SIP/2.0 \r\nTo: <sip:a@b>\r\nCall-ID: x\r\n\r\n";
        QVERIFY(!SipParser::parse(noVia));
        QVERIFY(!SipParser::badRequestAnswer(noVia, "t"));
        QVERIFY(!SipParser::badRequestAnswer(torture(QStringLiteral("bigcode")), "t"));  // a response
        const auto answer = SipParser::badRequestAnswer(torture(QStringLiteral("lwsstart")), "t");
        QVERIFY(answer);
        QCOMPARE(answer->statusCode, 400);
        // The "t" passed in becomes the To tag of the answer.
        QCOMPARE(answer->to()->tag(), std::optional<QByteArray>("t"));
        QCOMPARE(answer->callId(), QByteArray("lwsstart.dfknq234oi243099adsdfnawe3@example.com"));
        QCOMPARE(answer->headers.first().name, QByteArray("Via"));
        QVERIFY(!answer->header("contact"));
    }

    // A frame cut anywhere short of its end is refused, never read as a shorter message:
    // the headers end with a blank line, and the body is as long as Content-Length says.
    // (dblreq is not one of them: its frame begins with a whole message.)
    void noTruncatedMessageParses_data()
    {
        QTest::addColumn<QString>("file");
        for (const char* whole : {"wsinv", "intmeth", "esc01", "longreq", "mpart01", "transports",
                                  "unreason", "noreason", "badbranch", "regaut01"})
            QTest::newRow(whole) << QString::fromLatin1(whole);
    }
    void noTruncatedMessageParses()
    {
        QFETCH(QString, file);
        const QByteArray data = torture(file);
        const auto whole = SipParser::parse(data);
        QVERIFY2(whole, qPrintable(whole.error));
        // Without a Content-Length, a message cut within its body could pass for a complete one
        // with a shorter body, and the loop below would prove nothing.
        QVERIFY(whole.message->header("content-length"));
        // Runs from the empty prefix to the one that lacks just the last byte. The full length is
        // left out because it must parse, as shown above.
        for (int n = 0; n < data.size(); ++n) {
            const auto cut = SipParser::parse(QByteArrayView(data).first(n));
            QVERIFY2(!cut, qPrintable(QStringLiteral("%1 of %2 bytes parsed").arg(n).arg(data.size())));
            QVERIFY(!cut.error.isEmpty());
        }
    }

    void ownRequestRoundTrip()
    {
        SipMessage r = SipMessage::request("REGISTER", *SipUri::parse("sip:pbx.example.test"));
        r.addHeader("Via", "SIP/2.0/WSS abc.invalid;branch=z9hG4bKxyz");
        r.addHeader("Max-Forwards", "70");
        // The quote marks inside the name have to be escaped when written; the displayName
        // comparison below shows that parsing undoes it.
        r.addHeader("To", SipNameAddr{"Ext \"1001\"", *SipUri::parse("sip:1001@pbx.example.test"), {}}.toString());
        r.addHeader("From", "<sip:1001@pbx.example.test>;tag=abc");
        r.addHeader("Call-ID", "call1");
        r.addHeader("CSeq", "1 REGISTER");
        r.addHeader("Contact", "<sip:k3@abc.invalid;transport=ws>;expires=240");
        // In a list header the comma and semicolons would separate values and parameters. In an
        // unknown header they must come through untouched, odd spacing included.
        r.addHeader("X-Unknown", "a , b ;; c");
        r.body = "hello";
        const auto p = SipParser::parse(r.serialize());
        QVERIFY2(p, qPrintable(p.error));
        // Compares the serialized forms and not the header lists, since `r` was never given a
        // Content-Length and gets one only when written.
        QCOMPARE(p.message->serialize(), r.serialize());
        QVERIFY(!SipParser::check(*p.message));
        QCOMPARE(p.message->to()->displayName, QByteArray("Ext \"1001\""));
        QCOMPARE(p.message->contacts().first().uri.toString(), QByteArray("sip:k3@abc.invalid;transport=ws"));
        QCOMPARE(p.message->topVia()->transport, QByteArray("WSS"));
        QCOMPARE(p.message->topVia()->branch(), QByteArray("z9hG4bKxyz"));
    }

    void digestResponse()
    {
        // RFC 2617 section 3.5.
        const auto c = SipDigestChallenge::parse(
            "Digest realm=\"testrealm@host.com\", qop=\"auth,auth-int\", nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", "
            "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\"");
        QVERIFY(c);
        // The client nonce and the count are arguments, so the hash is repeatable and can be
        // compared with a known result. Changing the user, password, method, URI or either nonce
        // changes the response.
        const auto auth = buildDigestAuthorization(*c, {"Mufasa", "Circle Of Life"}, "GET", "/dir/index.html",
                                                   "0a4f113b", 1);
        QVERIFY(auth);
        QVERIFY(auth->contains("response=\"6629fae49393a05397450978507c4ef1\""));
        // The count is written as eight hexadecimal digits, so 1 becomes 00000001.
        QVERIFY(auth->contains("nc=00000001"));
        // The challenge offers both auth and auth-int, and one must be chosen. The comma in the
        // pattern rules out "auth-int" and a quoted value, but also requires another field to
        // follow.
        QVERIFY(auth->contains("qop=auth,"));
        const auto stale = SipDigestChallenge::parse("Digest realm=\"r\", nonce=\"n\", stale=TRUE, algorithm=MD5");
        QVERIFY(stale && stale->stale);
        const auto sha = SipDigestChallenge::parse("Digest realm=\"r\", nonce=\"n\", algorithm=SHA-512-256");
        // The refusal is expected from the builder: an algorithm it does not handle gives no
        // header at all.
        QVERIFY(!buildDigestAuthorization(*sha, {"a", "b"}, "REGISTER", "sip:r", "c", 1));
        QVERIFY(!SipDigestChallenge::parse("Basic realm=\"r\""));
    }

    void dialogFromInvite()
    {
        const QByteArray invite = "INVITE sip:1002@pbx.test SIP/2.0\r\nVia: SIP/2.0/WSS a.invalid;branch=z9hG4bK1\r\n"
                                  "From: <sip:1001@pbx.test>;tag=L\r\nTo: <sip:1002@pbx.test>\r\nCall-ID: c1\r\n"
                                  "CSeq: 5 INVITE\r\nContact: <sip:x@a.invalid;transport=ws>\r\nContent-Length: 0\r\n\r\n";
        const QByteArray ok = "SIP/2.0 200 OK\r\nVia: SIP/2.0/WSS a.invalid;branch=z9hG4bK1\r\n"
                              "Record-Route: <sip:p1.test;lr>, <sip:p2.test;lr>\r\n"
                              "From: <sip:1001@pbx.test>;tag=L\r\nTo: <sip:1002@pbx.test>;tag=R\r\nCall-ID: c1\r\n"
                              "CSeq: 5 INVITE\r\nContact: <sip:y@b.invalid;transport=ws>\r\nContent-Length: 0\r\n\r\n";
        const auto req = SipParser::parse(invite);
        const auto resp = SipParser::parse(ok);
        // The caller's side of the dialog: tag L is local, tag R from the 200 is remote, and the
        // 200 makes it confirmed at once.
        auto d = SipDialog::createAsUac(*req.message, *resp.message);
        QVERIFY(d);
        QCOMPARE(d->state(), SipDialog::State::Confirmed);
        QVERIFY(d->matches(*resp.message));
        const SipMessage bye = d->makeRequest("BYE");
        // Requests within the dialog go to the Contact of the 200, not to the URI first invited.
        QCOMPARE(bye.requestUri.toString(), QByteArray("sip:y@b.invalid;transport=ws"));
        // The caller uses the Record-Route list in reverse: p1, p2 in the response becomes p2, p1.
        // Both carry `lr`, so the request URI stays the contact.
        QCOMPARE(bye.headerValues("route"), (QList<QByteArray>{"<sip:p2.test;lr>", "<sip:p1.test;lr>"}));
        // The INVITE used 5, so the next request takes 6.
        QCOMPARE(bye.cseq()->number, 6u);
        QCOMPARE(*bye.to()->tag(), QByteArray("R"));
        QCOMPARE(d->makeAck(5).cseq()->method, QByteArray("ACK"));
        // An ACK repeats the number of the INVITE it acknowledges, here 5, even though the BYE has
        // already moved the dialog on to 6.
        QCOMPARE(d->makeAck(5).cseq()->number, 5u);

        // The called side of the same INVITE, whose To has no tag yet; "R2" is the tag this side
        // adds.
        auto uas = SipDialog::createAsUas(*req.message, "R2");
        QVERIFY(uas);
        SipMessage reinvite = *req.message;
        // The copied INVITE needs the local tag in To, or it would not belong to this dialog.
        reinvite.setHeader("To", "<sip:1002@pbx.test>;tag=R2");
        QVERIFY(uas->matches(reinvite));
        QVERIFY(!uas->receiveRequest(reinvite));  // same CSeq again
        // The dialog began at 5, so a second 5 is refused as not newer, and 6 is accepted.
        reinvite.setHeader("CSeq", "6 INVITE");
        QVERIFY(uas->receiveRequest(reinvite));
    }
};

// The moc include after this line supplies the meta-object code for a Q_OBJECT class defined in a
// .cpp file; without it the program does not link.
QUORVEX_TEST_MAIN(TestSipParser)
#include "tst_sip_parser.moc"
