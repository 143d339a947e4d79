// The action helper every screen state runs its requests through: the busy flag, the
// refusal while busy, the newest of overlapping requests winning, answers that land after
// the screen went or after their dialog closed, and the controller's one-shot error taken
// once by the screen that shows it.

#include "controller/controller_fixture.h"
#include "screens/screen_state.h"
#include "support/test_main.h"

#include <coroutine>
#include <vector>
#include <QSignalSpy>

#include <memory>

using namespace quorvex;
using namespace quorvex::testing;

namespace {

// Answers the runs that wait on it when the test opens it, there and then: what the
// helper does with an answer is done when `open` returns.
class Gate {
public:
    // What a run awaits (the awaiter may be copied on its way to `co_await`).
    struct Wait {
        Gate* gate;
        bool await_ready() const { return false; }
        void await_suspend(std::coroutine_handle<> waiting) const { gate->m_waiting.push_back(waiting); }
        int await_resume() const { return gate->m_value; }
    };
    Wait answer() { return Wait{this}; }
    void open(int value)
    {
        m_value = value;
        for (std::coroutine_handle<> waiting : std::exchange(m_waiting, {}))
            waiting.resume();
    }

private:
    std::vector<std::coroutine_handle<>> m_waiting;
    int m_value = 0;
};

// A screen state with one action of each kind.
class ProbeState : public ScreenState {
public:
    ScreenAction refusing{this};
    ScreenAction newest{this, {.overlap = ScreenAction::Overlap::NewestWins}};
    ScreenAction each{this, {.overlap = ScreenAction::Overlap::Each}};
    ScreenAction showing{this, {.showsError = true}};
    QList<int> applied;

    // Starts `action` with a run that answers what `gate` opens with.
    bool start(ScreenAction& action, Gate* gate)
    {
        return action.run(
            [gate](QuorvexController&) -> QCoro::Task<int> {
                const Gate::Wait wait = gate->answer();
                const int value = co_await wait;
                co_return value;
            },
            [this](int value) { applied.append(value); });
    }
};

const QString kActionFeatures = QStringLiteral("/api/extensions/ext_1002/features");

} // namespace

class TestScreenAction : public QObject {
    Q_OBJECT

    ControllerFixture f;
    std::unique_ptr<ProbeState> state;
    std::unique_ptr<Gate> first;
    std::unique_ptr<Gate> second;

private Q_SLOTS:
    void init()
    {
        f.setUp(this);
        state = std::make_unique<ProbeState>();
        state->setController(f.controller);
        first = std::make_unique<Gate>();
        second = std::make_unique<Gate>();
    }
    void cleanup()
    {
        state.reset();
        // Runs a test left waiting end with their screen gone, so no frame outlives the test.
        first->open(0);
        second->open(0);
        f.tearDown();
    }

    // Busy from the start to the answer, with `changed` at both ends; a second start
    // while busy is refused and sends nothing.
    void busyWhileTheAnswerIsOut()
    {
        QSignalSpy changed(state.get(), &ScreenState::changed);
        QVERIFY(!state->refusing.busy());
        QVERIFY(state->start(state->refusing, first.get()));
        QVERIFY(state->refusing.busy());
        QCOMPARE(changed.size(), 1);
        QVERIFY(!state->start(state->refusing, second.get()));
        first->open(7);
        QVERIFY(!state->refusing.busy());
        QCOMPARE(state->applied, QList<int>{7});
        QCOMPARE(changed.size(), 2);
        // Free again.
        QVERIFY(state->start(state->refusing, second.get()));
        second->open(8);
        QCOMPARE(state->applied, (QList<int>{7, 8}));
    }

    // Without a controller nothing starts.
    void nothingWithoutAController()
    {
        ProbeState alone;
        QVERIFY(!alone.start(alone.refusing, first.get()));
        QVERIFY(!alone.refusing.busy());
    }

