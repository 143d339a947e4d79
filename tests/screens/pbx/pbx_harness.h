#pragma once

// The administration sheets in an offscreen window over the real controller and the fake
// service: a page that opens them through `Sheets.open` as the PBX pages do, signed in as a
// company or the platform administrator, with a small phone system of two companies
// loaded, driven by objectName.

#include "controller/admin_area.h"
#include "controller/billing_area.h"
#include "controller/controller_fixture.h"
#include "support/qml_harness.h"
#include "widgets/sheet_catalog.h"
#include "widgets/ui_kit.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace quorvex::testing {

// Two companies: Northwind ("tnt_1", the user's) and Riverside ("tnt_2"); extension 1500
// and the opening hours belong to none.
inline Json pbxExtensions()
{
    const auto ext = [](const char* number, const char* name, const char* tenant, const char* password,
                        const char* pin) {
        return Json{{"id", std::string("ext_") + number},
                    {"tenant_id", tenant},
                    {"extension_number", number},
                    {"caller_id_name", name},
                    {"caller_id_number", "+13125550100"},
                    {"domain", "sip.northwind.test"},
                    {"status", "active"},
                    {"sip_password", password},
                    {"voicemail_pin", pin},
                    {"recording_policy", "always"},
                    {"forward_to", ""},
                    {"webrtc_enabled", true},
                    {"dnd_enabled", false}};
    };
    return Json::array({ext("1001", "Avery Admin", "tnt_1", "sip-1001-secret", "4821"),
                        ext("1002", "Sam Agent", "tnt_1", "sip-1002-secret", "1734"),
                        ext("1003", "Operatory", "tnt_1", "", ""),
                        ext("601", "Lobby Phone", "tnt_1", "sip-601-secret", ""),
                        ext("1500", "Shared Fax", "", "sip-1500-secret", ""),
                        ext("2001", "Maya Lindqvist", "tnt_2", "sip-2001-secret", "1968")});
}

inline Json pbxLists()
{
    Json lists = Json::object();
    lists["extensions"] = pbxExtensions();
    lists["queues"] = Json::array({
        Json{{"id", "q_front"}, {"tenant_id", "tnt_1"}, {"name", "Front Desk"}, {"queue_extension", "500"}},
        Json{{"id", "q_appointments"}, {"tenant_id", "tnt_1"}, {"name", "Appointments"}, {"queue_extension", "601"}},
        Json{{"id", "q_riverside"}, {"tenant_id", "tnt_2"}, {"name", "Riverside Desk"}, {"queue_extension", "700"}},
    });
    lists["ring_groups"] = Json::array({
        Json{{"id", "rg_reception"}, {"tenant_id", "tnt_1"}, {"name", "Reception"}, {"group_extension", "600"}},
        Json{{"id", "rg_riverside"}, {"tenant_id", "tnt_2"}, {"name", "Riverside Ring"}, {"group_extension", "650"}},
    });
    Json mainKeys = Json::object();
    mainKeys["1"] = Json{{"action", "transfer"}, {"param", "500"}};
    mainKeys["2"] = "voicemail:1001";
    mainKeys["3"] = Json{{"action", "transfer"}, {"param", "601"}, {"announce", "Connecting you now."}};
    mainKeys["8"] = nullptr;
    mainKeys["9"] = Json{{"action", "ivr"}, {"param", "ivr_after"}};
    mainKeys["0"] = "hangup";
    mainKeys["_settings"] = Json{{"invalid_retries", 2}};
    lists["ivrs"] = Json::array({
        Json{{"id", "ivr_main"}, {"tenant_id", "tnt_1"}, {"name", "Main Menu"},
             {"greeting_audio_path", "ivr/welcome.wav"}, {"timeout", 6}, {"status", "active"},
             {"digit_actions", mainKeys}},
        Json{{"id", "ivr_after"}, {"tenant_id", "tnt_1"}, {"name", "After Hours"},
             {"greeting_audio_path", "ivr/after.wav"}, {"timeout", 5}, {"status", "inactive"},
             {"digit_actions", Json{{"1", Json{{"action", "voicemail"}, {"param", "1001"}}}}}},
        Json{{"id", "ivr_riverside"}, {"tenant_id", "tnt_2"}, {"name", "Riverside Menu"},
             {"greeting_audio_path", "ivr/riverside.wav"}, {"timeout", 5}, {"status", "active"},
             {"digit_actions", Json::object()}},
    });
    Json recordings = Json::array();
    for (int i = 1; i <= 7; ++i)
        recordings.push_back(Json{{"id", "rec_" + std::to_string(i)},
                                  {"name", "Prompt " + std::to_string(i)},
                                  {"audio_url", i == 2 ? std::string() : "ivr/prompt-" + std::to_string(i) + ".wav"}});
    lists["recordings"] = recordings;
    lists["time_conditions"] = Json::array({Json{{"id", "tc_hours"}, {"name", "Clinic Hours"}}});
    return lists;
}

