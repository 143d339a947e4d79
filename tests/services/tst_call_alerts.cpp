// Call alerts: the tones, the notification requests, the window raise on the
// desktop channel, the chat notification ids, and the tone assets themselves.

#include "platform/desktop_channel_handler.h"
#include "services/call_alert_service.h"
#include "services/call_permissions.h"
#include "services/media_module.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QFile>
#include <QSet>
#include <QTest>
#include <QtEndian>

using namespace quorvex;

namespace {

// Records what the service asks of the notification service.
class RecordingNotifications : public LocalNotifications {
public:
    // Holds show and cancel requests in call order as "show:10010" or "cancel:10010", including a
    // show that then fails, so a test can check what was asked as well as what is on screen.
    QStringList log;
    // Keyed by notification id, so a second show with the same id replaces the first entry, and
    // the size of the map is the number of notifications a user would see.
    QMap<int, LocalNotification> visible;
    int initializeCalls = 0;
    int permissionCalls = 0;
    // Empty means success, as with the tasks below that return an optional string. A test sets a
    // text here or in showError to make the matching request fail with that reason, and resets it
    // to let requests succeed again.
    std::optional<QString> initializeError;
    std::optional<QString> showError;

    QCoro::Task<std::optional<QString>> initialize() override
    {
        ++initializeCalls;
        std::optional<QString> error = initializeError; // QCoro's co_return moves from a non-const lvalue
        co_return error;
    }
    QCoro::Task<std::optional<QString>> requestPermission() override
    {
        ++permissionCalls;
        co_return std::nullopt;
    }
    // The request is logged before the failure check, and a failed show leaves `visible`
    // untouched. A test can therefore tell "asked but refused" from "never asked".
    QCoro::Task<std::optional<QString>> show(LocalNotification n) override
    {
        log << QStringLiteral("show:%1").arg(n.id);
        if (showError) {
            std::optional<QString> error = showError;
            co_return error;
        }
        visible.insert(n.id, n);
        co_return std::nullopt;
    }
    // Cancelling an id that is not shown is harmless: the request is logged, the map stays as it
    // was and the result is still success.
    QCoro::Task<std::optional<QString>> cancel(int id) override
    {
        log << QStringLiteral("cancel:%1").arg(id);
        visible.remove(id);
        co_return std::nullopt;
    }
};

// Records the player's work into a log shared with the test.
class RecordingPlayer : public AlertTonePlayer {
public:
    // The error is copied when the player is built, so changing Rig::playError later does not
    // affect a player that already exists. Tests set it before the first alert for that reason.
    explicit RecordingPlayer(std::shared_ptr<QStringList> log, std::optional<QString> error)
        : m_log(std::move(log)), m_error(std::move(error))
    {
    }
    // The asset and the volume both go into the log entry, for example
    // "play:sounds/quorvex_ring.wav:0.92", so a single string comparison covers both. The entry is
    // written even when the call then reports an error.
    QCoro::Task<std::optional<QString>> playLooped(QString asset, double volume) override
    {
        *m_log << QStringLiteral("play:%1:%2").arg(asset).arg(volume);
        std::optional<QString> error = m_error;
        co_return error;
    }
    void stop() override { *m_log << QStringLiteral("stop"); }

private:
    // Shared with Rig::sounds, so the entries stay readable whatever the service does with the
    // player it owns.
    std::shared_ptr<QStringList> m_log;
    std::optional<QString> m_error;
};

// Wires one CallAlertService to recording fakes. The lambdas set up in the constructor capture
// `this`, so a Rig has to stay at one address; tests create it as a local variable and never copy
// or move it.
struct Rig {
    BinaryMessenger app;
    BinaryMessenger host;
    std::shared_ptr<RecordingNotifications> notifications = std::make_shared<RecordingNotifications>();
    std::shared_ptr<QStringList> sounds = std::make_shared<QStringList>();
    QStringList desktopCalls;
    // A copy of the sound log taken at the moment the host is called. It shows which tones had
    // been requested before the window raise, an order that two separate logs could not prove.
    QStringList soundsWhenRaised;
    // Counts the calls to the factory, including those that return no player, because the
    // increment comes before the makePlayer check.
    int playersMade = 0;
    bool makePlayer = true;
    std::optional<QString> playError;
    // Declared last so that it is destroyed first: the service was given the address of `app` and
    // a factory that uses the members above, and these must outlive it.
    std::unique_ptr<CallAlertService> service;

