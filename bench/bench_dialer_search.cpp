// A keystroke in the Contacts search: 5,000 colleagues through the directory filter and
// 10,000 CRM contacts through the contact filter, each list handed to its list model, as
// the dialer's states do on each change of the search text. "Typing" runs the queries a
// user types letter by letter ("a", "al", "ali", ...) and digit by digit ("5", "55", ...).

#include "models/record_list_model.h"
#include "screens/dialer/dialer_tab_state.h"
#include "screens/dialer/directory_view_state.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

using namespace quorvex;

namespace {

const char* const kFirst[] = {"Alice", "Bob", "Carol", "Dan", "Erin", "Farid", "Grace", "Hiro", "Ines", "Jon"};
const char* const kLast[] = {"Smith", "Lee", "Okafor", "Novak", "Garcia", "Khan", "Muller", "Rossi", "Tanaka", "Ward"};

QList<DirectoryEntry> colleagues()
{
    QList<DirectoryEntry> out;
    for (int i = 0; i < 5000; ++i) {
        DirectoryEntry e;
        e.number = QString::number(10000 + i);
        e.name = QStringLiteral("%1 %2 %3").arg(QLatin1String(kFirst[i % 10]), QLatin1String(kLast[(i / 10) % 10])).arg(i);
        e.subtitle = QStringLiteral("Ext ") + e.number;
        out.append(e);
    }
    return out;
}

QList<CrmContactItem> contacts()
{
    QList<CrmContactItem> out;
    for (int i = 0; i < 10000; ++i) {
        CrmContactItem c;
        c.displayName = QStringLiteral("%1 %2").arg(QLatin1String(kLast[i % 10]), QLatin1String(kFirst[(i / 10) % 10]));
        c.phone = QStringLiteral("+1415%1").arg(i, 7, 10, QLatin1Char('0'));
        c.company = QStringLiteral("Company %1").arg(i % 300);
        c.email = QStringLiteral("c%1@example.test").arg(i);
        c.address = QStringLiteral("%1 Main Street").arg(i);
        out.append(c);
    }
    return out;
}

void keystrokes(benchmark::State& state, const QStringList& queries)
{
    const QList<DirectoryEntry> directory = colleagues();
    const QList<CrmContactItem> crm = contacts();
    RecordListModelOf<DirectoryEntry> colleagueModel{QByteArrayLiteral("key")};
    RecordListModelOf<CrmContactItem> contactModel{QByteArray()};
    colleagueModel.setRecords(directory);
    contactModel.setRecords(crm);
    qsizetype i = 0;
    for (auto _ : state) {
        const QString& q = queries.at(i++ % queries.size());
        colleagueModel.setRecords(DirectoryViewState::shownColleagues(directory, q));
        contactModel.setRecords(DialerTabState::filterContacts(crm, q));
        benchmark::DoNotOptimize(colleagueModel.rowCount());
    }
    state.SetLabel("per keystroke, both lists");
}

void BM_TypingName(benchmark::State& state)
{
    keystrokes(state, {QStringLiteral("a"), QStringLiteral("al"), QStringLiteral("ali"), QStringLiteral("alic"),
                       QStringLiteral("alice"), QStringLiteral("alic"), QStringLiteral("ali"), QStringLiteral("al"),
                       QStringLiteral("a"), QString()});
}
BENCHMARK(BM_TypingName)->Unit(benchmark::kMillisecond);

void BM_TypingDigits(benchmark::State& state)
{
    keystrokes(state, {QStringLiteral("5"), QStringLiteral("55"), QStringLiteral("555"), QStringLiteral("5551"),
                       QStringLiteral("555"), QStringLiteral("55"), QStringLiteral("5"), QString()});
}
BENCHMARK(BM_TypingDigits)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
