// Network: the connectivity label, the hand-off after a change of network (the first answer
// only records, the debounce makes one of quick changes, offline to online forces the
// registration), the poor-sample telemetry with its 20-second window and the relay notice,
// and the network warning's rules.

#include "controller/controller_fixture.h"
#include "platform/network_information_monitor.h"
#include "services/sip_engine.h"
#include "support/test_main.h"

#include <QSignalSpy>

#include <cmath>

using namespace quorvex;
using namespace quorvex::testing;
using namespace std::chrono_literals;

using Kinds = QList<ConnectivityKind>;

namespace {

// Short names for the enumerators, so the data rows below can write a set of kinds as {Vpn, Wifi}.
constexpr ConnectivityKind None = ConnectivityKind::None;
constexpr ConnectivityKind Wifi = ConnectivityKind::Wifi;
constexpr ConnectivityKind Ethernet = ConnectivityKind::Ethernet;
constexpr ConnectivityKind Mobile = ConnectivityKind::Mobile;
constexpr ConnectivityKind Vpn = ConnectivityKind::Vpn;
constexpr ConnectivityKind Bluetooth = ConnectivityKind::Bluetooth;

// Both paths serve twice: to script an answer and to count the requests. One constant for each
// keeps the two uses in step, since a count on a misspelt path would just stay 0.
const QString kPushToken = QStringLiteral("/api/mobile/push-token");
const QString kTelemetry = QStringLiteral("/api/reports/quality/client-telemetry");

} // namespace

// The tests drive the network by hand through the fixture: `connectivity->current` is what the
// platform answers when asked, and `connectivity->change()` reports a later change. What the
// controller then does is read from its getters, from the request counts of the fake service and
// from the number of times the scripted SIP agent was started.
class TestControllerNetwork : public QObject {
    Q_OBJECT
private:
    // One fixture object lives as long as the test class. QtTest runs init() and cleanup() around
    // each data row as well, so a row starts from a newly set up controller and its counts are not
    // carried over.
    ControllerFixture f;

    // Signs in with a softphone the scripted agent reports registered and connected.
    void signInRegistered()
    {
        // The credentials and the push answer are scripted before signIn(), because signing in is
        // what sets off the requests for them.
        Json sip = Json{{"password", "sip-secret"}, {"domain", "pbx.sample.test"}};
        f.service->on("GET", QStringLiteral("/api/mobile/me/sip-credentials"),
                      Reply::json(Json{{"sip", sip}, {"wss_urls", Json::array({"wss://pbx.sample.test/sip-ws"})}}));
        f.service->on("POST", kPushToken, Reply::json(Json{{"ok", true}}));
        f.signIn(makeJwt(3600));
        f.settleRefreshReads();
        // The agent is started asynchronously after the credentials arrive. The registration can
        // be reported only once that start has happened, hence the wait before the next step.
        QTRY_COMPARE(f.sipUa->starts.size(), 1);
        f.reportSipRegistered();
        QTRY_COMPARE(f.controller->sipStatus(), SipRegStatus::registered);
        // Being registered registers the push device: that request is not a hand-off's.
        QTRY_COMPARE(f.service->countOf("POST", kPushToken), 1);
    }

    // Starts the monitor with the platform's present answer. With `std::nullopt`, meaning the
    // platform cannot tell, it returns at once and connectivity stays unknown; with a value it
    // waits until the controller has recorded it, so that a later change() counts as a change and
    // not as the first answer.
    void startMonitor(const std::optional<Kinds>& now)
    {
        // Set before the monitor starts, because starting asks for the current state once.
        f.connectivity->current = now;
        f.controller->_startNetworkSwitchMonitor();
        if (now)
            QTRY_VERIFY(f.controller->connectivityKnown());
    }

    // Puts a call into the controller's call state directly, with no SIP session behind it. That
    // is enough for the telemetry, which takes the call's id from there.
    void placeCall()
    {
        ActiveSoftphoneCall c;
        c.callUuid = QStringLiteral("sip_1700000000000");
        c.label = QStringLiteral("Front desk");
        c.number = QStringLiteral("1001");
        f.controller->call()->setActiveCall(c);
    }

private Q_SLOTS:
    void init()
    {
        f.setUp(this);
        Timing::set(Delay::SipConnectGuard, 0ms); // a forced hand-off right after sign-in registers anew
        Timing::set(Delay::QualityTelemetry, 20s); // the window is counted on the controller's clock
    }
    void cleanup() { f.tearDown(); }

