#pragma once

// What the tests of the quick-create sheets (company, blocked number, trunk, route, opening
// hours, recording, conference room) share over `PbxHarness`: the hub's other lists on the
// fake service, and the request bodies read back.

#include "screens/pbx/pbx_harness.h"

namespace quorvex::testing {

// Two trunks, routes, blocked numbers and conference rooms of Northwind; Riverside has one room.
inline void serveQuickLists(FakeService& service, bool withTrunks = true)
{
    Json trunks = Json::array();
    if (withTrunks)
        trunks = Json::array({
            Json{{"id", "trunk_telnyx"}, {"carrier_name", "telnyx_london"}, {"host", "sip.telnyx.com"},
                 {"port", 5061}, {"transport", "tls"}, {"srtp_enabled", true}},
            Json{{"id", "trunk_bw"}, {"carrier_name", "bandwidth_backup"}, {"host", "sip.bandwidth.example"},
                 {"port", 5060}, {"transport", "udp"}},
        });
    service.on("GET", QStringLiteral("/api/carrier-trunks"), Reply::json(trunks));
    service.on("GET", QStringLiteral("/api/outbound-routes"),
               Reply::json(Json::array({Json{{"id", "or_us"}, {"tenant_id", "tnt_1"}, {"name", "US & Canada"},
                                             {"dial_prefix", "+1"}, {"primary_trunk", "telnyx_london"}}})));
    service.on("GET", QStringLiteral("/api/blacklist"),
               Reply::json(Json::array({Json{{"id", "bl_1"}, {"tenant_id", "tnt_1"},
                                             {"number_or_prefix", "+1900"}, {"direction", "outbound"}}})));
    service.on("GET", QStringLiteral("/api/conferences"),
               Reply::json(Json::array({
                   Json{{"id", "conf_partners"}, {"tenant_id", "tnt_1"}, {"name", "Partners Huddle"},
                        {"room_number", "3000"}, {"member_pin", "2468"}, {"moderator_pin", "8642"},
                        {"record_conference", false}, {"max_members", 10}, {"status", "active"}},
                   Json{{"id", "conf_staff"}, {"tenant_id", "tnt_1"}, {"name", "All-Staff Morning Call"},
                        {"room_number", "3002"}, {"member_pin", ""}, {"moderator_pin", ""},
                        {"record_conference", true}, {"max_members", 40}, {"status", "inactive"}},
                   Json{{"id", "conf_river"}, {"tenant_id", "tnt_2"}, {"name", "Riverside Board"},
                        {"room_number", "3100"}, {"member_pin", "1111"}, {"moderator_pin", "2222"},
                        {"record_conference", true}, {"max_members", 12}, {"status", "active"}},
               })));
}

// The state of the sheet, of its type.
template <class State>
State* quickFormOf(QObject* sheet)
{
    return sheet ? sheet->findChild<State*>() : nullptr;
}

inline bool quickSheetShown(const PbxHarness& h, const char* name)
{
    QObject* sheet = h.window->findChild<QObject*>(QString::fromLatin1(name));
    return sheet && sheet->property("visible").toBool();
}

inline Json lastBodyOf(const FakeService& service, const QByteArray& method, const QString& path)
{
    const QList<RecordedRequest> sent = service.requestsTo(method, path);
    return sent.isEmpty() ? Json() : sent.last().json();
}

// The submit button sends nothing and says `message` in the footer and under the field
// `field`, whose text takes the keyboard; the sheet stays.
inline bool pressIsRefusedAt(PbxHarness& h, const QString& path, const char* name, const QString& field,
                             const QString& message)
{
    h.click(QStringLiteral("formSheetSubmit"));
    QQuickItem* at = h.item(field);
    QQuickItem* input = h.item(field + QStringLiteral("Input"));
    if (!at || !input)
        return false;
    return QTest::qWaitFor([&] { return h.textOf(QStringLiteral("formSheetError")) == message; }, 5000)
        && QTest::qWaitFor([&] { return at->property("errorText").toString() == message && input->hasActiveFocus(); }, 5000)
        && h.f.roundTrip() && h.f.service->countOf("POST", path) == 0 && quickSheetShown(h, name);
}

// The body's value at `key` as the JSON text it was sent as ("\"udp\"", "5060", "true").
inline QString sentAs(const Json& body, const char* key)
{
    const Json* v = json::get(body, key);
    return v ? QString::fromStdString(v->dump()) : QStringLiteral("<absent>");
}

} // namespace quorvex::testing