    // Pass false to leave the host side without a method handler, which gives the service a
    // desktop channel on which nobody answers.
    explicit Rig(bool desktopHandler = true)
    {
        // Joins the two messengers before anything is sent, so that a call the service makes on
        // `app` reaches the handler registered on `host`.
        BinaryMessenger::link(app, host);
        if (desktopHandler) {
            // Notes the call and the sounds so far, then forwards to the real
            // DesktopChannelHandler, so the reply the service gets is the one production code
            // gives.
            MethodChannel(DesktopChannelHandler::kChannel, &host).setMethodCallHandler([this](const MethodCall& call, const MethodReply& reply) {
                desktopCalls << call.method;
                soundsWhenRaised = *sounds;
                DesktopChannelHandler::handle(call, reply);
            });
        }
        service = std::make_unique<CallAlertService>(
            notifications,
            [this]() -> std::unique_ptr<AlertTonePlayer> {
                ++playersMade;
                if (!makePlayer)
                    return nullptr;
                return std::make_unique<RecordingPlayer>(sounds, playError);
            },
            &app);
    }
};

// WAV fields are little-endian whatever the machine's byte order, hence the explicit conversion.
// Neither this helper nor le16 checks bounds, so the caller must know that the bytes at `at`
// exist.
quint32 le32(const QByteArray& data, int at) { return qFromLittleEndian<quint32>(data.constData() + at); }
quint16 le16(const QByteArray& data, int at) { return qFromLittleEndian<quint16>(data.constData() + at); }

} // namespace

