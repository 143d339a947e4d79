/*
 * Sends requests through the session client to a fake HTTP service and checks both ends: the
 * response the caller gets and the request the service recorded. Each case first scripts a reply
 * with service->on(), then sends and waits. The client reports a 401 through a callback, which
 * files the URL and the session tag in two lists shared by the cases. That callback comes after
 * the response, so the cases poll for it.
 */
#include "config/timing.h"
#include "fake-service/fake_service.h"
#include "services/rest_path.h"
#include "services/session_client.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

using namespace quorvex;
using namespace quorvex::testing;
using namespace std::chrono_literals;

// Qt Test calls init() before and cleanup() after each case, and again for each row of a _data
// slot, so service and client are valid only in between.
class TestSessionClient : public QObject {
    Q_OBJECT
private:
    FakeService* service = nullptr;
    // The callback appends to this list and the next one together, so entries at the same index
    // belong to the same 401.
    QList<QUrl> unauthorized;
    QList<quint64> unauthorizedSessions;
    SessionClient* client = nullptr;

    // The path is joined as plain text, so it needs its leading slash and any escaping already in
    // place; ids that need escaping go through rest::url instead.
    QUrl url(const QString& path) const { return QUrl(service->baseUrl().toString() + path); }

    // QCoro::waitFor runs a nested event loop, so this thread's sockets and timers go on working
    // while the case waits.
    HttpResponse sendWait(HttpRequest request)
    {
        return QCoro::waitFor(client->send(std::move(request)));
    }

private Q_SLOTS:
    void init()
    {
        // Timing is shared by the whole process: a limit that one case shortens would otherwise
        // still hold in the next.
        Timing::reset();
        service = new FakeService(this);
        QVERIFY(service->start());
        unauthorized.clear();
        unauthorizedSessions.clear();
        client = new SessionClient(
            [this](const QUrl& u, quint64 session) {
                unauthorized.append(u);
                unauthorizedSessions.append(session);
            },
            this);
    }
    void cleanup()
    {
        // Both are children of this object and would otherwise pile up until it is destroyed,
        // after the last case. The client goes first, while the service it talks to still exists.
        delete client;
        delete service;
    }

