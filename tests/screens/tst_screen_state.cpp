// The screens' base state against the real controller: it follows the areas a state names
// and no others, drops its followers with the controller, and the states that do not read
// live operations sleep through the wallboard's polling.

#include "controller/billing_area.h"
#include "controller/controller_fixture.h"
#include "controller/liveops_area.h"
#include "screens/calling/incoming_call_banner_state.h"
#include "screens/ops/dashboard_tab_state.h"
#include "screens/settings/settings_tab_state.h"
#include "screens/shell/workspace_shell_state.h"
#include "support/test_main.h"

#include <QSignalSpy>

#include <functional>

using namespace quorvex;
using namespace quorvex::testing;

namespace {

// A state that reads billing and the session.
class BillingAndSessionState : public ScreenState {
    Q_OBJECT

public:
    BillingAndSessionState() { follow({ControllerArea::Billing, ControllerArea::Session}); }
};

using StateFactory = std::function<ScreenState*()>;

} // namespace

Q_DECLARE_METATYPE(StateFactory)

class TestScreenState : public QObject {
    Q_OBJECT
private:
    ControllerFixture f;

private Q_SLOTS:
    void init()
    {
        f.setUp(this);
        f.signIn(makeJwt(3600));
        f.settleRefreshReads();
    }
    void cleanup() { f.tearDown(); }

    void followsTheNamedAreasOnly()
    {
        BillingAndSessionState state;
        QSignalSpy changes(&state, &ScreenState::changed);
        state.setController(f.controller);
        QCOMPARE(changes.size(), 1); // the new controller itself
        changes.clear();

        QCoro::waitFor(f.controller->liveOps()->fetchLiveOps());
        f.controller->setThemeMode(QStringLiteral("dark")); // startup
        QCOMPARE(changes.size(), 0);

        f.service->on("GET", QStringLiteral("/api/mobile/rates"), Reply::json(Json{{"rates", Json::array()}}));
        QCoro::waitFor(f.controller->billing()->fetchGlobalRates());
        QCOMPARE(changes.size(), 1);
        f.controller->clearPending2fa(); // session
        QCOMPARE(changes.size(), 2);

        // Without a controller nothing is heard; given again, it is heard once, not twice.
        state.setController(nullptr);
        changes.clear();
        f.controller->clearPending2fa();
        QCOMPARE(changes.size(), 0);
        state.setController(f.controller);
        changes.clear();
        f.controller->clearPending2fa();
        QCOMPARE(changes.size(), 1);
    }

    // The wallboard's five-second poll notifies live operations alone.
    void liveOperationsPollWakesOnlyItsReaders_data()
    {
        QTest::addColumn<StateFactory>("make");
        QTest::newRow("the Me tab") << StateFactory([] { return new SettingsTabState; });
        QTest::newRow("the shell") << StateFactory([] { return new WorkspaceShellState; });
        QTest::newRow("the incoming-call banner") << StateFactory([] { return new IncomingCallBannerState; });
        // Home shows the merged call list, which the live-operations area holds: a poll
        // reaches its list model, which reports no change, and nothing else.
        QTest::newRow("Home") << StateFactory([] { return new DashboardTabState; });
    }
    void liveOperationsPollWakesOnlyItsReaders()
    {
        QFETCH(StateFactory, make);
        std::unique_ptr<ScreenState> state(make());
        state->setController(f.controller);
        QCoreApplication::processEvents();
        QSignalSpy changes(state.get(), &ScreenState::changed);
        for (int poll = 0; poll < 3; ++poll)
            QCoro::waitFor(f.controller->liveOps()->fetchLiveOps());
        QCOMPARE(changes.size(), 0);
    }
};

QUORVEX_TEST_MAIN(TestScreenState)
#include "tst_screen_state.moc"
