// The reports page's call history and the recording library at scale: 10,000 call records
// through the direction filter (what `ReportsTabState` does on a chip) and 10,000 library
// rows arriving as a search's answer (what `RecordingQaLibrarySheetState` does), each handed
// to its list model. The "Drawn" cases add a frame after each change: the history as the
// page's `PageList` of the real `CdrHistoryRow`s, the library as the sheet's `ListView` of
// the real `RecordingLibraryRow`s, 420 x 900, rendered offscreen with the software renderer.

#include "models/record_list_model.h"
#include "screens/ops/reports_rules.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

using namespace quorvex;

namespace {

// The values come from the index alone, so every run filters the same records. The four-step
// direction cycle gives 5,000 inbound, 2,500 outbound and 2,500 internal calls, so each chip hands
// the model a result of a different size.
QList<CdrRecord> makeCalls()
{
    const char* const directions[] = {"inbound", "outbound", "inbound", "internal"};
    const char* const dispositions[] = {"ANSWERED", "NO_ANSWER", "ANSWERED", "BUSY", "FAILED"};
    QList<CdrRecord> out;
    for (int i = 0; i < 10000; ++i) {
        CdrRecord r;
        r.id = QStringLiteral("hist-%1").arg(i);
        r.direction = QString::fromLatin1(directions[i % 4]);
        r.callerId = QStringLiteral("+1503555%1").arg(i % 10000, 4, 10, QLatin1Char('0'));
        r.calleeId = QString::number(1001 + i % 12);
        r.billableSec = i % 900;
        r.cost = (i % 900) * 0.00014;
        r.disposition = QString::fromLatin1(dispositions[i % 5]);
        r.companyName = QStringLiteral("Northwind Dental Group");
        r.crmContactName = i % 3 == 0 ? QStringLiteral("Contact %1").arg(i) : QString();
        r.noteCount = i % 7 == 0 ? 1 : 0;
        // Read from the disposition set above, so it has to come after it. Two of the five
        // dispositions in the cycle are ANSWERED, which gives 4,000 records a recording.
        r.hasRecording = r.disposition == QLatin1String("ANSWERED");
        out.append(r);
    }
    return out;
}

// With a salt of 1 or more the ids stay unique within an answer: even rows keep theirs below 10000
// and odd rows move past it. Row 3 is rec-10003 for salt 1 and rec-20003 for salt 2, while row 4
// is rec-4 in both. Two answers of different salt thus share 5,000 ids, interleaved one by one
// with 5,000 that differ.
QList<RecordingLibraryItem> makeRecordings(int salt)
{
    QList<RecordingLibraryItem> out;
    for (int i = 0; i < 10000; ++i) {
        RecordingLibraryItem r;
        // Half the answer is new to the list, half was there before.
        r.callUuid = QStringLiteral("rec-%1").arg(i % 2 == 0 ? i : i + salt * 10000);
        r.direction = i % 2 ? QStringLiteral("inbound") : QStringLiteral("outbound");
        r.callerId = QStringLiteral("+1503555%1").arg(i, 4, 10, QLatin1Char('0'));
        r.calleeId = QString::number(1001 + i % 12);
        r.durationSec = 30 + i % 3600;
        r.hasTranscript = i % 3 != 0;
        // Every third row, from row 0, keeps the default score, sentiment, language and summary,
        // so the list mixes rows with and without a transcript.
        if (r.hasTranscript) {
            r.qaScore = 50 + i % 50;
            r.sentiment = i % 5 ? QStringLiteral("positive") : QStringLiteral("negative");
            r.detectedLanguage = QStringLiteral("en");
            r.qaSummary = QStringLiteral("Caller asked about appointment %1; agent confirmed by text.").arg(i);
        }
        out.append(r);
    }
    return out;
}

// The page starts scrolled to 1100, so the 900 pixel window shows the last 100 pixels of the 1200
// pixel spacer and then 800 pixels of history, about nine rows at a height of 96. Left at the top,
// the window would show the spacer alone.
const char* const kHistoryPage = R"qml(
import QtQuick
import QtQuick.Window
import Quorvex
Window {
    width: 420; height: 900; visible: true
    required property RecordListModel calls
    Flickable {
        id: page
        anchors.fill: parent
        contentHeight: column.height
        Column {
            id: column
            width: page.width - 32; x: 16
            Item { width: 1; height: 1200 } // the cards above the history
            PageList {
                id: history
                width: parent.width; page: page; rowHeight: 96; model: calls
                delegate: CdrHistoryRow { width: history.width }
            }
        }
        Component.onCompleted: contentY = 1100
    }
}
)qml";

const char* const kLibraryPage = R"qml(
import QtQuick
import QtQuick.Window
import Quorvex
Window {
    width: 420; height: 900; visible: true
    required property RecordListModel items
    ListView {
        id: rows
        anchors.fill: parent; anchors.margins: 20
        spacing: 8; model: items
        delegate: RecordingLibraryRow { width: rows.width }
    }
}
)qml";