class TestCallAlerts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void incomingCallRingsRaisesAndNotifies()
    {
        Rig rig;
        // waitFor runs an event loop until the coroutine has finished, so the checks after it see
        // the completed result. The explicit initialize() is left out on purpose: the first alert
        // has to do that work itself.
        QCoro::waitFor(rig.service->triggerIncomingCallAlert(QStringLiteral("Ann <b>&"), QStringLiteral("+15551234"), QStringLiteral("201")));
        QCOMPARE(rig.notifications->permissionCalls, 1);
        QCOMPARE(rig.playersMade, 1);
        // The service stops whatever is playing before it starts a tone, so even the first ring is
        // preceded by a "stop". The exact list also catches a tone that is started twice.
        const QStringList ring{QStringLiteral("stop"), QStringLiteral("play:sounds/quorvex_ring.wav:0.92")};
        QCOMPARE(*rig.sounds, ring);

        QCOMPARE(rig.notifications->visible.size(), 1);
        const LocalNotification n = rig.notifications->visible.value(10010);
        QCOMPARE(n.id, 10010);
        QCOMPARE(n.title, QStringLiteral("Incoming Call • +15551234"));
        QCOMPARE(n.body, QStringLiteral("Ann <b>& → Ext 201")); // raw here: the notification layer escapes
        QCOMPARE(n.payload, QStringLiteral("incoming_call:+15551234"));
        QCOMPARE(n.channel.id, QStringLiteral("quorvex_incoming_calls"));
        QCOMPARE(n.channel.name, QStringLiteral("Incoming SIP Calls"));
        QCOMPARE(n.channel.description, QStringLiteral("Real-time incoming VoIP call alerts"));
        QCOMPARE(n.channel.importance, NotificationChannel::Importance::Max);
        QCOMPARE(n.channel.category, NotificationChannel::Category::Call);

        // The host hears "bringToFront" once the ring has started.
        QTRY_COMPARE(rig.desktopCalls, QStringList{QStringLiteral("bringToFront")});
        QCOMPARE(rig.soundsWhenRaised, ring);
    }

    // The incoming call notification has a fixed id, 10010. Bob's call therefore replaces Ann's
    // entry, and the title ends up with 200 in place of 100, while one player and one initialize()
    // serve both calls.
    void twoCallsInARowShowOneNotification()
    {
        Rig rig;
        QCoro::waitFor(rig.service->triggerIncomingCallAlert(QStringLiteral("Ann"), QStringLiteral("100"), QStringLiteral("201")));
        QCoro::waitFor(rig.service->triggerIncomingCallAlert(QStringLiteral("Bob"), QStringLiteral("200"), QStringLiteral("201")));
        QCOMPARE(rig.notifications->visible.keys(), QList<int>{10010});
        QCOMPARE(rig.notifications->visible.value(10010).title, QStringLiteral("Incoming Call • 200"));
        QCOMPARE(rig.notifications->initializeCalls, 1);
        QCOMPARE(rig.playersMade, 1);

        // Stopping must do both halves: silence the player, seen as the last sound entry, and
        // cancel id 10010, which empties the map.
        QCoro::waitFor(rig.service->stopRingingAndClearNotification());
        QCOMPARE(rig.sounds->last(), QStringLiteral("stop"));
        QVERIFY(rig.notifications->visible.isEmpty());
    }

    // Clearing on a service that has not been initialized still sends the cancel for 10010, but
    // must not initialize notifications or create a player as a side effect.
    void stopBeforeInitializeOnlyCancels()
    {
        Rig rig;
        QCoro::waitFor(rig.service->stopRingingAndClearNotification());
        QCOMPARE(rig.notifications->log, QStringList{QStringLiteral("cancel:10010")});
        QCOMPARE(rig.notifications->initializeCalls, 0);
        QCOMPARE(rig.playersMade, 0);
        QVERIFY(rig.sounds->isEmpty());
        QVERIFY(!rig.service->initialized());
    }

    void initializeRunsOnceAndSurvivesFailedNotifications()
    {
        Rig rig;
        rig.notifications->initializeError = QStringLiteral("no D-Bus session bus");
        // ignoreMessage has to be registered before the message is emitted. It also acts as a
        // check, because Qt Test fails the function if the expected message does not arrive.
        QTest::ignoreMessage(QtDebugMsg, "CallAlertService.initialize skipped: no D-Bus session bus");
        QCoro::waitFor(rig.service->initialize());
        QCoro::waitFor(rig.service->initialize());
        // The failed attempt counts as done, so the second initialize() does not try again.
        // Permission is not requested after the failure, yet the player is still created: sound
        // does not depend on notifications.
        QCOMPARE(rig.notifications->initializeCalls, 1);
        QCOMPARE(rig.notifications->permissionCalls, 0);
        QVERIFY(rig.service->hasPlayer());
    }

    void ringbackAndItsVolume()
    {
        Rig rig;
        QCoro::waitFor(rig.service->triggerIncomingCallAlert(QStringLiteral("Ann"), QStringLiteral("100"), QStringLiteral("201")));
        // Drops the entries of the incoming ring, so the comparison below sees the ringback alone.
        // Its leading "stop" is what ends the ring that was still looping.
        rig.sounds->clear();
        QCoro::waitFor(rig.service->startOutboundRingback());
        const QStringList ringback{QStringLiteral("stop"), QStringLiteral("play:sounds/quorvex_ringback.wav:0.45")};
        QCOMPARE(*rig.sounds, ringback);
        QVERIFY(rig.notifications->log.filter(QStringLiteral("show")).size() == 1); // ringback shows nothing
    }

    void failuresAreLoggedAndTheCallGoesOn()
    {
        Rig rig(false); // no desktop handler either: silently ignored
        rig.playError = QStringLiteral("no audio output device");
        rig.notifications->showError = QStringLiteral("server gone");
        // Sound and notification fail in the same call, and both messages are expected: the failed
        // tone must not keep the service from trying the notification.
        QTest::ignoreMessage(QtDebugMsg, "CallAlertService audio play error: no audio output device");
        QTest::ignoreMessage(QtDebugMsg, "CallAlertService notification show error: server gone");
        QCoro::waitFor(rig.service->triggerIncomingCallAlert(QStringLiteral("Ann"), QStringLiteral("100"), QStringLiteral("201")));
        QTest::ignoreMessage(QtDebugMsg, "CallAlertService chat notification error: server gone");
        QCoro::waitFor(rig.service->showChatMessage(QStringLiteral("room-1"), QStringLiteral("Ann"), QStringLiteral("Hi")));
        // Gives messages still posted to the event loop a chance to be delivered while the Rig is
        // alive, so that the unanswered desktop call is part of the test.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // The same failure again (no notification server, no sound card) is logged once, not
    // for every call and every message; after a success a new failure shows again.
    void aRepeatedFailureIsLoggedOnce()
    {
        Rig rig(false);
        rig.playError = QStringLiteral("no audio output device");
        rig.notifications->showError = QStringLiteral("server gone");
        // Static because qInstallMessageHandler takes a plain function pointer and the lambda can
        // therefore capture nothing. It is cleared first since it outlives a single run of this
        // function.
        static QStringList logged;
        logged.clear();
        const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { logged << m; });
        for (int i = 0; i < 3; ++i) {
            QCoro::waitFor(rig.service->triggerIncomingCallAlert(QStringLiteral("Ann"), QStringLiteral("100"), QStringLiteral("201")));
            QCoro::waitFor(rig.service->showChatMessage(QStringLiteral("room-1"), QStringLiteral("Ann"), QStringLiteral("Hi")));
        }
        // One success in the middle re-arms the chat message. The count of 2 below is made up of
        // one line for the three failures in the loop and one for the failure after this success.
        rig.notifications->showError.reset();
        QCoro::waitFor(rig.service->showChatMessage(QStringLiteral("room-1"), QStringLiteral("Ann"), QStringLiteral("Hi")));
        rig.notifications->showError = QStringLiteral("server gone");
        QCoro::waitFor(rig.service->showChatMessage(QStringLiteral("room-1"), QStringLiteral("Ann"), QStringLiteral("Hi")));
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        // Must come before the checks: a failing QCOMPARE returns from the function at once, and
        // the test handler would then stay installed for the tests that follow.
        qInstallMessageHandler(previous);
        QCOMPARE(logged.count(QStringLiteral("CallAlertService audio play error: no audio output device")), 1);
        QCOMPARE(logged.count(QStringLiteral("CallAlertService notification show error: server gone")), 1);
        QCOMPARE(logged.count(QStringLiteral("CallAlertService chat notification error: server gone")), 2);
    }

    // A factory that returns null is a supported case. All three operations must finish without a
    // player, and the window is still raised for the incoming call.
    void withoutAPlayerNothingPlays()
    {
        Rig rig;
        rig.makePlayer = false;
        QCoro::waitFor(rig.service->triggerIncomingCallAlert(QStringLiteral("Ann"), QStringLiteral("100"), QStringLiteral("201")));
        QCoro::waitFor(rig.service->startOutboundRingback());
        QCoro::waitFor(rig.service->stopRingingAndClearNotification());
        QVERIFY(!rig.service->hasPlayer());
        QVERIFY(rig.sounds->isEmpty());
        QTRY_COMPARE(rig.desktopCalls.size(), 1);
    }

    void chatNotificationsPerRoom()
    {
        Rig rig;
        const QString roomA = QStringLiteral("dm:alice:bob");
        QString roomB = QStringLiteral("group:sales");
        // Rooms can share an id, as the ids come from a small range, so the two names are first
        // shown to differ. Otherwise the count of two notifications below would prove nothing.
        QVERIFY(CallAlertService::chatNotificationId(roomA) != CallAlertService::chatNotificationId(roomB));
        QCoro::waitFor(rig.service->showChatMessage(roomA, QStringLiteral("Alice"), QStringLiteral("first")));
        QCoro::waitFor(rig.service->showChatMessage(roomB, QStringLiteral("Sales"), QStringLiteral("hello")));
        QCoro::waitFor(rig.service->showChatMessage(roomA, QStringLiteral("Alice"), QStringLiteral("second")));
        QCOMPARE(rig.notifications->visible.size(), 2);
        const LocalNotification a = rig.notifications->visible.value(CallAlertService::chatNotificationId(roomA));
        QCOMPARE(a.title, QStringLiteral("Alice"));
        // Three messages in two rooms leave two notifications: "second" has replaced "first" under
        // room A's id.
        QCOMPARE(a.body, QStringLiteral("second"));
        QCOMPARE(a.payload, QStringLiteral("team_chat:dm:alice:bob"));
        QCOMPARE(a.channel.id, QStringLiteral("quorvex_staff_chat"));
        QCOMPARE(a.channel.name, QStringLiteral("Staff chat"));
        QCOMPARE(a.channel.description, QStringLiteral("Messages from colleagues"));
        QCOMPARE(a.channel.importance, NotificationChannel::Importance::High);
        QCOMPARE(a.channel.category, NotificationChannel::Category::Message);
        QVERIFY(rig.desktopCalls.isEmpty());
    }

    void chatIdsStayInTheirRange()
    {
        QSet<int> seen;
        for (int i = 0; i < 5000; ++i) {
            const int id = CallAlertService::chatNotificationId(QStringLiteral("room-%1").arg(i));
            // The range holds 256 ids and does not contain 10010, so a chat message cannot replace
            // the incoming call notification. With 5000 names, about 20 rooms fall on each id on
            // average.
            QVERIFY(id >= 10200 && id <= 10455);
            seen.insert(id);
        }
        QVERIFY(seen.contains(10200) && seen.contains(10455)); // the whole range is used
        // The same in every run and build: a notification shown by an earlier run is replaced.
        QCOMPARE(CallAlertService::chatNotificationId(QString()), 10397);
        // These expected ids pin the mapping itself. A change to how a room name is turned into a
        // number fails here even if the result stays within the range.
        QCOMPARE(CallAlertService::chatNotificationId(QStringLiteral("room-7")), 10302);
        QCOMPARE(CallAlertService::chatNotificationId(QStringLiteral("room-8")), 10383);
        QCOMPARE(CallAlertService::chatNotificationId(QStringLiteral("dm:alice:bob")), 10441);
    }

    void permissionsOnTheDesktop()
    {
        QCOMPARE(QCoro::waitFor(CallPermissions::ensureForCall(true)), std::nullopt);
        QCOMPARE(QCoro::waitFor(CallPermissions::ensureForCall(false)), std::nullopt);
        // The notification rights are asked of the notification service itself.
        auto asked = std::make_shared<RecordingNotifications>();
        QCoro::waitFor(CallPermissions::ensureNotifications(asked));
        QCOMPARE(asked->permissionCalls, 1);
    }

    void toneAssets_data()
    {
        QTest::addColumn<QString>("asset");
        QTest::addColumn<double>("seconds");
        // The second column is the length of one full loop in seconds, tone and silence together.
        // Qt Test runs toneAssets() once for each row.
        QTest::newRow("ring") << QStringLiteral(":/sounds/quorvex_ring.wav") << 3.0;
        QTest::newRow("ringback") << QStringLiteral(":/sounds/quorvex_ringback.wav") << 6.0;
    }

    void toneAssets()
    {
        QFETCH(QString, asset);
        QFETCH(double, seconds);
        QFile file(asset);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray wav = file.readAll();
        // Guards the fixed offsets used below. They assume the plain layout with a 44-byte header:
        // format fields from byte 20, data size at byte 40 and samples from byte 44.
        QVERIFY(wav.size() > 44);
        QCOMPARE(wav.left(4), QByteArray("RIFF"));
        QCOMPARE(wav.mid(8, 4), QByteArray("WAVE"));
        QCOMPARE(le16(wav, 20), quint16(1)); // PCM
        QCOMPARE(le16(wav, 22), quint16(1)); // mono
        QCOMPARE(le16(wav, 34), quint16(16));
        const quint32 rate = le32(wav, 24);
        const quint32 dataBytes = le32(wav, 40);
        // Two bytes per mono 16-bit sample, so bytes / 2 / rate gives seconds. At 8000 Hz, for
        // example, 48000 data bytes would be 24000 samples, or 3.0 seconds.
        QCOMPARE(double(dataBytes) / 2.0 / rate, seconds);
        // Sound first, silence at the end, so the loop repeats the cadence cleanly.
        qint64 energyStart = 0;
        // Sums the absolute values of the first tenth of a second, rate / 10 samples of two bytes
        // each. A sum of zero would mean that the file opens with silence.
        for (int i = 0; i < int(rate / 10); ++i)
            energyStart += std::abs(qFromLittleEndian<qint16>(wav.constData() + 44 + 2 * i));
        QVERIFY(energyStart > 0);
        QCOMPARE(qFromLittleEndian<qint16>(wav.constData() + wav.size() - 2), qint16(0));
    }

    void platformPlayerPlaysOrSaysWhy()
    {
        // The player App makes: Qt Multimedia's, in the call media module, which the first tone
        // loads. Machines without a sound device answer with a reason; neither way may fail.
        std::unique_ptr<AlertTonePlayer> player = MediaModule::alertTonePlayer();
        QVERIFY(player);
        const std::optional<QString> error = QCoro::waitFor(player->playLooped(CallAlertService::kRingAsset, 0.92));
        QVERIFY(MediaModule::loaded());
        if (error) {
            QVERIFY(!error->isEmpty());
            // A reason that mentions "module" fails the test, because it would point at loading
            // the media module and not at the absence of a sound device.
            QVERIFY2(!error->contains(QStringLiteral("module")), qPrintable(*error));
        }
        // Called after success and after failure alike, so stop() has to cope with a player that
        // never started.
        player->stop();
    }
};

// Q_OBJECT is used in a .cpp file, so the moc output has to be included at the end, after the
// class it describes.
QUORVEX_TEST_MAIN(TestCallAlerts)
#include "tst_call_alerts.moc"
