#include "sip/sip_parser.h"
#include "sip/sip_user_agent.h"
#include "support/sip_torture.h"
#include "support/test_main.h"

#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>

using namespace quorvex;
using namespace quorvex::sip;

namespace {

QByteArray userAgentTorture(const QString& name) { return quorvex::testing::sipTortureMessage(name); }

// A request whose answer marks the end of the answers to what came before it.
QByteArray probe(int n)
{
    return "OPTIONS sip:k3@abc.invalid SIP/2.0\r\nVia: SIP/2.0/WS proxy.test;branch=z9hG4bKprobe" + QByteArray::number(n)
        + "\r\nFrom: <sip:probe@quorvex.test>;tag=p\r\nTo: <sip:1001@quorvex.test>\r\nCall-ID: probe-" + QByteArray::number(n)
        + "\r\nCSeq: 1 OPTIONS\r\nMax-Forwards: 70\r\nContent-Length: 0\r\n\r\n";
}

} // namespace

// Our user agent on a WebSocket whose far end is the test, playing the SIP server.
class TestSipUserAgent : public QObject {
    Q_OBJECT

    std::unique_ptr<QWebSocketServer> server;
    QWebSocket* peer = nullptr;
    std::unique_ptr<SipUserAgent> ua;
    QList<QByteArray> frames;  // what the agent sent, in order
    int probes = 0;

    // Sends `data` as one frame and gives the agent's answers to it, as they came.
    QList<QByteArray> answersTo(const QByteArray& data)
    {
        const int n = ++probes;
        const qsizetype before = frames.size();
        peer->sendBinaryMessage(data);
        peer->sendBinaryMessage(probe(n));
        const QByteArray probeId = "Call-ID: probe-" + QByteArray::number(n) + "\r\n";
        if (!QTest::qWaitFor([&] { return frames.size() > before && frames.last().contains(probeId); }, 5000))
            return {"no answer to the probe"};
        return frames.mid(before, frames.size() - before - 1);
    }

private Q_SLOTS:
    void init()
    {
        frames.clear();
        server = std::make_unique<QWebSocketServer>(QStringLiteral("sip"), QWebSocketServer::NonSecureMode);
        server->setSupportedSubprotocols({QStringLiteral("sip")});
        QVERIFY(server->listen(QHostAddress::LocalHost));
        connect(server.get(), &QWebSocketServer::newConnection, this, [this] {
            peer = server->nextPendingConnection();
            // The accepted socket is ours to delete: it goes with the server.
            peer->setParent(server.get());
            connect(peer, &QWebSocket::textMessageReceived, this, [this](const QString& t) { frames << t.toUtf8(); });
        });
        ua = std::make_unique<SipUserAgent>();
        SipUaConfig config;
        config.wssUrl = QUrl(QStringLiteral("ws://127.0.0.1:%1/sip-ws").arg(server->serverPort()));
        config.uri = QStringLiteral("sip:1001@quorvex.test");
        config.authorizationUser = QStringLiteral("1001");
        config.userAgent = QStringLiteral("Quorvex/test");
        config.registerAtStart = false;
        QVERIFY(!ua->start(config));
        QTRY_VERIFY_WITH_TIMEOUT(ua->isConnected() && peer, 5000);
    }
    void cleanup()
    {
        ua.reset();
        server.reset();
        peer = nullptr;
    }

