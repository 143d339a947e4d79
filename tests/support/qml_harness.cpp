/*
 * Builds QML windows for tests, finds items in them by objectName and drives them with mouse and
 * keys. A test makes an engine, creates a window from inline QML or a module file, and then looks
 * items up by walking the tree of visual items. Clicks first wait for layout and animations to
 * settle, because positions read earlier would be stale. Two process-wide records support the name
 * checks: the names asked about and found during the current test function, which the check at its
 * end empties, and the strings spelled in the module's QML, read once on first use.
 */
#include "support/qml_harness.h"
#include "support/test_main.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QQmlComponent>
#include <QQuickStyle>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>
#include <QtQuickTest/quicktest.h>

namespace quorvex::testing {

std::unique_ptr<QQmlEngine> makeQmlEngine()
{
    // The style holds for the whole process and must be chosen before the controls are first
    // imported, so the static makes the first engine set it and later ones skip it.
    static const bool styled = [] {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        return true;
    }();
    Q_UNUSED(styled);
    auto engine = std::make_unique<QQmlEngine>();
    engine->addImportPath(QStringLiteral("qrc:/"));
    // The module's types, its singletons among them, are known from the start, as after a
    // document imported it: a test may look one up before it shows anything.
    QQmlComponent module(engine.get());
    module.setData("import QtQml\nimport Quorvex\nQtObject {}\n",
                   QUrl::fromLocalFile(QDir::temp().filePath(QStringLiteral("quorvex-module.qml"))));
    // Only the import's effect on the engine is wanted; the object itself is dropped at once.
    delete module.create();
    return engine;
}

QObject* createQml(QQmlEngine& engine, const QByteArray& qml, const QVariantMap& initial)
{
    QQmlComponent component(&engine);
    const QByteArray source = "import QtQuick\nimport QtQuick.Controls\nimport Quorvex\n" + qml;
    static int counter = 0;
    // The counter gives each document its own URL (quorvex-inline-1.qml, then
    // quorvex-inline-2.qml), which tells them apart in warnings. No file is written there; the URL
    // only names the source.
    component.setData(source, QUrl::fromLocalFile(QDir::temp().filePath(QStringLiteral("quorvex-inline-%1.qml").arg(++counter))));
    if (component.status() != QQmlComponent::Ready) {
        qWarning().noquote() << component.errorString();
        return nullptr;
    }
    QObject* object = component.createWithInitialProperties(initial);
    if (!object)
        qWarning().noquote() << component.errorString();
    return object;
}

QQuickWindow* showInLoader(QQmlEngine& engine, const QString& moduleFile, QObject* controller, int width, int height)
{
    // The controller goes through setSource's initial properties, so the loaded item has it from
    // its creation and may declare it as required. A binding set after loading would come too late
    // for that.
    const QByteArray qml = "import QtQuick.Window\n"
                           "Window { id: w; visible: true; required property QuorvexController controller\n"
                           "  required property string file\n"
                           "  Loader { anchors.fill: parent\n"
                           "    Component.onCompleted: setSource(\"qrc:/Quorvex/\" + w.file, { controller: w.controller }) } }";
    QObject* object = createQml(engine, qml,
                                {{QStringLiteral("controller"), QVariant::fromValue(controller)},
                                 {QStringLiteral("file"), moduleFile},
                                 {QStringLiteral("width"), width},
                                 {QStringLiteral("height"), height}});
    auto* window = qobject_cast<QQuickWindow*>(object);
    // The caller gets either a window that is shown and laid out or null; on failure whatever was
    // created is deleted here.
    if (!window || !showAndWait(window)) {
        delete object;
        return nullptr;
    }
    return window;
}

namespace {
// What the current test function learned about names. A name may be in both sets: asked about
// before its item came, and found later.
struct ShownNames {
    QSet<QString> known;
    QSet<QString> asked; // and not there when asked
};
ShownNames& shownNames()
{
    static ShownNames names;
    return names;
}
} // namespace

void noteShownName(const QString& name, bool found)
{
    if (found)
        shownNames().known.insert(name);
    else
        shownNames().asked.insert(name);
}

void checkShownNames()
{
    ShownNames& names = shownNames();
    QStringList unknown;
    for (const QString& name : std::as_const(names.asked))
        if (!names.known.contains(name))
            unknown << name;
    // Emptied before the early return below, so that names from a failed function do not count
    // against the next one.
    names = {};
    // A function that failed already may have stopped before its item came.
    if (unknown.isEmpty() || !QTest::currentTestFunction() || QTest::currentTestFailed())
        return;
    // A set has no fixed order; sorting keeps the message the same from run to run.
    unknown.sort();
    QTest::qFail(qPrintable(QStringLiteral("shown() was asked about names no item had during the test "
                                           "(misspelled, renamed, or absent() was meant): ")
                            + unknown.join(QStringLiteral(", "))),
                 __FILE__, __LINE__);
}

namespace {
// The names the module's QML spells: its string literals, the starts it completes at run time
// ("row_" + key) and the endings it adds to another item's name (field.objectName + "Error").
struct SpelledNames {
    QSet<QString> literals;
    QStringList starts;
    QStringList endings;

