// Replacing a 10,000-row call history in the record list model: one row changed (a refresh
// after a notification), one row added at the top, every row new (another tenant or filter:
// a reset), some rows moved, and one row changed in a model without a key. Each case runs on the
// model alone, with the search proxy over it, and with an offscreen ListView over it whose
// layout is forced after each replacement (delegates made or updated, no drawing).

#include "models/ops_models.h"
#include "models/record_filter_model.h"
#include "models/record_list_model.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include <memory>

using namespace quorvex;

namespace {

constexpr int kRows = 10'000;

enum Observer { Alone, Proxy, View };

QList<CdrRecord> calls(const QString& idPrefix)
{
    static const char* const dispositions[] = {"ANSWERED", "NO_ANSWER", "BUSY", "FAILED"};
    QList<CdrRecord> out;
    out.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        CdrRecord c;
        c.id = idPrefix + QString::number(i);
        c.direction = QStringLiteral("inbound");
        c.callerId = QStringLiteral("+1415555%1").arg(i % 10000, 4, 10, QLatin1Char('0'));
        c.calleeId = QStringLiteral("+1212555%1").arg((i * 3) % 10000, 4, 10, QLatin1Char('0'));
        c.durationSec = i % 600;
        c.disposition = QLatin1String(dispositions[i % 4]);
        c.hangupCause = QStringLiteral("NORMAL_CLEARING");
        c.companyName = QStringLiteral("Acme Dental Group");
        c.createdAt = QStringLiteral("2024-05-01T10:%1:00.000Z").arg(i % 60, 2, 10, QLatin1Char('0'));
        out.append(std::move(c));
    }
    return out;
}

// The model with what watches it in a screen.
struct Screen {
    explicit Screen(Observer observer, const QByteArray& key = QByteArrayLiteral("id")) : model(key)
    {
        if (observer == Proxy) {
            proxy = std::make_unique<RecordFilterModel>();
            proxy->setSourceModel(&model);
            proxy->setFilterRoleNames({QStringLiteral("callerId"), QStringLiteral("disposition")});
            proxy->setFilterText(QStringLiteral("5551"));
        } else if (observer == View) {
            engine = std::make_unique<QQmlEngine>();
            QQmlComponent component(engine.get());
            component.setData("import QtQuick\n"
                              "Window {\n"
                              "  id: win\n"
                              "  width: 400; height: 800\n"
                              "  required property var rows\n"
                              "  ListView {\n"
                              "    objectName: \"list\"; width: 400; height: 800; model: win.rows\n"
                              "    delegate: Text { required property string callerId; required property string disposition;\n"
                              "                     width: 400; height: 20; text: callerId + \" \" + disposition }\n"
                              "  }\n"
                              "}\n",
                              QUrl::fromLocalFile(QDir::temp().filePath(QStringLiteral("bench-record-list.qml"))));
            window.reset(qobject_cast<QQuickWindow*>(
                component.createWithInitialProperties({{QStringLiteral("rows"), QVariant::fromValue(&model)}})));
            if (!window)
                qFatal("bench view: %s", qPrintable(component.errorString()));
            list = window->findChild<QQuickItem*>(QStringLiteral("list"));
        }
    }

    void replace(const QList<CdrRecord>& records)
    {
        model.setRecords(records);
        if (proxy)
            benchmark::DoNotOptimize(proxy->rowCount()); // a view would read it at once
        if (list) {
            QMetaObject::invokeMethod(list, "forceLayout");
            // Delegates a reset let go are deleted later; that is part of its cost.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    RecordListModelOf<CdrRecord> model;
    std::unique_ptr<RecordFilterModel> proxy;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem* list = nullptr;
};

// Alternates between two lists, timing each replacement.
void alternate(benchmark::State& state, Screen& screen, const QList<CdrRecord>& a, const QList<CdrRecord>& b)
{
    screen.replace(a);
    bool toB = true;
    for (auto _ : state) {
        screen.replace(toB ? b : a);
        toB = !toB;
    }
    state.counters["rows"] = kRows;
}

void BM_OneRowChanged(benchmark::State& state)
{
    Screen screen(Observer(state.range(0)));
    const QList<CdrRecord> a = calls(QStringLiteral("call-"));
    QList<CdrRecord> b = a;
    b[kRows / 2].disposition = QStringLiteral("ANSWERED_ELSEWHERE");
    alternate(state, screen, a, b);
}

// A new call arrives at the top (and leaves again on the way back).
void BM_OneRowAdded(benchmark::State& state)
{
    Screen screen(Observer(state.range(0)));
    const QList<CdrRecord> a = calls(QStringLiteral("call-"));
    QList<CdrRecord> b = a;
    b.prepend(calls(QStringLiteral("new-")).constFirst());
    alternate(state, screen, a, b);
}

void BM_AllRowsNew(benchmark::State& state)
{
    Screen screen(Observer(state.range(0)));
    alternate(state, screen, calls(QStringLiteral("call-")), calls(QStringLiteral("other-")));
}

// range(1) rows, spread over the list, moved to its end and back.
void BM_RowsMoved(benchmark::State& state)
{
    Screen screen(Observer(state.range(0)));
    const QList<CdrRecord> a = calls(QStringLiteral("call-"));
    const qsizetype moved = state.range(1);
    QList<CdrRecord> stay;
    QList<CdrRecord> go;
    for (qsizetype i = 0; i < a.size(); ++i)
        (i % (kRows / moved) == 0 && go.size() < moved ? go : stay).append(a[i]);
    alternate(state, screen, a, stay + go);
}

// One changed row in a model without a key: the rows around it match by value, the row
// itself is removed and inserted.
void BM_OneRowChangedWithoutKey(benchmark::State& state)
{
    Screen screen(Observer(state.range(0)), QByteArray());
    const QList<CdrRecord> a = calls(QStringLiteral("call-"));
    QList<CdrRecord> b = a;
    b[kRows / 2].disposition = QStringLiteral("ANSWERED_ELSEWHERE");
    alternate(state, screen, a, b);
}

void observers(benchmark::internal::Benchmark* b)
{
    b->ArgName("observer")->Arg(Alone)->Arg(Proxy)->Arg(View)->Unit(benchmark::kMicrosecond);
}

void movedRows(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"observer", "moved"})->Unit(benchmark::kMicrosecond);
    for (int observer : {Alone, Proxy, View}) {
        for (int moved : {1, int(RecordListModel::MaxSingleMoves), int(RecordListModel::MaxSingleMoves) + 1, 1000})
            b->Args({observer, moved});
    }
}

BENCHMARK(BM_OneRowChanged)->Apply(observers);
BENCHMARK(BM_OneRowAdded)->Apply(observers);
BENCHMARK(BM_AllRowsNew)->Apply(observers);
BENCHMARK(BM_RowsMoved)->Apply(movedRows);
BENCHMARK(BM_OneRowChangedWithoutKey)->Apply(observers);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