    // RFC 4475's messages as a server would relay them: every request gets the answer the
    // RFC asks for where one can be sent (a malformed request included); responses none.
    void tortureOverTheWire_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("code");  // 0: no answer
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("value");
        // Malformed requests: 400 Bad Request.
        for (const char* bad : {"badinv01", "clerr", "ncl", "scalar02", "quotbal", "ltgtruri", "lwsruri", "lwsstart",
                                "trws", "escruri", "baddate", "regbadct", "badaspec", "baddn", "mismatch01",
                                "mismatch02", "insuf", "multi01", "mcl01"})
            QTest::newRow(bad) << QString::fromLatin1(bad) << 400 << QByteArray() << QByteArray();
        QTest::newRow("badvers") << QStringLiteral("badvers") << 505 << QByteArray() << QByteArray();
        QTest::newRow("unkscm") << QStringLiteral("unkscm") << 416 << QByteArray() << QByteArray();
        QTest::newRow("novelsc") << QStringLiteral("novelsc") << 416 << QByteArray() << QByteArray();
        QTest::newRow("bext01") << QStringLiteral("bext01") << 420 << QByteArray("unsupported")
                                << QByteArray("nothingsupportsthis, nothingsupportsthiseither");
        QTest::newRow("invut") << QStringLiteral("invut") << 415 << QByteArray("accept") << QByteArray("application/sdp");
        // An answer must be SDP, which its Accept does not take.
        QTest::newRow("sdp01") << QStringLiteral("sdp01") << 406 << QByteArray() << QByteArray();
        // Responses nobody waits for: dropped.
        for (const char* response : {"scalarlg", "bigcode", "unreason", "noreason", "bcast"})
            QTest::newRow(response) << QString::fromLatin1(response) << 0 << QByteArray() << QByteArray();
        // Valid requests, answered as this agent answers them: OPTIONS 200, a MESSAGE 405,
        // REGISTER and unknown methods 501 (no registrar here), an INVITE 480 (no media
        // set), one with a To tag 481 (no such dialog).
        for (const char* options : {"lwsdisp", "semiuri", "transports", "badbranch", "zeromf"})
            QTest::newRow(options) << QString::fromLatin1(options) << 200 << QByteArray("allow") << QByteArray();
        QTest::newRow("mpart01") << QStringLiteral("mpart01") << 405 << QByteArray() << QByteArray();
        for (const char* other : {"intmeth", "esc02", "escnull", "dblreq", "regaut01", "cparam01", "cparam02", "regescrt", "unksm2"})
            QTest::newRow(other) << QString::fromLatin1(other) << 501 << QByteArray() << QByteArray();
        for (const char* invite : {"esc01", "inv2543", "longreq"})
            QTest::newRow(invite) << QString::fromLatin1(invite) << 480 << QByteArray() << QByteArray();
        QTest::newRow("wsinv") << QStringLiteral("wsinv") << 481 << QByteArray() << QByteArray();
    }
    void tortureOverTheWire()
    {
        QFETCH(QString, file);
        QFETCH(int, code);
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, value);
        const QByteArray data = userAgentTorture(file);
        QVERIFY2(!data.isEmpty(), qPrintable(file));
        QList<QByteArray> answers = answersTo(data);
        // An INVITE is first answered 100 Trying.
        if (!answers.isEmpty() && answers.first().startsWith("SIP/2.0 100 "))
            answers.removeFirst();
        if (code == 0) {
            QCOMPARE(answers, QList<QByteArray>());
            return;
        }
        QCOMPARE(answers.size(), 1);
        QVERIFY2(answers.first().startsWith("SIP/2.0 " + QByteArray::number(code) + ' '), answers.first().constData());
        // The answer goes back the way the request came and names it. A malformed
        // request's lines come back as they were, so its answer is read only for those.
        const auto request = SipParser::parse(data);
        if (!request) {
            const QByteArray via = answers.first().split('\n').value(1).trimmed();
            QVERIFY2(via.startsWith("Via:") || via.startsWith("v:"), via.constData());
            QVERIFY(data.contains(via.mid(via.indexOf(':') + 1).trimmed()));
            return;
        }
        const auto answer = SipParser::parse(answers.first());
        QVERIFY2(answer, qPrintable(answer.error));
        QCOMPARE(answer.message->headerValues("via"), request.message->headerValues("via"));
        QCOMPARE(answer.message->callId(), request.message->callId());
        if (!header.isEmpty()) {
            QVERIFY2(answer.message->header(header), header.constData());
            if (!value.isEmpty())
                QCOMPARE(answer.message->header(header)->toLower(), value);
        }
    }
};

QUORVEX_TEST_MAIN(TestSipUserAgent)
#include "tst_sip_user_agent.moc"
