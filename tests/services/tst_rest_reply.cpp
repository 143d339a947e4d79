// The one REST reply path: the session guard, the success and error-text rules, a write's
// reading of its answer, and sending against the fake service (held answers of an ended
// session or a gone owner are dropped; the log line never carries the body).

#include "config/timing.h"
#include "services/rest_reply.h"
#include "support/rest_service_fixture.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QLoggingCategory>
#include <QSemaphore>
#include <QTest>
#include <QThread>

using namespace quorvex;
using namespace quorvex::testing;
using namespace std::chrono_literals;

namespace {

// Global because a Qt message handler is a plain function and cannot capture anything. It takes
// messages of every type and category while installed.
QStringList g_restLog;
void captureRestLog(QtMsgType, const QMessageLogContext&, const QString& message) { g_restLog << message; }

// The two names form the start of the log line, "TestOwner.testOperation". The 6 s time-out
// shrinks to 0.6 s under the scale set in init().
const rest::Operation kOp{"TestOwner", "testOperation", 6000ms};

// Makes a reply without any network, so the reading rules can be checked alone. Its guard stays
// empty, which means it holds.
rest::Reply answered(int status, const QByteArray& body)
{
    rest::Reply reply;
    reply.response.status = status;
    reply.response.body = body;
    return reply;
}

// The counterpart of answered() for a request that got no answer: a failure is set, and the status
// is left alone.
rest::Reply unreachable()
{
    rest::Reply reply;
    reply.response.failure = HttpResponse::Failure::Network;
    reply.response.errorString = QStringLiteral("Connection refused");
    return reply;
}

} // namespace

class TestRestReply : public QObject {
    Q_OBJECT
private:
    RestServiceFixture fx;

    // Starts a send whose answer the fake service holds; the result lands in `out`.
    QCoro::Task<void> sendHeld(RestSession session, std::optional<rest::Reply>* out)
    {
        // The session is taken by value because the coroutine goes on after the caller's temporary
        // is gone. `out` is a plain pointer, so its target must outlive the task; it stays empty
        // until the send has finished.
        const QUrl url = fx.service->baseUrl().resolved(QUrl(QStringLiteral("/api/held")));
        // The password is a marker: failuresAreLoggedWithoutTheBody() compares the log exactly, so
        // it would show there.
        const QByteArray body("{\"password\":\"hunter2\"}");
        const rest::Reply reply = co_await rest::send(std::move(session), "POST", url, kOp, body);
        *out = reply;
    }

private Q_SLOTS:
    void init()
    {
        fx.setUp(this);
        Timing::setScale(0.1);
    }
    void cleanup() { fx.tearDown(); }

    // A guard remembers the counter's value when it is made and compares it with the current one
    // in holds(). Made at 4, it fails once the counter is 5, while a new guard made at 5 holds.
    // Without a counter only the owner's life matters, and the guard has to notice the owner's
    // deletion by itself.
    void guard()
    {
        QVERIFY(SessionGuard().holds()); // nothing to guard: every answer belongs

        auto owner = std::make_unique<QObject>();
        quint64 session = 4;
        const SessionGuard ofSession(owner.get(), &session);
        const SessionGuard ofOwner(owner.get());
        QVERIFY(ofSession.holds());
        session = 5; // a sign-out or sign-in began another session
        QVERIFY(!ofSession.holds());
        QVERIFY(ofOwner.holds()); // the owner alone outlives sessions
        QVERIFY(SessionGuard(owner.get(), &session).holds());
        owner.reset();
        QVERIFY(!ofOwner.holds());
    }

