// The desktop appearance: what the portal's values mean, the fallbacks when the desktop
// says nothing, and the Linux implementation against a fake desktop portal on a private
// bus (first values read, later changes followed, other settings ignored, no portal).

#include "platform/desktop_appearance.h"
#include "platform/desktop_appearance_portal.h"
#include "support/private_bus.h"
#include "support/test_main.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>

using namespace quorvex;

// org.freedesktop.portal.Settings as a desktop serves it: values nested in a variant,
// an error for a setting it does not have.
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Keyed by namespace and key. A pair that is absent here is what Read answers with an error,
    // so an empty map plays a desktop that knows no setting.
    QMap<QPair<QString, QString>, QVariant> values;
    // Counts the calls to Read, failed lookups included, since it goes up before the lookup.
    int reads = 0;

    // Stores the value before announcing it, so a client that answers the signal with a fresh Read
    // gets the same value.
    void change(const QString& nameSpace, const QString& key, const QVariant& value)
    {
        values[{nameSpace, key}] = value;
        Q_EMIT SettingChanged(nameSpace, key, QDBusVariant(value));
    }

public Q_SLOTS:
    // Wraps the value in two variants: the inner one is the nesting, the outer one the declared
    // return type. A stored uint 1 thus travels as a variant holding a variant holding 1, while
    // SettingChanged carries a single layer, so the client has to unpack both shapes.
    QDBusVariant Read(const QString& nameSpace, const QString& key)
    {
        ++reads;
        const auto it = values.constFind({nameSpace, key});
        if (it == values.constEnd()) {
            // The error goes out as the reply and turns off the automatic one, so the empty value
            // returned next never reaches the caller. This works only during a call that came over
            // D-Bus.
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("no such setting"));
            return {};
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(*it)));
    }

Q_SIGNALS:
    // Reaches the bus because connect() exports the object's signals along with its slots.
    void SettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);
};

// Checks the decoders alone, then the base class with preferences set by hand, then the portal
// client on a private bus. The bus tests share one daemon but take a new pair of connections each,
// and the client object lives in an inner block so that it is gone before disconnect() closes its
// connection.
class TestDesktopAppearance : public QObject {
    Q_OBJECT

    testing::PrivateBus m_bus;
    // Qt keeps connections by name for the whole process and hands back an existing one when a
    // name is reused. The counter keeps names apart: the first pair is portal-1 and client-1, the
    // next portal-2 and client-2.
    int m_round = 0;

    // Started at its first use.
    bool busUp() { return !m_bus.address().isEmpty() || m_bus.start(); }

    struct Pair {
        QDBusConnection portal;
        QDBusConnection client;
    };
    // Null leaves the bus without a portal service. Inside this class the name hides
    // QObject::connect, as disconnect() below hides its namesake.
    Pair connect(FakePortal* portal)
    {
        ++m_round;
        QDBusConnection server = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("portal-%1").arg(m_round));
        QDBusConnection client = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("client-%1").arg(m_round));
        if (portal) {
            // The object is registered before the service name, so whoever finds the name on the
            // bus also finds the object behind it.
            server.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), portal,
                                  QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
            server.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
        }
        return {server, client};
    }
    void disconnect(const Pair& pair)
    {
        // The pair is const and unregistering is not. The copy is a handle to the same connection,
        // so this still takes the real service down; for a pair made without a portal there is
        // nothing to take down.
        QDBusConnection server = pair.portal;
        server.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        server.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
        QDBusConnection::disconnectFromBus(pair.portal.name());
        QDBusConnection::disconnectFromBus(pair.client.name());
    }

