#pragma once

// The one harness for calls through the real SIP server: a Kamailio with the test
// extensions, test phones registered on it, calls between them, and, when a test fails,
// every phone's log and the end of the server's.

#include "support/kamailio_harness.h"
#include "support/sip_test_phone.h"

#include <QTest>

#include <functional>
#include <memory>
#include <vector>

namespace quorvex::testing {

class CallHarness {
public:
    std::unique_ptr<KamailioHarness> server;
    std::vector<std::unique_ptr<TestPhone>> phones;

    CallHarness() = default;
    CallHarness(const CallHarness&) = delete;
    CallHarness& operator=(const CallHarness&) = delete;
    ~CallHarness() { reset(); }

    // Starts the server with these extensions (password "secret-<ext>"), answering STUN too
    // when asked; true once it accepts. In a test: QUORVEX_START_SIP_SERVER(calls.start(...)).
    bool start(const QStringList& extensions, bool stun = false)
    {
        server = std::make_unique<KamailioHarness>(extensions);
        server->setStun(stun);
        return server->start();
    }

    // Adds a phone and starts its registration with the test account, after `adjust` had its
    // say; does not wait for the registrar.
    using AccountChange = std::function<void(SipRegistrationConfig&)>;
    TestPhone* startPhone(std::unique_ptr<TestPhone> phone, const AccountChange& adjust = {})
    {
        phones.push_back(std::move(phone));
        TestPhone* p = phones.back().get();
        SipRegistrationConfig account = testAccount(*server, p->ext);
        if (adjust)
            adjust(account);
        QCoro::waitFor(p->engine->connectAndRegister(account));
        return p;
    }
    TestPhone* startPhone(const QString& ext, std::shared_ptr<sip::CallMediaFactory> media = std::make_shared<FakeCallMediaFactory>(),
                          const AccountChange& adjust = {})
    {
        return startPhone(std::make_unique<TestPhone>(ext, std::move(media)), adjust);
    }
    // How long a phone may take to register: on two loaded cores a connection can be lost
    // and tried again a few times first (each retry after its back-off).
    static constexpr int kRegisterWaitMs = 20000;
    // A phone registered on the server (a warning when the registrar did not take it).
    TestPhone* phone(std::unique_ptr<TestPhone> phone, const AccountChange& adjust = {})
    {
        TestPhone* p = startPhone(std::move(phone), adjust);
        if (!QTest::qWaitFor([p] { return p->engine->isRegistered(); }, kRegisterWaitMs))
            qWarning() << "phone" << p->ext << "did not register";
        return p;
    }
    TestPhone* phone(const QString& ext, std::shared_ptr<sip::CallMediaFactory> media = std::make_shared<FakeCallMediaFactory>(),
                     const AccountChange& adjust = {})
    {
        return phone(std::make_unique<TestPhone>(ext, std::move(media)), adjust);
    }

    // `a` calls `b`, which rings; the call's id once `a` hears the ringing, empty when any
    // step failed.
    static QString ring(TestPhone* a, TestPhone* b)
    {
        if (!QTest::qWaitFor([&] { return a->engine->isRegistered() && b->engine->isRegistered(); }, kRegisterWaitMs))
            return {};
        const QString id = a->call(b->ext);
        if (id.isEmpty() || !QTest::qWaitFor([&] { return a->saw(QStringLiteral("ringing:") + id); }, 8000)
            || !b->rang(id))
            return {};
        return id;
    }

    // `a` calls `b` and `b` answers, as a first or a waiting call; the call's id once both
    // are connected, empty when any step failed.
    static QString connect(TestPhone* a, TestPhone* b, bool video = false)
    {
        if (!QTest::qWaitFor([&] { return a->engine->isRegistered() && b->engine->isRegistered(); }, kRegisterWaitMs))
            return {};
        const QString id = a->call(b->ext, video);
        if (id.isEmpty() || !QTest::qWaitFor([&] { return b->rang(id); }, 8000))
            return {};
        if (b->engine->waitingCall() && b->engine->waitingCall()->id() == id)
            b->engine->answerWaiting(video);
        else
            QCoro::waitFor(b->engine->answerIncoming(video));
        if (!QTest::qWaitFor([&] { return a->saw(QStringLiteral("connected:") + id) && b->saw(QStringLiteral("connected:") + id); }, 8000))
            return {};
        return id;
    }

    // `from` hangs up the call `id` with `other`; true once both ended it normally.
    static bool hangUp(TestPhone* from, TestPhone* other, const QString& id)
    {
        from->engine->hangup();
        const QString ended = QStringLiteral("ended:%1|NORMAL_CLEARING|0").arg(id);
        return QTest::qWaitFor([&] { return from->saw(ended) && other->saw(ended); }, 8000);
    }

    // A failed test gets the phones' logs; every phone unregisters and goes.
    void dropPhones()
    {
        if (QTest::currentTestFailed()) {
            for (const auto& p : phones)
                qWarning().noquote() << "phone" << p->ext << "\n  " << p->log.join(QStringLiteral("\n  "))
                                     << "\n  registration:" << p->reg.join(QStringLiteral(", "));
        }
        for (const auto& p : phones)
            QCoro::waitFor(p->engine->disconnect());
        phones.clear();
    }
    // After each test: the phones go, then the server stops (with its log when the test failed).
    void reset()
    {
        dropPhones();
        server.reset();
    }
};

} // namespace quorvex::testing
