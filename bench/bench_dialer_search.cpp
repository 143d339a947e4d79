// A keystroke in the Contacts search: 5,000 colleagues through the directory filter and
// 10,000 CRM contacts through the contact filter, each list handed to its list model, as
// the dialer's states do on each change of the search text (the searches are made once,
// as the states make them once per change of the controller's lists). "Typing" runs the
// queries a user types letter by letter ("a", "al", "ali", ...) and digit by digit ("5",
// "55", ...). The "Drawn" cases also draw a frame of the page after each keystroke: both
// lists in one scrolling page through the dialer's lazily made list (PageList), with rows
// like the dialer's, rendered offscreen.

#include "models/record_list_model.h"
#include "screens/dialer/dialer_tab_state.h"
#include "screens/dialer/directory_view_state.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

using namespace quorvex;

namespace {

// Measures how long one change of the search text takes, with or without drawing the result.
// Synthetic records are built once per run into Lists, which holds a search and a list model for
// each kind of record. Each timed step takes the next query of a fixed cycle, filters both
// searches and hands the results to the models; the drawn variant has a QML window bound to the
// same models and grabs it after each step. Building the records, loading the page and the first
// frame happen before the timed loop. The data depends on the index alone, so runs are comparable.
const char* const kFirst[] = {"Alice", "Bob", "Carol", "Dan", "Erin", "Farid", "Grace", "Hiro", "Ines", "Jon"};
const char* const kLast[] = {"Smith", "Lee", "Okafor", "Novak", "Garcia", "Khan", "Muller", "Rossi", "Tanaka", "Ward"};

QList<DirectoryEntry> makeColleagues()
{
    QList<DirectoryEntry> out;
    for (int i = 0; i < 5000; ++i) {
        DirectoryEntry e;
        e.number = QString::number(10000 + i);
        // The two-argument arg() fills %1 and %2 together, and the second arg() fills the
        // remaining %3. Index 37 gives "Hiro Novak 37" with number 10037. The 100 name pairs
        // repeat, so the trailing index is what keeps the names distinct.
        e.name = QStringLiteral("%1 %2 %3").arg(QLatin1String(kFirst[i % 10]), QLatin1String(kLast[(i / 10) % 10])).arg(i);
        e.subtitle = QStringLiteral("Ext ") + e.number;
        out.append(e);
    }
    return out;
}

QList<CrmContactItem> makeContacts()
{
    QList<CrmContactItem> out;
    for (int i = 0; i < 10000; ++i) {
        CrmContactItem c;
        // The last name comes first here, the reverse of the colleagues: index 37 gives "Rossi
        // Dan". With no index appended, each of the 100 names is shared by 100 contacts.
        c.displayName = QStringLiteral("%1 %2").arg(QLatin1String(kLast[i % 10]), QLatin1String(kFirst[(i / 10) % 10]));
        // Zero-padded to seven digits, so every phone has the same length: index 37 gives
        // +14150000037.
        c.phone = QStringLiteral("+1415%1").arg(i, 7, 10, QLatin1Char('0'));
        c.company = QStringLiteral("Company %1").arg(i % 300);
        c.email = QStringLiteral("c%1@example.test").arg(i);
        c.address = QStringLiteral("%1 Main Street").arg(i);
        out.append(c);
    }
    return out;
}

// Rows of the dialer's shape: an avatar letter, a title, a subtitle and two icon buttons.
const char* const kPage = R"qml(
import QtQuick
import QtQuick.Window
import Quorvex
Window {
    id: w
    width: 420; height: 900; visible: true
    required property RecordListModel colleagues
    required property RecordListModel contacts
    component ListRow: Item {
        id: row
        required property int index
        required property string title
        required property string subtitle
        width: ListView.view ? ListView.view.width : 400
        height: 64
        Rectangle { visible: row.index > 0; x: 70; width: parent.width - 70; height: 1; color: "#ddd" }
        Rectangle {
            x: 14; width: 44; height: 44; radius: 22; anchors.verticalCenter: parent.verticalCenter; color: "#e0e8ff"
            Text { anchors.centerIn: parent; text: row.title.charAt(0).toUpperCase(); textFormat: Text.PlainText; font.pixelSize: 16; font.weight: Font.ExtraBold }
        }
        Column {
            x: 70; width: parent.width - 160; anchors.verticalCenter: parent.verticalCenter; spacing: 2
            Text { width: parent.width; text: row.title; textFormat: Text.PlainText; elide: Text.ElideRight; font.pixelSize: 15; font.weight: Font.Bold }
            Text { width: parent.width; text: row.subtitle; textFormat: Text.PlainText; elide: Text.ElideRight; font.pixelSize: 13; color: "#777" }
        }
        QuorvexIcon { x: parent.width - 84; anchors.verticalCenter: parent.verticalCenter; name: "star"; size: 18 }
        QuorvexIcon { x: parent.width - 44; anchors.verticalCenter: parent.verticalCenter; name: "phone"; size: 22 }
    }
    Flickable {
        id: page
        anchors.fill: parent
        contentHeight: column.height
        Column {
            id: column
            width: page.width - 32; x: 16
            Text { text: "Colleagues (" + w.colleagues.count + ")"; font.pixelSize: 15 }
            PageList {
                width: parent.width; page: page; rowHeight: 64; model: w.colleagues
                delegate: ListRow { required property string name; required property string number; title: name; subtitle: "Ext " + number }
            }
            Text { text: "Contacts (" + w.contacts.count + ")"; font.pixelSize: 15 }
            PageList {
                width: parent.width; page: page; rowHeight: 64; model: w.contacts
                delegate: ListRow { required property string displayName; required property string phone; title: displayName; subtitle: phone }
            }
        }
    }
}
)qml";

