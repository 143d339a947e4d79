// Reading 10,000 AuthUser-shaped objects into records, against plain parsing of the same text.

#include "models/auth_models.h"

#include <benchmark/benchmark.h>

using namespace quorvex;

namespace {

// Gives the reader varied input: tenant_name is null on odd rows while tenantName is filled,
// tenant_id is a number (0 to 2), and every seventh user, from the first, has another role.
QByteArray makeUsers(int count)
{
    Json arr = Json::array();
    for (int i = 0; i < count; ++i) {
        Json u = Json::object();
        u["id"] = "usr_" + std::to_string(i);
        u["name"] = "User " + std::to_string(i);
        u["email"] = "user" + std::to_string(i) + "@example.test";
        u["role"] = (i % 7 == 0) ? "tenant_admin" : "agent";
        u["tenant_name"] = (i % 2) ? Json(nullptr) : Json("Acme Dental");
        u["tenantName"] = "Acme Dental";
        u["tenant_id"] = i % 3;
        u["extension_number"] = 1000 + i;
        u["sip_password"] = "pw" + std::to_string(i);
        u["logo_url"] = "";
        u["theme_color"] = "#123456";
        arr.push_back(std::move(u));
    }
    return json::dump(arr);
}

// Built on the first call, which both benchmarks make before their timed loops, so they parse the
// same bytes and the building is not timed.
const QByteArray& usersText()
{
    static const QByteArray text = makeUsers(10000);
    return text;
}

void BM_ParseOnly(benchmark::State& state)
{
    const QByteArray& text = usersText();
    for (auto _ : state) {
        auto parsed = json::parse(text);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

// Parses again inside the loop, so the cost of the records alone is this time less that of
// BM_ParseOnly. Freeing the list and the parsed tree is timed as well.
void BM_ParseIntoRecords(benchmark::State& state)
{
    const QByteArray& text = usersText();
    for (auto _ : state) {
        auto parsed = json::parse(text);
        QList<AuthUser> users;
        users.reserve(qsizetype(parsed->size()));
        for (const auto& item : *parsed)
            users.append(AuthUser::fromJson(item, true, QString()));
        benchmark::DoNotOptimize(users);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_ParseIntoRecords)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
