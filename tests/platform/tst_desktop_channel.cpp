// The host's desktop channel handler: "bringToFront" is answered true before any
// window work, brings minimised windows back, and every other method is not implemented.

#include "platform/desktop_channel_handler.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QTest>
#include <QWindow>

using namespace quorvex;

// Sends method calls from an app-side messenger to the desktop channel handler on a linked
// host-side messenger and watches what happens to real windows. Each of the first two tests links
// its own pair and installs the handler before calling; the last relies on the default messengers
// instead. The order matters as much as the result: the reply has to arrive while the window is
// still minimised, and the restoring follows in a later turn of the event loop.
class TestDesktopChannel : public QObject {
    Q_OBJECT

    struct Answer {
        // Kept apart from the bytes because a reply may itself be empty of bytes, which would
        // otherwise look like no reply yet.
        bool received = false;
        std::optional<QByteArray> bytes;
        // Sampled inside the reply callback, the only moment that can show the answer came before
        // the window work.
        bool windowMinimisedAtAnswer = false;
    };

    // Gives queued work a chance to run before a check that nothing happened. Several passes are
    // made because handling one event may post another.
    static void processTurns()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void bringToFrontAnswersFirstThenRestores_data()
    {
        QTest::addColumn<ChannelValue>("arguments");
        QTest::newRow("no arguments") << ChannelValue();
        QTest::newRow("arguments are ignored") << ChannelValue::textMap({{"force", ChannelValue(true)}});
    }

    void bringToFrontAnswersFirstThenRestores()
    {
        QFETCH(ChannelValue, arguments);
        BinaryMessenger app;
        BinaryMessenger host;
        BinaryMessenger::link(app, host);
        DesktopChannelHandler::install(&host);

        QWindow main;
        main.resize(320, 240);
        main.show();
        QWindow closed; // a window the user closed stays closed
        closed.resize(100, 100);
        main.setWindowStates(Qt::WindowMinimized);
        // Without this precondition, the later check that the window was restored could pass on a
        // window that was never minimised.
        QVERIFY(main.windowStates().testFlag(Qt::WindowMinimized));

        Answer answer;
        // Sent as raw encoded bytes so that the callback runs with the reply itself and can look
        // at the window right then.
        app.send(DesktopChannelHandler::kChannel,
                 StandardMethodCodec::encodeMethodCall({QStringLiteral("bringToFront"), arguments}),
                 [&](std::optional<QByteArray> bytes) {
                     answer.received = true;
                     answer.bytes = bytes;
                     answer.windowMinimisedAtAnswer = main.windowStates().testFlag(Qt::WindowMinimized);
                 });
        QTRY_VERIFY(answer.received);
        QVERIFY(answer.windowMinimisedAtAnswer);
        const auto envelope = StandardMethodCodec::decodeEnvelope(answer.bytes.value_or(QByteArray()));
        QVERIFY(envelope && envelope->success);
        QVERIFY(envelope->value == ChannelValue(true));

        // Waits, because the restoring comes after the answer.
        QTRY_VERIFY(!main.windowStates().testFlag(Qt::WindowMinimized));
        QVERIFY(main.isVisible());
        QVERIFY(!closed.isVisible());
    }

    void otherMethodsAreNotImplemented_data()
    {
        QTest::addColumn<QString>("method");
        // Differs from the real name only in its first letter, so matching has to respect case.
        QTest::newRow("other case") << QStringLiteral("BringToFront");
        QTest::newRow("other name") << QStringLiteral("minimise");
        QTest::newRow("empty") << QString();
    }

    void otherMethodsAreNotImplemented()
    {
        QFETCH(QString, method);
        BinaryMessenger app;
        BinaryMessenger host;
        BinaryMessenger::link(app, host);
        DesktopChannelHandler::install(&host);
        QWindow main;
        main.resize(320, 240);
        main.show();
        main.setWindowStates(Qt::WindowMinimized);

        const MethodResult result = QCoro::waitFor(MethodChannel(DesktopChannelHandler::kChannel, &app).invokeMethod(method));
        QCOMPARE(result.status, MethodResult::Status::NotImplemented);
        // Window work would run after the reply, so checking at once would prove nothing.
        processTurns();
        QVERIFY(main.windowStates().testFlag(Qt::WindowMinimized));
    }

    // Neither side is given a messenger, so the call has to travel over the defaults that both
    // pick for themselves.
    void processLinkCarriesTheCallFromLibraryToHost()
    {
        DesktopChannelHandler::install();
        const MethodResult result =
            QCoro::waitFor(MethodChannel(DesktopChannelHandler::kChannel).invokeMethod(QStringLiteral("bringToFront")));
        QVERIFY(result.ok());
        QVERIFY(result.value.toBool());
        // No windows at all: nothing to do, nothing fails.
        processTurns();
    }
};

QUORVEX_TEST_MAIN(TestDesktopChannel)
#include "tst_desktop_channel.moc"