    // Two requests out, in both answer orders: only the newest is applied, and the action
    // is busy while either is out.
    void newestWins_data()
    {
        QTest::addColumn<bool>("olderAnswersFirst");
        QTest::newRow("older answers first") << true;
        QTest::newRow("older answers last") << false;
    }
    void newestWins()
    {
        QFETCH(bool, olderAnswersFirst);
        QVERIFY(state->start(state->newest, first.get()));
        QVERIFY(state->start(state->newest, second.get()));
        if (olderAnswersFirst) {
            first->open(1);
            QVERIFY(state->newest.busy());
            QVERIFY(state->applied.isEmpty());
            second->open(2);
        } else {
            second->open(2);
            QCOMPARE(state->applied, QList<int>{2});
            QVERIFY(state->newest.busy());
            first->open(1);
        }
        QCOMPARE(state->applied, QList<int>{2});
        QVERIFY(!state->newest.busy());
    }

    // Every request applies its own answer; busy while any is out.
    void eachAppliesItsOwn()
    {
        QVERIFY(state->start(state->each, first.get()));
        QVERIFY(state->start(state->each, second.get()));
        second->open(2);
        QVERIFY(state->each.busy());
        first->open(1);
        QVERIFY(!state->each.busy());
        QCOMPARE(state->applied, (QList<int>{2, 1}));
    }

    // The dialog of the request closed: its answer is dropped, the action is free at once,
    // and a new request's answer still counts.
    void droppedRunsAnswerNothing()
    {
        QVERIFY(state->start(state->refusing, first.get()));
        state->refusing.drop();
        QVERIFY(!state->refusing.busy());
        QVERIFY(state->start(state->refusing, second.get()));
        first->open(1);
        QVERIFY(state->refusing.busy());
        second->open(2);
        QCOMPARE(state->applied, QList<int>{2});
    }

    // The screen went before the answer: nothing of it is touched (a sanitizer build sees
    // any use of the freed state), for a run of each kind.
    void lateAnswerAfterTheScreenWent()
    {
        QList<int> applied;
        auto* gone = new ProbeState;
        gone->setController(f.controller);
        for (ScreenAction* action : {&gone->refusing, &gone->newest, &gone->each, &gone->showing})
            QVERIFY(action->run(
                [gate = first.get()](QuorvexController&) -> QCoro::Task<int> {
                    const Gate::Wait wait = gate->answer();
                const int value = co_await wait;
                    co_return value;
                },
                [&applied](int value) { applied.append(value); }));
        delete gone;
        first->open(5);
        QVERIFY(applied.isEmpty());
    }

    // A screen that shows the failure itself takes the controller's one-shot error with the
    // answer, so the shell has nothing left to show; one that went leaves it to the shell.
    void errorTakenOnce_data()
    {
        QTest::addColumn<bool>("screenStays");
        QTest::newRow("the screen shows it") << true;
        QTest::newRow("the screen went") << false;
    }
    void errorTakenOnce()
    {
        QFETCH(bool, screenStays);
        f.service->on("GET", QStringLiteral("/api/extensions"),
                      Reply::json(Json::array({Json{{"id", "ext_1002"}, {"extension_number", "1002"}, {"dnd_enabled", false}}})));
        f.service->on("PUT", kActionFeatures, Reply::held(Reply::json(500, Json{{"error", "Feature service unavailable"}})));
        f.signIn(makeJwt(3600));
        f.settleRefreshReads();
        f.controller->takeLastActionError(); // whatever sign-in left

        QList<bool> answers;
        QVERIFY(state->showing.run([](QuorvexController& c) { return c.updateMyExtensionFeatures(true, {}); },
                                   [&answers](bool saved) { answers.append(saved); }));
        QTRY_COMPARE(f.service->heldCount(), 1);
        if (!screenStays)
            state.reset();
        f.service->releaseHeld();
        if (screenStays) {
            QTRY_COMPARE(answers, QList<bool>{false});
            QVERIFY(!state->showing.error().isEmpty());
            QVERIFY(!f.controller->lastActionError());
            // A new run starts without the old text.
            QVERIFY(state->start(state->showing, first.get()));
            QVERIFY(state->showing.error().isEmpty());
        } else {
            QTRY_VERIFY(f.controller->lastActionError().has_value());
            QVERIFY(answers.isEmpty());
        }
    }
};

QUORVEX_TEST_MAIN(TestScreenAction)
#include "tst_screen_action.moc"
