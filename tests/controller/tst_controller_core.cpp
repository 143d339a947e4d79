// REST conventions, token expiry, single-flight renewal and the 401 reaction, the health
// check and the shared request operations, against the fake service.

#include "controller/controller_fixture.h"
#include "controller/operation_table.h"
#include "services/realtime_socket_io.h"
#include "support/test_main.h"

#include <QSignalSpy>

using namespace quorvex;
using namespace quorvex::testing;
using namespace std::chrono_literals;


// Counts every area signal of the controller and `changed()`.
class AreaSignals {
public:
    // "<area>Changed" is the root's signal; "<area>.changed" the area object's.
    explicit AreaSignals(QObject* controller)
    {
        // Spies are added in the order of kNames, so m_spies[i] belongs to kNames[i]; fired()
        // depends on that pairing.
        for (const char* name : kNames) {
            const QByteArray signal(name);
            // For "admin.changed" the dot is at 5, so the sender is the object held by the
            // property "admin" and the signal name is what follows from position 6. For
            // "coreChanged" indexOf gives -1, so the sender stays the controller and mid(0) keeps
            // the whole name.
            const qsizetype dot = signal.indexOf('.');
            QObject* sender = controller;
            if (dot >= 0)
                sender = controller->property(signal.left(dot).constData()).value<QObject*>();
            // The leading "2" is what Qt's SIGNAL() macro puts before a signature. A spy built
            // from text needs it, so "admin.changed" becomes "2changed()".
            m_spies.emplace_back(std::make_unique<QSignalSpy>(sender, QByteArray("2") + signal.mid(dot + 1) + "()"));
        }
    }
    // The areas that notified, by signal name, in the header's order.
    QStringList fired() const
    {
        // The result follows the order of kNames, not the order in which the signals arrived, and
        // an area that fired several times appears once. Expected lists must therefore be written
        // in kNames order.
        QStringList out;
        for (std::size_t i = 0; i < std::size(kNames); ++i)
            if (!m_spies[i]->isEmpty())
                out << QString::fromLatin1(kNames[i]);
        return out;
    }
    // Needs watchChanged() first, because m_changed is null until then. A test that only asks for
    // fired() can leave it out.
    int changedCount() const { return int(m_changed->size()); }
    void clear()
    {
        for (auto& spy : m_spies)
            spy->clear();
        m_changed->clear();
    }
    // `changed()` is kept apart from the area spies so that a test can count notifications
    // separately from the areas they name.
    void watchChanged(QObject* controller) { m_changed = std::make_unique<QSignalSpy>(controller, SIGNAL(changed())); }

    // This order fixes the order of fired(), and propertiesNotifyThroughTheirArea() uses the same
    // list as its set of allowed signals. A new area signal has to be added here to be seen by
    // either. A wrong dotted name would leave the spy without a sender.
    static constexpr const char* kNames[] = {"coreChanged", "startupChanged", "sessionChanged", "securityChanged",
                                             "lockChanged", "sipChanged", "callOpsChanged", "networkChanged",
                                             "diallingChanged", "realtimeChanged", "admin.changed", "liveOps.changed",
                                             "directoryChanged", "billing.changed", "ai.changed"};

private:
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
    std::unique_ptr<QSignalSpy> m_changed;
};

// Each test scripts the fake service's answers, drives the controller and then checks both the
// controller's state and the requests the service recorded. The class is declared in a .cpp file,
// so the .moc include at the end is needed for Q_OBJECT to link.
class TestControllerCore : public QObject {
    Q_OBJECT
private:
    // Shared by all tests, but set up and torn down around each test function and each data row,
    // so scripted replies and request counts start afresh every time.
    ControllerFixture f;


    // Runs one operation of the session-guard table; its text result, if any, lands in `result`.
    static QCoro::Task<void> runOperation(QuorvexController* controller, QString operation,
                                          std::optional<QString>* result)
    {
        // The operation name is taken by value, so the coroutine keeps its own copy across
        // suspensions. `result` is a plain pointer and has to outlive the task. A name that
        // matches no branch completes at once and leaves `result` unset.
        if (operation == QLatin1String("fetch2faStatus")) {
            // The bool is turned into text, so `result` is set whatever the answer was. A caller
            // cannot use an unset `result` as the sign of a dropped answer here.
            const bool enabled = co_await controller->fetch2faStatus();
            *result = enabled ? QStringLiteral("on") : QStringLiteral("off");
        } else if (operation == QLatin1String("verify2fa")) {
            const std::optional<QString> error = co_await controller->verify2fa(QStringLiteral("123456"));
            *result = error;
        } else if (operation == QLatin1String("disable2fa")) {
            const std::optional<QString> error = co_await controller->disable2fa(QStringLiteral("123456"));
            *result = error;
        } else if (operation == QLatin1String("changePassword")) {
            const std::optional<QString> error =
                co_await controller->changePassword(QStringLiteral("old-pass-123"), QStringLiteral("new-pass-456"));
            *result = error;
        } else if (operation == QLatin1String("revokeOtherDeviceSessions")) {
            // This call returns a plain QString, so `result` ends up set even when the text is
            // empty, unlike the operations that return an optional error.
            const QString text = co_await controller->revokeOtherDeviceSessions();
            *result = text;
        } else if (operation == QLatin1String("fetchTeamUnread")) {
            // There is no text to report; the effect is seen through teamUnreadTotal() instead.
            co_await controller->fetchTeamUnread();
        }
    }

