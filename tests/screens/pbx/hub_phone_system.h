#pragma once

// A company's whole phone system on the fake service for the PBX hub, the administration
// home and the More page: every list of the hub, held here so that a test can change what
// the next reload answers (a delete the service accepted, a holiday switch it took).

#include "controller/controller_fixture.h"
#include "screens/shell/shell_harness.h"

#include <QTest>

#include <map>
#include <string>

namespace quorvex::testing {

class HubPhoneSystem {
public:
    // By the service's path: "/api/extensions" ...
    std::map<std::string, Json> lists;

    HubPhoneSystem()
    {
        const auto ext = [](const char* number, const char* name, const char* status, const char* forward) {
            return Json{{"id", std::string("ext_") + number}, {"tenant_id", "tnt_1"},     {"extension_number", number},
                        {"caller_id_name", name},             {"company_name", "Northwind"}, {"domain", "sip.northwind.test"},
                        {"status", status},                   {"forward_to", forward},    {"recording_policy", "always"}};
        };
        lists["/api/extensions"] = Json::array({ext("1001", "Avery Admin", "active", ""),
                                                ext("1002", "Sam Agent", "active", ""),
                                                ext("1004", "Front Desk", "suspended", "+13125550199")});
        lists["/api/queues"] = Json::array({Json{{"id", "q_sales"}, {"name", "Sales"}, {"queue_extension", "500"},
                                                 {"strategy", "ring_all"}, {"agent_count", 3}},
                                            Json{{"id", "q_support"}, {"name", "Support"}, {"queue_extension", "501"},
                                                 {"strategy", "round_robin"}, {"agent_count", 2}}});
        lists["/api/dids"] = Json::array({Json{{"id", "did_main"}, {"phone_number", "+13125550100"},
                                               {"routing_type", "ivr"}, {"routing_target_label", "Main Menu"},
                                               {"monthly_rental", 4.5}}});
        lists["/api/ring-groups"] = Json::array({Json{{"id", "rg_reception"}, {"name", "Reception"},
                                                      {"group_extension", "600"}, {"members", Json::array({"1001", "1002"})}}});
        lists["/api/ivrs"] = Json::array({Json{{"id", "ivr_main"}, {"name", "Main Menu"},
                                               {"digit_actions", Json{{"1", "transfer:500"}, {"0", "hangup"}}}}});
        lists["/api/conferences"] = Json::array({Json{{"id", "conf_board"}, {"name", "Board Room"}, {"room_number", "3001"}}});
        lists["/api/recordings"] = Json::array({Json{{"id", "rec_welcome"}, {"name", "Welcome"},
                                                     {"text_prompt", "Thanks for calling."}},
                                                Json{{"id", "rec_hold"}, {"name", "Hold Music"}, {"category", "hold_music"}}});
        lists["/api/time-conditions"] = Json::array({Json{{"id", "tc_hours"}, {"name", "Clinic Hours"},
                                                          {"holiday_mode", false}}});
        lists["/api/outbound-routes"] = Json::array({Json{{"name", "Local"}, {"dial_prefix", "9"}, {"primary_trunk", ""}}});
        lists["/api/blacklist"] = Json::array({Json{{"id", "bl_spam"}, {"number_or_prefix", "+1900"},
                                                    {"reason", "Premium rate"}, {"direction", "outbound"}}});
        lists["/api/carrier-trunks"] = Json::array({Json{{"id", "tr_telnyx"}, {"carrier_name", "Telnyx"},
                                                         {"host", "sip.telnyx.test"}, {"port", 5061}, {"transport", "tls"}}});
    }

    // Answers every list read from what is held at the time of the read.
    void serve(FakeService& service)
    {
        for (const auto& [path, list] : lists) {
            const std::string key = path;
            service.on("GET", QString::fromStdString(path),
                       [this, key](const RecordedRequest&) { return Reply::json(lists[key]); });
        }
    }

    // Drops the entry `id` from the list at `path` (what a delete the service took leaves).
    void remove(const std::string& path, const std::string& id)
    {
        Json kept = Json::array();
        for (const Json& item : lists[path])
            if (item.value("id", std::string()) != id)
                kept.push_back(item);
        lists[path] = kept;
    }
};

// What the page tests do in the shell: press a shown control once laid out, find a sheet
// the page opened, close it and wait until it has gone.
inline bool clickShown(ShellHarness& h, const QString& name)
{
    QQuickItem* i = h.item(name);
    if (!i || !i->isVisible())
        return false;
    waitForLayout(h.window.get());
    return clickItem(h.window.get(), i);
}

inline QObject* popupNamed(const ShellHarness& h, const QString& name) { return h.window->findChild<QObject*>(name); }

inline bool closePopupNamed(const ShellHarness& h, const QString& name)
{
    if (QObject* p = popupNamed(h, name))
        QMetaObject::invokeMethod(p, "close");
    return QTest::qWaitFor([&] { return !popupNamed(h, name); }, 5000);
}

} // namespace quorvex::testing
