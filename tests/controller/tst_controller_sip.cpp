// SIP registration, accounts and softphone settings: which account the softphone registers
// as (against a real Kamailio), registrations that the session or a newer one overtook,
// the ICE servers, the custom accounts and their import, the VoIP wake, the push device and
// heartbeat, the settings; start-up loads them and sign-out forgets the accounts.

#include "controller/controller_fixture.h"
#include "controller/sip_link_text.h"
#include "platform/binary_messenger.h"
#include "services/sip_engine.h"
#include "services/softphone_profile_store.h"
#include "support/fake_call_media.h"
#include "support/kamailio_harness.h"
#include "support/test_main.h"

#include <QFile>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>

using namespace quorvex;
using namespace quorvex::testing;
using namespace std::chrono_literals;

namespace {

// The custom account that the tests store, with a fixed id and extension 2001 so that it differs
// from the user's own 1002. The default password is the one init() gives Kamailio for 2001;
// changing either alone makes the custom wss row of registration() fail.
SipAccountProfile deskAccount(const QString& wssUrl, const QString& password = QStringLiteral("desk-2001"))
{
    SipAccountProfile p;
    p.id = QStringLiteral("acct-desk");
    p.label = QStringLiteral("Front desk");
    p.wssUrl = wssUrl;
    p.domain = QStringLiteral("quorvex.test");
    p.extensionNumber = QStringLiteral("2001");
    p.password = password;
    p.displayName = QStringLiteral("Front Desk");
    return p;
}

// Builds on sampleUser() and overwrites the extension; an empty extension is written as empty text
// rather than left out. An empty SIP password leaves the key as sampleUser() has it, so a row can
// say that the user brings no password.
Json userWith(const QString& extension, const QString& sipPassword = {})
{
    Json u = sampleUser();
    u["extension_number"] = extension.toStdString();
    if (!sipPassword.isEmpty())
        u["sip_password"] = sipPassword.toStdString();
    return u;
}

// The server list stands beside "sip", not inside it, and holds one entry. The section is taken as
// it comes, so a caller may leave out the domain, as the tests with a held answer do.
Json credentialsAnswer(const Json& sip, const QString& server)
{
    Json a = Json::object();
    a["sip"] = sip;
    a["wss_urls"] = Json::array({server.toStdString()});
    return a;
}

} // namespace

// Qt Test runs init() and cleanup() around each data row, so no row inherits the controller of the
// one before. Most tests count f.sipUa->starts, the engine starts seen by the fixture, and compare
// with a number noted earlier; registration() reads the log of a real Kamailio instead. Controller
// calls are awaited with QCoro::waitFor, while work that a call sets off and does not wait for is
// polled with the QTRY macros.
class TestControllerSip : public QObject {
    Q_OBJECT
private:
    ControllerFixture f;
    // Set only while registration() runs and null in the other tests, which is why place() checks
    // it before asking for its addresses.
    std::unique_ptr<KamailioHarness> server;

    // A complete configuration for handing straight to the engine, past the controller's choice of
    // account. The values agree with those of answerOwnCredentials() and the user's extension
    // 1002.
    static SipRegistrationConfig account()
    {
        SipRegistrationConfig c;
        c.domain = QStringLiteral("pbx.sample.test");
        c.extension = QStringLiteral("1002");
        c.password = QStringLiteral("sip-secret");
        c.wssUrl = QStringLiteral("wss://pbx.sample.test/sip-ws");
        return c;
    }

    // The test's own server names in a row, made real.
    QString place(QString text) const
    {
        // Qt Test builds a data table before init() runs, so the ports are not known there yet.
        // The rows carry placeholders and the test body calls this once the servers are up.
        if (server) {
            text.replace(QLatin1String("%WSS%"), server->wssUrl());
            text.replace(QLatin1String("%WS%"), server->wsUrl());
        }
        text.replace(QLatin1String("%PBX%"), QStringLiteral("wss://pbx.sample.test/sip-ws"));
        text.replace(QLatin1String("%DEFAULT%"),
                     QStringLiteral("wss://127.0.0.1:%1/sip-ws").arg(f.service->baseUrl().port()));
        return text;
    }

    // Call it before the step that registers, because the answer is read during the registration.
    // A second call with another password changes what the next registration gets, which
    // reconnectClearsTheLastActionError() relies on. The server is wss without a port, so the
    // security texts show no port number either.
    void answerOwnCredentials(const QString& password = QStringLiteral("sip-secret"))
    {
        f.service->on("GET", QStringLiteral("/api/mobile/me/sip-credentials"),
                      Reply::json(credentialsAnswer(Json{{"password", password.toStdString()}, {"domain", "pbx.sample.test"}},
                                                    QStringLiteral("wss://pbx.sample.test/sip-ws"))));
    }

    // Signs in and waits until the sign-in's registration reached the engine.
    void signInRegistered()
    {
        // The route has to answer before the sign-in, since signing in sets off the registration
        // that reads it. That registration goes on after signIn() returns, hence the polling; from
        // here on a test can count further starts from one.
        answerOwnCredentials();
        f.signIn(makeJwt(3600));
        QTRY_COMPARE(f.sipUa->starts.size(), 1);
    }

private Q_SLOTS:
    // Starts Kamailio for registration() alone and leaves the other tests without it. The harness,
    // the trusted certificate and the media factory are all in place before f.setUp() builds the
    // rest.
    void init()
    {
        // This compares the function's name, not the row's, so each row of registration() gets a
        // server, even one that must never reach it. Renaming registration() needs the same change
        // here: its body uses the server without a null check.
        const bool kamailio = QByteArray(QTest::currentTestFunction()) == "registration";
        if (kamailio) {
            // Extension to password. The rows of registration() and the default password of
            // deskAccount() repeat these values, so they have to change together.
            server = std::make_unique<KamailioHarness>(
                QMap<QString, QString>{{QStringLiteral("1002"), QStringLiteral("secret-1002")},
                                       {QStringLiteral("2001"), QStringLiteral("desk-2001")}});
            server->setTls(true);
            QUORVEX_START_SIP_SERVER(server->start());
            // The test server's certificate is trusted here, as a real service's is through
            // its authority: the checks stay on.
            QFile pem(server->certificatePath());
            QVERIFY(pem.open(QIODevice::ReadOnly));
            QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
            ssl.addCaCertificates(QSslCertificate::fromData(pem.readAll()));
            // The default configuration belongs to the whole process and applies to connections
            // made afterwards, so it is set before the fixture creates anything that connects. The
            // certificate is added to the known authorities and does not replace them.
            QSslConfiguration::setDefaultConfiguration(ssl);
            f.realSipMedia = std::make_shared<FakeCallMediaFactory>();
        }
        f.setUp(this);
    }
    // The fixture goes first, while the media factory and the SIP server that its engine may still
    // be using exist. Resetting an empty pointer does nothing, so the same steps serve the tests
    // that never had a harness.
    void cleanup()
    {
        f.tearDown();
        f.realSipMedia.reset();
        server.reset();
    }

