// The palette roles and theme styles of both themes, the meaning tones, and the desktop
// settings the theme follows.

#include "platform/desktop_appearance.h"
#include "support/qml_harness.h"
#include "support/test_main.h"
#include "theme/app_theme.h"
#include "theme/pbx_palette.h"
#include "theme/reduce_motion.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace quorvex;

// Compares colours, opacities and sizes with literal values, then drives the live theme objects
// and watches them react. The palette, tone, style and mode checks call static functions, so they
// need no engine. The test of the system setting loads a small QML object, pushes scheme changes
// into the DesktopAppearance found under the theme singleton, and reads the result back through
// the object's bindings. The reduced motion test feeds its own DesktopAppearance and counts change
// signals. The class has no fields, so no test depends on another having run; a slot with a _data
// twin runs once per row.
class TestTheme : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void paletteRoles_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("light");
        QTest::addColumn<QString>("dark");
        // The first column is the property name that paletteRoles() looks up at run time. It must
        // match the palette property exactly, and a rename there shows up only when the test runs,
        // not when it compiles.
        QTest::newRow("text") << "text" << "#0f172a" << "#f8fafc";
        QTest::newRow("textSecondary") << "textSecondary" << "#475569" << "#cbd5e1";
        QTest::newRow("textMuted") << "textMuted" << "#64748b" << "#94a3b8";
        QTest::newRow("border") << "border" << "#e2e8f0" << "#334155";
        QTest::newRow("subtleFill") << "subtleFill" << "#f1f5f9" << "#1e293b";
        QTest::newRow("accent") << "accent" << "#2563eb" << "#3d84f6";
        QTest::newRow("card") << "card" << "#ffffff" << "#151f32";
        QTest::newRow("background") << "background" << "#f8fafc" << "#0b1120";
    }
    void paletteRoles()
    {
        QFETCH(QString, role);
        QFETCH(QString, light);
        QFETCH(QString, dark);
        // Reads the role through the meta-object instead of calling a C++ member, so the test also
        // proves that the role is exposed as a property. name() gives "#rrggbb" without alpha, the
        // form used in the rows.
        const auto read = [&](bool isDark) {
            const PbxPalette p = PbxPalette::of(isDark);
            const QMetaObject& mo = PbxPalette::staticMetaObject;
            return mo.property(mo.indexOfProperty(role.toLatin1())).readOnGadget(&p).value<QColor>().name();
        };
        QCOMPARE(read(false), light);
        QCOMPARE(read(true), dark);
    }

    void tonesAreTheSameInBothThemes()
    {
        QCOMPARE(StatusTone::good().name(), QStringLiteral("#059669"));
        QCOMPARE(StatusTone::warning().name(), QStringLiteral("#d97706"));
        QCOMPARE(StatusTone::critical().name(), QStringLiteral("#dc2626"));
        QCOMPARE(StatusTone::info().name(), QStringLiteral("#2563eb"));
        QCOMPARE(StatusTone::outbound().name(), QStringLiteral("#0284c7"));
        QCOMPARE(StatusTone::accent().name(), QStringLiteral("#7c3aed"));
        // Alpha is stored as an integer, so 0.12 does not come back exactly. In 8 bits, for
        // example, it would be 31/255, about 0.1216, which the margin of 0.01 still accepts.
        QVERIFY(std::abs(StatusTone::tint(StatusTone::good(), 0.12).alphaF() - 0.12) < 0.01);
        // The mask keeps the red, green and blue bytes and drops the top one, so the tint may
        // differ from its tone in opacity alone.
        QCOMPARE(StatusTone::tint(StatusTone::good(), 0.12).rgb() & 0xFFFFFF, StatusTone::good().rgb() & 0xFFFFFF);
    }

    void themesAndPolish()
    {
        const ThemeData light = QuorvexTheme::lightTheme();
        const ThemeData dark = QuorvexTheme::darkTheme();
        QVERIFY(light.polished && dark.polished);
        QVERIFY(!light.isDark && dark.isDark);
        // Text fields are filled with the page background, not the subtle fill.
        QCOMPARE(light.fieldFill.name(), QStringLiteral("#f8fafc"));
        // Both fills are the background role of paletteRoles_data(), so a change to that colour
        // has to be made in both places.
        QCOMPARE(dark.fieldFill.name(), QStringLiteral("#0b1120"));
        // Comparing the QColor values themselves also covers alpha, which name() leaves out.
        QCOMPARE(dark.fieldFill, dark.pageBackground);
        // Floating messages and tooltips in the inverse colours of the page.
        QCOMPARE(light.snackBackground.name(), QStringLiteral("#0f172a"));
        QCOMPARE(light.snackText.name(), QStringLiteral("#ffffff"));
        QCOMPARE(light.snackAction.name(), QStringLiteral("#93c5fd"));
        QCOMPARE(dark.snackBackground.name(), QStringLiteral("#e2e8f0"));
        QCOMPARE(dark.snackText.name(), QStringLiteral("#0f172a"));
        QCOMPARE(dark.snackAction.name(), QStringLiteral("#2563eb"));
        QCOMPARE(light.tooltipBackground, light.snackBackground);
        QCOMPARE(dark.tooltipText, dark.snackText);
        QCOMPARE(light.tooltipDelay, 500);
        // Scheme colours that differ by theme.
        QCOMPARE(light.primary.name(), QStringLiteral("#2563eb"));
        QCOMPARE(dark.primary.name(), QStringLiteral("#3d84f6"));
        QCOMPARE(dark.onSecondary.name(), QStringLiteral("#0f172a"));
        QCOMPARE(dark.error.name(), QStringLiteral("#f87171"));
        QCOMPARE(dark.onError.name(), QStringLiteral("#000000"));
        // The margin of 0.01 is far smaller than the 0.08 between the two opacities, so mixing up
        // the light and dark values still fails.
        QVERIFY(std::abs(light.navIndicator.alphaF() - 0.12) < 0.01);
        QVERIFY(std::abs(dark.navIndicator.alphaF() - 0.20) < 0.01);
        QVERIFY(std::abs(light.railIndicator.alphaF() - 0.12) < 0.01);
        QVERIFY(std::abs(dark.railIndicator.alphaF() - 0.20) < 0.01);
        // Lighter than the dark primary, #3d84f6, so the two have to stay separate values.
        QCOMPARE(dark.navSelected.name(), QStringLiteral("#60a5fa"));
        QCOMPARE(light.cardRadius, 16.0);
        QCOMPARE(light.dialogRadius, 22.0);
        QCOMPARE(light.buttonRadius, 14.0);
        QCOMPARE(light.outlinedBorder.name(), QStringLiteral("#e2e8f0"));
        QCOMPARE(dark.outlinedBorder.name(), QStringLiteral("#334155"));
    }

    void modeChoosesTheTheme_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("systemDark");
        QTest::addColumn<bool>("dark");
        // Each fixed mode is paired with the opposite system setting, so a result that merely
        // copied the system would fail.
        QTest::newRow("light, system dark") << "light" << true << false;
        QTest::newRow("dark, system light") << "dark" << false << true;
        QTest::newRow("system light") << "system" << false << false;
        QTest::newRow("system dark") << "system" << true << true;
        // The system is dark here, so falling back to light for an unknown mode would fail.
        QTest::newRow("unknown follows system") << "sepia" << true << true;
    }
    void modeChoosesTheTheme()
    {
        QFETCH(QString, mode);
        QFETCH(bool, systemDark);
        QFETCH(bool, dark);
        QCOMPARE(QuorvexTheme::isDarkFor(mode, systemDark), dark);
    }

    void systemSettingRecoloursScreens()
    {
        auto engine = testing::makeQmlEngine();
        // These are bindings, so they change only if the theme announces its changes. The probe is
        // declared after the engine and is therefore destroyed before it.
        std::unique_ptr<QObject> probe(testing::createQml(*engine, "QtObject { property color text: QuorvexTheme.palette.text; property bool dark: QuorvexTheme.isDark }"));
        QVERIFY(probe);
        // Fetches the engine's own singleton, the instance the probe's bindings read; a separately
        // built theme would not reach them.
        auto* theme = engine->singletonInstance<QuorvexTheme*>(qmlTypeId("Quorvex", 1, 0, "QuorvexTheme"));
        QVERIFY(theme);
        auto* desktop = theme->findChild<DesktopAppearance*>();
        QVERIFY(desktop);
        theme->setMode(QStringLiteral("system"));
        desktop->setColorSchemePreference(true);
        // Checked without waiting, so a desktop change has to reach the bindings within the call
        // that makes it.
        QVERIFY(probe->property("dark").toBool());
        QCOMPARE(probe->property("text").value<QColor>().name(), QStringLiteral("#f8fafc"));
        desktop->setColorSchemePreference(false);
        QCOMPARE(probe->property("text").value<QColor>().name(), QStringLiteral("#0f172a"));
        // A fixed mode ignores the desktop.
        theme->setMode(QStringLiteral("dark"));
        desktop->setColorSchemePreference(false);
        QVERIFY(probe->property("dark").toBool());
    }

    void reduceMotion()
    {
        auto* desktop = new DesktopAppearance;
        ReduceMotion motion(nullptr, desktop);
        QSignalSpy changed(&motion, &ReduceMotion::reducedChanged);
        QVERIFY(!motion.reduced());
        desktop->setReduceMotionPreference(true);
        QVERIFY(motion.reduced());
        QCOMPARE(changed.count(), 1);
        // An empty optional means the desktop states no preference, and the value falls back to
        // not reduced. This is the second change signal.
        desktop->setReduceMotionPreference(std::nullopt);
        QVERIFY(!motion.reduced());
        // Pinned: the desktop no longer changes it.
        motion.setReduced(false);
        desktop->setReduceMotionPreference(true);
        QVERIFY(!motion.reduced());
        // The count is still 2: one signal for true and one for the cleared preference. Pinning to
        // false kept the value as it was, and the desktop's later true was ignored.
        QCOMPARE(changed.count(), 2);
    }
};

QUORVEX_TEST_MAIN(TestTheme)
#include "tst_theme.moc"
