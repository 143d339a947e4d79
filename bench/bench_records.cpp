// Reading service answers into records, against plain parsing of the same text:
// a 10,000-row call-history answer ({"calls": [...]}) and a 5,000-row extension list.
// The *_ReadOnly cases time the record reading alone, from an already parsed document.

#include "models/ops_models.h"
#include "models/pbx_models.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace quorvex;

namespace {

// Pads on the left with zeros and never shortens: pad(7, 4) gives "0007", while pad(12345, 4)
// comes back whole as "12345".
std::string pad(int i, int width)
{
    std::string s = std::to_string(i);
    // The comparison is made in int because width - s.size() is unsigned and would wrap to a huge
    // length for a number wider than the field.
    return std::string(width > int(s.size()) ? width - s.size() : 0, '0') + s;
}

// Derives each varying field from the row index, so every run measures the same text. Several
// fields change JSON type or go null from row to row, which makes the record reader take its
// conversion paths as well as the plain ones.
QByteArray makeCdrAnswer(int count)
{
    static const char* const dispositions[] = {"ANSWERED", "NO_ANSWER", "BUSY", "FAILED"};
    static const char* const directions[] = {"inbound", "outbound", "internal"};
    Json calls = Json::array();
    for (int i = 0; i < count; ++i) {
        Json c = Json::object();
        c["call_uuid"] = "6f1c2a9e-" + pad(i, 4) + "-4b7d-9c3e-" + pad(i * 7, 12);
        c["tenant_id"] = "ten_1";
        c["direction"] = directions[i % 3];
        // Odd rows carry text and even rows a number: row 1 has "+14155550001", row 2 has 1002.
        c["caller_id"] = (i % 2) ? Json("+1415555" + pad(i % 10000, 4)) : Json(1000 + i % 50);
        c["callee_id"] = "+1212555" + pad((i * 3) % 10000, 4);
        c["duration_sec"] = i % 600;
        // Every fifth row holds the seconds as text: row 5 has "5", row 6 has 6.
        c["billable_sec"] = (i % 5 == 0) ? Json(std::to_string(i % 590)) : Json(i % 590);
        c["cost"] = 0.0007 * (i % 600);
        c["disposition"] = dispositions[i % 4];
        c["hangup_cause"] = "NORMAL_CLEARING";
        c["company_name"] = "Acme Dental Group";
        // The day stays within 01 to 28 and the hour and minute wrap on their own, so row 30
        // becomes 2024-05-03T06:30:00.000Z. The answer time below repeats this with four seconds
        // added.
        c["created_at"] = "2024-05-" + pad(1 + i % 28, 2) + "T" + pad(i % 24, 2) + ":" + pad(i % 60, 2) + ":00.000Z";
        c["answered_at"] = "2024-05-" + pad(1 + i % 28, 2) + "T" + pad(i % 24, 2) + ":" + pad(i % 60, 2) + ":04.000Z";
        // Two rows in three have no contact: the name is then null but the company is an empty
        // string, so both forms of "nothing" occur.
        c["crm_contact_name"] = (i % 3 == 0) ? Json("Contact " + std::to_string(i)) : Json(nullptr);
        c["crm_company"] = (i % 3 == 0) ? Json("Customer Co") : Json("");
        c["note_count"] = i % 4;
        c["has_recording"] = i % 2 == 0;
        c["recording_url"] = (i % 2 == 0) ? Json("/api/recordings/" + std::to_string(i) + "/audio") : Json(nullptr);
        c["mos"] = 4.1 + 0.001 * (i % 300);
        calls.push_back(std::move(c));
    }
    Json answer = Json::object();
    answer["calls"] = std::move(calls);
    answer["next_cursor"] = nullptr;
    return json::dump(answer);
}

// Unlike the call answer, the list is the root array itself, with no object around it.
QByteArray makeExtensionList(int count)
{
    static const char* const statuses[] = {"active", "active", "active", "suspended"};
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        const int number = 1000 + i;
        Json e = Json::object();
        e["id"] = "ext_" + std::to_string(number);
        e["tenant_id"] = "ten_1";
        // Every fourth number is numeric: 1004 for row 4, but "1005" for row 5.
        e["extension_number"] = (i % 4 == 0) ? Json(number) : Json(std::to_string(number));
        e["caller_id_name"] = "Agent " + std::to_string(i);
        e["caller_id_number"] = "+1415555" + pad(i % 10000, 4);
        e["domain"] = "acme.pbx.example";
        e["company_name"] = "Acme Dental Group";
        e["status"] = statuses[i % 4];
        e["sip_password"] = "s3cr3t-" + std::to_string(i * 31);
        e["voicemail_pin"] = 1000 + (i * 7) % 9000;
        e["recording_policy"] = (i % 3) ? "always" : "on_demand";
        e["forward_to"] = "";
        e["webrtc_enabled"] = i % 10 != 0;
        e["dnd_enabled"] = i % 9 == 0;
        e["call_waiting"] = true;
        e["forward_busy"] = (i % 5 == 0) ? Json("voicemail") : Json(nullptr);
        e["forward_noanswer"] = "";
        e["email"] = "agent" + std::to_string(i) + "@acme.example";
        e["created_at"] = "2024-01-01T00:00:00.000Z";
        list.push_back(std::move(e));
    }
    return json::dump(list);
}

