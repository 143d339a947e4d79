#include "sip/sip_parser.h"
#include "sip/sip_registration.h"
#include "sip/sip_transaction.h"
#include "support/test_main.h"

#include <QTest>

using namespace quorvex;
using namespace quorvex::sip;
using namespace std::chrono_literals;

namespace {

// The registrar's 200 to `request`, granting `contactExpires` on our Contact (when given)
// and `expiresHeader` in Expires (when given).
SipMessage granted(const SipMessage& request, const QByteArray& contactExpires, const QByteArray& expiresHeader)
{
    SipMessage ok = SipMessage::response(200, "OK");
    for (const char* name : {"via", "from", "call-id", "cseq"})
        ok.addHeader(name, request.header(name).value_or(QByteArray()));
    ok.addHeader("To", request.header("to").value_or(QByteArray()) + ";tag=registrar");
    QByteArray contact = '<' + request.contacts().first().uri.toString() + '>';
    if (!contactExpires.isEmpty())
        contact += ";expires=" + contactExpires;
    ok.addHeader("Contact", contact);
    if (!expiresHeader.isEmpty())
        ok.addHeader("Expires", expiresHeader);
    // Through the wire form, as the transport would hand it over.
    return *SipParser::parse(ok.serialize()).message;
}

// The registrar's 401 to `request` with a digest challenge of `nonce`.
SipMessage challenged(const SipMessage& request, const QByteArray& nonce, bool stale = false)
{
    SipMessage r = SipMessage::response(401, "Unauthorized");
    for (const char* name : {"via", "from", "call-id", "cseq"})
        r.addHeader(name, request.header(name).value_or(QByteArray()));
    r.addHeader("To", request.header("to").value_or(QByteArray()) + ";tag=registrar");
    r.addHeader("WWW-Authenticate", "Digest realm=\"pbx.example.test\", nonce=\"" + nonce + "\", qop=\"auth\""
                                        + (stale ? QByteArray(", stale=true") : QByteArray()));
    return *SipParser::parse(r.serialize()).message;
}

// The nonce the request's credentials answer; "" without credentials.
QByteArray answeredNonce(const SipMessage& request)
{
    const auto auth = request.header("authorization");
    if (!auth)
        return {};
    const qsizetype at = auth->indexOf("nonce=\"");
    return auth->mid(at + 7, auth->indexOf('"', at + 7) - at - 7);
}

SipRegistrationIdentity testIdentity();

// A registrator whose requests the test answers by hand.
struct ScriptedRegistrar {
    QList<SipMessage> sent;
    SipTransactionLayer layer{[this](const SipMessage& m) {
        sent.append(m);
        return true;
    }};
    SipRegistrator registrator{&layer, testIdentity()};
};

SipRegistrationIdentity testIdentity()
{
    SipRegistrationIdentity id;
    id.registrar = *SipUri::parse("sip:pbx.example.test");
    id.aor = *SipUri::parse("sip:1001@pbx.example.test");
    id.authUser = "1001";
    id.password = "pw";
    id.userAgent = "Quorvex/test";
    id.contact = "<sip:k3@abc.invalid;transport=ws>";
    id.viaTransport = "WSS";
    id.viaHost = "abc.invalid";
    return id;
}

} // namespace