    // A read succeeds on 200 alone, a write on the 2xx statuses tried here up to 299. A redirect
    // counts as success for neither.
    void successRules_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("reached");
        QTest::addColumn<bool>("read");
        QTest::addColumn<bool>("write");
        QTest::newRow("200") << 200 << true << true << true;
        QTest::newRow("201") << 201 << true << false << true;
        QTest::newRow("204") << 204 << true << false << true;
        QTest::newRow("299") << 299 << true << false << true;
        QTest::newRow("302") << 302 << true << false << false;
        QTest::newRow("404") << 404 << true << false << false;
        QTest::newRow("500") << 500 << true << false << false;
        QTest::newRow("no answer") << 0 << false << false << false;
    }
    void successRules()
    {
        QFETCH(int, status);
        QFETCH(bool, reached);
        QFETCH(bool, read);
        QFETCH(bool, write);
        const rest::Reply reply = reached ? answered(status, {}) : unreachable();
        QCOMPARE(rest::readSucceeded(reply.response), read);
        QCOMPARE(rest::writeSucceeded(reply.response), write);
    }

    // The text comes from the "error" member of a top-level object. A missing or null member, and
    // a body that is not an object, give the fallback, but an empty string is a text of its own
    // and is kept.
    void errorText_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("error text") << QByteArray("{\"error\":\"Plan limit reached\"}") << "Plan limit reached";
        QTest::newRow("error kept untrimmed") << QByteArray("{\"error\":\" spaced \"}") << " spaced ";
        QTest::newRow("empty error") << QByteArray("{\"error\":\"\"}") << "";
        QTest::newRow("error number") << QByteArray("{\"error\":42}") << "42";
        QTest::newRow("error null") << QByteArray("{\"error\":null}") << "FALLBACK";
        QTest::newRow("no error") << QByteArray("{\"message\":\"x\"}") << "FALLBACK";
        QTest::newRow("array") << QByteArray("[{\"error\":\"x\"}]") << "FALLBACK";
        QTest::newRow("html") << QByteArray("<html>502</html>") << "FALLBACK";
        QTest::newRow("empty") << QByteArray() << "FALLBACK";
        // Mend: the service's text is shown bounded, plain and without controls; a value
        // with no text of its own is not shown as its JSON.
        const QString fill(300, QLatin1Char('x'));
        // The first 300 characters are kept and "..." is added, 303 in all. The next row has
        // exactly 300 and must come back whole, without the dots.
        QTest::newRow("a megabyte of error")
            << QByteArray("{\"error\":\"") + QByteArray(1024 * 1024, 'x') + QByteArray("\"}") << fill + "...";
        QTest::newRow("exactly the bound") << QByteArray("{\"error\":\"") + fill.toLatin1() + QByteArray("\"}") << fill;
        // The doubled backslashes leave the escapes for the JSON parser, so the control characters
        // exist only after parsing. They are removed and nothing is put in their place.
        QTest::newRow("direction overrides and NUL")
            << QByteArray("{\"error\":\"Refund \\u202egnp.exe\\u0000 denied\\u2066!\\u2069\"}") << "Refund gnp.exe denied!";
        // A line break becomes a space and is not just removed, which would run the words together
        // as "Twolines".
        QTest::newRow("line breaks") << QByteArray("{\"error\":\"Two\\nlines\"}") << "Two lines";
        QTest::newRow("markup stays text") << QByteArray("{\"error\":\"<b>bold</b> <img src=x>\"}")
                                           << "<b>bold</b> <img src=x>";
        // An object or a list has no text to show, so a sentence with the status takes its place,
        // not the fallback.
        QTest::newRow("an object") << QByteArray("{\"error\":{\"code\":\"E42\",\"detail\":\"x\"}}")
                                   << "The server refused this request (status 422).";
        QTest::newRow("a list") << QByteArray("{\"error\":[\"a\",\"b\"]}") << "The server refused this request (status 422).";
    }
    void errorText()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        HttpResponse response;
        // Fixed for all rows, because the sentence made for an object or a list quotes it.
        response.status = 422;
        response.body = body;
        QCOMPARE(rest::errorText(response, QStringLiteral("FALLBACK")), expected);
    }

    // Two things decide each row: whether the status counts as success, and whether the body meets
    // the rule. A body that breaks the rule gives the unreachable text, whatever the status.
    // Otherwise a refusal gives the service's own error text if it has one, and the refused text
    // if not.
    void write_data()
    {
        QTest::addColumn<int>("status"); // 0: no answer
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("only200");
        QTest::addColumn<int>("bodyRule");
        QTest::addColumn<QString>("error"); // empty: done
        QTest::addColumn<QString>("answer"); // the object handed back, as JSON text; empty: none
        // The rules travel through the table as int and are cast back in write().
        const int any = int(rest::WriteRule::Body::Any);
        const int orEmpty = int(rest::WriteRule::Body::ObjectOrEmpty);
        const int object = int(rest::WriteRule::Body::Object);
        QTest::newRow("no answer") << 0 << QByteArray() << false << any << "OFFLINE" << "";
        QTest::newRow("200 object") << 200 << QByteArray("{\"id\":7}") << false << any << "" << "{\"id\":7}";
        QTest::newRow("204 empty") << 204 << QByteArray() << false << any << "" << "";
        // Under Any, a body that cannot be read does not spoil the success; there is just no
        // object to hand back.
        QTest::newRow("201 html, any body") << 201 << QByteArray("<p>ok</p>") << false << any << "" << "";
        // The refusal still hands back the object it parsed, so a caller can look into it.
        QTest::newRow("201 where only 200 counts") << 201 << QByteArray("{}") << true << any << "REFUSED" << "{}";
        QTest::newRow("refused with error") << 422 << QByteArray("{\"error\":\"Extension taken\"}") << false << any
                                            << "Extension taken" << "{\"error\":\"Extension taken\"}";
        QTest::newRow("refused with html") << 500 << QByteArray("<html>500</html>") << false << any << "REFUSED" << "";
        QTest::newRow("refused, null error") << 400 << QByteArray("{\"error\":null}") << false << any << "REFUSED"
                                             << "{\"error\":null}";
        // An empty body counts as {} under this rule, for a success and, in the next row, for a
        // refusal too.
        QTest::newRow("object-or-empty: empty success") << 200 << QByteArray() << false << orEmpty << "" << "{}";
        QTest::newRow("object-or-empty: empty refusal") << 500 << QByteArray() << false << orEmpty << "REFUSED" << "{}";
        QTest::newRow("object-or-empty: html refusal") << 500 << QByteArray("<html/>") << false << orEmpty << "OFFLINE"
                                                       << "";
        // The status is a success, but an array is not an object, so the write is reported as
        // unreachable and not as done.
        QTest::newRow("object-or-empty: array success") << 200 << QByteArray("[]") << false << orEmpty << "OFFLINE"
                                                        << "";
        // Unlike the rule above, this one does not accept an empty body, so the same 500 gives
        // OFFLINE where object-or-empty gave REFUSED.
        QTest::newRow("object: empty refusal") << 500 << QByteArray() << false << object << "OFFLINE" << "";
        QTest::newRow("object: refusal") << 403 << QByteArray("{\"error\":\"No\"}") << false << object << "No"
                                         << "{\"error\":\"No\"}";
    }
    void write()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, only200);
        QFETCH(int, bodyRule);
        QFETCH(QString, error);
        QFETCH(QString, answer);
        rest::WriteRule rule;
        rule.refused = QStringLiteral("REFUSED");
        rule.unreachable = QStringLiteral("OFFLINE");
        rule.only200 = only200;
        rule.body = rest::WriteRule::Body(bodyRule);
        const rest::Reply reply = status ? answered(status, body) : unreachable();
        const rest::WriteOutcome outcome = rest::write(reply, kOp, rule);
        QVERIFY(!outcome.dropped);
        // No error and an empty error look the same here, so done() is checked separately against
        // the empty column.
        QCOMPARE(outcome.error.value_or(QString()), error);
        QCOMPARE(outcome.done(), error.isEmpty());
        QCOMPARE(outcome.body ? QString::fromUtf8(json::dump(*outcome.body)) : QString(), answer);
    }

    void droppedReplyGivesNothing()
    {
        // The reply has a good status and an error text, so either would show if the dropped flag
        // were not looked at first.
        rest::Reply reply = answered(200, "{\"error\":\"x\"}");
        reply.dropped = true;
        QVERIFY(!reply.reached());
        QVERIFY(!rest::readJson(reply, kOp));
        const rest::WriteOutcome outcome = rest::write(reply, kOp, {QStringLiteral("R"), QStringLiteral("O")});
        QVERIFY(outcome.dropped);
        QVERIFY(!outcome.error);
        // A dropped write is neither done nor failed. A caller that tests only one of these would
        // take it for the other, so it has to look at `dropped`.
        QVERIFY(!outcome.done());
        // writeResult() returns just the error text, so here a dropped reply looks the same as one
        // without an error.
        QVERIFY(!rest::writeResult(reply, kOp, QStringLiteral("R"), QStringLiteral("O")));
    }

    void sendsWithTheSessionsHeaders()
    {
        // Answered at once, in spite of the path's name. The session below has an empty guard, so
        // the reply cannot be dropped.
        fx.service->on("POST", QStringLiteral("/api/held"), Reply::json(201, Json{{"ok", true}}));
        RestSession session{fx.client, {{"Authorization", "Bearer t-1"}, {"Content-Type", "application/json"}}, {}};
        std::optional<rest::Reply> reply;
        QCoro::waitFor(sendHeld(session, &reply));
        QVERIFY(reply && reply->reached());
        QCOMPARE(reply->response.status, 201);
        const RecordedRequest seen = fx.service->requestsTo("POST", QStringLiteral("/api/held")).constFirst();
        QCOMPARE(seen.header("Authorization"), QByteArray("Bearer t-1"));
        QCOMPARE(seen.body, QByteArray("{\"password\":\"hunter2\"}"));
    }

    void answerOfAnEndedSessionIsDropped_data()
    {
        QTest::addColumn<bool>("ownerGone");
        QTest::newRow("the session ended") << false;
        QTest::newRow("the owner is gone") << true;
    }
    void answerOfAnEndedSessionIsDropped()
    {
        QFETCH(bool, ownerGone);
        fx.service->on("POST", QStringLiteral("/api/held"), Reply::held(Reply::json(Json{{"ok", true}})));
        auto owner = std::make_unique<QObject>();
        quint64 session = 1;
        std::optional<rest::Reply> reply;
        auto running = sendHeld(RestSession{fx.client, {}, SessionGuard(owner.get(), &session)}, &reply);
        // The request must have reached the service before the session ends, so that the check
        // falls on the answer's arrival and not on the sending.
        QTRY_COMPARE(fx.service->heldCount(), 1);
        // Either change alone makes the guard fail: the owner's deletion, or the counter moving
        // from 1 to 2.
        if (ownerGone)
            owner.reset();
        else
            session = 2;
        fx.service->releaseHeld();
        QCoro::waitFor(running);
        QVERIFY(reply);
        QVERIFY(reply->dropped);
        QCOMPARE(reply->response.status, 200); // it did arrive
        QVERIFY(!rest::readJson(*reply, kOp));
    }

    void failuresAreLoggedWithoutTheBody()
    {
        // The service echoes the marker from the request, so the log is checked against the bodies
        // of both directions.
        fx.service->on("POST", QStringLiteral("/api/held"), Reply::json(500, Json{{"echo", "hunter2"}}));
        g_restLog.clear();
        const auto previous = qInstallMessageHandler(captureRestLog);
        QLoggingCategory::setFilterRules(QStringLiteral("quorvex.rest.debug=true"));
        std::optional<rest::Reply> reply;
        QCoro::waitFor(sendHeld(RestSession{fx.client, {}, {}}, &reply));
        const std::optional<QString> error = rest::writeResult(*reply, kOp, QStringLiteral("R"), QStringLiteral("O"));
        // Filter and handler are put back before the comparisons, because a failing QCOMPARE
        // returns at once and would leave them in place for later tests.
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(previous);
        QCOMPARE(error, std::optional<QString>(QStringLiteral("R")));
        // The whole list is compared, so a second line would fail as well as a line with more in
        // it.
        QCOMPARE(g_restLog, QStringList{QStringLiteral("TestOwner.testOperation failed: status 500")});
    }

    // A read this user is refused (403) is refused the same way at every refresh: logged
    // once. Other failures are logged each time.
    void aRefusedReadIsLoggedOnce()
    {
        // A name of its own keeps the lines counted below apart from those of other tests.
        const rest::Operation op{"TestOwner", "refusedRead", 6000ms};
        g_restLog.clear();
        const auto previous = qInstallMessageHandler(captureRestLog);
        QLoggingCategory::setFilterRules(QStringLiteral("quorvex.rest.debug=true"));
        // The two statuses alternate, so the 500 in between also shows that another failure does
        // not make the next 403 be logged again.
        for (int i = 0; i < 3; ++i) {
            QVERIFY(!rest::readJson(answered(403, "{\"error\":\"Admins only\"}"), op));
            QVERIFY(!rest::readJson(answered(500, "{}"), op));
        }
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(previous);
        QCOMPARE(g_restLog.count(QStringLiteral("TestOwner.refusedRead failed: status 403 (refused for this user; not logged again)")), 1);
        QCOMPARE(g_restLog.count(QStringLiteral("TestOwner.refusedRead failed: status 500")), 3);
    }

    void noClientOrNoAnswer_data()
    {
        QTest::addColumn<bool>("withClient");
        QTest::addColumn<int>("failure");
        // Without a client nothing is sent, yet the reply carries a network failure, so callers
        // handle both cases alike.
        QTest::newRow("no client") << false << int(HttpResponse::Failure::Network);
        QTest::newRow("time-out") << true << int(HttpResponse::Failure::Timeout);
    }
    void noClientOrNoAnswer()
    {
        QFETCH(bool, withClient);
        QFETCH(int, failure);
        fx.service->on("POST", QStringLiteral("/api/held"), Reply::silence());
        RestSession session;
        // In the other row the client stays unset, and send() has to cope with that.
        if (withClient)
            session.client = fx.client;
        std::optional<rest::Reply> reply;
        QCoro::waitFor(sendHeld(session, &reply)); // 6 s scaled down to 0.6 s
        QVERIFY(reply);
        QVERIFY(!reply->dropped);
        QCOMPARE(int(reply->response.failure), failure);
        // Both failures end in the unreachable text: a time-out is not a refusal.
        QCOMPARE(rest::writeResult(*reply, kOp, QStringLiteral("R"), QStringLiteral("O")),
                 std::optional<QString>(QStringLiteral("O")));
    }

    // The operation's size limit reaches the request: a JSON answer above it is refused as
    // unreachable; an operation that allows more reads it. The 401 handler learns the
    // session the request was sent in.
    void sizeLimitAndSessionGoWithTheRequest()
    {
        // About 610 bytes as JSON, which lies between the limits of 500 and 1000 used below.
        fx.service->on("GET", QStringLiteral("/api/big"), Reply::json(Json{{"pad", std::string(600, 'x')}}));
        quint64 seenSession = 0;
        delete fx.client;
        // Takes the fixture client's place so that the 401 handler can record the session it is
        // given.
        fx.client = new SessionClient([&seenSession](const QUrl&, quint64 session) { seenSession = session; }, this);
        QObject owner;
        quint64 counter = 7;
        // The number the handler is expected to see comes from this guard, made while the counter
        // is 7.
        const RestSession session{fx.client, {{"Authorization", "Bearer t"}}, SessionGuard(&owner, &counter)};
        const QUrl url = fx.service->baseUrl().resolved(QUrl(QStringLiteral("/api/big")));
        const rest::Operation narrow{"TestOwner", "narrow", 6000ms, 500};
        const rest::Reply refused = QCoro::waitFor(rest::send(session, "GET", url, narrow));
        QCOMPARE(refused.response.failure, HttpResponse::Failure::TooLarge);
        QVERIFY(!rest::readJson(refused, narrow));
        QCOMPARE(rest::writeResult(refused, narrow, QStringLiteral("R"), QStringLiteral("O")),
                 std::optional<QString>(QStringLiteral("O")));
        // The same answer under a higher limit: only the operation differs, so the limit must come
        // from there.
        const rest::Operation wide{"TestOwner", "wide", 6000ms, 1000};
        QVERIFY(rest::readJson(QCoro::waitFor(rest::send(session, "GET", url, wide)), wide));

        // Replaces the answer for the same path, so the next send meets a 401.
        fx.service->on("GET", QStringLiteral("/api/big"), Reply::json(401, Json::object()));
        QCoro::waitFor(rest::send(session, "GET", url, wide));
        QTRY_COMPARE(seenSession, quint64(7));
    }

    // A large answer is parsed and built on a worker while the UI thread goes on: the records
    // come back whole; a session that ended meanwhile drops them; of two answers of one kind
    // the later one to arrive is kept, whichever is ready first; and an answer over the size
    // bound says so.
    void largeAnswersAreReadOffTheUiThread()
    {
        // Rows enough to pass the bound under which an answer is read at once.
        Json rows = Json::array();
        // Each row takes about 60 bytes, so 2000 of them make roughly 120 kB. The check below
        // fails if the bound is ever raised above that.
        for (int i = 0; i < 2000; ++i)
            rows.push_back(Json{{"id", i}, {"name", std::string(40, 'x')}});
        const QByteArray big = json::dump(rows);
        QVERIFY(big.size() >= rest::kOffThreadBytes);
        // Written by the builder on whichever thread runs it. It is read only after the result has
        // been awaited, so the two threads do not touch it at once.
        Qt::HANDLE builtOn = nullptr;
        const auto countOf = [&builtOn](Json body) -> std::optional<int> {
            builtOn = QThread::currentThreadId();
            return int(body.size());
        };

        QObject owner;
        quint64 session = 1;
        rest::Reply reply = answered(200, big);
        // The guard is made while the counter is 1; the steps below move the counter and bring it
        // back.
        reply.guard = SessionGuard(&owner, &session);
        rest::Read<int> read = QCoro::waitFor(rest::readBuilt<int>(reply, kOp, countOf));
        QCOMPARE(read.value, std::optional<int>(2000));
        QVERIFY(builtOn != QThread::currentThreadId());
        QVERIFY(!read.tooLarge);

        // The session ends while the worker reads: nothing comes back. The worker waits for
        // the session's end, so it cannot be done before the read is awaited.
        QSemaphore sessionEnded;
        // The builder blocks on the semaphore, so it must never run on this thread, which is the
        // one that releases it.
        const auto countAfterTheEnd = [&sessionEnded](Json body) -> std::optional<int> {
            sessionEnded.acquire();
            return int(body.size());
        };
        QCoro::Task<rest::Read<int>> late = rest::readBuilt<int>(reply, kOp, countAfterTheEnd);
        // The counter moves to 2 before the release, so the worker cannot finish under the old
        // session. The guard is looked at again after the build, and the value is discarded.
        ++session;
        sessionEnded.release();
        QVERIFY(!QCoro::waitFor(std::move(late)).value);

        // A small answer is read at once, on this thread.
        --session;
        // The counter is back at 1, the value in the reply's guard, so that guard holds again and
        // can be shared.
        rest::Reply small = answered(200, "[1,2,3]");
        small.guard = reply.guard;
        QCOMPARE(QCoro::waitFor(rest::readBuilt<int>(small, kOp, countOf)).value, std::optional<int>(3));
        QVERIFY(builtOn == QThread::currentThreadId());

        // The large answer arrived first, the small one after it and ready at once: the small
        // one is kept and the large one, ready later, is dropped.
        rest::NewestRead order;
        // The order of these two calls stands for the order of arrival. The reads are then awaited
        // the other way round, so the small one is taken before the large one is asked for.
        QCoro::Task<rest::Read<int>> first = rest::readBuilt<int>(reply, kOp, countOf, &order);
        QCoro::Task<rest::Read<int>> second = rest::readBuilt<int>(small, kOp, countOf, &order);
        QCOMPARE(QCoro::waitFor(std::move(second)).value, std::optional<int>(3));
        QVERIFY(!QCoro::waitFor(std::move(first)).value);

        rest::Reply tooLarge;
        // Nothing but the failure is set: the size flag must come from it and not from a body.
        tooLarge.response.failure = HttpResponse::Failure::TooLarge;
        const rest::Read<int> refused = QCoro::waitFor(rest::readBuilt<int>(tooLarge, kOp, countOf));
        QVERIFY(refused.tooLarge);
        // A caller sees no value here just as for a dropped read; only tooLarge tells the two
        // apart.
        QVERIFY(!refused.value);
    }
};

QUORVEX_TEST_MAIN(TestRestReply)
#include "tst_rest_reply.moc"