    void clientHeaderAddedOrKept()
    {
        service->on("*", "/api/x", Reply::json(Json::object()));
        HttpRequest plain{"GET", url("/api/x"), {}, {}};
        QCOMPARE(sendWait(plain).status, 200);
        HttpRequest own{"GET", url("/api/x"), {{"X-Quorvex-Client", "desktop-test"}}, {}};
        QCOMPARE(sendWait(own).status, 200);
        // The sends were awaited one after the other, so seen[0] is the request without the header
        // and seen[1] the one that brought its own.
        const auto seen = service->requestsTo("GET", "/api/x");
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[0].header("X-Quorvex-Client"), QByteArray("mobile"));
        QCOMPARE(seen[1].header("X-Quorvex-Client"), QByteArray("desktop-test"));
    }

    // A row fires only for a 401 to a request that carried an Authorization header. Logout,
    // refresh and login are exempt, while change-password and delete-account show that the
    // exemption does not cover everything below /api/auth/.
    void unauthorizedRule_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("authorised");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("fires");
        QTest::newRow("authorised 401") << "/api/extensions" << true << 401 << true;
        QTest::newRow("signed out 401") << "/api/extensions" << false << 401 << false;
        QTest::newRow("logout exempt") << "/api/auth/logout" << true << 401 << false;
        QTest::newRow("refresh exempt") << "/api/auth/refresh" << true << 401 << false;
        QTest::newRow("login exempt") << "/api/auth/login" << true << 401 << false;
        QTest::newRow("change-password fires") << "/api/auth/change-password" << true << 401 << true;
        QTest::newRow("delete-account fires") << "/api/auth/delete-account" << true << 401 << true;
        QTest::newRow("403 never fires") << "/api/extensions" << true << 403 << false;
    }
    void unauthorizedRule()
    {
        QFETCH(QString, path);
        QFETCH(bool, authorised);
        QFETCH(int, status);
        QFETCH(bool, fires);
        service->on("*", path, Reply::json(status, Json{{"error", "nope"}}));
        HttpRequest request{"POST", url(path), {}, "{}"};
        if (authorised)
            request.setHeader("Authorization", "Bearer abc");
        const HttpResponse response = sendWait(request);
        // The response comes back untouched, 401 included, before the handler runs.
        QCOMPARE(response.status, status);
        QCOMPARE(response.body, QByteArray(R"({"error":"nope"})"));
        QVERIFY(unauthorized.isEmpty());
        // A later 401 that fires is handled after this one would have been.
        service->on("*", "/api/later", Reply::json(401, Json::object()));
        // That something does not happen cannot be waited for, so this request, which is sure to
        // fire, marks the point by which the first one would have been reported.
        sendWait(HttpRequest{"GET", url("/api/later"), {{"Authorization", "Bearer abc"}}, {}});
        QTRY_VERIFY(!unauthorized.isEmpty() && unauthorized.last().path() == QLatin1String("/api/later"));
        // For change-password the list holds that path and then /api/later, so 2; for logout it
        // holds /api/later alone, so 1.
        QCOMPARE(unauthorized.size(), fires ? 2 : 1);
        if (fires)
            QCOMPARE(unauthorized.first().path(), path);
    }

    void silentServiceFailsTheSend()
    {
        // Shortens the session's own limit so that it runs out long before the 60 s the caller
        // allows.
        Timing::set(Delay::HttpSend, 150ms);
        service->on("GET", "/api/slow", Reply::silence());
        HttpRequest request{"GET", url("/api/slow"), {}, {}};
        // The caller allows longer; the session limit still ends it.
        const HttpResponse response = QCoro::waitFor(client->send(request, 60s));
        QCOMPARE(response.failure, HttpResponse::Failure::Timeout);
        QVERIFY(!response.ok());
    }

    void callerLimitShorterThanSessionLimit()
    {
        // The session limit keeps its default here, so the 100 ms given with the send are what
        // ends it.
        service->on("GET", "/api/slow", Reply::silence());
        HttpRequest request{"GET", url("/api/slow"), {}, {}};
        const HttpResponse response = QCoro::waitFor(client->send(request, 100ms));
        QCOMPARE(response.failure, HttpResponse::Failure::Timeout);
    }

    // The session limit is on the answer's arrival: a body still coming in after it is
    // waited for. The caller's own limit covers the whole answer.
    void limitsOnArrivalAndWhole_data()
    {
        QTest::addColumn<int>("callerMs");
        QTest::addColumn<int>("status");
        QTest::newRow("slow body within the caller's limit") << 5000 << 200;
        // A status of -1 stands for a timeout, where there is no HTTP status to compare.
        QTest::newRow("slow body past the caller's limit") << 150 << -1;
    }
    void limitsOnArrivalAndWhole()
    {
        QFETCH(int, callerMs);
        QFETCH(int, status);
        Timing::set(Delay::HttpSend, 150ms);
        const QByteArray body = QByteArray(R"({"rows":")") + QByteArray(600, 'x') + QByteArray(R"("})");
        // The trickled body has to take longer than 150 ms in all. Otherwise the first row would
        // not show that the session limit spares a body under way, and the second would not time
        // out.
        service->on("GET", "/api/slow-body", Reply::trickled(Reply::text(200, body, "application/json"), 6, 60));
        HttpRequest request{"GET", url("/api/slow-body"), {}, {}};
        const HttpResponse response = QCoro::waitFor(client->send(request, std::chrono::milliseconds(callerMs)));
        if (status < 0) {
            QCOMPARE(response.failure, HttpResponse::Failure::Timeout);
            return;
        }
        QVERIFY2(response.ok(), qPrintable(response.errorString));
        QCOMPARE(response.status, status);
        QCOMPARE(response.body, body);
    }

    // Answers above the size limit are refused as they arrive, not read whole.
    void oversizedAnswersAreRefused_data()
    {
        QTest::addColumn<qint64>("limit"); // 0: the default
        QTest::addColumn<int>("size");     // -1: endless
        QTest::addColumn<bool>("refused");
        // The limit is inclusive: with 1000 allowed, a body of 1000 bytes passes and one of 1001
        // is refused.
        QTest::newRow("at the limit") << qint64(1000) << 1000 << false;
        QTest::newRow("one byte past, length declared") << qint64(1000) << 1001 << true;
        QTest::newRow("endless, default limit") << qint64(0) << -1 << true;
    }
    void oversizedAnswersAreRefused()
    {
        QFETCH(qint64, limit);
        QFETCH(int, size);
        QFETCH(bool, refused);
        if (size < 0)
            service->on("GET", "/api/big", Reply::endlessBody(200, QByteArray(64 * 1024, ' ')));
        else
            service->on("GET", "/api/big", Reply::text(200, QByteArray(size, ' '), "application/json"));
        HttpRequest request{"GET", url("/api/big"), {}, {}};
        if (limit > 0)
            request.maxAnswerBytes = limit;
        // With a limit of 0 the field was left alone, so this also checks that a new request
        // starts out with kMaxAnswerBytes.
        QCOMPARE(request.maxAnswerBytes, limit > 0 ? limit : kMaxAnswerBytes);
        // A client that read the endless body to its end before measuring it would run into these
        // 3 s and report Timeout, not TooLarge.
        const HttpResponse response = QCoro::waitFor(client->send(request, 3s));
        if (!refused) {
            QCOMPARE(response.status, 200);
            QCOMPARE(response.body.size(), size);
            return;
        }
        QCOMPARE(response.failure, HttpResponse::Failure::TooLarge);
        // The part that had arrived before the refusal is not handed to the caller.
        QVERIFY(response.body.isEmpty());
    }

    // The 401 handler learns which session sent the request, so a late 401 can be told
    // from one of the current session.
    void unauthorizedNamesTheRequestsSession()
    {
        service->on("GET", "/api/extensions", Reply::json(401, Json::object()));
        HttpRequest request{"GET", url("/api/extensions"), {{"Authorization", "Bearer abc"}}, {}};
        // Any number other than the default would do; it has to reach the callback's second
        // argument unchanged.
        request.sessionTag = 7;
        QCOMPARE(sendWait(request).status, 401);
        QTRY_COMPARE(unauthorizedSessions.size(), 1);
        QCOMPARE(unauthorizedSessions.first(), quint64(7));
    }

    void transportFailure()
    {
        // Taken while the service still listens, as the URL must name the port that is about to go
        // dead.
        const QUrl dead = url("/api/x");
        service->stopListening();
        delete service;
        // cleanup() deletes service once more, so the pointer must not stay on the freed object.
        // This one is never started.
        service = new FakeService(this);
        HttpRequest request{"GET", dead, {}, {}};
        const HttpResponse response = sendWait(request);
        QCOMPARE(response.failure, HttpResponse::Failure::Network);
        // No HTTP answer arrived, so the status is 0 and only the failure tells what happened.
        QCOMPARE(response.status, 0);
    }

    void bodyAndHeadersReachTheService()
    {
        service->on("PUT", "/api/items/7", Reply::json(Json{{"ok", true}}));
        HttpRequest request{"PUT", url("/api/items/7"), {{"Content-Type", "application/json"}}, R"({"a":1})"};
        const HttpResponse response = sendWait(request);
        QCOMPARE(response.status, 200);
        // Looked up in lower case here and on the recorded request below, although the request set
        // it as Content-Type: the case of a header name must not matter.
        QCOMPARE(response.header("content-type"), QByteArray("application/json"));
        const auto seen = service->requestsTo("PUT", "/api/items/7");
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].body, QByteArray(R"({"a":1})"));
        QCOMPARE(seen[0].header("content-type"), QByteArray("application/json"));
    }

    void idsStayInsideTheirPathSegment_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("wire");
        QTest::newRow("slash and query") << "a/b?c" << QByteArray("/api/items/a%2Fb%3Fc/detail");
        QTest::newRow("hash") << "x#y" << QByteArray("/api/items/x%23y/detail");
        // Escaping the dots once is not enough: URL parsers may read %2E%2E as a parent segment
        // too, which would drop "items" from the path. So the percent sign is escaped as well, and
        // ".." goes out as %252E%252E.
        QTest::newRow("dot dot") << ".." << QByteArray("/api/items/%252E%252E/detail");
        QTest::newRow("space and plus") << "a b+c" << QByteArray("/api/items/a%20b%2Bc/detail");
        QTest::newRow("plain") << "ext_12-3.x" << QByteArray("/api/items/ext_12-3.x/detail");
    }
    void idsStayInsideTheirPathSegment()
    {
        QFETCH(QString, id);
        QFETCH(QByteArray, wire);
        // Answers any path, so a wrongly escaped one shows up in the comparison below and not as a
        // failed request.
        service->on("GET", "*", Reply::json(Json::object()));
        const QUrl u = rest::url(service->baseUrl(), "/api/items/" + rest::pathSegment(id) + "/detail",
                                 {{"q", "a+b c&d"}});
        QCOMPARE(sendWait(HttpRequest{"GET", u, {}, {}}).status, 200);
        const auto seen = service->requests();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].rawPath, wire);
        // A bare plus would be read as a space by form decoders, and a bare ampersand would end
        // the value; hence %2B and %26. The next line checks the way back.
        QCOMPARE(seen[0].rawQuery, QStringLiteral("q=a%2Bb%20c%26d"));
        QCOMPARE(seen[0].query.queryItemValue("q", QUrl::FullyDecoded), QStringLiteral("a+b c&d"));
    }
};

QUORVEX_TEST_MAIN(TestSessionClient)
#include "tst_session_client.moc"