    // With the start "row_", "row_42" is spelled but a bare "row_" is not, as something must
    // follow. For an ending the rest is checked again: "numberError" loses "Error" and passes if
    // "number" is spelled. The rest is shorter each time, so the recursion ends.
    bool spells(const QString& name) const
    {
        if (literals.contains(name))
            return true;
        for (const QString& start : starts)
            if (name.size() > start.size() && name.startsWith(start))
                return true;
        for (const QString& ending : endings)
            if (name.size() > ending.size() && name.endsWith(ending) && spells(name.chopped(ending.size())))
                return true;
        return false;
    }
};

const SpelledNames& spelledNames()
{
    static const SpelledNames spelled = [] {
        SpelledNames s;
        // The second group matches a plus sign after the string: "row_" + key gives a start, a
        // string without one gives a literal. Any such string in the QML counts, whether or not it
        // is used as an objectName.
        static const QRegularExpression literal(QString::fromLatin1(R"re("([A-Za-z_][A-Za-z0-9_]*)"(\s*\+)?)re"));
        static const QRegularExpression ending(QString::fromLatin1(R"re(objectName\s*\+\s*"([A-Za-z0-9_]+)")re"));
        QDirIterator files(QStringLiteral(":/Quorvex"), {QStringLiteral("*.qml")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString source = QString::fromUtf8(file.readAll());
            for (auto m = literal.globalMatch(source); m.hasNext();) {
                const QRegularExpressionMatch match = m.next();
                if (match.capturedLength(2))
                    s.starts << match.captured(1);
                else
                    s.literals.insert(match.captured(1));
            }
            for (auto m = ending.globalMatch(source); m.hasNext();)
                s.endings << m.next().captured(1);
        }
        s.starts.removeDuplicates();
        s.endings.removeDuplicates();
        return s;
    }();
    return spelled;
}
} // namespace

bool declaredObjectName(const QString& name)
{
    if (spelledNames().spells(name))
        return true;
    qWarning() << "no QML file of the module spells the objectName" << name;
    return false;
}

namespace {
// Adds a match before those below it and goes on into the match's own children, so the result is
// in depth-first order. It follows childItems(), the visual tree, since an item's QObject parent
// can be a different one.
void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& out)
{
    if (!item)
        return;
    if (item->objectName() == name)
        out << item;
    const auto children = item->childItems();
    for (QQuickItem* child : children)
        collect(child, name, out);
}
} // namespace

QList<QQuickItem*> findItems(QQuickWindow* window, const QString& objectName)
{
    QList<QQuickItem*> out;
    if (window)
        collect(window->contentItem()->parentItem() ? window->contentItem()->parentItem() : window->contentItem(),
                objectName, out);
    // Only a hit is noted. A miss here is not held against the test, as a look-up may be meant to
    // find nothing.
    if (!out.isEmpty())
        noteShownName(objectName, true);
    return out;
}

QQuickItem* findItem(QQuickWindow* window, const QString& objectName)
{
    const auto items = findItems(window, objectName);
    return items.isEmpty() ? nullptr : items.constFirst();
}

// Does not test `scope` itself. A child is compared before its descendants, and those before the
// next sibling.
QQuickItem* findChildItem(QQuickItem* scope, const QString& objectName)
{
    if (!scope)
        return nullptr;
    for (QQuickItem* child : scope->childItems()) {
        if (child->objectName() == objectName) {
            noteShownName(objectName, true);
            return child;
        }
        if (QQuickItem* inner = findChildItem(child, objectName))
            return inner;
    }
    return nullptr;
}

// An item that exists but has no `text` property gives an empty string, not the "missing" text.
QString itemText(QQuickWindow* window, const QString& objectName)
{
    QQuickItem* i = findItem(window, objectName);
    return i ? i->property("text").toString() : QStringLiteral("<missing %1>").arg(objectName);
}

QQuickItem* tabTo(QQuickWindow* window, const QString& objectName, int limit, bool backwards)
{
    // Looks at the focus once more than it presses: with a limit of 2 it checks, presses, checks,
    // presses and checks. An item that has the focus already is returned without a press.
    for (int i = 0; i <= limit; ++i) {
        QQuickItem* focused = window->activeFocusItem();
        if (focused && focused->objectName() == objectName)
            return focused;
        if (i == limit)
            break;
        QTest::keyClick(window, Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        // What follows a key (a list placing its rows, a page scrolling) lands before the next.
        QCoreApplication::processEvents();
        // The first pass can post new events, which this second one delivers.
        QCoreApplication::processEvents();
    }
    qWarning() << "Tab did not reach" << objectName << "; the focus is on"
               << (window->activeFocusItem() ? window->activeFocusItem()->objectName() : QStringLiteral("nothing"));
    return nullptr;
}

void pressKey(QQuickWindow* window, Qt::Key key)
{
    QTest::keyClick(window, key);
    QCoreApplication::processEvents();
}

// Searches the control's QObject descendants at any depth, and one ring that is visible and has a
// width is enough. isVisible() is false too when a parent of the ring is hidden.
bool focusRingShown(QQuickItem* control)
{
    if (!control)
        return false;
    const QList<QQuickItem*> rings = control->findChildren<QQuickItem*>(QStringLiteral("focusRing"));
    for (QQuickItem* ring : rings) {
        if (ring->isVisible() && ring->width() > 0)
            return true;
    }
    return false;
}

void clickAt(QQuickWindow* window, QPointF pos)
{
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, pos.toPoint());
}

bool clickItem(QQuickWindow* window, QQuickItem* item)
{
    if (!item)
        return false;
    if (!waitUntilSteady(window, item)) {
        qWarning() << "never held its place:" << item;
        return false;
    }
    // The middle is worked out only after the wait, so it belongs to the place where the item came
    // to rest.
    clickAt(window, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)));
    return true;
}

