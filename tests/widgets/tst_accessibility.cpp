// What a screen reader gets of the kit's controls, with accessibility turned on before the
// controls are made (a screen reader running as the program starts) and after (one started
// later): Qt 6.4's controls write their own states over the declared ones as it turns on.
// A password field's text is masked and it keeps its name; a button that stands for a
// switch, a tab, a radio button or a toggle keeps its role and its state, and follows the
// value it shows.

#include "support/accessibility_walk.h"
#include "support/qml_harness.h"
#include "support/test_main.h"

#include <QAccessible>
#include <QQuickItem>
#include <QTest>

using namespace quorvex;
using namespace quorvex::testing;

class TestAccessibility : public QObject {
    Q_OBJECT

    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QObject> window;
    QQuickWindow* w = nullptr;

    // Opens the content in a window; accessibility turned on before it or after it shows.
    bool open(const QByteArray& content, bool onBefore)
    {
        window.reset();
        turnOffAccessibility();
        if (onBefore)
            turnOnAccessibility();
        window.reset(createQml(*engine, "ApplicationWindow { id: win; width: 480; height: 640\n" + content + "\n}"));
        w = qobject_cast<QQuickWindow*>(window.get());
        if (!w || !showAndWait(w))
            return false;
        if (!onBefore)
            turnOnAccessibility();
        return true;
    }
    QQuickItem* item(const char* name) { return findItem(w, QString::fromLatin1(name)); }
    QAccessibleInterface* iface(const char* name) { return QAccessible::queryAccessibleInterface(item(name)); }

    static void addOrders()
    {
        QTest::addColumn<bool>("onBefore");
        QTest::newRow("on before") << true;
        QTest::newRow("on after") << false;
    }

private Q_SLOTS:
    void initTestCase() { engine = makeQmlEngine(); }
    void cleanup()
    {
        window.reset();
        turnOffAccessibility();
    }

