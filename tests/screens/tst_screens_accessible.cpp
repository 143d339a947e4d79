// Every screen and sheet, as a screen reader meets it: each QML file of the module made as
// tst_screens_load makes it (its required properties given real values), with
// accessibility on as while a screen reader runs, and its accessibility tree walked the
// way the AT-SPI bridge serves it. Nothing interactive without a name, no switch, check
// box or radio button without its state, no navigation item that is no tab, no dropdown
// without its value, no heading without text, no password readable
// (support/accessibility_walk.h has the rules).

#include "controller/controller_fixture.h"
#include "support/accessibility_walk.h"
#include "support/qml_harness.h"
#include "support/screen_samples.h"
#include "support/test_main.h"

#include <QQuickWindow>
#include <QTest>

using namespace quorvex;
using namespace quorvex::testing;

class TestScreensAccessible : public QObject {
    Q_OBJECT

    ControllerFixture f;
    std::unique_ptr<QQmlEngine> engine;

private Q_SLOTS:
    void initTestCase()
    {
        turnOnAccessibility();
        engine = makeQmlEngine();
        engine->setOutputWarningsToStandardError(false);
    }
    void cleanupTestCase() { turnOffAccessibility(); }
    void init() { f.setUp(this); }
    void cleanup() { f.tearDown(); }

    void everyScreenReads_data()
    {
        QTest::addColumn<QString>("file");
        const QStringList files = componentFiles();
        QVERIFY(files.size() > 20);
        // Parts whose texts come from where they are used (a row's title, a field's label, a
        // base sheet's title from its form): made alone they are blank. Their uses are walked
        // with the screens that hold them.
        static const QStringList parts{
            QStringLiteral("screens/pbx/FormSheet.qml"),         QStringLiteral("screens/pbx/FormSheetBody.qml"),
            QStringLiteral("screens/settings/SettingsSwitchRow.qml"), QStringLiteral("screens/softphone/SettingSwitch.qml"),
            QStringLiteral("screens/settings/SettingsHeading.qml"),   QStringLiteral("screens/ops/DashboardShortcut.qml"),
            QStringLiteral("screens/dialer/ContactField.qml"),     QStringLiteral("widgets/BottomSheet.qml"),
            QStringLiteral("widgets/FloatingNotice.qml"), QStringLiteral("screens/softphone/SoftphoneDialog.qml"),
            // The kit's controls (tests/widgets/tst_accessibility holds them in use).
            QStringLiteral("widgets/ChoiceChip.qml"), QStringLiteral("widgets/FilledButton.qml"),
            QStringLiteral("widgets/FilterChip.qml"), QStringLiteral("widgets/IconAction.qml"),
            QStringLiteral("widgets/KeyTap.qml"), QStringLiteral("widgets/LabeledTextField.qml"),
            QStringLiteral("widgets/OutlinedButton.qml"), QStringLiteral("widgets/TextButton.qml"),
            QStringLiteral("widgets/ToggleSwitch.qml"),
        };
        for (const QString& file : files) {
            if (!parts.contains(file.mid(10)))
                QTest::newRow(qPrintable(file.mid(10))) << file;
        }
    }
    void everyScreenReads()
    {
        QFETCH(QString, file);
        std::unique_ptr<QQuickWindow> host(new QQuickWindow);
        host->resize(1100, 800);
        MadeScreen made;
        const QString error = makeScreen(*engine, f.controller, file, host.get(), made);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(showAndWait(made.window));
        QVERIFY(waitForLayout(made.window));
        const QStringList problems = accessibilityProblems(made.window);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n')) + QStringLiteral("\n\n") + describeTree(made.window)));
        made.window->hide();
    }
};

QUORVEX_TEST_MAIN(TestScreensAccessible)
#include "tst_screens_accessible.moc"