bool typeInto(QQuickWindow* window, QQuickItem* input, const QString& text)
{
    if (!input || !input->isVisible())
        return false;
    input->setProperty("text", QString());
    input->forceActiveFocus();
    // The keys below go to the window, which hands them to the item with active focus; without
    // this check the text could land in another one.
    if (!input->hasActiveFocus())
        return false;
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
    return true;
}

bool showAndWait(QQuickWindow* window)
{
    window->show();
    // Exposure comes first because the layout wait needs drawn frames, which a window not yet
    // exposed may not deliver.
    return QTest::qWaitForWindowExposed(window) && waitForLayout(window);
}

bool waitForFrame(QQuickWindow* window, int timeout)
{
    // The spy is in place before the frame is requested, so that frame cannot be missed.
    QSignalSpy frames(window, &QQuickWindow::frameSwapped);
    window->update();
    return frames.wait(timeout);
}

bool waitForLayout(QQuickWindow* window, int timeout)
{
    // One deadline covers all rounds: if the first polish takes 2 of 5 seconds, the frame after it
    // has at most 3 left.
    const QDeadlineTimer deadline(timeout);
    // A polish can schedule another (a view's new delegates lay out their own children):
    // done when a drawn frame leaves none behind.
    do {
        if (!QQuickTest::qWaitForPolish(window, int(deadline.remainingTime())))
            return false;
        if (!waitForFrame(window, int(deadline.remainingTime())))
            return false;
    } while (QQuickTest::qIsPolishScheduled(window) && !deadline.hasExpired());
    // The loop also ends when time runs out, so the result is read from the window again.
    return !QQuickTest::qIsPolishScheduled(window);
}

namespace {

// Counts the ticks of the clock every animation runs on (QML's included): by the next tick a
// running animation has moved what it animates. Drawing a frame alone advances nothing.
class AnimationTicks {
public:
    AnimationTicks()
    {
        m_clock.setStartValue(0.0);
        m_clock.setEndValue(1.0);
        // An hour from 0 to 1: long enough to outlast the waits here, and the value changes with
        // each step of the clock. That matters because valueChanged is not sent for an unchanged
        // value.
        m_clock.setDuration(3600000);
        QObject::connect(&m_clock, &QVariantAnimation::valueChanged, [this] { ++m_count; });
        m_clock.start();
    }
    // Waits for `ticks` more of them.
    bool wait(int ticks, int timeout)
    {
        // Counts from now, so ticks that passed before the call do not shorten the wait.
        const int until = m_count + ticks;
        return QTest::qWaitFor([&] { return m_count >= until; }, timeout);
    }

private:
    QVariantAnimation m_clock;
    int m_count = 0;
};

} // namespace

bool waitUntilSteady(QQuickWindow* window, QQuickItem* item, int timeout)
{
    const QDeadlineTimer deadline(timeout);
    // The rectangle holds the size as well as the position, so an item that is still growing is
    // not steady either.
    const auto place = [item] { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
    AnimationTicks ticks;
    if (!waitForLayout(window, int(deadline.remainingTime())))
        return false;
    // For a sheet seen at y 300, then 280, then 280 again, the first round finds a move and keeps
    // 280, and the second returns true. At least one full round is needed, even for an item that
    // stands still.
    QRectF last = place();
    while (!deadline.hasExpired()) {
        // Two ticks of the animations, then laid out and drawn again: still in place, or moving.
        if (!ticks.wait(2, int(deadline.remainingTime())) || !waitForLayout(window, int(deadline.remainingTime())))
            return false;
        const QRectF now = place();
        if (now == last)
            return true;
        last = now;
    }
    return false;
}

bool waitAnimated(QQuickWindow* window, std::chrono::milliseconds span)
{
    // The span passes first and the frame is requested after it; the other way round the frame
    // could show an earlier state.
    return waitPast(span) && waitForFrame(window);
}

} // namespace quorvex::testing