    void passwordReadsMasked_data() { addOrders(); }
    void passwordReadsMasked()
    {
        QFETCH(bool, onBefore);
        QVERIFY(open("property bool hidden: true\n"
                     "LabeledTextField { objectName: 'pw'; width: 300; label: 'Phone password'; secret: win.hidden;"
                     " text: 'sip-1002-sample' }",
                     onBefore));
        QAccessibleInterface* field = iface("pwInput");
        QVERIFY(field);
        QCOMPARE(field->role(), QAccessible::EditableText);
        QVERIFY(field->state().passwordEdit);
        QCOMPARE(field->text(QAccessible::Name), QStringLiteral("Phone password"));
        const QString dots = field->text(QAccessible::Value);
        QCOMPARE(dots.size(), 15);
        QVERIFY(!dots.contains(QLatin1Char('s')));
        QAccessibleTextInterface* text = field->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), 15);
        QCOMPARE(text->text(0, 15), dots);
        int start = 0;
        int end = 0;
        QVERIFY(!text->textAtOffset(3, QAccessible::LineBoundary, &start, &end).contains(QLatin1String("sip")));
        QVERIFY(!text->textAtOffset(0, QAccessible::WordBoundary, &start, &end).contains(QLatin1String("sip")));
        QVERIFY(accessibilityProblems(w).isEmpty());

        // Shown, it reads as shown; hidden again, masked again.
        window->setProperty("hidden", false);
        QCOMPARE(field->text(QAccessible::Value), QStringLiteral("sip-1002-sample"));
        QVERIFY(!field->state().passwordEdit);
        window->setProperty("hidden", true);
        QCOMPARE(field->text(QAccessible::Value), dots);
        QCOMPARE(field->text(QAccessible::Name), QStringLiteral("Phone password"));
    }

    // Typed text is masked as it is typed.
    void typedPasswordReadsMasked()
    {
        QVERIFY(open("LabeledTextField { objectName: 'pw'; width: 300; label: 'Password'; secret: true }", true));
        QVERIFY(typeInto(w, item("pwInput"), QStringLiteral("hunter22")));
        QAccessibleInterface* field = iface("pwInput");
        QCOMPARE(field->text(QAccessible::Value).size(), 8);
        QVERIFY(!field->text(QAccessible::Value).contains(QLatin1String("hunter")));
        QVERIFY(!field->textInterface()->text(0, 8).contains(QLatin1String("hunter")));
    }

    // Each button keeps its role and the state its QML binds, and follows it.
    void buttonsKeepRoleAndState_data() { addOrders(); }
    void buttonsKeepRoleAndState()
    {
        QFETCH(bool, onBefore);
        QVERIFY(open("property bool on: true\n"
                     "Column {\n"
                     "  SwitchRow { objectName: 'switchRow'; title: 'Do not disturb'; checkable: false; checked: win.on }\n"
                     "  AccessibleButton { objectName: 'tab'; width: 80; height: 30; Accessible.role: Accessible.PageTab;"
                     "    Accessible.name: 'Home'; Accessible.selectable: true; Accessible.selected: win.on }\n"
                     "  AccessibleButton { objectName: 'radio'; width: 80; height: 30; Accessible.role: Accessible.RadioButton;"
                     "    Accessible.name: 'Weekly'; accessibleCheckable: true; accessibleChecked: win.on }\n"
                     "  AccessibleButton { objectName: 'toggle'; width: 80; height: 30; Accessible.role: Accessible.Button;"
                     "    Accessible.name: 'DND'; accessibleCheckable: true; accessibleChecked: win.on }\n"
                     "  SwitchRow { objectName: 'ownSwitch'; title: 'Own'; checked: true }\n"
                     "  PbxRow { id: row; objectName: 'row'; title: 'Holiday'; subtitle: ''; property bool checked: win.on\n"
                     "    tapAction: function () {}; accessibleRole: Accessible.CheckBox; accessibleCheckable: true;"
                     "    accessibleChecked: row.checked }\n"
                     "}",
                     onBefore));
        struct Expected {
            const char* name;
            QAccessible::Role role;
        };
        const Expected expected[] = {{"switchRow", QAccessible::CheckBox}, {"tab", QAccessible::PageTab},
                                     {"radio", QAccessible::RadioButton}, {"toggle", QAccessible::Button},
                                     {"ownSwitch", QAccessible::CheckBox}, {"rowTap", QAccessible::CheckBox}};
        for (const Expected& e : expected) {
            QAccessibleInterface* i = iface(e.name);
            QVERIFY2(i, e.name);
            QCOMPARE(i->role(), e.role);
        }
        const auto stateOf = [this](const char* name) {
            const QAccessible::State s = iface(name)->state();
            return name == QByteArrayLiteral("tab") ? bool(s.selected) : bool(s.checked);
        };
        for (bool on : {true, false, true}) {
            window->setProperty("on", on);
            for (const char* name : {"switchRow", "tab", "radio", "toggle", "rowTap"}) {
                QVERIFY2(stateOf(name) == on, name);
                if (name != QByteArrayLiteral("tab"))
                    QVERIFY2(iface(name)->state().checkable, name);
            }
        }
        // A switch that is checkable itself follows its own state as it is pressed.
        QVERIFY(iface("ownSwitch")->state().checked);
        QVERIFY(clickItem(w, item("ownSwitch")));
        QTRY_VERIFY(!iface("ownSwitch")->state().checked);
        QVERIFY2(accessibilityProblems(w).isEmpty(), qPrintable(accessibilityProblems(w).join(QLatin1Char('\n'))));
    }

    // A sheet is a modal dialog named after its heading, and while it is open the page
    // beneath is out of the tree; closed, the page is back.
    void sheetIsANamedModalDialog()
    {
        QVERIFY(open("Button { objectName: 'pageButton'; text: 'Save' }\n"
                     "BottomSheet { id: sheet; objectName: 'sheet'\n"
                     "  SheetHeader { title: 'Edit Ring Group' }\n"
                     "}\n"
                     "Popup { objectName: 'notice'; modal: false; width: 80; height: 50\n"
                     "  Text { text: 'Saved'; Accessible.role: Accessible.Notification; Accessible.name: text }\n"
                     "}",
                     true));
        QAccessibleInterface* top = QAccessible::queryAccessibleInterface(w);
        const auto childNames = [top] {
            QStringList names;
            for (int c = 0; c < top->childCount(); ++c) {
                if (QAccessibleInterface* i = top->child(c); i && !i->state().invisible)
                    names << i->text(QAccessible::Name);
            }
            return names;
        };
        QVERIFY(childNames().contains(QStringLiteral("Save")));

        QObject* sheet = window->findChild<QObject*>(QStringLiteral("sheet"));
        QVERIFY(sheet);
        QMetaObject::invokeMethod(sheet, "open");
        QTRY_VERIFY(sheet->property("opened").toBool());
        QTRY_COMPARE(childNames(), QStringList{QStringLiteral("Edit Ring Group")});
        QAccessibleInterface* dialog = top->child(0);
        QCOMPARE(dialog->role(), QAccessible::Dialog);
        QVERIFY(dialog->state().modal);
        QVERIFY2(accessibilityProblems(w).isEmpty(), qPrintable(accessibilityProblems(w).join(QLatin1Char('\n'))));

        QMetaObject::invokeMethod(sheet, "close");
        QTRY_VERIFY(!sheet->property("visible").toBool());
        QTRY_VERIFY(childNames().contains(QStringLiteral("Save")));

        // A popup that is not modal (a notice) is named after its notice and leaves the page
        // in the tree.
        QObject* notice = window->findChild<QObject*>(QStringLiteral("notice"));
        QVERIFY(notice);
        QMetaObject::invokeMethod(notice, "open");
        QTRY_VERIFY(notice->property("opened").toBool());
        QTRY_VERIFY(childNames().contains(QStringLiteral("Saved")));
        QVERIFY(childNames().contains(QStringLiteral("Save")));
    }

    // The walk itself finds what it is there to find.
    void walkFindsWhatAScreenReaderMisses()
    {
        QVERIFY(open("Column {\n"
                     "  AbstractButton { width: 40; height: 20 }\n"
                     "  AccessibleButton { width: 40; height: 20; Accessible.role: Accessible.CheckBox; Accessible.name: 'Old' }\n"
                     "  Text { text: 'Title'; Accessible.role: Accessible.Heading }\n"
                     "  TextField { width: 80; echoMode: TextInput.Password; text: 'secret-1'; Accessible.name: 'Pin' }\n"
                     "  Item { width: 40; height: 20; ToggleSwitch { checked: true } }\n"
                     "}",
                     true));
        const QStringList problems = accessibilityProblems(w);
        // The password field outside the kit gives no `accessibleName`: Qt withholds its name.
        const QStringList expected{QStringLiteral("no name: Window '' > Button"), QStringLiteral("no checkable state: "),
                                   QStringLiteral("a heading without text: "), QStringLiteral("no name: Window '' > EditableText"),
                                   QStringLiteral("a switch with no check box for a screen reader")};
        for (const QString& e : expected) {
            QVERIFY2(std::any_of(problems.begin(), problems.end(), [&](const QString& p) { return p.startsWith(e); }),
                     qPrintable(e + QStringLiteral("\n") + problems.join(QLatin1Char('\n'))));
        }
        // The kit's own interface masks even a field outside the kit.
        QVERIFY(std::none_of(problems.begin(), problems.end(),
                             [](const QString& p) { return p.startsWith(QLatin1String("a hidden field's text")); }));
    }
};

QUORVEX_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