// The text is built on the first call and kept for the life of the process. The benchmarks fetch
// it before their timing loop, so building it is not measured.
const QByteArray& cdrText()
{
    static const QByteArray text = makeCdrAnswer(10000);
    return text;
}

const QByteArray& extensionText()
{
    static const QByteArray text = makeExtensionList(5000);
    return text;
}

// An answer without "calls" gives an empty list.
QList<CdrRecord> readCdrs(const Json& answer)
{
    const Json* calls = json::get(answer, "calls");
    return calls ? recordsFromJson<CdrRecord>(*calls) : QList<CdrRecord>();
}

void BM_Cdr_ParseOnly(benchmark::State& state)
{
    const QByteArray& text = cdrText();
    for (auto _ : state) {
        auto parsed = json::parse(text);
        benchmark::DoNotOptimize(parsed);
    }
    // Counted in bytes of JSON text, as in the case that also fills records, so the two rates
    // compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_Cdr_ParseOnly)->Unit(benchmark::kMillisecond);

void BM_Cdr_ParseIntoRecords(benchmark::State& state)
{
    const QByteArray& text = cdrText();
    for (auto _ : state) {
        // The document and the records are both destroyed within the iteration, so releasing them
        // is part of the time.
        auto parsed = json::parse(text);
        QList<CdrRecord> records = readCdrs(*parsed);
        benchmark::DoNotOptimize(records);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_Cdr_ParseIntoRecords)->Unit(benchmark::kMillisecond);

void BM_Cdr_ReadOnly(benchmark::State& state)
{
    const Json parsed = *json::parse(cdrText());
    for (auto _ : state) {
        QList<CdrRecord> records = readCdrs(parsed);
        benchmark::DoNotOptimize(records);
    }
    // The 10000 must match the row count given in cdrText(), or the items per second come out
    // wrong.
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_Cdr_ReadOnly)->Unit(benchmark::kMillisecond);

void BM_Extensions_ParseOnly(benchmark::State& state)
{
    const QByteArray& text = extensionText();
    for (auto _ : state) {
        auto parsed = json::parse(text);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_Extensions_ParseOnly)->Unit(benchmark::kMillisecond);

void BM_Extensions_ParseIntoRecords(benchmark::State& state)
{
    const QByteArray& text = extensionText();
    for (auto _ : state) {
        auto parsed = json::parse(text);
        QList<PbxExtension> records = recordsFromJson<PbxExtension>(*parsed);
        benchmark::DoNotOptimize(records);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_Extensions_ParseIntoRecords)->Unit(benchmark::kMillisecond);

void BM_Extensions_ReadOnly(benchmark::State& state)
{
    // Parsed once ahead of the loop; an iteration then covers only building and releasing the
    // records.
    const Json parsed = *json::parse(extensionText());
    for (auto _ : state) {
        QList<PbxExtension> records = recordsFromJson<PbxExtension>(parsed);
        benchmark::DoNotOptimize(records);
    }
    // Tied to the 5000 rows made in extensionText().
    state.SetItemsProcessed(int64_t(state.iterations()) * 5000);
}
BENCHMARK(BM_Extensions_ReadOnly)->Unit(benchmark::kMillisecond);

} // namespace

// Supplies main(), which runs the benchmarks that the BENCHMARK lines registered during static
// initialisation.
BENCHMARK_MAIN();