// `name` must be the required property the QML text declares for its model, or creation fails. A
// failed creation marks the benchmark skipped and returns null, on which the callers leave before
// their timed loop. The model stays the caller's and has to outlive the returned window.
std::unique_ptr<QObject> show(QQmlEngine& engine, const char* qml, const char* name, QObject* model, benchmark::State& state)
{
    QQmlComponent component(&engine);
    component.setData(qml, QUrl::fromLocalFile(QStringLiteral("bench_ops.qml")));
    std::unique_ptr<QObject> object(component.createWithInitialProperties({{QString::fromLatin1(name), QVariant::fromValue(model)}}));
    if (!qobject_cast<QQuickWindow*>(object.get()))
        state.SkipWithError(qPrintable(component.errorString()));
    return object;
}

// The model, engine and window are declared in that order so that they are destroyed in reverse:
// the window goes first, while the engine and the model it shows still exist.
void filterChanges(benchmark::State& state, bool drawn)
{
    const QList<CdrRecord> all = makeCalls();
    RecordListModelOf<CdrRecord> model{"id"};
    model.setLargeChange(RecordListModel::LargeChange::Rewrite); // as ReportsTabState's
    model.setRecords(all);
    // The style has to be chosen before any QML that imports Qt Quick Controls is loaded.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    std::unique_ptr<QObject> window;
    if (drawn) {
        window = show(engine, kHistoryPage, "calls", &model, state);
        if (!window)
            return;
        // The first layout and frame are done here, so the cost of bringing the page up stays out
        // of the timed loop.
        QCoreApplication::processEvents();
        qobject_cast<QQuickWindow*>(window.get())->grabWindow();
    }
    const QStringList filters{QStringLiteral("inbound"), QStringLiteral("outbound"), QStringLiteral("all")};
    qsizetype i = 0;
    for (auto _ : state) {
        // The filtering is timed together with the model's update. The chips take turns, so the
        // reported time is a mean over three changes of unlike size.
        model.setRecords(ReportsRules::filterByDirection(all, filters.at(i++ % filters.size())));
        if (drawn) {
            // Pending events run first, then the grab renders the frame synchronously, so its cost
            // falls inside this iteration.
            QCoreApplication::processEvents();
            benchmark::DoNotOptimize(qobject_cast<QQuickWindow*>(window.get())->grabWindow());
        }
    }
    state.SetLabel(drawn ? "per chip, 10,000 records, frame drawn" : "per chip, 10,000 records");
}

void searchAnswers(benchmark::State& state, bool drawn)
{
    // Both answers are built before the loop, so only handing them over is timed.
    const QList<RecordingLibraryItem> answers[] = {makeRecordings(1), makeRecordings(2)};
    RecordListModelOf<RecordingLibraryItem> model{"callUuid"};
    model.setLargeChange(RecordListModel::LargeChange::Rewrite); // as RecordingQaLibrarySheetState's
    model.setRecords(answers[0]);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    std::unique_ptr<QObject> window;
    if (drawn) {
        window = show(engine, kLibraryPage, "items", &model, state);
        if (!window)
            return;
        QCoreApplication::processEvents();
        qobject_cast<QQuickWindow*>(window.get())->grabWindow();
    }
    // Starts at 1 because the model already holds answer 0; from then on each iteration brings the
    // answer the model does not hold.
    qsizetype i = 1;
    for (auto _ : state) {
        model.setRecords(answers[i++ % 2]);
        if (drawn) {
            QCoreApplication::processEvents();
            benchmark::DoNotOptimize(qobject_cast<QQuickWindow*>(window.get())->grabWindow());
        }
    }
    state.SetLabel(drawn ? "per answer, 10,000 rows, frame drawn" : "per answer, 10,000 rows");
}

// The plain cases have no view on the model, so the difference from their drawn twins is the cost
// of updating the delegates and rendering the frame.
void BM_HistoryFilter(benchmark::State& state) { filterChanges(state, false); }
BENCHMARK(BM_HistoryFilter)->Unit(benchmark::kMillisecond);
void BM_DrawnHistoryFilter(benchmark::State& state) { filterChanges(state, true); }
BENCHMARK(BM_DrawnHistoryFilter)->Unit(benchmark::kMillisecond);
void BM_LibraryAnswer(benchmark::State& state) { searchAnswers(state, false); }
BENCHMARK(BM_LibraryAnswer)->Unit(benchmark::kMillisecond);
void BM_DrawnLibraryAnswer(benchmark::State& state) { searchAnswers(state, true); }
BENCHMARK(BM_DrawnLibraryAnswer)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Set before the application is constructed, since that is when Qt picks its platform plugin.
    // A platform given in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