inline Json pbxTenants()
{
    return Json::array({Json{{"id", "tnt_1"}, {"company_name", "Northwind"}, {"domain", "northwind.test"}},
                        Json{{"id", "tnt_2"}, {"company_name", "Riverside"}, {"domain", "riverside.test"}}});
}

// A text of a request's JSON body, "<absent>" when it holds none.
inline QString bodyText(const Json& body, const char* key)
{
    const Json* v = json::get(body, key);
    return v && v->is_string() ? QString::fromStdString(v->get<std::string>()) : QStringLiteral("<absent>");
}

// A list of texts of a request's JSON body, {"<absent>"} when it holds none.
inline QStringList bodyTexts(const Json& body, const char* key)
{
    const Json* v = json::get(body, key);
    if (!v || !v->is_array())
        return {QStringLiteral("<absent>")};
    QStringList out;
    for (const Json& item : *v)
        out << (item.is_string() ? QString::fromStdString(item.get<std::string>()) : QStringLiteral("<not text>"));
    return out;
}

class PbxHarness {
public:
    ControllerFixture& f;
    std::unique_ptr<QQmlEngine> engine = makeQmlEngine();
    std::unique_ptr<QQuickWindow> window;
    QQuickItem* page = nullptr;
    // What the fake service answers the hub's reads with; a test may add to it first.
    Json lists = pbxLists();

    explicit PbxHarness(ControllerFixture& fixture)
        : f(fixture)
    {
    }
    ~PbxHarness()
    {
        // The writes a test left out land, and every sheet, dialog and notice has slid away
        // before the window goes: Qt 6.4 does not stop a popup's transition whose window
        // went, and the transition then writes to what is gone.
        if (window) {
            QTRY_VERIFY(!f.controller->admin()->pbxHubLoading());
            for (QObject* o : window->findChildren<QObject*>())
                if (o->inherits("QQuickPopup") && o->property("visible").toBool())
                    QMetaObject::invokeMethod(o, "close");
            QVERIFY2(QTest::qWaitFor([this] { return !anyPopupShown(); }, 5000),
                     "a sheet, dialog or notice was still shown when the window went");
        }
        window.reset();
    }

    bool anyPopupShown() const
    {
        for (QObject* o : window->findChildren<QObject*>())
            if (o->inherits("QQuickPopup") && o->property("visible").toBool())
                return true;
        return false;
    }

    // The fake service answers the hub's reads with `lists` and the companies.
    void serve() { serve(lists); }
    void serve(const Json& answers)
    {
        const std::pair<const char*, const char*> paths[] = {
            {"extensions", "/api/extensions"}, {"queues", "/api/queues"},     {"ring_groups", "/api/ring-groups"},
            {"ivrs", "/api/ivrs"},             {"recordings", "/api/recordings"},
            {"time_conditions", "/api/time-conditions"}, {"dids", "/api/dids"}};
        for (const auto& [key, path] : paths)
            f.service->on("GET", QString::fromLatin1(path), Reply::json(answers.value(key, Json::array())));
        f.service->on("GET", QStringLiteral("/api/tenants"), Reply::json(pbxTenants()));
    }

    // Signed in with `role` as a user of Northwind, the lists loaded, the page shown.
    bool signInAndShow(const QString& role = QStringLiteral("tenant_admin"), int width = 1000, int height = 900)
    {
        serve();
        Json user = sampleUser(QStringLiteral("admin@northwind.test"), role);
        user["tenant_id"] = "tnt_1";
        user["logo_url"] = "";
        f.signIn(makeJwt(3600), QStringLiteral("refresh-1"), true, user);
        if (!f.controller->user())
            return false;
        f.settleRefreshReads();
        if (f.controller->admin()->extensions().size() != 6)
            return false;
        return show(width, height);
    }