    // Signs in and waits until what sign-in started has landed.
    void signInAndSettle(const QString& token)
    {
        // Counted before signing in, so that a second sign-in within one test waits for its own
        // reads. If 2 reads were already recorded, the wait below ends at 4, not at once.
        const int unreadReads = f.service->countOf("GET", QStringLiteral("/api/team/unread"));
        f.signIn(token);
        // The unread reads of the sign-in's refresh and of the socket's connection are in.
        QTRY_VERIFY(f.service->countOf("GET", QStringLiteral("/api/team/unread")) >= unreadReads + 2);
        // The socket connects on its own schedule after sign-in. Without this wait its connection
        // could notify, or add to the socket counts, in the middle of the test that follows.
        QTRY_VERIFY(f.controller->realtimeConnected());
        f.settleRefreshReads();
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row.
    void init() { f.setUp(this); }
    void cleanup() { f.tearDown(); }

    void jwtExpiry_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("expired");
        // Encodes like a JWT segment: the URL-safe Base64 alphabet with no padding. Rows can then
        // plant any payload between two dummy segments.
        const auto enc = [](const QByteArray& text) {
            return QString::fromLatin1(text.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        };
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // 29 and 31 seconds enclose a margin of about 30 seconds: a token that close to its end
        // already counts as expired, while one just beyond it does not.
        QTest::newRow("29 s ahead") << QStringLiteral("ahead:29") << true;
        QTest::newRow("31 s ahead") << QStringLiteral("ahead:31") << false;
        QTest::newRow("past") << QStringLiteral("ahead:-100") << true;
        // A token whose expiry cannot be read counts as not expired. This and the following
        // unreadable rows all expect false, down to the empty token.
        QTest::newRow("two pieces") << QStringLiteral("abc.def") << false;
        QTest::newRow("unreadable middle") << QStringLiteral("a.!!!.c") << false;
        QTest::newRow("middle not json") << (QStringLiteral("a.") + enc("hello") + QStringLiteral(".c")) << false;
        // An expiry 10 seconds ahead lies inside the margin. The expected true therefore shows
        // that digits given as text are read as a number, since an ignored value would give false.
        QTest::newRow("exp as text") << (QStringLiteral("a.") + enc("{\"exp\":\"" + QByteArray::number(now + 10) + "\"}")
                                         + QStringLiteral(".c"))
                                     << true;
        // Cut down to 1, this value would lie far in the past and give true. Expecting false shows
        // that a fractional expiry is ignored, not rounded.
        QTest::newRow("exp not whole") << (QStringLiteral("a.") + enc("{\"exp\":1.5}") + QStringLiteral(".c")) << false;
        QTest::newRow("exp null") << (QStringLiteral("a.") + enc("{\"exp\":null}") + QStringLiteral(".c")) << false;
        QTest::newRow("empty") << QString() << false;
    }
    void jwtExpiry()
    {
        QFETCH(QString, token);
        QFETCH(bool, expired);
        // Made here, not in the table, so a second boundary cannot fall between the two.
        if (token.startsWith(QLatin1String("ahead:")))
            token = makeJwt(token.mid(6).toInt());
        QCOMPARE(QuorvexController::_isJwtExpired(token), expired);
    }

    void headersCarryTheTokenOnlyWhenSignedIn()
    {
        // Flattens the headers to "name: value" lines in their given order, so the comparisons
        // below fix the order and the absence of extra headers as well as the values.
        auto names = [](const HttpHeaders& h) {
            QStringList out;
            for (const auto& [k, v] : h)
                out << QString::fromLatin1(k + ": " + v);
            return out;
        };
        // Nobody is signed in yet, so there must be no Authorization line at all, not one with an
        // empty token.
        QCOMPARE(names(f.controller->context()._headers()),
                 (QStringList{"Content-Type: application/json", "Accept: application/json"}));
        const QString token = makeJwt(3600);
        f.signIn(token);
        QCOMPARE(names(f.controller->context()._headers()),
                 (QStringList{"Content-Type: application/json", "Accept: application/json",
                              QStringLiteral("Authorization: Bearer ") + token}));
    }

    void extractErrorMessage_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        // The spaces around the text are expected back, so the message is passed on untrimmed.
        QTest::newRow("error text") << QByteArray("{\"error\":\" Nope \"}") << " Nope ";
        // An empty text is still a text and is returned as it is; only a missing, null or
        // unreadable error leads to the fallback.
        QTest::newRow("empty error") << QByteArray("{\"error\":\"\"}") << "";
        QTest::newRow("number") << QByteArray("{\"error\":42}") << "42";
        QTest::newRow("null error") << QByteArray("{\"error\":null}") << "FALLBACK";
        // The body has to be an object at its top level. An error inside an array's element is not
        // searched for.
        QTest::newRow("array") << QByteArray("[{\"error\":\"x\"}]") << "FALLBACK";
        QTest::newRow("html") << QByteArray("<html>oops</html>") << "FALLBACK";
        QTest::newRow("empty body") << QByteArray() << "FALLBACK";
    }
    void extractErrorMessage()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        HttpResponse response;
        response.status = 400;
        response.body = body;
        QCOMPARE(ControllerContext::_extractErrorMessage(response, QStringLiteral("FALLBACK")), expected);
    }

    // Rule 5 for reads: only 200 counts; the list is the array, or an object's first array.
    void fetchListEndpoint_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("allowEmpty");
        QTest::addColumn<int>("delivered"); // -1: callback not called
        // Of the four elements only the two objects are kept, so the callback gets a list of 2.
        QTest::newRow("array, non-objects dropped") << 200 << QByteArray("[{\"a\":1},2,\"x\",{\"b\":2}]") << false << 2;
        // "n" is skipped because it is no array. "items" comes before "more" both in the text and
        // in alphabetical order, so the row holds whichever order the parsed object keeps.
        QTest::newRow("object: first array wins") << 200 << QByteArray("{\"n\":5,\"items\":[{\"a\":1}],\"more\":[{},{}]}")
                                                  << false << 1;
        // Without allowEmpty an empty list is not delivered, so the callback is not called and the
        // count stays at -1. The next row allows it and expects a call with 0 entries.
        QTest::newRow("empty array") << 200 << QByteArray("[]") << false << -1;
        QTest::newRow("empty array allowed") << 200 << QByteArray("{\"items\":[]}") << true << 0;
        // allowEmpty is on, yet nothing is delivered: an object with no array in it is an unusable
        // answer, not an empty list.
        QTest::newRow("object without array") << 200 << QByteArray("{\"items\":5}") << true << -1;
        QTest::newRow("201 is no read success") << 201 << QByteArray("[{\"a\":1}]") << false << -1;
        QTest::newRow("500") << 500 << QByteArray("[{\"a\":1}]") << true << -1;
        QTest::newRow("html") << 200 << QByteArray("<html/>") << true << -1;
    }
    void fetchListEndpoint()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, allowEmpty);
        QFETCH(int, delivered);
        f.signIn(makeJwt(3600));
        f.service->on("GET", QStringLiteral("/api/things"), Reply::text(status, body, "application/json"));
        // Starts at -1 so that "not called" can be told from "called with an empty list", which
        // gives 0.
        int got = -1;
        // The lambda refers to a local variable, which is fine because waitFor() does not return
        // before the read has finished.
        QCoro::waitFor(f.controller->context()._fetchListEndpoint(
            QStringLiteral("/api/things?page=1"), [&got](const std::vector<Json>& list) { got = int(list.size()); },
            allowEmpty));
        QCOMPARE(got, delivered);
        // Recorded requests are looked up by path alone; the query string is kept separately and
        // checked on its own below.
        const auto seen = f.service->requestsTo("GET", QStringLiteral("/api/things"));
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].rawQuery, QStringLiteral("page=1"));
        QVERIFY(seen[0].header("Authorization").startsWith("Bearer "));
    }

    // The first user's read is still waiting for its answer when that user signs out and another
    // signs in. Because somebody is signed in again when the answer lands, a check for "signed in"
    // would not be enough; the read has to know which session it began in.
    void listReadOfAnEndedSessionIsDropped()
    {
        f.signIn(makeJwt(3600));
        Reply slow = Reply::json(200, Json::array({Json{{"a", 1}}}));
        // The delay leaves time for the sign-out and the second sign-in before the answer arrives.
        slow.delayMs = 150;
        f.service->on("GET", QStringLiteral("/api/things"), slow);
        bool called = false;
        // A QCoro task starts running when it is created, so the request belongs to the first
        // session even though it is awaited only further down.
        auto read = f.controller->context()._fetchListEndpoint(QStringLiteral("/api/things"),
                                                     [&called](const std::vector<Json>&) { called = true; });
        QCoro::waitFor(f.controller->logout());
        f.signIn(makeJwt(3600, "usr_other"));
        // The read has to be finished before `called` is checked; otherwise the test would pass
        // simply because no answer had come yet.
        QCoro::waitFor(read);
        QVERIFY(!called);
    }

    void teamRequest_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QByteArray>("sentMethod");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("sentBody");
        QTest::addColumn<QByteArray>("body");
        // A POST or PATCH called without a JSON argument still sends an empty object as its body,
        // while GET and DELETE send no body.
        QTest::newRow("POST without json") << "POST" << QByteArray("POST") << 201 << QByteArray("{\"id\":\"m1\"}")
                                           << QByteArray("{}") << QByteArray("{\"id\":\"m1\"}");
        QTest::newRow("PATCH") << "PATCH" << QByteArray("PATCH") << 200 << QByteArray("{}") << QByteArray("{}")
                               << QByteArray("{}");
        // The method is not turned into upper case: "put" is none of the known names and goes out
        // as a GET. The HTML answer cannot be parsed, so the caller gets an empty object along
        // with the real status 404.
        QTest::newRow("put becomes GET") << "put" << QByteArray("GET") << 404 << QByteArray("<html>no</html>")
                                         << QByteArray() << QByteArray("{}");
        // "[1]" is valid JSON but no object, so it is replaced by an empty object too. Callers can
        // rely on r.body being an object.
        QTest::newRow("DELETE") << "DELETE" << QByteArray("DELETE") << 500 << QByteArray("[1]") << QByteArray()
                                << QByteArray("{}");
    }
    void teamRequest()
    {
        QFETCH(QString, method);
        QFETCH(QByteArray, sentMethod);
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, sentBody);
        QFETCH(QByteArray, body);
        f.signIn(makeJwt(3600));
        // The wildcard answers any method, so a wrongly sent one still gets its reply and is
        // caught below, where requests are looked up by sentMethod.
        f.service->on("*", QStringLiteral("/api/team/rooms"), Reply::text(status, answer, "application/json"));
        const TeamResponse r = QCoro::waitFor(f.controller->teamRequest(method, QStringLiteral("/api/team/rooms")));
        QCOMPARE(r.status, status);
        QCOMPARE(json::dump(r.body), body);
        const auto seen = f.service->requestsTo(sentMethod, QStringLiteral("/api/team/rooms"));
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].body, sentBody);
    }

    // Both failures report status 0, which is no HTTP status, and differ only in the error text
    // placed in the body.
    void teamRequestSignedOutAndOffline()
    {
        // With no session the request is refused locally: the answer has the usual shape, but the
        // service sees nothing.
        TeamResponse r = QCoro::waitFor(f.controller->teamRequest(QStringLiteral("GET"), QStringLiteral("/api/team/x")));
        QCOMPARE(r.status, 0);
        QCOMPARE(_asStr(json::get(r.body, "error")), QStringLiteral("Staff chat needs a connection to your company server."));
        QCOMPARE(f.service->countOf("GET", QStringLiteral("/api/team/x")), 0);

        f.signIn(makeJwt(3600));
        f.service->on("GET", QStringLiteral("/api/team/x"), Reply::silence());
        // The request is passed as a function, not as a running task, so that untilTimedOut()
        // decides when it starts.
        r = untilTimedOut(std::chrono::seconds(12),
                          [this] { return f.controller->teamRequest(QStringLiteral("GET"), QStringLiteral("/api/team/x")); });
        QCOMPARE(r.status, 0);
        QCOMPARE(_asStr(json::get(r.body, "error")), QStringLiteral("Could not reach the server. Check your connection."));
    }

    void callControl_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        // With no text from the service the message is built from the action name, giving "Action
        // park done" or "Action park failed" depending on the outcome.
        QTest::newRow("ok without text") << 200 << QByteArray("{\"ok\":true}") << true << "Action park done";
        QTest::newRow("ok false") << 200 << QByteArray("{\"ok\":false}") << false << "Action park failed";
        // Only a real JSON true counts as success; the text "true" does not.
        QTest::newRow("ok as text is no flag") << 200 << QByteArray("{\"ok\":\"true\"}") << false << "Action park failed";
        // When both texts are present, `message` is shown and `error` is ignored, even though
        // either could serve.
        QTest::newRow("message wins") << 200 << QByteArray("{\"ok\":true,\"message\":\"Parked on 701\",\"error\":\"x\"}")
                                      << true << "Parked on 701";
        // The status outranks the body: a 409 is a failure although the body says ok is true. With
        // no `message`, the `error` text is used.
        QTest::newRow("error on 409") << 409 << QByteArray("{\"ok\":true,\"error\":\"Busy\"}") << false << "Busy";
        // An answer that is no object is reported as an unreachable switch, not as a failed
        // action, even with status 200.
        QTest::newRow("not an object") << 200 << QByteArray("[]") << false << "Switch call-control unreachable";
    }
    void callControl()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        f.signIn(makeJwt(3600));
        f.service->on("POST", QStringLiteral("/api/mobile/calls/control"), Reply::text(status, answer, "application/json"));
        // The action is passed separately from its arguments, and the body check below expects the
        // two merged into one flat object.
        const CallControlResult r = QCoro::waitFor(
            f.controller->_postCallControl(QStringLiteral("park"), Json{{"slot", "701"}, {"extension_number", "9"}}));
        QCOMPARE(r.ok, ok);
        QCOMPARE(r.message, message);
        const auto seen = f.service->requestsTo("POST", QStringLiteral("/api/mobile/calls/control"));
        QCOMPARE(seen.size(), 1);
        // The keys are in alphabetical order, not in the order they were passed, so the exact text
        // can be compared.
        QCOMPARE(seen[0].body, QByteArray("{\"action\":\"park\",\"extension_number\":\"9\",\"slot\":\"701\"}"));
    }

    // A binding re-evaluates only when its area changes: every notifying property uses its
    // area's signal, never the catch-all.
    void propertiesNotifyThroughTheirArea()
    {
        // The check reads the class description that moc generates, so it covers newly added
        // properties without being edited.
        const QMetaObject* meta = &QuorvexController::staticMetaObject;
        const QStringList areas = [] {
            QStringList out;
            for (const char* name : AreaSignals::kNames)
                out << QString::fromLatin1(name);
            return out;
        }();
        // Starting at propertyOffset() leaves out inherited properties such as QObject's
        // objectName, which do not follow this rule.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            // A constant property never changes and needs no signal. The area objects are exposed
            // this way: the pointer stays the same and the object does its own notifying.
            if (property.isConstant())
                continue;
            QVERIFY2(property.hasNotifySignal(), property.name());
            const QString signal = QString::fromLatin1(property.notifySignal().name());
            // A notify signal's name contains no dot, so the dotted entries cannot match here. A
            // property wired to the plain `changed` fails.
            QVERIFY2(areas.contains(signal), qPrintable(QString::fromLatin1(property.name()) + " notifies " + signal));
        }
        // The area objects notify through their one `changed`; billing through its groups'.
        for (const char* area : {"admin", "liveOps", "billing", "ai"}) {
            const QMetaProperty property = meta->property(meta->indexOfProperty(area));
            QVERIFY2(property.isConstant(), area);
            // The class description comes from the property's declared type, so no area object has
            // to exist. It is null if that type is not a known QObject class, which the next line
            // checks.
            const QMetaObject* object = property.metaType().metaObject();
            QVERIFY2(object, area);
            // The view makes this a comparison of text; comparing the two char pointers directly
            // would compare addresses.
            const QList<QByteArray> notifiers = QByteArrayView(area) == "billing"
                ? QList<QByteArray>{"tenantsChanged", "planChanged", "ratesChanged", "voicemailChanged", "contactsChanged"}
                : QList<QByteArray>{"changed"};
            // Constants are not skipped here. A property without a notify signal gives an empty
            // name, which is in neither list, so it fails as well.
            for (int i = object->propertyOffset(); i < object->propertyCount(); ++i)
                QVERIFY2(notifiers.contains(object->property(i).notifySignal().name()), object->property(i).name());
        }
    }

    void notificationsByArea_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("areas");
        QTest::addColumn<int>("changes");
        QTest::newRow("health check") << "health" << QStringList{"coreChanged"} << 1;
        QTest::newRow("theme") << "theme" << QStringList{"startupChanged"} << 1;
        QTest::newRow("auto-lock minutes") << "autoLock" << QStringList{"lockChanged"} << 1;
        QTest::newRow("leave the code step") << "clearPending2fa" << QStringList{"sessionChanged"} << 1;
        // One dial link touches two areas but raises `changed` once, which shows that a
        // notification can cover several areas together.
        QTest::newRow("dial link") << "dialLink" << QStringList{"startupChanged", "lockChanged"} << 1;
        // The socket reports its own disconnect and the SIP engine its unregistration first,
        // then sign-out notifies every area at once.
        QTest::newRow("sign-out touches every area")
            << "logout" << QStringList(std::begin(AreaSignals::kNames), std::end(AreaSignals::kNames)) << 3;
    }
    void notificationsByArea()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, areas);
        QFETCH(int, changes);
        // Everything started by the sign-in must be over before the spies exist, or its late
        // notifications would be counted as the action's.
        signInAndSettle(makeJwt(3600));
        AreaSignals spies(f.controller);
        spies.watchChanged(f.controller);
        if (action == QLatin1String("health"))
            QCoro::waitFor(f.controller->checkGatewayHealth());
        else if (action == QLatin1String("theme"))
            f.controller->setThemeMode(QStringLiteral("dark"));
        else if (action == QLatin1String("autoLock"))
            f.controller->setAutoLockMinutes(15);
        else if (action == QLatin1String("clearPending2fa"))
            f.controller->clearPending2fa();
        else if (action == QLatin1String("dialLink"))
            f.controller->handleDeepLink(QStringLiteral("tel:1002"));
        else if (action == QLatin1String("logout"))
            f.controller->logout(); // the rest of it is not waited for
        // Nothing is waited for here, so in the rows without a waitFor() the signals must have
        // been sent by the time the call returned. For sign-out this means the notifications come
        // before its remaining asynchronous work.
        QCOMPARE(spies.fired(), areas);
        QCOMPARE(spies.changedCount(), changes); // one per notification, however many areas
    }

    // Checks for presence and absence separately instead of comparing the full list, because which
    // other areas have notified by now depends on how far the sign-in's background loads have
    // come.
    void signInNotifiesTheAreasItChanged()
    {
        AreaSignals spies(f.controller);
        f.signIn(makeJwt(3600));
        const QStringList fired = spies.fired();
        for (const char* area : {"coreChanged", "startupChanged", "sessionChanged", "lockChanged", "sipChanged"})
            QVERIFY2(fired.contains(QString::fromLatin1(area)), area);
        // The hub load the sign-in's refresh starts notifies the administration area.
        for (const char* area : {"billing.changed", "ai.changed"})
            QVERIFY2(!fired.contains(QString::fromLatin1(area)), area);
    }

    // An answer that lands after its session ended changes nothing in the session that
    // followed, for reads and writes alike.
    void answerOfAnEarlierSessionChangesNothing_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("heldAnswer");
        QTest::addColumn<QByteArray>("currentAnswer"); // what the next session's own requests get
        // The held answer says the opposite of the current one, so a late answer that got through
        // would flip twoFactorEnabled() to false and fail the last checks.
        QTest::newRow("two-step status") << "fetch2faStatus" << QByteArray("GET") << "/api/auth/2fa/status"
                                         << QByteArray(R"({"enabled":false})") << QByteArray(R"({"enabled":true})");
        // If this answer were applied, its code would show up in backupCodes(), which the test
        // expects to be empty.
        QTest::newRow("two-step confirmation") << "verify2fa" << QByteArray("POST") << "/api/auth/2fa/verify"
                                               << QByteArray(R"({"backup_codes":["11111111"]})") << QByteArray("{}");
        QTest::newRow("two-step off") << "disable2fa" << QByteArray("POST") << "/api/auth/2fa/disable"
                                      << QByteArray("{}") << QByteArray("{}");
        QTest::newRow("password change") << "changePassword" << QByteArray("POST") << "/api/auth/change-password"
                                         << QByteArray(R"({"token":"token-of-the-old-session"})") << QByteArray("{}");
        QTest::newRow("other devices signed out")
            << "revokeOtherDeviceSessions" << QByteArray("POST") << "/api/auth/sessions/revoke-others"
            << QByteArray(R"({"token":"token-of-the-old-session"})") << QByteArray("{}");
        // 9 against 0 makes a late total visible in teamUnreadTotal().
        QTest::newRow("staff-chat unread") << "fetchTeamUnread" << QByteArray("GET") << "/api/team/unread"
                                           << QByteArray(R"({"unread_total":9})") << QByteArray(R"({"unread_total":0})");
    }
    void answerOfAnEarlierSessionChangesNothing()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, heldAnswer);
        QFETCH(QByteArray, currentAnswer);
        // Set before the first sign-in, because that sign-in reads the status itself. The row for
        // the status operation replaces this reply later.
        f.service->on("GET", QStringLiteral("/api/auth/2fa/status"), Reply::json(Json{{"enabled", true}}));
        signInAndSettle(makeJwt(3600, "usr_first"));
        QTRY_VERIFY(f.controller->twoFactorEnabled()); // the sign-in's own status read

        // Held only after the sign-in has settled; set earlier, it could catch one of the
        // sign-in's own reads of the same path instead of the operation's request.
        f.service->on(method, path, Reply::held(Reply::text(200, heldAnswer, "application/json")));
        std::optional<QString> result;
        auto running = runOperation(f.controller, operation, &result);
        // Makes sure the request has reached the service, and so belongs to the first session,
        // before that session is ended.
        QTRY_COMPARE(f.service->heldCount(), 1);

        QCoro::waitFor(f.controller->logout());
        // The second session's own requests must get a normal reply. Left in place, the held one
        // would block its reads and signInAndSettle() could not finish for the unread path.
        f.service->on(method, path, Reply::text(200, currentAnswer, "application/json"));
        const QString secondToken = makeJwt(3600, "usr_second");
        signInAndSettle(secondToken);
        QTRY_VERIFY(f.controller->twoFactorEnabled());
        QCOMPARE(f.controller->teamUnreadTotal(), 0);

        f.service->releaseHeld();
        // Waits until the operation has dealt with the late answer; checking sooner would prove
        // nothing.
        QCoro::waitFor(running);
        QCOMPARE(f.controller->user()->token, secondToken);
        QVERIFY(f.controller->twoFactorEnabled());
        QVERIFY(f.controller->backupCodes().isEmpty());
        QCOMPARE(f.controller->teamUnreadTotal(), 0);
        // These two operations report a text in any case, as runOperation() shows. For the others,
        // an unset result means that the caller is told of no error about a session that is gone.
        if (operation != QLatin1String("fetch2faStatus") && operation != QLatin1String("revokeOtherDeviceSessions"))
            QVERIFY2(!result, qPrintable(result.value_or(QString()))); // the neutral result
    }

    // Walks through one healthy, unhealthy and healthy again cycle, and checks that the automatic
    // re-check starts with a failure and stops with the recovery.
    void healthCheck()
    {
        // Shortened so that several re-checks fit into the test.
        Timing::set(Delay::GatewayRecheck, 40ms);
        // A redirect counts as healthy, so the check asks whether the server answers and does not
        // insist on 200.
        f.service->on("GET", QStringLiteral("/api/health"), Reply::text(302, "", "text/plain"));
        QSignalSpy spy(f.controller, &QuorvexController::changed);
        QVERIFY(QCoro::waitFor(f.controller->checkGatewayHealth()));
        QCOMPARE(spy.size(), 1); // notifies even without a change
        const auto first = f.service->requestsTo("GET", QStringLiteral("/api/health"));
        QCOMPARE(first.last().header("Accept"), QByteArray("application/json"));
        QVERIFY(!first.last().hasHeader("Authorization"));
        // The general request headers carry a Content-Type even when signed out, so its absence
        // shows that the health check sends its own smaller set.
        QVERIFY(!first.last().hasHeader("Content-Type"));

        f.service->on("GET", QStringLiteral("/api/health"), Reply::text(500, "down"));
        QVERIFY(!QCoro::waitFor(f.controller->checkGatewayHealth()));
        QVERIFY(!f.controller->gatewayHealthy());
        QVERIFY(f.controller->healthRetryActive());
        // The re-check runs by itself while unhealthy, and a second failure starts no second timer.
        QTRY_VERIFY(f.service->countOf("GET", QStringLiteral("/api/health")) >= 4);
        // From here on the test calls nothing itself: the recovery has to be noticed by the
        // running re-check.
        f.service->on("GET", QStringLiteral("/api/health"), Reply::json(Json{{"status", "ok"}}));
        QTRY_VERIFY(f.controller->gatewayHealthy());
        QVERIFY(!f.controller->healthRetryActive());
        // Past a re-check's time, the next check is the only one that follows.
        const int settled = f.service->countOf("GET", QStringLiteral("/api/health"));
        QVERIFY(waitPast(Timing::of(Delay::GatewayRecheck)));
        QVERIFY(f.roundTrip());
        // A re-check timer that was still running would push the count beyond settled + 1.
        QCOMPARE(f.service->countOf("GET", QStringLiteral("/api/health")), settled + 1);
    }

    // Each row gives the service's answer, whether it counts as a renewal, and which refresh token
    // the session holds afterwards. The session starts with "refresh-1".
    void renewalAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("renewed");
        QTest::addColumn<QString>("refreshAfter");
        QTest::newRow("new pair") << 200 << QByteArray("{\"token\":\"T2\",\"refresh_token\":\"R2\"}") << true << "R2";
        // A missing refresh token, or a null one as in the next row, means that the old one stays
        // in use; it must not be overwritten with nothing.
        QTest::newRow("keeps old refresh") << 200 << QByteArray("{\"token\":\"T2\"}") << true << "refresh-1";
        QTest::newRow("null refresh kept") << 200 << QByteArray("{\"token\":\"T2\",\"refresh_token\":null}") << true
                                           << "refresh-1";
        // A 200 alone is not enough: an empty access token is refused, and the session keeps both
        // of its old tokens.
        QTest::newRow("empty token") << 200 << QByteArray("{\"token\":\"\"}") << false << "refresh-1";
        QTest::newRow("201") << 201 << QByteArray("{\"token\":\"T2\"}") << false << "refresh-1";
        QTest::newRow("not an object") << 200 << QByteArray("\"T2\"") << false << "refresh-1";
    }
    void renewalAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(bool, renewed);
        QFETCH(QString, refreshAfter);
        const QString token = makeJwt(3600);
        f.signIn(token);
        f.service->on("POST", QStringLiteral("/api/auth/refresh"), Reply::text(status, answer, "application/json"));
        QCOMPARE(QCoro::waitFor(f.controller->_refreshSession()), renewed);
        const auto seen = f.service->requestsTo("POST", QStringLiteral("/api/auth/refresh"));
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].body, QByteArray("{\"refresh_token\":\"refresh-1\"}"));
        QCOMPARE(seen[0].header("Content-Type"), QByteArray("application/json"));
        // The renewal is identified by the refresh token in its body alone. It does not use the
        // general headers, which would add the access token and an Accept line.
        QVERIFY(!seen[0].hasHeader("Authorization"));
        QVERIFY(!seen[0].hasHeader("Accept"));
        QCOMPARE(f.controller->user()->token, renewed ? QStringLiteral("T2") : token);
        QCOMPARE(f.controller->user()->refreshToken, refreshAfter);
        // The stored copy of the user must follow the one in memory, or a restart would bring back
        // the old token.
        const auto stored = json::parseObject(storedValue(QStringLiteral("quorvex_user")).value_or(QString()).toUtf8());
        QVERIFY(stored);
        // After a refused renewal the stored token is still the original one.
        QCOMPARE(_asStr(json::get(*stored, "token")), renewed ? QStringLiteral("T2") : token);
    }

    // Three requests fail with 401 at about the same time. They must lead to one renewal, whose
    // outcome then decides for the whole session: a new token, or a single sign-out.
    void concurrent401sShareOneRenewal_data()
    {
        QTest::addColumn<bool>("renewalSucceeds");
        QTest::newRow("renewal fails") << false;
        QTest::newRow("renewal succeeds") << true;
    }
    void concurrent401sShareOneRenewal()
    {
        QFETCH(bool, renewalSucceeds);
        f.signIn(makeJwt(3600));
        for (const char* room : {"/api/team/a", "/api/team/b", "/api/team/c"})
            f.service->on("GET", QString::fromLatin1(room), Reply::json(401, Json{{"error", "expired"}}));
        Reply renewal = renewalSucceeds ? Reply::json(Json{{"token", "T2"}}) : Reply::json(401, Json{{"error", "no"}});
        // Keeps the renewal open long enough for all three 401 answers to arrive while it is still
        // running.
        renewal.delayMs = 200;
        f.service->on("POST", QStringLiteral("/api/auth/refresh"), renewal);

        // All three are started before any is awaited, so they overlap.
        auto a = f.controller->teamRequest(QStringLiteral("GET"), QStringLiteral("/api/team/a"));
        auto b = f.controller->teamRequest(QStringLiteral("GET"), QStringLiteral("/api/team/b"));
        auto c = f.controller->teamRequest(QStringLiteral("GET"), QStringLiteral("/api/team/c"));
        // The callers get their 401 back in both rows: a successful renewal does not repeat the
        // request, so a caller that wants the data has to ask again.
        QCOMPARE(QCoro::waitFor(a).status, 401);
        QCOMPARE(QCoro::waitFor(b).status, 401);
        QCOMPARE(QCoro::waitFor(c).status, 401);
        QTRY_COMPARE(f.service->countOf("POST", QStringLiteral("/api/auth/refresh")), 1);
        if (renewalSucceeds) {
            QTRY_COMPARE(f.controller->user()->token, QStringLiteral("T2"));
            // The round trip gives an unwanted sign-out request time to arrive before the count is
            // taken as final.
            QVERIFY(f.roundTrip());
            QCOMPARE(f.service->countOf("POST", QStringLiteral("/api/auth/logout")), 0);
        } else {
            QTRY_VERIFY(!f.controller->user());
            // Waits for the first sign-out request. The round trip and the second count then show
            // that the other two 401 answers did not add more.
            QTRY_COMPARE(f.service->countOf("POST", QStringLiteral("/api/auth/logout")), 1);
            QVERIFY(f.roundTrip());
            QCOMPARE(f.service->countOf("POST", QStringLiteral("/api/auth/logout")), 1);
            QCOMPARE(f.controller->sessionNotice(), QStringLiteral("Your session expired. Please sign in again."));
            // Taking the notice hands it out once and clears it, so the second call gives an
            // invalid value and the message is not shown twice.
            QCOMPARE(f.controller->takeSessionNotice().toString(),
                     QStringLiteral("Your session expired. Please sign in again."));
            QVERIFY(!f.controller->takeSessionNotice().isValid());
        }
        // Counted again at the end, since a second renewal could have begun after the first had
        // finished.
        QCOMPARE(f.service->countOf("POST", QStringLiteral("/api/auth/refresh")), 1);
    }

    // The service grants the renewal, but only after the user has signed out. The late tokens must
    // neither bring the user back in memory nor write a new stored record.
    void renewalAfterSignOutChangesNothing()
    {
        f.signIn(makeJwt(3600));
        Reply renewal = Reply::json(Json{{"token", "LATE"}, {"refresh_token", "R-LATE"}});
        renewal.delayMs = 150;
        f.service->on("POST", QStringLiteral("/api/auth/refresh"), renewal);
        auto pending = f.controller->_refreshSession();
        // The renewal has to be under way before the sign-out, or no late answer would exist to be
        // tested.
        QTRY_COMPARE(f.service->countOf("POST", QStringLiteral("/api/auth/refresh")), 1);
        QCoro::waitFor(f.controller->logout());
        // Reports false although the answer itself was a valid 200, because the session it was
        // meant for no longer exists.
        QVERIFY(!QCoro::waitFor(pending));
        QVERIFY(!f.controller->user());
        QVERIFY(!storedValue(QStringLiteral("quorvex_user")));
    }

    // A refused renewal normally ends the session. Here the refusal belongs to the first user's
    // session and arrives while the second user is signed in, so it must not sign that user out.
    void renewalOfAnOldSessionLeavesTheNewOne()
    {
        f.signIn(makeJwt(3600));
        f.service->on("POST", QStringLiteral("/api/auth/refresh"), Reply::held(Reply::json(401, Json{{"error", "revoked"}})));
        f.service->on("GET", QStringLiteral("/api/team/a"), Reply::json(401, Json::object()));
        auto hit = f.controller->teamRequest(QStringLiteral("GET"), QStringLiteral("/api/team/a"));
        // This returns while the renewal is still held, so a request that met a 401 does not wait
        // for the renewal's outcome.
        QCoro::waitFor(hit);
        QTRY_COMPARE(f.service->heldCount(), 1);
        // The user signs out and another signs in while the old renewal is still out; its
        // refusal lands before the answer to a later round trip.
        QCoro::waitFor(f.controller->logout());
        const QString newToken = makeJwt(3600, "usr_admin");
        f.signIn(newToken, QStringLiteral("refresh-new"), true, sampleUser(QStringLiteral("admin@sample.test")));
        f.service->releaseHeld();
        QVERIFY(f.roundTrip());
        QCOMPARE(f.service->countOf("POST", QStringLiteral("/api/auth/refresh")), 1);
        QVERIFY(f.controller->user());
        QCOMPARE(f.controller->user()->token, newToken);
        // The one request is the first user's own sign-out; a second would mean that the old
        // refusal had ended the new session.
        QCOMPARE(f.service->countOf("POST", QStringLiteral("/api/auth/logout")), 1);
    }

    // The socket carries its token in its address, so a new token can only take effect through a
    // new connection.
    void renewalReconnectsTheSocketWithTheNewToken()
    {
        const QString oldToken = makeJwt(3600);
        f.signIn(oldToken);
        QTRY_VERIFY(f.controller->realtimeConnected());
        QCOMPARE(f.service->webSocketTargets().last(),
                 QStringLiteral("/ws?token=") + QString::fromLatin1(QUrl::toPercentEncoding(oldToken)));
        // The characters +, / and = have a meaning of their own in an address, so they show
        // whether the token is encoded: they must arrive as %2B, %2F and %3D.
        const QString newToken = QStringLiteral("new+token/=");
        f.service->on("POST", QStringLiteral("/api/auth/refresh"), Reply::json(Json{{"token", newToken.toStdString()}}));
        QVERIFY(QCoro::waitFor(f.controller->_refreshSession()));
        // The service records one target for each connection, so 2 means the first connection plus
        // exactly one reconnect.
        QTRY_COMPARE(f.service->webSocketTargets().size(), 2);
        QCOMPARE(f.service->webSocketTargets().last(), QStringLiteral("/ws?token=new%2Btoken%2F%3D"));
        QTRY_VERIFY(f.controller->realtimeConnected());
    }

    // Every change of the access token moves the socket to the new one: renewal (above),
    // a password change and signing out the other devices.
    void tokenChangesReconnectTheSocket_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("path");
        QTest::newRow("password change") << "changePassword" << "/api/auth/change-password";
        QTest::newRow("other devices signed out") << "revokeOtherDeviceSessions" << "/api/auth/sessions/revoke-others";
    }
    void tokenChangesReconnectTheSocket()
    {
        QFETCH(QString, operation);
        QFETCH(QString, path);
        signInAndSettle(makeJwt(3600));
        // Sets the starting point of one connection, so that the 2 expected below stands for a
        // single reconnect.
        QCOMPARE(f.service->webSocketTargets().size(), 1);
        const QString newToken = QStringLiteral("changed+token/=");
        f.service->on("POST", path, Reply::json(Json{{"token", newToken.toStdString()}}));
        std::optional<QString> result;
        QCoro::waitFor(runOperation(f.controller, operation, &result));
        // The session has adopted the token from the answer by the time the operation finishes;
        // the socket follows afterwards, which is why the next checks wait.
        QCOMPARE(f.controller->user()->token, newToken);
        QTRY_COMPARE(f.service->webSocketTargets().size(), 2);
        QCOMPARE(f.service->webSocketTargets().last(), QStringLiteral("/ws?token=changed%2Btoken%2F%3D"));
        QTRY_VERIFY(f.controller->realtimeConnected());
        // Two connections were made, but only one may remain: the socket with the old token has to
        // be closed.
        QTRY_COMPARE(f.service->webSocketCount(), 1);
    }

    // A 401 that comes back after its session ended belongs to nobody now: it neither
    // renews the next user's session nor signs that user out.
    void late401OfAnEarlierSessionIsIgnored()
    {
        signInAndSettle(makeJwt(3600, "usr_first"));
        // Held so that the 401 can be let through only after the second user has settled in.
        f.service->on("GET", QStringLiteral("/api/team/late"), Reply::held(Reply::json(401, Json{{"error", "expired"}})));
        auto late = f.controller->teamRequest(QStringLiteral("GET"), QStringLiteral("/api/team/late"));
        QTRY_COMPARE(f.service->heldCount(), 1);
        QCoro::waitFor(f.controller->logout());
        // Renewal is set to be refused, so a 401 wrongly applied to the second session would show
        // clearly: a renewal request, then a sign-out with a notice.
        f.service->on("POST", QStringLiteral("/api/auth/refresh"), Reply::json(401, Json{{"error", "no"}}));
        const QString second = makeJwt(3600, "usr_second");
        signInAndSettle(second);

        f.service->releaseHeld();
        QCoro::waitFor(late);
        // Its 401 is handed on after the answer: by a later round trip's end, it was.
        QVERIFY(f.roundTrip());
        // The second session did nothing to cause a renewal, so any request here would come from
        // the first session's 401.
        QCOMPARE(f.service->countOf("POST", QStringLiteral("/api/auth/refresh")), 0);
        QVERIFY(f.controller->user());
        QCOMPARE(f.controller->user()->token, second);
        QVERIFY(!f.controller->sessionNotice());
    }
};

QUORVEX_TEST_MAIN(TestControllerCore)
#include "tst_controller_core.moc"