// The searches are built from the full record sets when the object is constructed, so the cost of
// making them stays out of the timed loops as long as a Lists is created before the loop.
struct Lists {
    DirectorySearch<DirectoryEntry> colleagues = DirectoryViewState::colleagueSearch(makeColleagues());
    DirectorySearch<CrmContactItem> contacts = DialerTabState::contactSearch(makeContacts());
    RecordListModelOf<DirectoryEntry> colleagueModel{QByteArrayLiteral("key")};
    RecordListModelOf<CrmContactItem> contactModel{QByteArray()};

    Lists()
    {
        // Both models start with the full lists, so the first query is measured as a change from
        // everything shown, not as a first fill.
        colleagueModel.setRecords(colleagues.records());
        contactModel.setRecords(contacts.records());
    }
    // One call is one keystroke: both lists are filtered and replaced, so a reported time is the
    // sum for the two.
    void type(const QString& query)
    {
        colleagueModel.setRecords(colleagues.filter(query));
        contactModel.setRecords(contacts.filter(query));
    }
};

void keystrokes(benchmark::State& state, const QStringList& queries)
{
    Lists lists;
    qsizetype i = 0;
    for (auto _ : state) {
        // The index wraps at the end of the list, so the cycle repeats for as many iterations as
        // the library chooses. The result is an average over short and long queries, not the cost
        // of one of them.
        lists.type(queries.at(i++ % queries.size()));
        benchmark::DoNotOptimize(lists.colleagueModel.rowCount());
    }
    state.SetLabel("per keystroke, both lists");
}

void drawnKeystrokes(benchmark::State& state, const QStringList& queries)
{
    // Declared before the engine and the window, so it is destroyed after them: the page's
    // bindings refer to these models until the window is gone.
    Lists lists;
    // The style has to be chosen before any QML that imports Qt Quick Controls is loaded.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    // The page comes from the string; the URL only names it in error messages and serves as the
    // base for relative references.
    component.setData(kPage, QUrl::fromLocalFile(QStringLiteral("bench_dialer_page.qml")));
    // The page declares both models as required properties, so they must be supplied at creation;
    // setting them afterwards would be too late.
    QVariantMap initial{{QStringLiteral("colleagues"), QVariant::fromValue<QObject*>(&lists.colleagueModel)},
                        {QStringLiteral("contacts"), QVariant::fromValue<QObject*>(&lists.contactModel)}};
    std::unique_ptr<QObject> object(component.createWithInitialProperties(initial));
    auto* window = qobject_cast<QQuickWindow*>(object.get());
    // Null both when creation failed and when the root object is not a window.
    if (!window) {
        state.SkipWithError(qPrintable(component.errorString()));
        return;
    }
    QCoreApplication::processEvents();
    // The first grab pays for one-time work such as setting up the scene graph, which would
    // otherwise fall on the first timed keystroke.
    window->grabWindow();
    qsizetype i = 0;
    for (auto _ : state) {
        // With a single query the index is 0 each time, yet both filters and model updates still
        // run and count towards the time.
        lists.type(queries.at(i++ % queries.size()));
        QCoreApplication::processEvents(); // the lists place their windows
        // grabWindow renders the frame and reads it back as an image before returning, so the
        // drawing falls inside the timed iteration.
        benchmark::DoNotOptimize(window->grabWindow());
    }
    state.SetLabel("per keystroke, both lists, frame drawn");
}

// Types forward, then deletes letter by letter, so lists both shrink and grow. Neighbouring
// entries differ, also across the wrap. "Alice" occurs in 500 colleagues and 1,000 contacts.
const QStringList kName{QStringLiteral("a"), QStringLiteral("al"), QStringLiteral("ali"), QStringLiteral("alic"),
                       QStringLiteral("alice"), QStringLiteral("alic"), QStringLiteral("ali"), QStringLiteral("al"),
                       QStringLiteral("a"), QString()};
// "555" occurs in colleague numbers such as 10555, but "5551" in none, since they end at 14999;
// among the contacts only index 5551 has it, in +14150005551.
const QStringList kDigits{QStringLiteral("5"), QStringLiteral("55"), QStringLiteral("555"), QStringLiteral("5551"),
                         QStringLiteral("555"), QStringLiteral("55"), QStringLiteral("5"), QString()};

void BM_TypingName(benchmark::State& state) { keystrokes(state, kName); }
BENCHMARK(BM_TypingName)->Unit(benchmark::kMillisecond);
void BM_TypingDigits(benchmark::State& state) { keystrokes(state, kDigits); }
BENCHMARK(BM_TypingDigits)->Unit(benchmark::kMillisecond);
void BM_DrawnTypingName(benchmark::State& state) { drawnKeystrokes(state, kName); }
BENCHMARK(BM_DrawnTypingName)->Unit(benchmark::kMillisecond);
void BM_DrawnTypingDigits(benchmark::State& state) { drawnKeystrokes(state, kDigits); }
BENCHMARK(BM_DrawnTypingDigits)->Unit(benchmark::kMillisecond);
// The frame alone: the same query each time, so nothing changes but the drawing.
void BM_DrawnFrameOnly(benchmark::State& state) { drawnKeystrokes(state, {QString()}); }
BENCHMARK(BM_DrawnFrameOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The platform plugin is chosen when QGuiApplication is constructed, so this must come first.
    // A value already set is kept, which lets the drawn cases run on another platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