    bool show(int width, int height)
    {
        QObject* object = createQml(*engine,
                                    "ApplicationWindow { id: w; visible: true; required property QuorvexController controller\n"
                                    "  Item { id: page; objectName: \"pbxPage\"; anchors.fill: parent }\n"
                                    "  function openSheet(sheet, existing) {\n"
                                    "   return Sheets.open(sheet, page, { controller: w.controller, existing: existing }) }\n"
                                    "  function openCredentials(extension) { return Sheets.open(SheetCatalog.ExtensionCredentials, page,\n"
                                    "   { controller: w.controller, extension: extension }) } }",
                                    {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(f.controller)},
                                     {QStringLiteral("width"), width},
                                     {QStringLiteral("height"), height}});
        window.reset(qobject_cast<QQuickWindow*>(object));
        if (!window || !showAndWait(window.get()))
            return false;
        window->requestActivate();
        page = findItem(window.get(), QStringLiteral("pbxPage"));
        return page != nullptr;
    }

    // Opens a sheet as the PBX pages do and waits until it has risen into place.
    QObject* open(const char* opener, const QVariant& argument = QVariant())
    {
        QVariant made;
        if (!QMetaObject::invokeMethod(window.get(), opener, Q_RETURN_ARG(QVariant, made), Q_ARG(QVariant, argument)))
            return nullptr;
        return waitOpened(qvariant_cast<QObject*>(made));
    }
    QObject* waitOpened(QObject* made)
    {
        QPointer<QObject> sheet = made;
        if (!QTest::qWaitFor([&sheet] { return sheet && sheet->property("opened").toBool(); }, 5000))
            return nullptr;
        return waitForLayout(window.get()) ? sheet.data() : nullptr;
    }
    // Any sheet by its request, with `existing` to edit (none creates).
    QObject* openSheet(SheetCatalog::Sheet sheet, const QVariant& existing = QVariant())
    {
        QVariant made;
        if (!QMetaObject::invokeMethod(window.get(), "openSheet", Q_RETURN_ARG(QVariant, made), Q_ARG(QVariant, int(sheet)),
                                       Q_ARG(QVariant, existing)))
            return nullptr;
        return waitOpened(qvariant_cast<QObject*>(made));
    }
    QObject* openExtension(const QVariant& existing = QVariant()) { return openSheet(SheetCatalog::ExtensionForm, existing); }
    QObject* openIvr(const QVariant& existing = QVariant()) { return openSheet(SheetCatalog::IvrForm, existing); }
    QObject* openCredentials(const PbxExtension& extension)
    {
        return open("openCredentials", QVariant::fromValue(extension));
    }

    PbxExtension extension(const QString& number) const
    {
        for (const PbxExtension& e : f.controller->admin()->extensions())
            if (e.extensionNumber == number)
                return e;
        return {};
    }
    PbxIvr ivr(const QString& id) const
    {
        for (const PbxIvr& menu : f.controller->admin()->ivrs())
            if (menu.id == id)
                return menu;
        return {};
    }

    // The service takes every create, update and delete under `collection` ("/api/queues").
    void answerWrites(const QString& collection) const
    {
        f.service->on("POST", collection, Reply::json(201, Json{{"id", "made_1"}}));
        f.service->on("PUT", collection + QStringLiteral("/*"), Reply::json(Json{{"ok", true}}));
        f.service->on("DELETE", collection + QStringLiteral("/*"), Reply::json(Json{{"ok", true}}));
    }
    // The JSON body of the last such request; null when none was sent.
    Json lastBody(const QByteArray& method, const QString& path) const
    {
        const QList<RecordedRequest> sent = f.service->requestsTo(method, path);
        return sent.isEmpty() ? Json() : sent.last().json();
    }
    // The sheet whose objectName this is is up.
    bool sheetShown(const QString& name) const
    {
        QObject* sheet = window->findChild<QObject*>(name);
        return sheet && sheet->property("visible").toBool();
    }
    // What every field of the sheet holds, one "name: value" a field in the order shown: each
    // named text field's text, drop-down's choice and switch's or chip's state. A refusal
    // must leave all of it as the administrator saw it (a generated password or PIN too).
    QStringList fieldValues(const QString& sheetName) const
    {
        QObject* sheet = window->findChild<QObject*>(sheetName);
        QStringList out;
        if (sheet)
            collectFieldValues(sheet->property("contentItem").value<QQuickItem*>(), out);
        return out;
    }
    static void collectFieldValues(QQuickItem* item, QStringList& out)
    {
        if (!item)
            return;
        for (QQuickItem* child : item->childItems()) {
            const QString name = child->objectName();
            if (name.isEmpty()) {
            } else if (child->inherits("QQuickTextInput") || child->inherits("QQuickTextEdit")) {
                out << name + QStringLiteral(": ") + child->property("text").toString();
            } else if (child->inherits("QQuickComboBox")) {
                out << name + QStringLiteral(": ") + child->property("displayText").toString();
            } else if (child->metaObject()->indexOfProperty("checked") >= 0) {
                out << name + (child->property("checked").toBool() ? QStringLiteral(": on") : QStringLiteral(": off"));
            }
            collectFieldValues(child, out);
        }
    }
    // Presses the edited record's delete button and confirms in the dialog titled `title`;
    // true once one DELETE of `path` went out.
    bool deleteAfterConfirming(const QString& title, const QString& path)
    {
        click(QStringLiteral("deleteButton"));
        if (!QTest::qWaitFor([this] { return shown(QStringLiteral("confirmDeleteAction")); }, 5000)
            || textOf(QStringLiteral("confirmDeleteTitle")) != title)
            return false;
        click(QStringLiteral("confirmDeleteAction"));
        return QTest::qWaitFor([&] { return f.service->countOf("DELETE", path) == 1; }, 5000);
    }
    // What the kit's dropdown `dropdown` shows in its box.
    QString dropdownText(const QString& dropdown) const { return textOf(dropdown + QStringLiteral("Text")); }

    QQuickItem* item(const QString& name) const { return findItem(window.get(), name); }
    QList<QQuickItem*> items(const QString& name) const { return findItems(window.get(), name); }
    // An item of that name is there and visible; asking about a name no item has during the
    // test fails it (checkShownNames). `absent`: no such item made, or it is hidden.
    bool shown(const QString& name) const
    {
        QQuickItem* i = item(name);
        noteShownName(name, i);
        return seen(i);
    }
    bool absent(const QString& name) const { return declaredObjectName(name) && !seen(item(name)); }
    static bool seen(const QQuickItem* i) { return i && i->isVisible(); }
    QString textOf(const QString& name) const { return itemText(window.get(), name); }
    // Scrolls the item into its sheet's view first, as a user would.
    void click(const QString& name) { click(item(name)); }
    void click(QQuickItem* target)
    {
        if (!target)
            return;
        // Laid out first: a card added just now moves what follows it.
        waitForLayout(window.get());
        UiKit::reveal(target, 12);
        waitForLayout(window.get());
        clickItem(window.get(), target);
    }
    // Types into the kit's text field `name` (its input is "<name>Input").
    bool type(const QString& name, const QString& text)
    {
        return typeInto(window.get(), item(name + QStringLiteral("Input")), text);
    }
    // The texts of the floating notices on screen.
    QStringList notices() const
    {
        QStringList out;
        for (QQuickItem* i : items(QStringLiteral("floatingNoticeText")))
            out << i->property("text").toString();
        return out;
    }
    // Picks the item whose value is `value` in the kit's dropdown `dropdown` (inside `scope`,
    // or anywhere), as a user does: open it, click the row.
    bool pick(QQuickItem* dropdown, const QString& value)
    {
        if (!dropdown)
            return false;
        QQuickItem* box = child(dropdown, dropdown->objectName() + QStringLiteral("Box"));
        if (!box)
            return false;
        const QVariantList items = dropdown->property("items").toList();
        int row = -1;
        for (int i = 0; i < items.size(); ++i)
            if (items.at(i).toMap().value(QStringLiteral("value")).toString() == value)
                row = i;
        if (row < 0)
            return false;
        click(box);
        QQuickItem* list = nullptr;
        const QString listName = dropdown->objectName() + QStringLiteral("List");
        if (!QTest::qWaitFor([&] { return (list = item(listName)) && list->isVisible(); }, 3000))
            return false;
        // A row further down is scrolled into the list first (ListView.Contain).
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 4));
        waitForLayout(window.get());
        QQuickItem* option = item(dropdown->objectName() + QStringLiteral("Option") + QString::number(row));
        if (!option)
            return false;
        clickItem(window.get(), option);
        return true;
    }
    bool pick(const QString& dropdown, const QString& value) { return pick(item(dropdown), value); }

    // A descendant of `scope` with this objectName.
    static QQuickItem* child(QQuickItem* scope, const QString& name) { return findChildItem(scope, name); }
};

} // namespace quorvex::testing