    // The rows pin an order of precedence that does not depend on the order of the list: {Vpn,
    // Wifi} reads "Wi-Fi" and {Mobile, Ethernet} reads "Ethernet".
    void describeConnectivity_data()
    {
        QTest::addColumn<Kinds>("kinds");
        QTest::addColumn<QString>("label");
        QTest::newRow("empty") << Kinds{} << "Offline";
        QTest::newRow("only none") << Kinds{None, None} << "Offline";
        QTest::newRow("wi-fi and a vpn") << Kinds{Vpn, Wifi} << "Wi-Fi";
        QTest::newRow("ethernet before cellular") << Kinds{Mobile, Ethernet} << "Ethernet";
        QTest::newRow("cellular") << Kinds{Mobile} << "Cellular";
        QTest::newRow("vpn alone") << Kinds{Vpn} << "VPN";
        // A kind that has no name of its own still means a connection, so the label falls back to
        // "Online" and not to "Offline".
        QTest::newRow("a kind without a label") << Kinds{Bluetooth} << "Online";
        // `None` counts as offline only when nothing else is in the list.
        QTest::newRow("none beside a connection") << Kinds{None, Mobile} << "Cellular";
    }
    void describeConnectivity()
    {
        QFETCH(Kinds, kinds);
        QFETCH(QString, label);
        QCOMPARE(QuorvexController::_describeConnectivity(kinds), label);
    }

    // What Qt's network information reports, in the kinds above.
    void networkInformationKinds_data()
    {
        using R = QNetworkInformation::Reachability;
        using M = QNetworkInformation::TransportMedium;
        QTest::addColumn<R>("reachability");
        QTest::addColumn<M>("medium");
        QTest::addColumn<std::optional<Kinds>>("kinds");
        // Unknown reachability gives no list at all, even with a medium named. An empty optional
        // is "cannot tell", which the controller treats differently from the list {None},
        // "offline".
        QTest::newRow("unknown tells nothing") << R::Unknown << M::WiFi << std::optional<Kinds>();
        // Reachability outweighs the medium: a disconnected Ethernet port is offline.
        QTest::newRow("disconnected") << R::Disconnected << M::Ethernet << std::optional<Kinds>(Kinds{None});
        QTest::newRow("online over wi-fi") << R::Online << M::WiFi << std::optional<Kinds>(Kinds{Wifi});
        QTest::newRow("site over ethernet") << R::Site << M::Ethernet << std::optional<Kinds>(Kinds{Ethernet});
        QTest::newRow("local over cellular") << R::Local << M::Cellular << std::optional<Kinds>(Kinds{Mobile});
        // A backend that cannot name the medium still reports a connection, so the result is
        // `Other` and not `None`; otherwise such a platform would look offline for good.
        QTest::newRow("a backend without the medium") << R::Online << M::Unknown << std::optional<Kinds>(Kinds{ConnectivityKind::Other});
    }
    void networkInformationKinds()
    {
        QFETCH(QNetworkInformation::Reachability, reachability);
        QFETCH(QNetworkInformation::TransportMedium, medium);
        QFETCH(std::optional<Kinds>, kinds);
        QCOMPARE(NetworkInformationMonitor::kindsFor(reachability, medium), kinds);
    }

    // Walks from "cannot tell" to a first answer and on to a real change. A hand-off needs an
    // earlier known state to move away from, so the first answer sets the label without leaving
    // one pending.
    void firstAnswerOnlyRecords()
    {
        signInRegistered();
        // "Online" is also the label while nothing is known yet, so this text alone does not prove
        // that a network was detected; connectivityKnown() tells the two apart.
        QCOMPARE(f.controller->connectivityLabel(), QStringLiteral("Online"));
        QSignalSpy network(f.controller, &QuorvexController::networkChanged);
        startMonitor(std::nullopt); // the platform cannot tell at first
        // Starting the monitor asked the platform once, even though the answer was empty.
        QCOMPARE(f.connectivity->checks, 1);
        QVERIFY(!f.controller->connectivityKnown());
        QCOMPARE(f.controller->connectivityLabel(), QStringLiteral("Online"));

        f.connectivity->change({Mobile});
        QCOMPARE(f.controller->connectivityLabel(), QStringLiteral("Cellular"));
        QVERIFY(f.controller->connectivityKnown());
        // From unknown to cellular there is nothing to hand over from, although the label did
        // change and was notified.
        QVERIFY(!f.controller->handoffPending());
        QCOMPARE(network.size(), 1);

        // Restarting replaces the subscription: one change is one report.
        startMonitor(Kinds{Mobile});
        // Drops whatever the restart itself emitted, so the count below covers the one change to
        // Wi-Fi.
        network.clear();
        f.connectivity->change({Wifi});
        QCOMPARE(network.size(), 1);
        // Cellular was recorded by now, so moving to Wi-Fi is a true change and leaves a hand-off
        // waiting for its debounce.
        QVERIFY(f.controller->handoffPending());
    }

