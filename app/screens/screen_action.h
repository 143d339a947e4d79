#pragma once

// One asynchronous action of a screen's state object (UI thread): the busy flag, the
// numbering of overlapping requests, the guard that drops an answer arriving after the
// screen went, and the controller's one-shot error taken as the answer lands. A state
// holds one per action as a member (`ScreenAction m_save{this};`) and starts it with
//
//     m_save.run([admin = admin(), draft] { return admin->saveThing(draft); },
//                [this](std::optional<QString> error) { m_error = error.value_or(QString()); });
//
// The first callable starts the operation and returns its task; it may also be a coroutine
// of several steps (it lives as long as the run). It takes no argument, capturing the area
// object it calls, or takes the controller (`QuorvexController& c`) for the root's own
// operations, in a state that includes the controller's header anyway. The second applies the
// answer, only while the screen is still there, and the state's `changed` follows it.
// Neither may be a temporary bound in a `co_await` (the g++ 12 rules): `run` awaits for
// its caller, which does not await at all.

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <type_traits>
#include <utility>

namespace quorvex {

class QuorvexController;
class ScreenState;

class ScreenAction {
public:
    // What a start does while an earlier run has not answered.
    enum class Overlap {
        // Nothing: the action is busy (a save, a sign-in, a delete).
        Refuse,
        // It starts; only the newest run's answer is applied, older ones are dropped (a
        // refresh pressed again, a question asked again before the answer). Busy while any
        // run is out.
        NewestWins,
        // It starts; every run applies its own answer (writes to different records).
        Each,
    };
    struct Rules {
        Overlap overlap = Overlap::Refuse;
        // The screen shows the operation's failure itself: the controller's one-shot
        // `lastActionError` is taken as the answer lands (`error()`), so the shell does not
        // show it a second time. A screen gone by then leaves it to the shell.
        bool showsError = false;
    };

    // `owner` is the state object this action is a member of.
    explicit ScreenAction(ScreenState* owner);
    ScreenAction(ScreenState* owner, Rules rules);
    ScreenAction(const ScreenAction&) = delete;
    ScreenAction& operator=(const ScreenAction&) = delete;

    // A run has not answered yet.
    bool busy() const { return m_running > 0; }
    // The controller's error taken with the last applied answer (`Rules::showsError`);
    // cleared when a run starts.
    QString error() const { return m_error; }
    // Forgets the runs in flight (their dialog closed): their answers will be dropped, and
    // the action is no longer busy.
    void drop();

    // Starts the operation unless the screen has no controller or the action refuses
    // (`Overlap::Refuse` while busy); false when it did not start.
    template <typename Operation, typename Apply>
    bool run(Operation operation, Apply apply)
    {
        QuorvexController* controller = beginRun();
        if (!controller)
            return false;
        settle(this, QPointer<QObject>(m_owner), m_latest, controller, std::move(operation), std::move(apply));
        return true;
    }

private:
    template <typename Operation, typename Apply>
    static QCoro::Task<void> settle(ScreenAction* self, QPointer<QObject> owner, quint64 request,
                                     QuorvexController* controller, Operation operation, Apply apply)
    {
        // Made here, not by the caller: a coroutine operation's captures live in this frame.
        auto task = start(operation, *controller);
        using Answer = typename decltype(task)::value_type;
        if constexpr (std::is_void_v<Answer>) {
            co_await task;
            // `self` is a member of `owner`: nothing of it is touched once the screen went.
            if (!owner || !self->endRun(request))
                co_return;
            apply();
        } else {
            Answer answer = co_await task;
            if (!owner || !self->endRun(request))
                co_return;
            apply(std::move(answer));
        }
        // Applying may have closed the screen.
        if (owner)
            self->notify();
    }

    template <typename Operation>
    static auto start(Operation& operation, QuorvexController& controller)
    {
        if constexpr (std::is_invocable_v<Operation&>)
            return operation();
        else
            return operation(controller);
    }

    // The controller when the run may start (busy set, error cleared, `changed`); else null.
    QuorvexController* beginRun();
    // Whether the answer of `request` is applied; counts it down either way.
    bool endRun(quint64 request);
    void notify();

    QObject* m_owner;
    ScreenState* m_state;
    Rules m_rules;
    int m_running = 0;
    quint64 m_latest = 0;    // the newest run's number
    quint64 m_dropBelow = 0; // answers of runs up to this number are dropped
    QString m_error;
};

} // namespace quorvex
