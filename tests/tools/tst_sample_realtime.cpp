// The run command's sample tenant as the realtime and directory areas read it: the message
// threads with their read and send routes, the staff-chat unread count, and the agent's
// own call features from the extension list.

#include "controller/admin_area.h"
#include "controller/controller_fixture.h"
#include "sample-service/sample_service.h"
#include "support/test_main.h"

using namespace quorvex;
using namespace quorvex::testing;

class TestSampleRealtime : public QObject {
    Q_OBJECT

    ControllerFixture f;
    sample::SampleState state;

private Q_SLOTS:
    void init()
    {
        f.setUp(this);
        state = sample::SampleState();
        for (const auto& [name, install] : sample::areas())
            install(*f.service, state);
    }
    void cleanup() { f.tearDown(); }

    void agentReadsThreadsAndOwnFeatures()
    {
        const auto error = QCoro::waitFor(f.controller->login(QStringLiteral("agent@sample.quorvex.test"),
                                                               QStringLiteral("sample-agent-1"), true));
        QVERIFY2(!error, qPrintable(error.value_or(QString())));
        QTRY_VERIFY(f.controller->realtimeConnected());
        QTRY_COMPARE(f.controller->messageThreads().size(), 3);
        QCOMPARE(f.controller->unreadMessagesCount(), 3);
        QCOMPARE(f.controller->teamUnreadTotal(), 0);
        QTRY_VERIFY(!f.controller->admin()->extensions().isEmpty());
        QCOMPARE(f.controller->forwardNoAnswer(), QStringLiteral("voicemail"));
        QVERIFY(f.controller->callWaiting());

        const QString id = f.controller->messageThreads().first().id;
        const QList<MessageBubbleItem> messages = QCoro::waitFor(f.controller->fetchThreadMessages(id));
        QVERIFY(!messages.isEmpty());
        QVERIFY(QCoro::waitFor(f.controller->sendMessageToThread(id, QStringLiteral("10:30 works, see you then."))));
        // Reading the thread marked its one unread message read.
        QTRY_COMPARE(f.controller->unreadMessagesCount(), 2);
        const std::optional<QString> suggested = QCoro::waitFor(f.controller->generateAiMessageReply(id));
        QVERIFY(suggested && !suggested->isEmpty());

        QCoro::waitFor(f.controller->toggleDnd());
        QVERIFY(f.controller->dndEnabled());
        QVERIFY(!f.controller->lastActionError());
    }
};

QUORVEX_TEST_MAIN(TestSampleRealtime)
#include "tst_sample_realtime.moc"
