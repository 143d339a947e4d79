// The shared widget kit: the delete confirmation's answers, the copy button's timing, the
// list card's dividers, the row's badge and chevron rules, pills, notices and chips, the
// icon button's tooltip, the gradient fills and the weights texts draw with.

#include "config/timing.h"
#include "models/pbx_models.h"
#include "models/record_list_model.h"
#include "support/qml_harness.h"
#include "support/test_main.h"
#include "theme/pbx_palette.h"
#include "widgets/gradient_fill.h"
#include "widgets/ui_kit.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>

#include <algorithm>
#include <array>
#include <set>
#include <vector>

using namespace quorvex;
using namespace std::chrono_literals;

// Builds small windows from QML text, sends them mouse and key events, and reads back properties,
// item geometry and grabbed pixels; two tests call static functions of the kit with plain values
// instead. The engine is made once and shared, while the window belongs to a single test run and
// is destroyed after it. A test normally calls open() first, because item() searches the window
// that open() stored, and then waits with the QTRY macros wherever QML finishes its work later.
// Delays that a test shortens are reset before the next one starts.
class TestKit : public QObject {
    Q_OBJECT

    std::unique_ptr<QQmlEngine> engine;
    // Declared after the engine so that it is destroyed before it: members go in reverse order,
    // and the objects in this tree were created by that engine.
    std::unique_ptr<QObject> window;
    // Borrowed from `window`, which owns the object. It is usable from the moment it is set until
    // `window` is next reset, so a test that builds its own window has to assign it again.
    QQuickWindow* w = nullptr;

    // Pastes the content into the body of an ApplicationWindow, so it may hold property and
    // function declarations as well as child items, and can refer to the window as `win`. The
    // result is false when the root is not a window or does not get shown, which is why callers
    // wrap the call in QVERIFY.
    bool open(const QByteArray& content, int width = 480, int height = 640)
    {
        // Destroys the old window before the next one is created. With only the reset below, the
        // new tree would be built while the old one was still alive, and a test that opens twice
        // would have two windows at once.
        window.reset();
        window.reset(testing::createQml(*engine, "ApplicationWindow { id: win; width: " + QByteArray::number(width)
                                                     + "; height: " + QByteArray::number(height) + "\n" + content + "\n}"));
        // A null root casts to null, so a failed creation ends in the return below as false.
        w = qobject_cast<QQuickWindow*>(window.get());
        return w && testing::showAndWait(w);
    }
    // Looks up by objectName in the current window. Tests also use it to ask whether something
    // exists yet or has gone, so a null result is an ordinary answer while polling; check it
    // before dereferencing.
    QQuickItem* item(const char* name) { return testing::findItem(w, QString::fromLatin1(name)); }

private Q_SLOTS:
    void initTestCase() { engine = testing::makeQmlEngine(); }
    // Runs before each test function and each data row, so a delay set with Timing::set inside one
    // test does not reach the next. A test therefore has to set its own delay in its body.
    void init() { Timing::reset(); }
    // Runs after a failed test too. A failing QVERIFY returns from the test function at once, so
    // clearing up at the end of the test bodies would be skipped.
    void cleanup() { window.reset(); }