    // `before` is the state recorded first, `changes` are delivered back to back, and `forced`
    // tells whether the SIP agent must be started again. Forcing depends on the step into the
    // final network, not on any offline moment along the way.
    void handoff_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<Kinds>("before");
        QTest::addColumn<QList<Kinds>>("changes");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("handoffs");
        QTest::addColumn<bool>("forced");
        QTest::newRow("wi-fi to cellular") << true << Kinds{Wifi} << QList<Kinds>{{Mobile}} << "Cellular" << 1 << false;
        QTest::newRow("offline to wi-fi forces") << true << Kinds{None} << QList<Kinds>{{Wifi}} << "Wi-Fi" << 1 << true;
        // The last step goes from {None} to {Ethernet}, offline to online, so the single hand-off
        // is forced.
        QTest::newRow("three quick changes: the last one's")
            << true << Kinds{Wifi} << QList<Kinds>{{Mobile}, {None}, {Ethernet}} << "Ethernet" << 1 << true;
        // The offline moment comes first here: the last step goes from {Mobile} to {Ethernet},
        // both online, so the one hand-off leaves the registration alone.
        QTest::newRow("quick changes ending online: not forced")
            << true << Kinds{Wifi} << QList<Kinds>{{None}, {Mobile}, {Ethernet}} << "Ethernet" << 1 << false;
        QTest::newRow("to offline") << true << Kinds{Wifi} << QList<Kinds>{{None}} << "Offline" << 0 << false;
        // Adding a VPN beside Wi-Fi leaves the label at "Wi-Fi", and a change that keeps the label
        // makes no hand-off.
        QTest::newRow("the same label") << true << Kinds{Wifi} << QList<Kinds>{{Wifi, Vpn}} << "Wi-Fi" << 0 << false;
        // Signed out, the label still follows the network, but there is no session to hand over.
        QTest::newRow("signed out") << false << Kinds{Wifi} << QList<Kinds>{{Mobile}} << "Cellular" << 0 << false;
    }
    void handoff()
    {
        QFETCH(bool, signedIn);
        QFETCH(Kinds, before);
        QFETCH(QList<Kinds>, changes);
        QFETCH(QString, label);
        QFETCH(int, handoffs);
        QFETCH(bool, forced);
        if (signedIn)
            signInRegistered();
        startMonitor(before);
        // The three baselines are taken after sign-in and after the monitor's start, so requests
        // and starts made by those are not mistaken for the hand-off's.
        const int health = f.service->countOf("GET", QStringLiteral("/api/health"));
        const int pushes = f.service->countOf("POST", kPushToken);
        const qsizetype starts = signedIn ? f.sipUa->starts.size() : 0;

        // Nothing in the loop waits, so the debounce timer gets no chance to fire between two
        // changes and they fold into one hand-off.
        for (const Kinds& kinds : changes)
            f.connectivity->change(kinds);
        QCOMPARE(f.controller->connectivityLabel(), label);
        // Read straight after the last change, while the debounce is still running; a finished
        // hand-off would already have cleared the flag.
        QCOMPARE(f.controller->handoffPending(), handoffs > 0);
        if (handoffs == 0) {
            QCOMPARE(f.service->countOf("GET", QStringLiteral("/api/health")), health);
            return;
        }
        // The push device registers last: then the hand-off has run to its end.
        QTRY_COMPARE(f.service->countOf("POST", kPushToken), pushes + 1);
        QVERIFY(!f.controller->handoffPending());
        QCOMPARE(f.service->countOf("GET", QStringLiteral("/api/health")), health + 1);
        // A forced hand-off starts the agent once more. An unforced one checks the health and
        // registers the push device, but keeps the registration it has.
        QCOMPARE(f.sipUa->starts.size(), starts + (forced ? 1 : 0));
    }

    // A hand-off already running is not cut short by the next change, which makes its own.
    void handoffRunsToItsEnd()
    {
        signInRegistered();
        startMonitor(Kinds{Wifi});
        // A held answer stops the hand-off in the middle, at its health check, until releaseHeld()
        // lets it go on.
        f.service->on("GET", QStringLiteral("/api/health"), Reply::held(Reply::json(Json{{"status", "ok"}})));
        const int pushes = f.service->countOf("POST", kPushToken);
        f.connectivity->change({Mobile});
        QTRY_COMPARE(f.service->heldCount(), 1); // the first hand-off waits for the health check
        // This change arrives while the first hand-off is waiting and may neither cancel it nor be
        // swallowed by it.
        f.connectivity->change({Wifi});
        // A second held request shows that the new hand-off began its own health check without the
        // first one having ended.
        QTRY_COMPARE(f.service->heldCount(), 2);
        f.service->releaseHeld();
        // Two more push registrations, one from each hand-off: both ran through to their last
        // step.
        QTRY_COMPARE(f.service->countOf("POST", kPushToken), pushes + 2);
    }

    // Poor samples every 2 seconds of a call: the first goes, then the first poor one 20
    // whole seconds later; 19.9 seconds count as 19.
    void telemetryWindow()
    {
        signInRegistered();
        placeCall();
        f.service->on("POST", kTelemetry, Reply::json(Json{{"ok", true}, {"recommend_turn_relay", false}}));
        // `f.now` is the controller's clock in this test, so 20 seconds pass without waiting for
        // them.
        const QDateTime start = f.now;
        // Sets the clock to an offset from the start, not from the previous call, lets the report
        // finish, and returns the number of telemetry requests made so far.
        const auto report = [&](qint64 ms, const CallQualitySample& s) {
            f.now = start.addMSecs(ms);
            QCoro::waitFor(f.controller->_maybeReportCallQualityTelemetry(s));
            return f.service->countOf("POST", kTelemetry);
        };
        // A MOS of 3.4 with no loss and 10 ms of jitter is poor by its MOS alone. With no earlier
        // report there is no window yet, so it goes out at once.
        QCOMPARE(report(0, qualitySample(3.4, 0, 10)), 1);
        QCOMPARE(f.controller->lastTelemetryAt(), std::optional<QDateTime>(start));
        // Nine samples, from 2 to 18 seconds: each is poor, and none adds a request while the
        // window is closed.
        for (qint64 ms = 2000; ms < 20000; ms += 2000)
            QCOMPARE(report(ms, qualitySample(3.4, 0, 10)), 1);
        QCOMPARE(report(19900, qualitySample(3.4, 0, 10)), 1); // truncated to 19 s
        // At 20.0 seconds the window is open, but a good sample neither reports nor uses the
        // window up, so the poor one 100 ms later still goes.
        QCOMPARE(report(20000, qualitySample(4.3, 0, 10)), 1); // a good sample is never reported
        QCOMPARE(report(20100, qualitySample(3.4, 0, 10)), 2);
        // The new window counts from the sample that was sent at 20.1 seconds, not from the moment
        // the old one ran out.
        QCOMPARE(f.controller->lastTelemetryAt(), std::optional<QDateTime>(start.addMSecs(20100)));

        // Comparing the dumped text also pins the order of the keys and the numbers' form: the
        // whole values 0 and 10 go out as 0.0 and 10.0.
        const Json body = f.service->requestsTo("POST", kTelemetry).last().json();
        QCOMPARE(QString::fromStdString(body.dump()),
                 QStringLiteral(R"({"call_uuid":"sip_1700000000000","mos":3.4,"loss_pct":0.0,"jitter_ms":10.0,"source":"quorvex_mobile"})"));
        QCOMPARE(f.service->requestsTo("POST", kTelemetry).last().header("Authorization").left(7), QByteArray("Bearer "));
    }

    // Any one measure is enough. The rows sit on the bounds: loss counts from 3.0 and jitter from
    // 30.0 inclusive, while MOS counts only below 3.5.
    void telemetryReportsPoorSamplesOnly_data()
    {
        QTest::addColumn<double>("mos");
        QTest::addColumn<double>("loss");
        QTest::addColumn<double>("jitter");
        QTest::addColumn<bool>("reported");
        QTest::newRow("good on every count") << 4.2 << 2.9 << 29.9 << false;
        QTest::newRow("loss of 3 %") << 4.2 << 3.0 << 29.9 << true;
        QTest::newRow("jitter of 30 ms") << 4.2 << 0.0 << 30.0 << true;
        QTest::newRow("mos 3.49") << 3.49 << 0.0 << 0.0 << true;
        QTest::newRow("mos 3.5") << 3.5 << 0.0 << 0.0 << false;
        // NaN compares false with every number, so a MOS that could not be computed does not count
        // as a poor one.
        QTest::newRow("mos not a number") << std::nan("") << 0.0 << 0.0 << false;
    }
    void telemetryReportsPoorSamplesOnly()
    {
        QFETCH(double, mos);
        QFETCH(double, loss);
        QFETCH(double, jitter);
        QFETCH(bool, reported);
        signInRegistered();
        placeCall();
        f.service->on("POST", kTelemetry, Reply::json(Json{{"ok", true}}));
        QCoro::waitFor(f.controller->_maybeReportCallQualityTelemetry(qualitySample(mos, loss, jitter)));
        QCOMPARE(f.service->countOf("POST", kTelemetry), reported ? 1 : 0);
    }

    // The sample is poor on all three measures, so what holds it back is first the absent user,
    // with a call in place, and then the absent call, with a user signed in.
    void telemetryNeedsAUserAndACall()
    {
        f.service->on("POST", kTelemetry, Reply::json(Json{{"ok", true}}));
        placeCall();
        QCoro::waitFor(f.controller->_maybeReportCallQualityTelemetry(qualitySample(2.0, 10, 50)));
        signInRegistered();
        f.controller->call()->setActiveCall(std::nullopt);
        QCoro::waitFor(f.controller->_maybeReportCallQualityTelemetry(qualitySample(2.0, 10, 50)));
        QCOMPARE(f.service->countOf("POST", kTelemetry), 0);
        // A skipped sample leaves no time behind. Otherwise it would close the 20-second window
        // for the first sample that could be sent.
        QVERIFY(!f.controller->lastTelemetryAt());
    }

    void relayNotice_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("recommend");
        QTest::addColumn<bool>("relayOnly");
        QTest::addColumn<QString>("notice");
        // The sample below has a MOS of 2.66, which the notice shows rounded to one decimal as
        // 2.7.
        const QString dipped = QStringLiteral("Network quality dipped (MOS 2.7). Enable TURN Relay Mode for clearer audio.");
        QTest::newRow("recommended") << 200 << true << false << dipped;
        QTest::newRow("not recommended") << 200 << false << false << QString();
        QTest::newRow("relay already on") << 200 << true << true << QString();
        QTest::newRow("a failed answer") << 503 << true << false << QString();
    }
    void relayNotice()
    {
        QFETCH(int, status);
        QFETCH(bool, recommend);
        QFETCH(bool, relayOnly);
        QFETCH(QString, notice);
        signInRegistered();
        if (relayOnly) {
            SoftphoneSettings settings = f.controller->softphoneSettings();
            settings.turnRelayOnly = true;
            QCoro::waitFor(f.controller->updateSoftphoneSettings(settings));
        }
        // Taken after the settings were updated, so a row that expects no notice compares with the
        // state just before the report and does not assume it to be empty.
        const std::optional<QString> before = f.controller->turnRelayNotice();
        placeCall();
        f.service->on("POST", kTelemetry, Reply::json(status, Json{{"ok", status == 200}, {"recommend_turn_relay", recommend}}));
        QCoro::waitFor(f.controller->_maybeReportCallQualityTelemetry(qualitySample(2.66, 1, 10)));
        QCOMPARE(f.service->countOf("POST", kTelemetry), 1);
        if (notice.isEmpty())
            QCOMPARE(f.controller->turnRelayNotice(), before);
        else
            QCOMPARE(f.controller->turnRelayNotice(), std::optional<QString>(notice));
        QVERIFY(f.controller->lastTelemetryAt()); // a failure waits its 20 seconds all the same
    }

    void networkWarning_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("connecting");
        QTest::addColumn<std::optional<CallQualitySample>>("quality");
        QTest::addColumn<bool>("healthy");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<int>("bars");
        const QString slowDetail = QStringLiteral("High latency detected — audio buffering or jitter may occur.");
        // A typed empty value: a data row stores what it is given under its static type, and that
        // must match the column's type, which a bare `std::nullopt` would not.
        const std::optional<CallQualitySample> none;
        // Offline outranks registering: both hold here, and the offline text is the one shown.
        QTest::newRow("offline while registering")
            << true << true << none << true << "offline" << "No Internet Connection"
            << "Waiting for a network connection to restore SIP audio." << 1;
        // Registering outranks the sample, which would be slow by its loss of 9 % and its round
        // trip of 400 ms.
        QTest::newRow("registering") << false << true << std::optional(qualitySample(2.0, 9, 50, 400)) << true << "reconnecting"
                                     << "Reconnecting SIP Audio..." << "Registering Ext 1002..." << 2;
        // The bound on the round trip is exclusive: 180 ms still reads as a good connection, 181
        // ms in the next row does not.
        QTest::newRow("rtt 180 ms is not slow") << false << false << std::optional(qualitySample(4.3, 0, 5, 180)) << true << "ok"
                                                << "HD Voice Ready" << "Low latency connection" << 4;
        QTest::newRow("rtt 181 ms") << false << false << std::optional(qualitySample(4.3, 0, 5, 181)) << true << "slow"
                                    << "Slow Network (181ms • 0.0% loss)" << slowDetail << 2;
        QTest::newRow("rtt rounds half away from zero")
            << false << false << std::optional(qualitySample(4.3, 0, 5, 200.5)) << true << "slow"
            << "Slow Network (201ms • 0.0% loss)" << slowDetail << 2;
        QTest::newRow("loss 2.5 %") << false << false << std::optional(qualitySample(4.3, 2.5, 5, 40)) << true << "slow"
                                    << "Slow Network (40ms • 2.5% loss)" << slowDetail << 2;
        // With the jitter not counted as slow, the failed health check decides, which is why this
        // row is unhealthy: its title differs from the slow one while the level is the same.
        QTest::newRow("jitter 30 ms is not slow") << false << false << std::optional(qualitySample(4.3, 0, 30, 40)) << false
                                                  << "slow" << "Weak Gateway Connection"
                                                  << "PBX health check delayed — retrying in background." << 2;
        QTest::newRow("mos 2.9: one bar") << false << false << std::optional(qualitySample(2.9, 12.3, 5, 40)) << true << "slow"
                                          << "Slow Network (40ms • 12.3% loss)" << slowDetail << 1;
        // A round trip that is not a number prints as "--". The MOS of 3.55 comes with a slow
        // level here although it lies above the telemetry's bound of 3.5.
        QTest::newRow("no rtt yet") << false << false << std::optional(qualitySample(3.55, 0, 5, std::nan(""))) << true << "slow"
                                    << "Slow Network (--ms • 0.0% loss)" << slowDetail << 2;
        QTest::newRow("healthy without a sample") << false << false << none << true << "ok" << "HD Voice Ready"
                                                  << "Low latency connection" << 4;
        QTest::newRow("unhealthy without a sample") << false << false << none << false << "slow" << "Weak Gateway Connection"
                                                    << "PBX health check delayed — retrying in background." << 2;
    }
    void networkWarning()
    {
        QFETCH(bool, offline);
        QFETCH(bool, connecting);
        QFETCH(std::optional<CallQualitySample>, quality);
        QFETCH(bool, healthy);
        QFETCH(QString, level);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        QFETCH(int, bars);
        startMonitor(Kinds{offline ? None : Wifi});
        // Scripted before the check below, which is what makes the controller remember the gateway
        // as healthy or not.
        if (!healthy)
            f.service->on("GET", QStringLiteral("/api/health"), Reply::json(503, Json{{"status", "down"}}));
        QCOMPARE(QCoro::waitFor(f.controller->checkGatewayHealth()), healthy);
        // The snapshot and the spy come after the network and health steps, so what they see is
        // due to the registration and the sample alone.
        const NetworkWarningState before = f.controller->networkWarning();
        QSignalSpy network(f.controller, &QuorvexController::networkChanged);
        if (connecting) {
            // This leaves the agent registering, with no answer reported; the extension 1002 is
            // the one the "Registering Ext 1002..." text names.
            f.startSipRegistration(QStringLiteral("1002"));
        }
        f.controller->call()->setCallQualitySample(quality);
        const NetworkWarningState warning = f.controller->networkWarning();
        QCOMPARE(warning.level, level);
        QCOMPARE(warning.title, title);
        QCOMPARE(warning.detail, detail);
        QCOMPARE(warning.signalBars, bars);
        // Its inputs belong to other areas: it notifies when the computed value moves.
        QCOMPARE(!network.isEmpty(), warning != before);
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output is included right
// below; without that the meta-object would not link.
QUORVEX_TEST_MAIN(TestControllerNetwork)
#include "tst_controller_network.moc"