class TestSipRegistration : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { Timing::reset(); }
    void cleanup() { Timing::reset(); }

    // The refresh comes at 90 % of what the registrar granted, at most a day later: a
    // timer holds no more than ~24.8 days, and grants beyond it used to leave no refresh
    // at all or a REGISTER storm.
    void refreshFollowsTheGrant_data()
    {
        QTest::addColumn<QByteArray>("contactExpires");
        QTest::addColumn<QByteArray>("expiresHeader");
        QTest::addColumn<qint64>("refreshMs");
        QTest::newRow("contact parameter") << QByteArray("60") << QByteArray() << qint64(54000);
        QTest::newRow("Expires header") << QByteArray() << QByteArray("120") << qint64(108000);
        QTest::newRow("nothing granted: what we asked") << QByteArray() << QByteArray() << qint64(216000);
        QTest::newRow("a week") << QByteArray("604800") << QByteArray() << qint64(86400000);
        QTest::newRow("just past the timer's range") << QByteArray("2400000") << QByteArray() << qint64(86400000);
        QTest::newRow("a century") << QByteArray("3153600000") << QByteArray() << qint64(86400000);
        QTest::newRow("beyond 32 bits") << QByteArray() << QByteArray("4294967296") << qint64(86400000);
        QTest::newRow("beyond 64 bits: what we asked") << QByteArray() << QByteArray("99999999999999999999") << qint64(216000);
    }
    void refreshFollowsTheGrant()
    {
        QFETCH(QByteArray, contactExpires);
        QFETCH(QByteArray, expiresHeader);
        QFETCH(qint64, refreshMs);
        ScriptedRegistrar r;
        int registered = 0;
        connect(&r.registrator, &SipRegistrator::registered, this, [&] { ++registered; });

        r.registrator.registerNow(240);
        QCOMPARE(r.sent.size(), 1);
        r.layer.receive(granted(r.sent.first(), contactExpires, expiresHeader));
        QCOMPARE(registered, 1);
        QCOMPARE(r.registrator.pendingRefresh(), std::optional<std::chrono::milliseconds>(refreshMs));
        // Nothing more leaves until the refresh is due.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(r.sent.size(), 1);
    }

    // A refresh answers the challenge of the last registration at once. A registrar that
    // restarted knows none of its old nonces and challenges afresh: that challenge is
    // answered once before anything is reported, while credentials refused in answer to a
    // challenge of the same request are not sent again.
    void refreshMeetsAChallenge_data()
    {
        QTest::addColumn<QByteArrayList>("challenges"); // the registrar's nonces, in turn, for the refresh
        QTest::addColumn<QByteArrayList>("answered");   // the nonces the refresh's REGISTERs answer
        QTest::addColumn<bool>("registered");
        QTest::newRow("new nonce (a restarted registrar)") << QByteArrayList{"B"} << QByteArrayList{"A", "B"} << true;
        QTest::newRow("stale nonce") << QByteArrayList{"B*"} << QByteArrayList{"A", "B"} << true;
        QTest::newRow("new nonce, then refused") << QByteArrayList{"B", "C"} << QByteArrayList{"A", "B"} << false;
        QTest::newRow("same nonce: refused") << QByteArrayList{"A"} << QByteArrayList{"A"} << false;
    }
    void refreshMeetsAChallenge()
    {
        QFETCH(QByteArrayList, challenges);
        QFETCH(QByteArrayList, answered);
        QFETCH(bool, registered);
        ScriptedRegistrar r;
        int registrations = 0;
        QStringList failures;
        connect(&r.registrator, &SipRegistrator::registered, this, [&] { ++registrations; });
        connect(&r.registrator, &SipRegistrator::registrationFailed, this,
                [&](int code, const QString& cause) { failures << QString::number(code) + QLatin1Char(' ') + cause; });

        // The first registration: challenged with nonce A, answered, granted.
        r.registrator.registerNow(240);
        r.layer.receive(challenged(r.sent.last(), "A"));
        QCOMPARE(answeredNonce(r.sent.last()), QByteArray("A"));
        r.layer.receive(granted(r.sent.last(), "240", {}));
        QCOMPARE(registrations, 1);

        // The refresh.
        r.sent.clear();
        r.registrator.registerNow(240);
        for (const QByteArray& nonce : std::as_const(challenges)) {
            const bool stale = nonce.endsWith('*');
            r.layer.receive(challenged(r.sent.last(), stale ? nonce.chopped(1) : nonce, stale));
        }
        QByteArrayList nonces;
        for (const SipMessage& m : std::as_const(r.sent))
            nonces << answeredNonce(m);
        QCOMPARE(nonces, answered);
        if (registered) {
            r.layer.receive(granted(r.sent.last(), "240", {}));
            QCOMPARE(registrations, 2);
            QVERIFY(failures.isEmpty());
            QVERIFY(r.registrator.isRegistered());
        } else {
            QCOMPARE(failures, QStringList{QStringLiteral("401 Unauthorized")});
            QVERIFY(!r.registrator.isRegistered());
        }
    }

    // Credentials refused in answer to a fresh challenge are not sent again: a wrong
    // password fails at once (the registrar's next challenge has a new nonce).
    void refusedCredentialsAreNotResent()
    {
        ScriptedRegistrar r;
        int failures = 0;
        connect(&r.registrator, &SipRegistrator::registrationFailed, this, [&] { ++failures; });
        r.registrator.registerNow(240);
        r.layer.receive(challenged(r.sent.last(), "A"));
        r.layer.receive(challenged(r.sent.last(), "B"));
        QCOMPARE(r.sent.size(), 2);
        QCOMPARE(failures, 1);
        // The next attempt starts without credentials.
        r.registrator.registerNow(240);
        QCOMPARE(answeredNonce(r.sent.last()), QByteArray());
    }
};

QUORVEX_TEST_MAIN(TestSipRegistration)
#include "tst_sip_registration.moc"