    void confirmDeleteAnswers_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("result");
        QTest::newRow("red action") << "action" << true;
        QTest::newRow("cancel") << "cancel" << false;
        QTest::newRow("escape") << "escape" << false;
        QTest::newRow("press outside") << "outside" << false;
    }
    // Asks through the promise that confirmDelete returns and stores what it resolves to in
    // `answer`. Each data row ends the dialog in a different way, and only the red action may
    // resolve to true.
    void confirmDeleteAnswers()
    {
        QFETCH(QString, how);
        QFETCH(bool, result);
        QVERIFY(open("property var answer: undefined\n"
                     "Item { objectName: \"page\"; anchors.fill: parent }\n"
                     "function ask() { Sheets.confirmDelete(contentItem, \"this queue\").then(function (r) { answer = r; }); }"));
        QMetaObject::invokeMethod(window.get(), "ask");
        QTRY_VERIFY(item("confirmDeleteDialog") || item("confirmDeleteAction"));
        QQuickItem* title = item("confirmDeleteTitle");
        QVERIFY(title);
        // The title is put together from the default action word and the subject passed in:
        // "Delete" and "this queue" give "Delete this queue?".
        QCOMPARE(title->property("text").toString(), QStringLiteral("Delete this queue?"));
        QCOMPARE(item("confirmDeleteWarning")->property("text").toString(), QStringLiteral("This cannot be undone."));
        QQuickItem* action = item("confirmDeleteAction");
        QTRY_VERIFY(action->isVisible() && action->width() > 0);
        QVERIFY(testing::waitUntilSteady(w, action)); // the opening transition has placed the buttons
        if (how == QLatin1String("action"))
            testing::clickItem(w, action);
        else if (how == QLatin1String("cancel"))
            testing::clickItem(w, item("confirmDeleteCancel"));
        else if (how == QLatin1String("escape"))
            QTest::keyClick(w, Qt::Key_Escape);
        else
            testing::clickAt(w, QPointF(5, 5));
        // `answer` starts as undefined, which reads as an invalid QVariant. Waiting for a valid
        // one matters because an invalid variant also converts to false, so the three refusing
        // rows would pass before any answer had arrived.
        QTRY_VERIFY(window->property("answer").isValid());
        QCOMPARE(window->property("answer").toBool(), result);
    }

    // The options replace the default texts: the action word appears both on the button and at the
    // start of the title, so "Reset" and "the password" give "Reset the password?".
    void confirmDeleteWithOwnWords()
    {
        QVERIFY(open("property var answer: undefined\n"
                     "function ask() { Sheets.confirmDelete(contentItem, \"the password\", { action: \"Reset\", warning: \"Phones using the old password stop working until you enter the new one.\" }).then(function (r) { answer = r; }); }"));
        QMetaObject::invokeMethod(window.get(), "ask");
        QTRY_VERIFY(item("confirmDeleteTitle"));
        QCOMPARE(item("confirmDeleteTitle")->property("text").toString(), QStringLiteral("Reset the password?"));
        QCOMPARE(item("confirmDeleteAction")->property("text").toString(), QStringLiteral("Reset"));
        QVERIFY(item("confirmDeleteWarning")->property("text").toString().startsWith(QStringLiteral("Phones using")));
    }

    void copyButtonTiming()
    {
        // The length is chosen to fit the 250 ms waits below. It must outlast one wait, so that
        // the second press lands during the first confirmation, and be shorter than two, so that a
        // confirmation that was not restarted is over by the time of the look.
        Timing::set(Delay::CopyConfirmation, 400ms);
        // Gives the clipboard a known other text, so that finding the password there afterwards
        // proves the press copied it.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QVERIFY(open("property string shown: \"1001-secret\"\n"
                     "CopyButton { objectName: \"copy\"; tooltip: \"Copy password\"; value: function () { return win.shown; } }"));
        QQuickItem* copy = item("copy");
        QQuickItem* button = item("copyButton");
        QVERIFY(copy && button);
        QVERIFY(!copy->property("copied").toBool());

        QVERIFY(testing::clickItem(w, button));
        QVERIFY(copy->property("copied").toBool());
        QCOMPARE(UiKit::clipboardText(), QStringLiteral("1001-secret"));

        // A second press copies what shows then and restarts the confirmation: 500 ms after
        // the first press and 250 after the second it still shows. Told apart only when the
        // presses and the look came at those times; a machine too busy for that tries again.
        bool told = false;
        for (int attempt = 0; attempt < 5 && !told; ++attempt) {
            // Each attempt has to start with no confirmation showing. The first one waits out the
            // press made above, later ones wait out the attempt that came too late.
            QTRY_VERIFY_WITH_TIMEOUT(!copy->property("copied").toBool(), 2000);
            // Puts the first text back, since an earlier attempt may have left the other one
            // showing.
            window->setProperty("shown", QStringLiteral("1001-secret"));
            QElapsedTimer clock;
            QVERIFY(testing::clickItem(w, button));
            clock.start();
            QVERIFY(testing::waitPast(250ms));
            // Changes the text between the presses. The button's `value` is a function, so the
            // second press must call it again and not reuse what it copied before.
            window->setProperty("shown", QStringLiteral("1002-other"));
            QVERIFY(testing::clickItem(w, button));
            const qint64 second = clock.elapsed();
            QCOMPARE(UiKit::clipboardText(), QStringLiteral("1002-other"));
            QVERIFY(testing::waitPast(250ms));
            const bool copied = copy->property("copied").toBool();
            const qint64 looked = clock.elapsed();
            // Accepts an attempt only if the times can tell a restart from none. With the second
            // press at 255 ms and the look at 510 ms, an unrestarted confirmation would have ended
            // at about 400 ms and a restarted one lasts until about 655 ms. The limits keep 50 ms
            // clear of the 400 ms on both sides.
            told = second < 350 && looked > 450 && looked - second < 350;
            // An attempt outside the limits proves nothing either way, so its result is dropped
            // and the loop tries again, five times at most.
            if (told)
                QVERIFY2(copied, qPrintable(QStringLiteral("pressed at 0 and %1 ms, looked at %2 ms").arg(second).arg(looked)));
        }
        QVERIFY2(told, "the presses never came in time");
        QTRY_VERIFY_WITH_TIMEOUT(!copy->property("copied").toBool(), 2000);
    }

    // An empty value must leave everything as it was: the clipboard keeps its text, `copied` stays
    // false and the label does not change. With a `label` set, the part to press is found as
    // copyLabelButton, not copyButton.
    void copyButtonWithEmptyValueDoesNothing()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
        QVERIFY(open("CopyButton { objectName: \"copy\"; label: \"Copy all\"; value: function () { return \"\"; } }"));
        QCOMPARE(item("copyLabelButton")->property("text").toString(), QStringLiteral("Copy all"));
        testing::clickItem(w, item("copyLabelButton"));
        QVERIFY(!item("copy")->property("copied").toBool());
        QCOMPARE(UiKit::clipboardText(), QStringLiteral("kept"));
        QCOMPARE(item("copyLabelButton")->property("text").toString(), QStringLiteral("Copy all"));
    }

    void copyButtonLabelShowsCopied()
    {
        QVERIFY(open("CopyButton { objectName: \"copy\"; label: \"Copy all\"; value: function () { return \"x\"; } }"));
        testing::clickItem(w, item("copyLabelButton"));
        QCOMPARE(item("copyLabelButton")->property("text").toString(), QStringLiteral("Copied"));
    }

    void listCardDividers_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("dividers");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("one") << 1 << 0;
        QTest::newRow("three") << 3 << 2;
    }
    // A divider stands between two rows, so n rows have n - 1 of them, and an empty card has none,
    // not -1.
    void listCardDividers()
    {
        QFETCH(int, rows);
        QFETCH(int, dividers);
        QVERIFY(open("PbxListCard { objectName: \"card\"; width: 400; Repeater { model: " + QByteArray::number(rows)
                     + "; PbxRow { required property int index; title: \"Row \" + index; subtitle: \"\" } } }"));
        // Polls because the rows come from a Repeater and the dividers follow them; the list is
        // fetched again below once the count is right.
        QTRY_COMPARE(testing::findItems(w, QStringLiteral("pbxListCardDivider")).size(), dividers);
        const auto lines = testing::findItems(w, QStringLiteral("pbxListCardDivider"));
        for (QQuickItem* line : lines) {
            // The line is inset on the left only: 70 + 330 = 400, the full width of the card.
            QCOMPARE(line->x(), 70.0);
            QCOMPARE(line->width(), 330.0);
            QCOMPARE(line->height(), 1.0);
        }
        if (dividers == 2) {
            // Each divider sits on the top edge of the row below it.
            const auto titles = testing::findItems(w, QStringLiteral("pbxRowTitle"));
            QCOMPARE(titles.size(), 3);
            // Checks the order alone: the first divider is below the top of the card, and the
            // second is below the first.
            QVERIFY(lines[0]->y() > 0 && lines[1]->y() > lines[0]->y());
        }
    }

    // The two tap actions add different amounts, 1 and 10, so the total shows which row answered:
    // 1 after the first tap, 11 after the second, and still 11 after pressing the row with no
    // action. A badge text wins over an icon, and the chevron shows only on the row that has a tap
    // action and no trailing item of its own.
    void rowBadgeChevronAndTap()
    {
        QVERIFY(open("property int taps: 0\n"
                     "Column { width: 400\n"
                     " PbxRow { objectName: \"both\"; title: \"Sales\"; subtitle: \"Queue\"; badgeText: \"600\"; icon: \"phone\" }\n"
                     " PbxRow { objectName: \"tap\"; title: \"Open\"; subtitle: \"\"; tapAction: function () { win.taps++; } }\n"
                     " PbxRow { objectName: \"trail\"; title: \"Trail\"; subtitle: \"\"; tapAction: function () { win.taps += 10; }\n"
                     "   StatusPill { label: \"Online\"; tone: StatusTone.good } }\n"
                     " PbxRow { objectName: \"inert\"; title: \"Inert\"; subtitle: \"\" } }"));
        // The parts have the same object names in all four rows, so the search has to start from
        // the row and not from the window.
        const auto in = [&](const char* row, const char* name) {
            return item(row)->findChild<QQuickItem*>(QString::fromLatin1(name));
        };
        QVERIFY(in("both", "pbxRowBadgeText")->isVisible());
        QVERIFY(!in("both", "pbxRowIcon")->isVisible());
        QVERIFY(in("tap", "pbxRowChevron")->isVisible());
        QVERIFY(!in("trail", "pbxRowChevron")->isVisible());
        QVERIFY(!in("inert", "pbxRowChevron")->isVisible());
        testing::clickItem(w, in("tap", "pbxRowTitle"));
        QCOMPARE(window->property("taps").toInt(), 1);
        testing::clickItem(w, in("trail", "pbxRowTitle"));
        QCOMPARE(window->property("taps").toInt(), 11);
        testing::clickItem(w, in("inert", "pbxRowTitle"));
        QCOMPARE(window->property("taps").toInt(), 11);
        // Both text lines are laid out even with an empty subtitle.
        QVERIFY(in("tap", "pbxRowSubtitle")->isVisible());
    }

    // When both are given the dot wins, and the second pill shows that the same icon does appear
    // without a dot.
    void pillWithDotHidesIcon()
    {
        QVERIFY(open("Row { StatusPill { objectName: \"p1\"; label: \"Live\"; dot: true; icon: \"check\"; tone: StatusTone.good }\n"
                     "      StatusPill { objectName: \"p2\"; label: \"Ok\"; icon: \"check\" } }"));
        QVERIFY(item("p1")->findChild<QQuickItem*>(QStringLiteral("statusPillDot"))->isVisible());
        QVERIFY(!item("p1")->findChild<QQuickItem*>(QStringLiteral("statusPillIcon"))->isVisible());
        QVERIFY(item("p2")->findChild<QQuickItem*>(QStringLiteral("statusPillIcon"))->isVisible());
    }

    // The icon button's tooltip is made at the first hover, shows its tip and follows it.
    void iconActionShowsItsTipOnHover()
    {
        // The offscreen platform turns hover off; a desktop's has it on.
        QStyleHints* hints = QGuiApplication::styleHints();
        // The setting belongs to the whole application, so its old value is kept and the guard
        // below puts it back, also when a failing check leaves the function early.
        const bool hover = hints->useHoverEffects();
        hints->setUseHoverEffects(true);
        const auto restore = qScopeGuard([&] { hints->setUseHoverEffects(hover); });
        QVERIFY(open("property string tip: \"Call 1001\"\n"
                     "IconAction { objectName: \"callAction\"; x: 100; y: 100; iconName: \"phone\"; tip: win.tip }"));
        QQuickItem* action = item("callAction");
        QVERIFY(action);
        // The tooltip object must not exist yet. This has to be checked before the pointer first
        // moves onto the button.
        QVERIFY(!action->findChild<QObject*>(QStringLiteral("callActionTip")));

        QTest::mouseMove(w, action->mapToScene(QPointF(action->width() / 2, action->height() / 2)).toPoint());
        QTRY_VERIFY(action->property("hovered").toBool());
        QObject* tip = nullptr;
        // The assignment sits inside the polled expression, so the lookup is repeated until the
        // tooltip has been created and `tip` then holds it for the checks below.
        QTRY_VERIFY((tip = action->findChild<QObject*>(QStringLiteral("callActionTip"))));
        QTRY_VERIFY(tip->property("opened").toBool());
        QCOMPARE(tip->property("text").toString(), QStringLiteral("Call 1001"));
        auto* label = tip->property("contentItem").value<QQuickItem*>();
        QVERIFY(label && label->isVisible());
        QCOMPARE(label->property("text").toString(), QStringLiteral("Call 1001"));

        // Changes the source property while the tooltip is open: the text already on screen must
        // follow, not just the one shown at the next hover.
        window->setProperty("tip", QStringLiteral("Call 1002"));
        QCOMPARE(label->property("text").toString(), QStringLiteral("Call 1002"));

        QTest::mouseMove(w, QPoint(5, 5));
        QTRY_VERIFY(!tip->property("visible").toBool());
    }

    // Without an action the button is disabled, so it cannot be pressed to no effect; with one, a
    // single click runs it exactly once.
    void deleteButtonNeedsAnAction()
    {
        QVERIFY(open("property int deleted: 0\nColumn {\n"
                     " DeleteButton { objectName: \"d1\"; label: \"Delete queue\" }\n"
                     " DeleteButton { objectName: \"d2\"; label: \"Delete queue\"; action: function () { win.deleted++; } } }"));
        QVERIFY(!item("d1")->findChild<QQuickItem*>(QStringLiteral("deleteButton"))->isEnabled());
        testing::clickItem(w, item("d2")->findChild<QQuickItem*>(QStringLiteral("deleteButton")));
        QCOMPARE(window->property("deleted").toInt(), 1);
    }

    void floatingNoticeClosesByItself()
    {
        // Shortened so that the notice leaves well within the 3000 ms allowed below. The test
        // waits for its text item to be gone, with no press to close it.
        Timing::set(Delay::FloatingNotice, 300ms);
        QVERIFY(open("function show() { Sheets.showNotice(contentItem, \"Saved\", StatusTone.good); }"));
        QMetaObject::invokeMethod(window.get(), "show");
        QTRY_VERIFY(item("floatingNoticeText"));
        QCOMPARE(item("floatingNoticeText")->property("text").toString(), QStringLiteral("Saved"));
        QTRY_VERIFY_WITH_TIMEOUT(!item("floatingNoticeText"), 3000);
    }

    void sheetCloseButtonAndChips()
    {
        QVERIFY(open("BottomSheet { id: sheet; objectName: \"sheet\"\n"
                     "  Column { width: parent.width\n"
                     "    SheetHeader { title: \"Call forwarding\"; subtitle: \"Where calls go\" }\n"
                     "    ChoiceChip { objectName: \"choice\"; text: \"Always\" }\n"
                     "    FilterChip { objectName: \"filter\"; text: \"Missed\" } } }\n"
                     "Component.onCompleted: sheet.open()"));
        QTRY_VERIFY(item("sheetHeaderClose") && item("sheetHeaderClose")->isVisible());
        QVERIFY(testing::clickItem(w, item("filter")));
        QVERIFY(item("filter")->property("checked").toBool());
        QVERIFY(item("filter")->findChild<QQuickItem*>(QStringLiteral("filterChipCheck"))->isVisible());
        testing::clickItem(w, item("sheetHeaderClose"));
        // Fetched as a plain QObject and read through its `visible` property, so the test needs no
        // C++ type for the sheet.
        QObject* sheet = window->findChild<QObject*>(QStringLiteral("sheet"));
        QVERIFY(sheet);
        QTRY_VERIFY(!sheet->property("visible").toBool());
    }

    // A chip is as wide on as off, so the chips beside it stay under the pointer.
    void chipsKeepTheirWidth_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("extra");
        QTest::newRow("filter") << QByteArray("FilterChip") << QByteArray();
        QTest::newRow("choice") << QByteArray("ChoiceChip") << QByteArray();
        QTest::newRow("choice with an icon") << QByteArray("ChoiceChip") << QByteArray("iconName: \"call\"");
    }
    // Toggles the first chip and checks both its own width and the position of its neighbour in
    // the Row, since the Row would move the neighbour if the first chip grew to make room for a
    // check mark.
    void chipsKeepTheirWidth()
    {
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, extra);
        QVERIFY(open("Row { " + type + " { objectName: \"first\"; text: \"Voicemail\"; " + extra + " }\n"
                     "      " + type + " { objectName: \"next\"; text: \"Missed\" } }"));
        QQuickItem* first = item("first");
        QQuickItem* next = item("next");
        QVERIFY(first && next);
        // The widths are recorded only after layout. Two zero widths would compare equal and prove
        // nothing.
        QTRY_VERIFY(first->width() > 0);
        const qreal width = first->width();
        const qreal nextX = next->x();
        first->setProperty("checked", true);
        QTRY_VERIFY(first->property("checked").toBool());
        QCOMPARE(first->width(), width);
        QCOMPARE(next->x(), nextX);
    }

    // A full-width button draws its label in the middle, as every button of the kit does.
    void wideButtonsCentreTheirLabel_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::newRow("filled") << QByteArray("FilledButton");
        QTest::newRow("outlined") << QByteArray("OutlinedButton");
        QTest::newRow("filled with icon") << QByteArray("FilledButton { iconName: \"check\" }");
    }
    void wideButtonsCentreTheirLabel()
    {
        QFETCH(QByteArray, type);
        // A data row may carry properties in braces after the type name. The name is the text
        // before the first space, and the part between the braces is moved into the object built
        // below, so `FilledButton { iconName: "check" }` gives FilledButton and `iconName:
        // "check"`.
        const QByteArray name = type.split(' ').first();
        QByteArray extra;
        if (type.contains('{'))
            extra = type.mid(type.indexOf('{') + 1).chopped(1);
        QVERIFY(open("Column { width: 400\n " + name + " { objectName: \"button\"; width: 400; text: \"Sign in\"; " + extra + " } }"));
        QQuickItem* button = item("button");
        QQuickItem* label = button->findChild<QQuickItem*>(QStringLiteral("buttonLabel"));
        QVERIFY(label);
        // The label, with its icon when there is one, stands in the middle.
        QRectF drawn = label->mapRectToItem(button, QRectF(0, 0, label->implicitWidth(), label->height()));
        // With a visible icon the two rectangles are joined and the centre is taken over both, so
        // here the label alone may stand off centre.
        if (QQuickItem* icon = button->findChild<QQuickItem*>(QStringLiteral("buttonIcon")); icon && icon->isVisible())
            drawn = drawn.united(icon->mapRectToItem(button, QRectF(0, 0, icon->width(), icon->height())));
        // The button is 400 wide, so the drawn content has to be centred on 200, give or take one
        // pixel.
        QVERIFY2(qAbs(drawn.center().x() - button->width() / 2) <= 1.0,
                 qPrintable(QStringLiteral("label centre at %1 of %2").arg(drawn.center().x()).arg(button->width())));
    }

    // A pill given less room than its label cuts the label with an ellipsis inside itself.
    void pillLabelIsCutWhenShort()
    {
        QVERIFY(open("Row { StatusPill { objectName: \"pill\"; width: 90; label: \"Connecting to the server\"; icon: \"check\" } }"));
        QQuickItem* pill = item("pill");
        QQuickItem* label = pill->findChild<QQuickItem*>(QStringLiteral("statusPillLabel"));
        QVERIFY(label->property("truncated").toBool());
        const QRectF drawn = label->mapRectToItem(pill, QRectF(0, 0, label->width(), label->height()));
        // The label keeps 10 units clear at each end, with half a unit for rounding: in a pill 90
        // wide it must lie between 9.5 and 80.5.
        QVERIFY2(drawn.right() <= pill->width() - 10 + 0.5, qPrintable(QString::number(drawn.right())));
        QVERIFY(drawn.left() >= 10 - 0.5);
        // With room enough nothing is cut.
        QVERIFY(open("Row { StatusPill { objectName: \"pill\"; label: \"Online\" } }"));
        QVERIFY(!item("pill")->findChild<QQuickItem*>(QStringLiteral("statusPillLabel"))->property("truncated").toBool());
    }

    // The card's rounded shape holds its rows: a pressed first row tints neither the
    // corner outside the curve nor the card's border.
    void listCardClipsToItsRoundedShape()
    {
        // The card covers x from 40 to 340 with its top at 40. The sample points follow from that:
        // (41, 41) and (338, 41) lie in the corners of its bounding box, (190, 40) on the top
        // border and (190, 60) inside the first row.
        QVERIFY(open("PbxListCard { objectName: \"card\"; x: 40; y: 40; width: 300\n"
                     "  PbxRow { objectName: \"first\"; title: \"First\"; subtitle: \"\"; tapAction: function () {} }\n"
                     "  PbxRow { title: \"Second\"; subtitle: \"\" } }"));
        QQuickItem* first = item("first");
        const QPoint press = first->mapToScene(QPointF(first->width() / 2, first->height() / 2)).toPoint();
        // The button is held down until a grab has caught the pressed look; the release comes only
        // after that, and the checks read the image already taken.
        QTest::mousePress(w, Qt::LeftButton, {}, press);
        QImage image;
        // Takes window coordinates and scales them to the pixels of the grab, so the points hold
        // on high density screens too. It reads `image` by reference and so sees the latest grab.
        const auto at = [&](int x, int y) {
            const qreal dpr = image.devicePixelRatio();
            return image.pixelColor(int(x * dpr), int(y * dpr)).name();
        };
        // Drawn once the press shows inside the row.
        QTRY_VERIFY((image = w->grabWindow(), at(190, 60) != QStringLiteral("#ffffff")));
        QTest::mouseRelease(w, Qt::LeftButton, {}, press);
        // The page colour is sampled well away from the card rather than written down, so the
        // corner checks hold whatever background the window has.
        const QString page = at(10, 10);
        QCOMPARE(at(41, 41), page);                            // outside the top-left curve
        QCOMPARE(at(338, 41), page);                           // outside the top-right curve
        QVERIFY(at(190, 60) != QStringLiteral("#ffffff"));       // the press shows inside the row
        const QString border = item("card")->property("palette").value<PbxPalette>().border().name();
        QCOMPARE(at(190, 40), border); // the border stays as drawn
    }
    // A radial fill is a disc from the start colour through the middle one to the end colour
    // at its rim, linear with the distance, leaving the corners outside it alone; a linear
    // fill runs from the top-left corner to the bottom-right one.
    void gradientFillDrawsItsStops()
    {
        // The first disc has its centre at (120, 120) and a radius of 100, the second has its
        // centre at (340, 120). Distances from those points give the expected colours: (170, 120)
        // is 50 out, exactly at middleAt, and (120, 145) is 25 out, half way from red to green.
        QVERIFY(open("color: \"black\"\n"
                     "GradientFill { x: 20; y: 20; width: 200; height: 200; startColor: \"#ff0000\"\n"
                     "  middleColor: \"#00ff00\"; middleAt: 0.5; endColor: \"#0000ff\" }\n"
                     "GradientFill { x: 240; y: 20; width: 200; height: 200; startColor: Qt.rgba(1, 1, 1, 0.5)\n"
                     "  endColor: \"transparent\" }\n"
                     "GradientFill { x: 20; y: 240; width: 400; height: 100; radial: false; startColor: \"#ff0000\"\n"
                     "  middleColor: \"#00ff00\"; middleAt: 0.5; endColor: \"#0000ff\" }", 460, 360));
        QImage image;
        // Grabs again at each poll until something is drawn. In the 460 x 360 window the probe is
        // at (115, 120), close to the centre of the first disc, which turns from black to red.
        QTRY_VERIFY((image = w->grabWindow(), !image.isNull() && image.pixelColor(image.width() / 4, image.height() / 3) != QColor(Qt::black)));
        const qreal dpr = image.devicePixelRatio();
        const auto at = [&](qreal x, qreal y) { return image.pixelColor(int(x * dpr), int(y * dpr)); };
        // Allows 10 levels per channel. Along the first disc a channel runs through 255 levels in
        // 50 units, about 5 for each, so a sample about one unit off still passes.
        const auto near = [](const QColor& seen, const QColor& wanted) {
            return std::abs(seen.red() - wanted.red()) <= 10 && std::abs(seen.green() - wanted.green()) <= 10
                   && std::abs(seen.blue() - wanted.blue()) <= 10;
        };
        QVERIFY(near(at(120, 120), QColor(255, 0, 0)));    // centre
        QVERIFY(near(at(170, 120), QColor(0, 255, 0)));    // half way out
        QVERIFY(near(at(120, 145), QColor(128, 128, 0)));  // a quarter out: half red, half green
        QVERIFY(near(at(120, 195), QColor(0, 128, 128)));  // three quarters out
        QVERIFY(near(at(22, 22), QColor(0, 0, 0)));        // the corner, outside the disc
        // A translucent start fading to transparent: half white over black at the centre, a
        // quarter half way out.
        QVERIFY(near(at(340, 120), QColor(128, 128, 128)));
        // This holds only if the colours are mixed with alpha already multiplied in: half way from
        // 0.5 white to nothing is 0.25, or 64 over black. Mixing colour and alpha separately would
        // darken the white towards transparent's black as well and give about 32, outside the
        // tolerance.
        QVERIFY(near(at(390, 120), QColor(64, 64, 64)));
        QVERIFY(near(at(242, 22), QColor(0, 0, 0)));
        // Linear, 400 x 100: the middle is green, and so is every point on the line through
        // it square to the diagonal; the corners are the end colours.
        QVERIFY(near(at(220, 290), QColor(0, 255, 0)));
        // The step (-10, 40) is square to the diagonal (400, 100), as 400 * -10 + 100 * 40 = 0, so
        // the point has the same colour as the middle.
        QVERIFY(near(at(220 - 10, 290 + 40), QColor(0, 255, 0)));
        QVERIFY(near(at(22, 242), QColor(255, 0, 0)));
        QVERIFY(near(at(418, 338), QColor(0, 0, 255)));
    }

    // The fill's triangles go to the renderer as one strip: the strip draws exactly the
    // triangles it was given, the joins between them drawing nothing.
    void gradientStripDrawsTheTriangles_data()
    {
        QTest::addColumn<std::vector<quint16>>("triangles");
        QTest::newRow("one") << std::vector<quint16>{0, 1, 2};
        QTest::newRow("a fan") << std::vector<quint16>{0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1};
        QTest::newRow("a ring") << std::vector<quint16>{1, 5, 6, 1, 6, 2, 2, 6, 7, 2, 7, 3};
        QTest::newRow("apart") << std::vector<quint16>{0, 1, 2, 3, 4, 5, 6, 7, 8};
        QTest::newRow("none") << std::vector<quint16>{};
    }
    // Compares the triangles as sets, so the strip may emit them in another order or with their
    // corners turned round. A multiset is used so that a triangle drawn twice or dropped once is
    // noticed.
    void gradientStripDrawsTheTriangles()
    {
        QFETCH(std::vector<quint16>, triangles);
        using Triangle = std::array<quint16, 3>;
        const auto sorted = [](Triangle t) {
            std::sort(t.begin(), t.end());
            return t;
        };
        std::multiset<Triangle> wanted;
        // Written as `i + 2 < size()` because the sizes are unsigned: `size() - 2` would wrap
        // round to a huge number for the empty row.
        for (size_t i = 0; i + 2 < triangles.size(); i += 3)
            wanted.insert(sorted({triangles[i], triangles[i + 1], triangles[i + 2]}));
        const std::vector<quint16> strip = GradientFill::triangleStrip(triangles);
        std::multiset<Triangle> drawn;
        // Moves on by one vertex, not three, since in a strip any three neighbours form a
        // triangle. Read this way, 0 1 2 2 3 3 4 5 holds 0-1-2 and 3-4-5, and the four between
        // them repeat a vertex and cover no area.
        for (size_t i = 0; i + 2 < strip.size(); ++i) {
            const Triangle t = sorted({strip[i], strip[i + 1], strip[i + 2]});
            // The corners are sorted, so equal ones are neighbours and two comparisons find any
            // repeat.
            if (t[0] != t[1] && t[1] != t[2])
                drawn.insert(t);
        }
        QVERIFY(drawn == wanted);
    }

    void faceWeights_data()
    {
        QTest::addColumn<QList<int>>("faces");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("drawn");
        const QList<int> bookAndBold{200, 400, 700};
        // 500 is 100 away from 400 and 200 away from 700, so the book face is drawn; 600 in the
        // next row is nearer to 700.
        QTest::newRow("medium on book") << bookAndBold << 500 << 400;
        QTest::newRow("demibold on bold") << bookAndBold << 600 << 700;
        QTest::newRow("extrabold on bold") << bookAndBold << 800 << 700;
        QTest::newRow("a face of its own") << bookAndBold << 400 << 400;
        // A tie, with 200 and 400 both 100 away: a request this light takes the lighter face.
        QTest::newRow("light between extralight and book") << bookAndBold << 300 << 200;
        QTest::newRow("every weight") << QList<int>{400, 500, 600, 700, 800} << 600 << 600;
        // A request of exactly 500 counts with the lighter side: 400 and 600 are equally near, and
        // 400 is taken.
        QTest::newRow("tie below 500 goes lighter") << QList<int>{400, 600} << 500 << 400;
        QTest::newRow("tie above 500 goes heavier") << QList<int>{500, 700} << 600 << 700;
        // Without a bold face, bold is emboldened from the book face: the request stays.
        QTest::newRow("bold with book only") << QList<int>{400} << 700 << 700;
        // The other way round as well, the lone 700 face is not taken for a request of 500, which
        // comes back unchanged.
        QTest::newRow("medium with bold only") << QList<int>{700} << 500 << 500;
        QTest::newRow("no faces") << QList<int>{} << 800 << 800;
    }
    void faceWeights()
    {
        QFETCH(QList<int>, faces);
        QFETCH(int, asked);
        QFETCH(int, drawn);
        QCOMPARE(UiKit::nearestFaceWeight(asked, faces), drawn);
    }

    // A long list in a scrolled page: when most of its rows are replaced at once (one reset
    // of the model) the page stays where it was and the rows it shows are the new ones there.
    void pageListShowsItsWindowAfterAReset()
    {
        const auto queue = [](const QString& id) {
            PbxQueue q;
            q.id = id;
            return q;
        };
        const auto rows = [&queue](QChar prefix) {
            QList<PbxQueue> out;
            for (int i = 0; i < 1000; ++i)
                out.append(queue(prefix + QString::number(i)));
            return out;
        };
        RecordListModelOf<PbxQueue> model;
        model.setRecords(rows(u'a'));
        // Builds the window directly and not through open(), because `rows` is a required property
        // and needs its value at creation. The list starts 200 down the page and its rows are 40
        // high, so row i is at 200 + i * 40 in the page's content.
        window.reset(testing::createQml(*engine,
                                        "ApplicationWindow { id: win; width: 300; height: 400\n"
                                        " required property RecordListModel rows\n"
                                        " Flickable { id: page; objectName: \"page\"; anchors.fill: parent\n"
                                        "  contentHeight: 200 + list.height\n"
                                        "  PageList { id: list; y: 200; width: page.width; page: page; rowHeight: 40\n"
                                        "   model: win.rows\n"
                                        "   delegate: Text { required property string id; objectName: \"row_\" + id\n"
                                        "    width: list.width; height: 40; text: id } } } }",
                                        {{QStringLiteral("rows"), QVariant::fromValue<QObject*>(&model)}}));
        w = qobject_cast<QQuickWindow*>(window.get());
        QVERIFY(w && testing::showAndWait(w));
        // The delegate showing `id`: the view keeps hidden ones aside for reuse.
        const auto shown = [this](const QString& id) -> QQuickItem* {
            for (QQuickItem* row : testing::findItems(w, QStringLiteral("row_") + id))
                if (row->isVisible())
                    return row;
            return nullptr;
        };
        // Rows 500 to 509 fill the window.
        item("page")->setProperty("contentY", 200 + 500 * 40);
        // Scrolled to 200 + 500 * 40 = 20200, the page has row 500 exactly at the top of the
        // window. Both its existence and its position are waited for, so that the reset starts
        // from a settled view.
        QTRY_VERIFY(shown(QStringLiteral("a500")) && shown(QStringLiteral("a500"))->mapToScene({0, 0}).y() == 0);

        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QList<PbxQueue> next = rows(u'b');
        // Every third row keeps its old id, so 334 of the 1000 stay and 666 are new. The visible
        // ten are mixed: 501, 504 and 507 keep their ids and the other seven are replaced, which
        // tests kept and new rows side by side.
        for (int i = 0; i < next.size(); i += 3)
            next[i] = queue(QStringLiteral("a%1").arg(i));
        model.setRecords(next);
        QCOMPARE(reset.size(), 1);
        // Rows are placed during layout, so their positions are read only after it has run.
        QVERIFY(testing::waitForLayout(w));
        QCOMPARE(item("page")->property("contentY").toReal(), 200.0 + 500 * 40);
        for (int i = 500; i < 510; ++i) {
            QQuickItem* row = shown(next[i].id);
            QVERIFY2(row, qPrintable(next[i].id));
            // The position has to match the index as well as the id: row 501 stands at 40 and row
            // 509 at 360, so a delegate left in its old place would be noticed.
            QCOMPARE(row->mapToScene({0, 0}).y(), (i - 500) * 40.0);
        }
    }
};

QUORVEX_TEST_MAIN(TestKit)
#include "tst_kit.moc"