private Q_SLOTS:
    void colourSchemeValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("expected"); // -1 no preference
        QTest::newRow("prefer dark") << QVariant(uint(1)) << 1;
        QTest::newRow("prefer light") << QVariant(uint(2)) << 0;
        QTest::newRow("no preference") << QVariant(uint(0)) << -1;
        QTest::newRow("not a number") << QVariant(QStringLiteral("dark")) << -1;
    }
    // Folds the optional into one int so that a single comparison covers all three outcomes: no
    // value gives -1, light (false) gives 0, dark (true) gives 1.
    void colourSchemeValues()
    {
        QFETCH(QVariant, value);
        QFETCH(int, expected);
        const auto decoded = PortalDesktopAppearance::decodeColorScheme(value);
        QCOMPARE(decoded.has_value() ? int(*decoded) : -1, expected);
    }

    // The sense is inverted, as the setting says whether animations are enabled: false means
    // reduced motion. Only a bool counts; uint 1 gives no value instead of being converted.
    void animationValues()
    {
        QCOMPARE(PortalDesktopAppearance::decodeReduceMotion(QVariant(false)), std::optional<bool>(true));
        QCOMPARE(PortalDesktopAppearance::decodeReduceMotion(QVariant(true)), std::optional<bool>(false));
        QVERIFY(!PortalDesktopAppearance::decodeReduceMotion(QVariant(uint(1))));
    }

    void fallbacksAndChangeSignals()
    {
        DesktopAppearance appearance;
        QSignalSpy scheme(&appearance, &DesktopAppearance::colorSchemeChanged);
        QSignalSpy motion(&appearance, &DesktopAppearance::reduceMotionChanged);
        // Nothing said: the palette's guess and full motion.
        QCOMPARE(appearance.darkColorScheme(), DesktopAppearance::paletteIsDark());
        QVERIFY(!appearance.reduceMotion());

        // Taken from the palette so that the first preference is a real change on light and dark
        // machines alike; a fixed value would give no signal on half of them.
        const bool opposite = !DesktopAppearance::paletteIsDark();
        appearance.setColorSchemePreference(opposite);
        QCOMPARE(appearance.darkColorScheme(), opposite);
        appearance.setColorSchemePreference(opposite); // the same again: no signal
        appearance.setColorSchemePreference(std::nullopt);
        QCOMPARE(appearance.darkColorScheme(), DesktopAppearance::paletteIsDark());
        // Two changes: to the opposite, then back to the palette when the preference is cleared.
        QCOMPARE(scheme.count(), 2);

        appearance.setReduceMotionPreference(true);
        QVERIFY(appearance.reduceMotion());
        appearance.setReduceMotionPreference(false);
        QCOMPARE(motion.count(), 2);
        QCOMPARE(scheme.count(), 2);
    }

    void portalValuesAreReadAndFollowed()
    {
        if (!testing::PrivateBus::installed())
            QSKIP("dbus-daemon is not installed");
        QVERIFY(busUp());
        FakePortal portal;
        portal.values[{QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme")}] = QVariant(uint(1));
        portal.values[{QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations")}] = QVariant(false);
        // The values are in place before the client exists, so its first reads find them.
        const Pair pair = connect(&portal);
        {
            PortalDesktopAppearance appearance(pair.client);
            QSignalSpy scheme(&appearance, &DesktopAppearance::colorSchemeChanged);
            // The replies arrive through the event loop, hence the waiting checks.
            QTRY_VERIFY(appearance.darkColorScheme());
            QTRY_VERIFY(appearance.reduceMotion());
            // One read for each setting; the changes below are pushed by signal.
            QCOMPARE(portal.reads, 2);

            portal.change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), QVariant(uint(2)));
            QTRY_VERIFY(!appearance.darkColorScheme());
            portal.change(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"), QVariant(true));
            QTRY_VERIFY(!appearance.reduceMotion());

            // Another setting, or the same key in another namespace, changes nothing: by the
            // time a later change is followed, they have been heard.
            const int schemeChanges = scheme.count();
            // The value 1 would mean dark, and the scheme is light by now, so a client that
            // ignored the namespace or the key would visibly flip.
            portal.change(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"), QVariant(uint(1)));
            portal.change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"), QVariant(uint(1)));
            portal.change(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"), QVariant(false));
            QTRY_VERIFY(appearance.reduceMotion());
            QVERIFY(!appearance.darkColorScheme());
            QCOMPARE(scheme.count(), schemeChanges);
        }
        disconnect(pair);
    }

    void withoutAPortalTheFallbacksStand()
    {
        if (!testing::PrivateBus::installed())
            QSKIP("dbus-daemon is not installed");
        QVERIFY(busUp());
        // The bus runs but nobody owns the portal's name, unlike the last part of this test, where
        // the connection itself fails.
        const Pair pair = connect(nullptr);
        {
            PortalDesktopAppearance appearance(pair.client);
            // The bus has turned both reads away by the time it answers a later call.
            QVERIFY(testing::roundTrip(pair.client));
            QCOMPARE(appearance.darkColorScheme(), DesktopAppearance::paletteIsDark());
            QVERIFY(!appearance.reduceMotion());
        }
        disconnect(pair);
        // No bus at all.
        QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("unix:path=") + m_bus.folder()
                                                                 + QStringLiteral("/no-such-bus"),
                                                             QStringLiteral("none"));
        // Nothing listens at that path, so the connection is not open; construction must cope with
        // this and leave full motion.
        PortalDesktopAppearance appearance(none);
        QVERIFY(!appearance.reduceMotion());
    }
};

QUORVEX_TEST_MAIN(TestDesktopAppearance)
#include "tst_desktop_appearance.moc"