    // Which account registers, with which password, server and domain, and how it ends.
    void registration_data()
    {
        QTest::addColumn<bool>("custom");          // a stored custom account is the active one
        // This and the next column matter only when "custom" is true; the workspace rows leave
        // them empty.
        QTest::addColumn<QString>("customServer");
        QTest::addColumn<QString>("customPassword");
        QTest::addColumn<QString>("userExtension");
        QTest::addColumn<QString>("userSipPassword");
        QTest::addColumn<QByteArray>("credentials"); // the answer to the own credentials; "" = 404
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("cause");          // "" = whatever the engine says
        QTest::addColumn<QString>("registers");      // the extension Kamailio accepts, "" = none
        QTest::addColumn<QStringList>("connect");    // server, domain, extension, password; empty = no connect

        // The user has extension 1002 as well, but the active custom account wins: the engine gets
        // 2001 with the account's own domain and password, and Kamailio accepts 2001.
        QTest::newRow("custom account over wss")
            << true << "%WSS%" << "desk-2001" << "1002" << "" << QByteArray() << "registered" << "Registered" << "2001"
            << QStringList{"%WSS%", "quorvex.test", "2001", "desk-2001"};
        // The same account with a plain ws server is turned down before the engine is asked, so
        // there are no connect parameters to compare. The message names the account by its label.
        QTest::newRow("custom account not over wss")
            << true << "%WS%" << "desk-2001" << "1002" << "" << QByteArray() << "failed"
            << "Use a secure wss:// address for Front desk" << "" << QStringList{};
        QTest::newRow("custom account without a password")
            << true << "%WSS%" << "" << "1002" << "" << QByteArray() << "failed" << "Missing SIP secret for Front desk"
            << "" << QStringList{};
        // A workspace registration may use the plain ws server that the service names, unlike the
        // custom account above. The user has no SIP password here, so the one that Kamailio
        // accepts can only come from the answer.
        QTest::newRow("workspace extension with own credentials")
            << false << "" << "" << "1002" << "" << QByteArray(R"({"sip": {"password": "secret-1002", "domain": "quorvex.test"}, "wss_urls": ["%WS%"]})")
            << "registered" << "Registered" << "1002" << QStringList{"%WS%", "quorvex.test", "1002", "secret-1002"};
        // A "sip" that is a list spoils the whole answer: neither its password nor the server
        // beside it is used. What remains is the user's password and the default server, whose
        // host also serves as the domain. Kamailio does not listen there, so the row ends at
        // "connecting" and the parameters are the real check.
        QTest::newRow("workspace extension, sip as a list")
            << false << "" << "" << "1002" << "user-secret" << QByteArray(R"({"sip": [{"password": "secret-1002"}], "wss_urls": ["%WS%"]})")
            << "connecting" << "" << "" << QStringList{"%DEFAULT%", "127.0.0.1", "1002", "user-secret"};
        // The credentials request gets a 404 and the user has no password, so both sources are
        // empty and the registration fails before it reaches the engine.
        QTest::newRow("workspace extension without a password anywhere")
            << false << "" << "" << "1002" << "" << QByteArray() << "failed" << "SIP credentials unavailable for Ext 1002"
            << "" << QStringList{};
        QTest::newRow("no extension")
            << false << "" << "" << "" << "" << QByteArray() << "failed"
            << "No extension assigned yet — ask your administrator." << "" << QStringList{};
    }
    // Goes the way of a real start: stored accounts first, then initialize() to load them, then
    // the sign-in that registers. The outcome is checked three times, in the controller's status,
    // in the parameters the engine received and in Kamailio's log.
    void registration()
    {
        QFETCH(bool, custom);
        QFETCH(QString, customServer);
        QFETCH(QString, customPassword);
        QFETCH(QString, userExtension);
        QFETCH(QString, userSipPassword);
        QFETCH(QByteArray, credentials);
        QFETCH(QString, status);
        QFETCH(QString, cause);
        QFETCH(QString, registers);
        QFETCH(QStringList, connect);

        // Saved through a store of its own before initialize(), so the controller has to find the
        // account in storage. The active id must equal the one deskAccount() sets.
        if (custom) {
            SoftphoneProfileStore store;
            QCoro::waitFor(store.saveProfiles({deskAccount(place(customServer), customPassword)}, QStringLiteral("acct-desk")));
        }
        if (!credentials.isEmpty()) {
            // The placeholders are filled in while the answer is still text, so the real address
            // ends up inside the parsed JSON. A row without an answer sets no route and the
            // request fails.
            const auto answer = json::parse(place(QString::fromUtf8(credentials)).toUtf8());
            QVERIFY(answer);
            f.service->on("GET", QStringLiteral("/api/mobile/me/sip-credentials"), Reply::json(*answer));
        }
        QCoro::waitFor(f.controller->initialize());
        f.signIn(makeJwt(3600), QStringLiteral("refresh-1"), true, userWith(userExtension, userSipPassword));

        // A real TLS connection and REGISTER exchange lie behind this status, hence the longer
        // limit. Polling also catches "connecting", which need not be a final state.
        QTRY_COMPARE_WITH_TIMEOUT(f.controller->sipStatusName(), status, 8000);
        if (!cause.isEmpty())
            QCOMPARE(f.controller->sipStatusCause(), std::optional<QString>(cause));
        const auto& params = f.controller->sipEngine()->lastConnectParams();
        // An empty list stands for a registration refused by the controller: the engine must never
        // have been given anything, which is stronger than a failed status.
        if (connect.isEmpty()) {
            QVERIFY(!params);
        } else {
            QVERIFY(params);
            QCOMPARE(params->wssUrl, place(connect[0]));
            QCOMPARE(params->domain, connect[1]);
            QCOMPARE(params->extension, connect[2]);
            QCOMPARE(params->password, connect[3]);
        }
        // The server logs an accepted REGISTER after its 200 OK has gone.
        if (!registers.isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT(server->log().contains(QStringLiteral("REGISTER %1 accepted").arg(registers)), 5000);
        else
            QVERIFY(!server->log().contains(QLatin1String("accepted")));
    }

    // The answer to the credentials is held back so that the sign-out falls in the middle of a
    // registration. Once released, it must not start the engine for a user who has gone.
    void signOutWhileCredentialsAreFetchedRegistersNothing()
    {
        f.service->on("GET", QStringLiteral("/api/mobile/me/sip-credentials"),
                      Reply::held(Reply::json(credentialsAnswer(Json{{"password", "sip-secret"}},
                                                                QStringLiteral("wss://pbx.sample.test/sip-ws")))));
        f.signIn(makeJwt(3600));
        // One held request proves that the registration is waiting for its credentials. Without
        // this wait the sign-out could come before the request, and the test would pass without
        // having tried the overlap.
        QTRY_COMPARE(f.service->heldCount(), 1);
        QCoro::waitFor(f.controller->logout());
        f.service->releaseHeld();
        // The answer lands in a session that has ended: before the heartbeat's answer, and
        // what it could set off before a second round trip's.
        QCoro::waitFor(f.controller->sendPushHeartbeat());
        QVERIFY(f.roundTrip());
        QVERIFY(f.sipUa->starts.isEmpty());
        // The ICE servers are read after the credentials, so a count of zero shows that the
        // overtaken registration stopped as soon as its answer arrived, not just short of the
        // engine.
        QCOMPARE(f.service->countOf("GET", QStringLiteral("/api/webrtc/ice-config")), 0);
        QCOMPARE(f.controller->sipStatus(), SipRegStatus::unregistered);
    }

    // Two registrations overlap: the workspace one hangs on its held credentials while the desk
    // account, which carries its own password and server, gets through. The later choice has to
    // stand whatever order the answers arrive in.
    void profileChangeDuringRegistrationLeavesTheNewest()
    {
        f.service->on("GET", QStringLiteral("/api/mobile/me/sip-credentials"),
                      Reply::held(Reply::json(credentialsAnswer(Json{{"password", "sip-secret"}},
                                                                QStringLiteral("wss://pbx.sample.test/sip-ws")))));
        f.signIn(makeJwt(3600));
        QTRY_COMPARE(f.service->heldCount(), 1);
        QCoro::waitFor(f.controller->addOrUpdateSipProfile(deskAccount(QStringLiteral("wss://desk.sample.test/sip-ws")), true));
        QTRY_COMPARE(f.sipUa->starts.size(), 1);

        // The workspace registration's answer comes last: it must not take the engine back.
        f.service->releaseHeld();
        QCoro::waitFor(f.controller->sendPushHeartbeat());
        QVERIFY(f.roundTrip());
        // Still one start, and the engine's parameters, the address given to the user agent and
        // the controller's extension all name 2001. Checking the three together catches a late
        // answer that changes only one of them.
        QCOMPARE(f.sipUa->starts.size(), 1);
        QCOMPARE(f.controller->sipEngine()->lastConnectParams()->extension, QStringLiteral("2001"));
        QCOMPARE(f.sipUa->starts.first().uri, QStringLiteral("sip:2001@quorvex.test"));
        QCOMPARE(f.controller->registeredExtension(), QStringLiteral("2001"));
    }

    void customServerIsPassedOnAsStored()
    {
        f.signIn(makeJwt(3600));
        // Blanks around the address and capitals in the scheme must not make the wss check refuse
        // it, and the check must not tidy the text either: the engine receives exactly what was
        // stored.
        const QString stored = QStringLiteral("  WSS://Desk.Sample.Test/sip-ws ");
        QCoro::waitFor(f.controller->addOrUpdateSipProfile(deskAccount(stored), true));
        QTRY_COMPARE(f.sipUa->starts.size(), 1);
        QCOMPARE(f.controller->sipEngine()->lastConnectParams()->wssUrl, stored);
        QCOMPARE(f.controller->sipEngine()->lastConnectParams()->displayName, QStringLiteral("Front Desk"));
    }

    void iceServersFromTheService_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("expected"); // "url|username|credential"; "-" for absent

        // What the controller holds before any answer of the service, written in the same
        // "url|username|credential" form as the results.
        const QStringList defaults{"stun:stun.l.google.com:19302|-|-", "stun:stun.cloudflare.com:3478|-|-"};
        // One entry with a list becomes one server for each usable url: three urls with an empty
        // one between give two servers, each with username u-1. The empty credential counts as
        // absent and so shows as "-".
        QTest::newRow("three urls, two of them used, an empty credential")
            << 200 << QByteArray(R"({"iceServers": [{"urls": ["turn:relay.sample.test:3478", "", "turns:relay.sample.test:5349"], "username": "u-1", "credential": ""}]})")
            << QStringList{"turn:relay.sample.test:3478|u-1|-", "turns:relay.sample.test:5349|u-1|-"};
        // "urls" may be a single text instead of a list, an entry that is not an object is passed
        // over without losing its neighbours, and the numbers 7 and 8 turn into the texts "7" and
        // "8".
        QTest::newRow("one url as text, numbers as text")
            << 200 << QByteArray(R"({"iceServers": [{"urls": "stun:stun.sample.test:3478"}, "not an object", {"urls": ["turn:t.sample.test"], "username": 7, "credential": 8}]})")
            << QStringList{"stun:stun.sample.test:3478|-|-", "turn:t.sample.test|7|8"};
        QTest::newRow("an empty list keeps what was there") << 200 << QByteArray(R"({"iceServers": []})") << defaults;
        QTest::newRow("no list at all keeps it") << 200 << QByteArray(R"({"ok": true})") << defaults;
        QTest::newRow("a list that is not one keeps it") << 200 << QByteArray(R"({"iceServers": {"urls": "stun:x"}})") << defaults;
        // The body would be a valid list, so it is the status 500 alone that keeps it from being
        // used.
        QTest::newRow("a refusal keeps it") << 500 << QByteArray(R"({"iceServers": [{"urls": "stun:x"}]})") << defaults;
    }
    void iceServersFromTheService()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, expected);
        // Set before the sign-in, because the registration reads this route before it starts the
        // engine. The parse result is used unchecked, so each row's answer has to be valid JSON,
        // even where its shape is wrong.
        f.service->on("GET", QStringLiteral("/api/webrtc/ice-config"), Reply::json(status, *json::parse(answer)));
        signInRegistered();
        QStringList got;
        // Absent values become "-" while a value that is present but empty would leave the place
        // blank, so the comparison tells the two apart.
        for (const auto& entry : f.controller->iceServers())
            got << QStringLiteral("%1|%2|%3")
                       .arg(entry.value(QStringLiteral("urls")), entry.value(QStringLiteral("username"), QStringLiteral("-")),
                            entry.value(QStringLiteral("credential"), QStringLiteral("-")));
        QCOMPARE(got, expected);
        // The engine must have been started with the same list that the controller shows, not with
        // one read too late for this registration.
        QCOMPARE(f.controller->sipEngine()->lastConnectParams()->iceServers, f.controller->iceServers());
    }

    // The TURN credentials of one company are not the next user's: sign-out forgets them,
    // so a next user whose own read fails registers with the defaults.
    void signOutForgetsTheIceServers()
    {
        const QString ice = QStringLiteral("/api/webrtc/ice-config");
        f.service->on("GET", ice,
                      Reply::json(Json{{"iceServers", Json::array({Json{{"urls", "turn:relay.northwind.test:3478"},
                                                                        {"username", "nw-user"},
                                                                        {"credential", "nw-secret"}}})}}));
        signInRegistered();
        QCOMPARE(f.controller->sipEngine()->lastConnectParams()->iceServers.first().value(QStringLiteral("credential")),
                 QStringLiteral("nw-secret"));
        const QList<sip::SipIceServer> defaults = SipState::defaultIceServers();
        QCoro::waitFor(f.controller->logout());
        QCOMPARE(f.controller->iceServers(), defaults);

        // The second user's read is made to fail on purpose: with a good answer the new list would
        // cover up credentials left over from the first user.
        f.service->on("GET", ice, Reply::json(500, Json{{"error", "ICE config unavailable"}}));
        Json other = sampleUser(QStringLiteral("owner@contoso.test"), QStringLiteral("admin"));
        other["tenant_name"] = "Contoso";
        other["tenant_id"] = "tnt_2";
        f.signIn(makeJwt(3600), QStringLiteral("refresh-2"), true, other);
        // The hub load registers once more when it ends: the read comes once or twice.
        QTRY_VERIFY(f.service->countOf("GET", ice) >= 2);
        // Sign-out clears the engine's parameters, so while the next registration is on its way
        // there may be none to read. The empty list returned then differs from the defaults, and
        // the polling simply goes on.
        const auto connectedWith = [this] {
            const auto params = f.controller->sipEngine()->lastConnectParams();
            return params ? params->iceServers : QList<sip::SipIceServer>();
        };
        QTRY_COMPARE(connectedWith(), defaults);
    }

    void ownCredentialsWithoutAUsableSection()
    {
        // "sip" that is neither an object nor absent gives no credentials: the user's password
        // and the default server are used.
        f.service->on("GET", QStringLiteral("/api/mobile/me/sip-credentials"),
                      Reply::json(Json{{"sip", "text"}, {"password", "ignored"}}));
        // The password "ignored" at the top level of the answer must lose to user-pw: since "sip"
        // is present but unusable, the top level is not tried in its place.
        f.signIn(makeJwt(3600), QStringLiteral("refresh-1"), true, userWith(QStringLiteral("1002"), QStringLiteral("user-pw")));
        QTRY_COMPARE(f.sipUa->starts.size(), 1);
        const auto& params = *f.controller->sipEngine()->lastConnectParams();
        QCOMPARE(params.password, QStringLiteral("user-pw"));
        QCOMPARE(params.wssUrl, QStringLiteral("wss://127.0.0.1:%1/sip-ws").arg(f.service->baseUrl().port()));
        QCOMPARE(params.displayName, QStringLiteral("Ext 1002"));

        // Without "sip" the answer itself is the section; the first of "wss_urls" is the server.
        f.service->on("GET", QStringLiteral("/api/mobile/me/sip-credentials"),
                      Reply::json(Json{{"password", "top-level"}, {"domain", "top.sample.test"},
                                       {"wss_urls", Json::array({"wss://one.sample.test/ws", "wss://two.sample.test/ws"})}}));
        // Reconnecting reads the credentials afresh, so the new answer takes effect without
        // another sign-in. It gives a different password, domain and server, and the engine starts
        // a second time.
        QCoro::waitFor(f.controller->reconnectSip());
        QTRY_COMPARE(f.sipUa->starts.size(), 2);
        const auto& again = *f.controller->sipEngine()->lastConnectParams();
        QCOMPARE(again.password, QStringLiteral("top-level"));
        QCOMPARE(again.domain, QStringLiteral("top.sample.test"));
        QCOMPARE(again.wssUrl, QStringLiteral("wss://one.sample.test/ws"));
    }

    void accountsListAndActiveAccount()
    {
        // Before the sign-in there is neither a user nor a stored account, so the list is empty,
        // no account is active and the exported address is empty text rather than an error.
        QVERIFY(f.controller->sipProfiles().isEmpty());
        QVERIFY(!f.controller->activeSipProfile());
        QCOMPARE(f.controller->exportActiveSipProvisioningUri(), QString());

        signInRegistered();
        QCoro::waitFor(f.controller->addOrUpdateSipProfile(deskAccount(QStringLiteral("wss://desk.sample.test/sip-ws")), false));
        const QList<SipAccountProfile> profiles = f.controller->sipProfiles();
        // The list holds the workspace account, made up from the signed-in user and the service's
        // address, followed by the stored custom ones. Only the custom account was added here, yet
        // the size is 2.
        QCOMPARE(profiles.size(), 2);
        const SipAccountProfile& primary = profiles.first();
        QCOMPARE(primary.id, QStringLiteral("primary_workspace"));
        QCOMPARE(primary.label, QStringLiteral("Northwind (Primary)"));
        // This account shows ws because the test service speaks plain http. The registration's
        // fallback is a separate matter and uses wss on the same port.
        QCOMPARE(primary.wssUrl, QStringLiteral("ws://127.0.0.1:%1/sip-ws").arg(f.service->baseUrl().port()));
        QCOMPARE(primary.domain, QStringLiteral("127.0.0.1"));
        QCOMPARE(primary.extensionNumber, QStringLiteral("1002"));
        QCOMPARE(primary.displayName, QStringLiteral("Sam Agent"));
        QVERIFY(primary.isPrimaryWorkspace);

        // An id that names no account gives the first one.
        QCoro::waitFor(f.controller->activateSipProfile(QStringLiteral("no-such-account")));
        QCOMPARE(f.controller->activeSipProfile()->id, QStringLiteral("primary_workspace"));
        // Activating switches everything that depends on the choice: the active account, the
        // extension, the exported address and, a little later, the engine's parameters. Only the
        // last needs polling, as the registration runs on by itself.
        QCoro::waitFor(f.controller->activateSipProfile(QStringLiteral("acct-desk")));
        QCOMPARE(f.controller->activeSipProfile()->id, QStringLiteral("acct-desk"));
        QCOMPARE(f.controller->registeredExtension(), QStringLiteral("2001"));
        QVERIFY(f.controller->exportActiveSipProvisioningUri().startsWith(QLatin1String("quorvex://provision?")));
        QTRY_COMPARE(f.controller->sipEngine()->lastConnectParams()->extension, QStringLiteral("2001"));

        // A workspace account handed in is never stored.
        SipAccountProfile workspace = primary;
        // The copy keeps the workspace flag but gets an unknown id, so it is the flag and not the
        // id that must keep it out. The count stays at 1, which is the desk account.
        workspace.id = QStringLiteral("another");
        QCoro::waitFor(f.controller->addOrUpdateSipProfile(workspace, true));
        QCOMPARE(f.controller->customSipProfiles().size(), 1);
    }

    void deletingAccountsRegistersAgain()
    {
        signInRegistered();
        SipAccountProfile other = deskAccount(QStringLiteral("wss://other.sample.test/sip-ws"));
        other.id = QStringLiteral("acct-other");
        // The first account is added without being activated and the second becomes active, so
        // that one deletion can hit an inactive account and the other the active one.
        QCoro::waitFor(f.controller->addOrUpdateSipProfile(other, false));
        QCoro::waitFor(f.controller->addOrUpdateSipProfile(deskAccount(QStringLiteral("wss://desk.sample.test/sip-ws")), true));
        QTRY_COMPARE(f.controller->sipEngine()->lastConnectParams()->wssUrl, QStringLiteral("wss://desk.sample.test/sip-ws"));
        const int starts = int(f.sipUa->starts.size());

        // Deleting another account registers again too (with unchanged values the engine keeps its registration).
        const int credentialReads = f.service->countOf("GET", QStringLiteral("/api/webrtc/ice-config"));
        QCoro::waitFor(f.controller->deleteSipProfile(QStringLiteral("acct-other")));
        QTRY_COMPARE(f.service->countOf("GET", QStringLiteral("/api/webrtc/ice-config")), credentialReads + 1);
        QCOMPARE(f.controller->activeSipProfileId(), std::optional<QString>(QStringLiteral("acct-desk")));

        // Deleting the active one hands its extension number to the workspace account.
        QCoro::waitFor(f.controller->deleteSipProfile(QStringLiteral("acct-desk")));
        QCOMPARE(f.controller->activeSipProfileId(), std::optional<QString>(QStringLiteral("primary_workspace")));
        QCOMPARE(f.controller->registeredExtension(), QStringLiteral("2001"));
        QVERIFY(f.controller->customSipProfiles().isEmpty());
        QCOMPARE(f.controller->activeSipProfile()->extensionNumber, QStringLiteral("2001"));
        // 2001 is not the user's own extension and has no password of its own.
        QTRY_COMPARE(f.controller->sipStatusCause(), std::optional<QString>(QStringLiteral("SIP credentials unavailable for Ext 2001")));
        // Neither deletion started the engine: the first registered with unchanged values and the
        // second failed for want of a password. The own credentials belong to 1002 and are not
        // used for 2001.
        QCOMPARE(int(f.sipUa->starts.size()), starts);

        // A new store reads what was really saved. The workspace account is made up at run time
        // and never listed, but its id is saved as the active choice.
        const SoftphoneProfileData stored = QCoro::waitFor(SoftphoneProfileStore().load());
        QVERIFY(stored.profiles.isEmpty());
        QCOMPARE(stored.activeProfileId, std::optional<QString>(QStringLiteral("primary_workspace")));
    }

    void importingAProvisioningPayload_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<bool>("imported");
        QTest::addColumn<QString>("label");

        QTest::newRow("a plain WebSocket server is refused")
            << "quorvex://provision?ext=2002&domain=pbx.sample.test&pass=s3cret&wss=ws%3A%2F%2Fpbx.sample.test%2Fsip-ws"
            << false << "";
        QTest::newRow("unreadable") << "hello" << false << "";
        // The plus in the label is read as a blank, giving "Clinic B". The address names no
        // server, and the import accepts that.
        QTest::newRow("a provisioning address")
            << "quorvex://provision?ext=2002&domain=pbx.sample.test&pass=s3cret&label=Clinic+B" << true << "Clinic B";
        // Stored as the user's own account, never as the workspace account nor over another one.
        QTest::newRow("a bundle that claims to be the workspace account")
            << R"({"id": "primary_workspace", "label": "Claimed", "is_primary_workspace": true, "extension_number": "2002", "domain": "pbx.sample.test", "password": "s3cret", "wss_url": "%PBX%"})"
            << true << "Claimed";
        // The test stores the desk account as acct-desk before it imports, so this id is taken and
        // the imported account needs another one.
        QTest::newRow("a bundle with an id already in use")
            << R"({"id": "acct-desk", "label": "Twin", "extension_number": "2002", "domain": "pbx.sample.test", "password": "s3cret", "wss_url": "%PBX%"})"
            << true << "Twin";
    }
    void importingAProvisioningPayload()
    {
        QFETCH(QString, payload);
        QFETCH(bool, imported);
        QFETCH(QString, label);
        signInRegistered();
        QCoro::waitFor(f.controller->addOrUpdateSipProfile(deskAccount(QStringLiteral("wss://desk.sample.test/sip-ws")), false));
        // Taken after the sign-in and the added account, so that a refused import can be shown to
        // change nothing and an accepted one to add exactly one start.
        const int starts = int(f.sipUa->starts.size());
        const std::optional<QString> activeBefore = f.controller->activeSipProfileId();

        const std::optional<SipAccountProfile> result = QCoro::waitFor(f.controller->importSipProvisioningPayload(place(payload)));
        QCOMPARE(result.has_value(), imported);
        // A refusal leaves the accounts, the active choice and the engine as they were; an import
        // must not be half done.
        if (!imported) {
            QCOMPARE(f.controller->customSipProfiles().size(), 1);
            QCOMPARE(f.controller->activeSipProfileId(), activeBefore);
            QCOMPARE(int(f.sipUa->starts.size()), starts);
            return;
        }
        QCOMPARE(result->label, label);
        QVERIFY(!result->isPrimaryWorkspace);
        // The id in the payload is not kept when it is reserved or in use. Both are checked for
        // each accepted row, whichever of the two the payload carried.
        QVERIFY(result->id != QLatin1String("primary_workspace") && result->id != QLatin1String("acct-desk"));
        const QList<SipAccountProfile> profiles = f.controller->customSipProfiles();
        QCOMPARE(profiles.size(), 2);
        QCOMPARE(profiles.first().label, QStringLiteral("Front desk")); // the account whose id it carried stays
        // The new account is added at the end and equals the returned one. It is also active at
        // once, which is why the engine starts again with the password s3cret.
        QCOMPARE(profiles.last(), *result);
        QCOMPARE(f.controller->activeSipProfile()->id, result->id);
        QCOMPARE(f.controller->registeredExtension(), QStringLiteral("2002"));
        QTRY_COMPARE(int(f.sipUa->starts.size()), starts + 1);
        QCOMPARE(f.controller->sipEngine()->lastConnectParams()->password, QStringLiteral("s3cret"));
        const SoftphoneProfileData stored = QCoro::waitFor(SoftphoneProfileStore().load());
        // Both accounts and the new choice are in storage, so the import would survive a restart.
        QCOMPARE(stored.profiles.size(), 2);
        QCOMPARE(stored.activeProfileId, std::optional<QString>(result->id));
    }

    // Choosing the user's own extension by number leaves the custom account and goes back to the
    // workspace one, for this run only.
    void setRegisteredExtensionChoosesTheWorkspaceAccount()
    {
        signInRegistered();
        QCoro::waitFor(f.controller->addOrUpdateSipProfile(deskAccount(QStringLiteral("wss://desk.sample.test/sip-ws")), true));
        // Created after the account was added, so it counts only the signals of the call below.
        // The call is not a coroutine: the signal, the active id and the extension have changed
        // when it returns, and only the engine follows later.
        QSignalSpy sip(f.controller, &QuorvexController::sipChanged);
        f.controller->setRegisteredExtension(QStringLiteral("1002"));
        QVERIFY(sip.size() >= 1);
        QCOMPARE(f.controller->activeSipProfileId(), std::optional<QString>(QStringLiteral("primary_workspace")));
        QCOMPARE(f.controller->registeredExtension(), QStringLiteral("1002"));
        QTRY_COMPARE(f.controller->sipEngine()->lastConnectParams()->extension, QStringLiteral("1002"));
        // Not stored: the stored choice is still the desk account.
        QCOMPARE(QCoro::waitFor(SoftphoneProfileStore().load()).activeProfileId, std::optional<QString>(QStringLiteral("acct-desk")));
    }

    void reconnectClearsTheLastActionError()
    {
        signInRegistered();
        // A QR link that arrives during a session is used here to leave an error behind. The next
        // line makes sure there is one; otherwise its absence after the reconnect would prove
        // nothing.
        f.controller->handleDeepLink(QStringLiteral("quorvex://qr?t=sampleqrsignin0000000001&h=127.0.0.1"));
        QVERIFY(f.controller->lastActionError());
        // The password has to change: with unchanged values the engine keeps its registration, and
        // there would be no second start to see.
        answerOwnCredentials(QStringLiteral("another-secret"));
        QCoro::waitFor(f.controller->reconnectSip());
        QVERIFY(!f.controller->lastActionError());
        // Checked without polling, because awaiting reconnectSip() covers the whole way to the
        // engine's start.
        QCOMPARE(f.sipUa->starts.size(), 2);
        QCOMPARE(f.sipUa->starts.last().password, QStringLiteral("another-secret"));
    }

    void wake_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("starts"); // engine starts the wake adds
        QTest::newRow("signed out: remembered for the restore") << "signed out" << 0;
        QTest::newRow("during a call") << "call" << 0;
        QTest::newRow("registered in the foreground") << "registered" << 0;
        // The counterpart of the row before: the same registered state, but in the background it
        // is not relied on and a fresh start follows.
        QTest::newRow("registered in the background: registers afresh") << "background" << 1;
        QTest::newRow("never connected: registers") << "never" << 1;
    }
    // Puts the controller into the row's situation and counts only the starts that the wake itself
    // adds.
    void wake()
    {
        QFETCH(QString, situation);
        QFETCH(int, starts);
        answerOwnCredentials();
        // Without a session there is nothing to register as, so the wake is only noted.
        // wakeWhileSignedOutRegistersAtTheRestore() follows that note further.
        if (situation == QLatin1String("signed out")) {
            QCoro::waitFor(f.controller->_wakeSip());
            QVERIFY(f.controller->pendingSipWake());
            QVERIFY(f.sipUa->starts.isEmpty());
            return;
        }
        f.signIn(makeJwt(3600));
        QTRY_COMPARE(f.sipUa->starts.size(), 1);
        // Declared outside the condition so that the call object lives until the end of the test;
        // the wake has to find the call still there.
        std::unique_ptr<FakeSipCall> call;
        // The sign-in has already registered, so the state of an engine without a connection is
        // made by disconnecting it. This row also skips the report of a successful registration
        // below.
        if (situation == QLatin1String("never"))
            QCoro::waitFor(f.controller->sipEngine()->disconnect());
        if (situation == QLatin1String("call"))
            call = f.ringIn(QStringLiteral("c-1"), QStringLiteral("1001"));
        if (situation != QLatin1String("never"))
            f.reportSipRegistered();
        if (situation == QLatin1String("background"))
            QCoro::waitFor(f.controller->handleAppLifecycleState(AppLifecycleState::paused));
        // The engine's guard against a second connect within moments is not what is tested.
        Timing::set(Delay::SipConnectGuard, 0ms);
        // Leaves the sign-in's own start out of the count: in the background row it is 1 before
        // the wake and 2 after it, a difference of 1.
        const int before = int(f.sipUa->starts.size());
        QCoro::waitFor(f.controller->_wakeSip());
        QTRY_COMPARE(int(f.sipUa->starts.size()) - before, starts);
        // Nothing more the wake set off is still on its way after a later round trip.
        QVERIFY(f.roundTrip());
        // For a row that expects 0 the polling above succeeds at once, before a wrong start could
        // have happened. Only this second look, after a round trip, gives those rows their
        // meaning.
        QCOMPARE(int(f.sipUa->starts.size()) - before, starts);
        QVERIFY(!f.controller->pendingSipWake());
    }

    void wakeWhileSignedOutRegistersAtTheRestore()
    {
        answerOwnCredentials();
        // Writes a session into the secure store as an earlier run would have left it, with a
        // token still valid for an hour, so that initialize() has something to restore.
        QCoro::waitFor(SecureStore::write(QStringLiteral("quorvex_user"),
                                          QString::fromUtf8(json::dump(
                                              AuthUser::fromJson(sampleUser(), true, makeJwt(3600), QStringLiteral("r")).toJson()))));
        // The wake comes before the restore and must be remembered until there is a user.
        // Afterwards the note is gone, so the same wake does not act twice.
        QCoro::waitFor(f.controller->_wakeSip());
        QVERIFY(f.controller->pendingSipWake());
        QCoro::waitFor(f.controller->initialize());
        QVERIFY(f.controller->user());
        QVERIFY(!f.controller->pendingSipWake());
        QTRY_VERIFY(!f.sipUa->starts.isEmpty());
    }

    void pushDeviceAfterRegistration_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("logged");
        QTest::newRow("accepted") << 200 << false;
        QTest::newRow("refused") << 403 << true;
    }
    // The push token is sent once the engine reports its registration. The test holds both the
    // content of the request and the log line that a refusal leaves.
    void pushDeviceAfterRegistration()
    {
        QFETCH(int, status);
        QFETCH(bool, logged);
        f.service->on("POST", QStringLiteral("/api/mobile/push-token"), Reply::json(status, Json{{"ok", status < 400}}));
        signInRegistered();
        QStringList lines;
        // A Qt message handler is a plain function pointer, so the lambda cannot capture anything
        // and reaches the local list through this static pointer.
        static QStringList* sink = nullptr;
        sink = &lines;
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
            *sink << m;
        });
        f.reportSipRegistered();
        QTRY_COMPARE(f.service->countOf("POST", QStringLiteral("/api/mobile/push-token")), 1);
        QTRY_VERIFY(f.controller->sipStatus() == SipRegStatus::registered);
        // The push-token answer lands before a later round trip's.
        QVERIFY(f.roundTrip());
        // The earlier handler returns before the list goes out of scope; a message logged later
        // would otherwise be written to a list that no longer exists.
        qInstallMessageHandler(previous);
        const Json body = f.service->requestsTo("POST", QStringLiteral("/api/mobile/push-token")).first().json();
        QCOMPARE(textAt(body, "platform"), QStringLiteral("linux"));
        QCOMPARE(textAt(body, "extension_number"), QStringLiteral("1002"));
        QCOMPARE(textAt(body, "device_name"), QStringLiteral("Quorvex LINUX Client"));
        QVERIFY(body.contains("app_version"));
        QVERIFY(!body.contains("device_token") && !body.contains("voip_token")); // the desktop has none
        // No native push token on the desktop: not ready, and so no heartbeat follows.
        QVERIFY(!f.controller->pushReady());
        QCOMPARE(f.service->countOf("POST", QStringLiteral("/api/mobile/push/heartbeat")), 0);
        // The list is searched for a whole line, here "push-token: 403", so a longer message
        // containing that text would not count. An accepted token must not leave the matching
        // line.
        QCOMPARE(lines.contains(QStringLiteral("push-token: %1").arg(status)), logged);
    }

    void heartbeat_data()
    {
        QTest::addColumn<bool>("socketUp"); // the realtime socket is connected
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("pushReady");
        // "fcm_configured" is the text "true", not a boolean, and so counts as not set. The APNs
        // flag beside it is a real boolean and reads as ready.
        QTest::newRow("nothing wakeable, socket down")
            << false << 200 << QByteArray(R"({"apns_configured": true, "fcm_configured": "true", "has_wakeable_device": false})")
            << "Socket Reconnecting • Wakeable: No • APNs: Ready • FCM v1: Not Set" << false;
        QTest::newRow("a wakeable device, socket up")
            << true << 200 << QByteArray(R"({"apns_configured": false, "fcm_configured": true, "has_wakeable_device": true})")
            << "Socket Connected • Wakeable: Yes • APNs: Not Set • FCM v1: Ready" << true;
        // The body claims a wakeable device, but with status 502 nothing in it may be used,
        // neither for the text nor for the ready state.
        QTest::newRow("refused") << true << 502 << QByteArray(R"({"has_wakeable_device": true})")
                                 << "Heartbeat failed — check gateway connectivity" << false;
        QTest::newRow("not an object") << true << 200 << QByteArray(R"([1, 2])")
                                       << "Heartbeat failed — check gateway connectivity" << false;
    }
    // The heartbeat's text joins the state of the realtime socket with the flags of the answer,
    // and the same answer decides whether push is ready.
    void heartbeat()
    {
        QFETCH(bool, socketUp);
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, text);
        QFETCH(bool, pushReady);
        f.service->on("POST", QStringLiteral("/api/mobile/push/heartbeat"), Reply::json(status, *json::parse(answer)));
        // The sign-in is what opens the socket, so whether it is accepted has to be settled
        // before. The wait below is needed because the text describes the socket at the moment of
        // the heartbeat.
        f.service->setAcceptWebSockets(socketUp);
        f.signIn(makeJwt(3600));
        if (socketUp)
            QTRY_VERIFY(f.controller->realtimeConnected());
        QCOMPARE(QCoro::waitFor(f.controller->sendPushHeartbeat()), text);
        QCOMPARE(f.controller->pushReady(), pushReady);
        QCOMPARE(f.controller->hasWakeableDevice(), pushReady);
        const Json sent = f.service->requestsTo("POST", QStringLiteral("/api/mobile/push/heartbeat")).last().json();
        QCOMPARE(textAt(sent, "extension_number"), QStringLiteral("1002"));
    }

    // What the screens say of the connection is what the registration uses: the fixed
    // texts over wss on 443 only; the scheme and the port otherwise, and no TLS over ws.
    void linkTextsFollowTheConnection_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("banner");
        QTest::addColumn<QString>("signaling");
        QTest::addColumn<QString>("splash");
        QTest::newRow("wss on 443") << "wss://pbx.sample.test/sip-ws" << "TLS WSS • DTLS-SRTP • STUN/TURN ICE"
                                    << "INCOMING SIP CALL • WSS :443" << "• Signaling: SIP over WSS (TLS 1.3)"
                                    << "Encrypted calls (TLS 1.3 + SRTP)";
        QTest::newRow("wss elsewhere") << "wss://pbx.sample.test:8443/sip-ws" << "TLS WSS :8443 • DTLS-SRTP • STUN/TURN ICE"
                                       << "INCOMING SIP CALL • WSS :8443" << "• Signaling: SIP over WSS :8443 (TLS)"
                                       << "Encrypted calls (TLS + SRTP)";
        // Without TLS the signaling is called unencrypted, but the media is still said to be
        // encrypted, since SRTP does not depend on the signaling's transport.
        QTest::newRow("plain ws") << "ws://127.0.0.1:5066/sip-ws" << "Unencrypted WS :5066 • DTLS-SRTP • STUN/TURN ICE"
                                  << "INCOMING SIP CALL • WS :5066" << "• Signaling: SIP over WS :5066 (not encrypted)"
                                  << "Encrypted call media (SRTP)";
    }

    // Lets the registration take the row's server from the credentials and then compares each text
    // with it, so the texts come from the connection in use and not from a constant.
    void linkTextsFollowTheConnection()
    {
        QFETCH(QString, server);
        f.service->on("GET", QStringLiteral("/api/mobile/me/sip-credentials"),
                      Reply::json(credentialsAnswer(Json{{"password", "sip-secret"}, {"domain", "pbx.sample.test"}}, server)));
        f.signIn(makeJwt(3600));
        QTRY_COMPARE(f.sipUa->starts.size(), 1);
        const QString url = f.controller->sipSignalingUrl();
        QCOMPARE(url, server);
        // QTEST compares with the column of that name in the current row, which is why these four
        // are not fetched above.
        QTEST(f.controller->activeSipSecuritySummary(), "summary");
        QTEST(SipLinkText::bannerLine(url), "banner");
        QTEST(SipLinkText::signalingLine(url, false), "signaling");
        QTEST(SipLinkText::splashLockLine(url), "splash");
        // Signed out, the service's own address stands for the connection: plain http here.
        QCoro::waitFor(f.controller->logout());
        QVERIFY(f.controller->sipSignalingUrl().startsWith(QLatin1String("ws://127.0.0.1:")));
        QCOMPARE(SipLinkText::splashLockLine(f.controller->sipSignalingUrl()), QStringLiteral("Encrypted call media (SRTP)"));
    }

    // Settings fall into two kinds: some are only stored and handed to the engine, others need a
    // new registration. The number of starts tells them apart.
    void softphoneSettingsAreStoredAndApplied()
    {
        signInRegistered();
        f.reportSipRegistered();
        QCOMPARE(f.controller->activeSipSecuritySummary(), QStringLiteral("TLS WSS • DTLS-SRTP • STUN/TURN ICE"));
        // The relay change registers again only moments after the sign-in did; with the guard at
        // its normal length that second connect could be held off.
        Timing::set(Delay::SipConnectGuard, 0ms);

        SoftphoneSettings settings = f.controller->softphoneSettings();
        settings.preferredCodec = QStringLiteral("pcmu"); // takes effect with the next call
        QCoro::waitFor(f.controller->updateSoftphoneSettings(settings));
        QCOMPARE(f.sipUa->starts.size(), 1);
        // The engine knows the new codec although it has not started again, so the next call can
        // use it.
        QCOMPARE(f.controller->sipEngine()->settings(), settings);

        QSignalSpy sip(f.controller, &QuorvexController::sipChanged);
        // Turns the relay on and leaves the codec chosen above as it was. The summary then names
        // the relay instead of STUN/TURN, and the new start carries the relay-only policy to the
        // user agent.
        QCoro::waitFor(f.controller->enableRecommendedTurnRelay());
        QVERIFY(sip.size() >= 1);
        QVERIFY(f.controller->softphoneSettings().turnRelayOnly);
        QCOMPARE(f.controller->softphoneSettings().preferredCodec, QStringLiteral("pcmu"));
        QCOMPARE(f.controller->activeSipSecuritySummary(), QStringLiteral("TLS WSS • DTLS-SRTP • TURN Privacy Relay"));
        QCOMPARE(f.sipUa->starts.size(), 2); // the relay policy registers again
        QCOMPARE(f.sipUa->starts.last().iceTransportPolicy, sip::SipIceTransportPolicy::Relay);
        QCOMPARE(QCoro::waitFor(SoftphoneProfileStore().load()).settings, f.controller->softphoneSettings());

        // Nothing to dismiss: no notification.
        sip.clear();
        f.controller->dismissTurnRelayNotice();
        QCOMPARE(sip.size(), 0);
    }

    void signOutDisconnectsTheEngine()
    {
        f.signIn(makeJwt(3600));
        // The engine is connected directly, so the test does not depend on credentials for the
        // sign-in's own registration. The check that follows makes sure that a reconnect is
        // wanted, or its absence after the sign-out would say nothing.
        QCoro::waitFor(f.controller->sipEngine()->connectAndRegister(account()));
        QVERIFY(f.controller->sipEngine()->reconnectWanted());

        QCoro::waitFor(f.controller->logout());
        // Exactly one stop, and nothing left to come back with: no wish to reconnect and no
        // parameters, which hold the password. The controller's status, cause and extension are
        // cleared along with the engine's.
        QCOMPARE(f.sipUa->stops, 1);
        QVERIFY(!f.sipUa->running);
        QVERIFY(!f.controller->sipEngine()->reconnectWanted());
        QVERIFY(!f.controller->sipEngine()->lastConnectParams());
        QCOMPARE(f.controller->sipEngine()->status(), SipRegStatus::unregistered);
        QCOMPARE(f.controller->sipStatus(), SipRegStatus::unregistered);
        QVERIFY(!f.controller->sipStatusCause());
        QVERIFY(f.controller->registeredExtension().isEmpty());
    }

    // Fills the store before the controller starts and reads the values back through the
    // controller, then ends a session to see which of them remain.
    void startUpLoadsProfilesAndSignOutForgetsAccounts()
    {
        SoftphoneSettings settings;
        settings.dtmfMode = QStringLiteral("info");
        settings.autoAnswerEnabled = true;
        SipAccountProfile profile;
        profile.id = QStringLiteral("acct-2");
        profile.label = QStringLiteral("Front desk");
        profile.extensionNumber = QStringLiteral("2001");
        profile.domain = QStringLiteral("pbx.sample.test");
        profile.password = QStringLiteral("desk-secret");
        SoftphoneProfileStore store;
        QCoro::waitFor(store.saveSettings(settings));
        QCoro::waitFor(store.saveProfiles({profile}, QStringLiteral("acct-2")));

        // No session is stored, so this shows that the settings and the accounts are loaded
        // without a signed-in user.
        QCoro::waitFor(f.controller->initialize());
        QCOMPARE(f.controller->softphoneSettings(), settings);
        QCOMPARE(f.controller->customSipProfiles().size(), 1);
        const SipAccountProfile loaded = f.controller->customSipProfiles().first();
        QCOMPARE(loaded.id, profile.id);
        QCOMPARE(loaded.label, profile.label);
        QCOMPARE(loaded.extensionNumber, profile.extensionNumber);
        QCOMPARE(loaded.password, profile.password);
        QCOMPARE(f.controller->activeSipProfileId(), std::optional<QString>(QStringLiteral("acct-2")));

        // A session ends with the custom accounts forgotten.
        f.signIn(makeJwt(3600));
        QCoro::waitFor(f.controller->logout());
        QVERIFY(f.controller->customSipProfiles().isEmpty());
        QVERIFY(!f.controller->activeSipProfileId());
        // Sign-out removes the accounts and the active choice but leaves the softphone settings as
        // they were loaded.
        QCOMPARE(f.controller->softphoneSettings(), settings);
    }
};

QUORVEX_TEST_MAIN(TestControllerSip)
#include "tst_controller_sip.moc"
