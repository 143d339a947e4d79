// The realtime socket's connection and the staff-chat unread count.

#include "controller/controller_fixture.h"
#include "support/test_main.h"

#include <QSignalSpy>

using namespace quorvex;
using namespace quorvex::testing;

class TestControllerRealtime : public QObject {
    Q_OBJECT
private:
    ControllerFixture f;

private Q_SLOTS:
    void init() { f.setUp(this); }
    void cleanup() { f.tearDown(); }

    void socketConnectionPublishesReconnected()
    {
        QSignalSpy events(f.controller, &QuorvexController::teamEvents);
        f.service->on("GET", QStringLiteral("/api/team/unread"), Reply::json(Json{{"unread_total", "7"}}));
        f.signIn(makeJwt(3600));
        QTRY_COMPARE(events.size(), 1);
        const QVariantMap event = events.first().first().toMap();
        QCOMPARE(event.value(QStringLiteral("event")).toString(), QStringLiteral("team:reconnected"));
        QCOMPARE(event.value(QStringLiteral("data")).toMap(), QVariantMap());
        QTRY_COMPARE(f.controller->teamUnreadTotal(), 7);
        f.service->dropWebSockets();
        QTRY_VERIFY(!f.controller->realtimeConnected());
        QTest::qWait(30);
        QCOMPARE(events.size(), 1);
    }
};

QUORVEX_TEST_MAIN(TestControllerRealtime)
#include "tst_controller_realtime.moc"
