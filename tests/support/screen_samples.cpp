#include "support/screen_samples.h"

#include "models/record_list_model.h"
#include "screens/pbx/ivr_form_sheet_state.h"
#include "models/ai_models.h"
#include "models/comms_models.h"
#include "models/ops_models.h"
#include "models/pbx_models.h"
#include "models/softphone_call.h"
#include "screens/team/team_chat_records.h"

#include <QColor>
#include <QDirIterator>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>

namespace quorvex::testing {

namespace {

// A state object of the type a sheet asks for, made the way its screen makes it; for the
// forms' base, one of the forms'.
QObject* makeState(QQmlEngine& engine, QObject* controller, const QString& type, QObject* owner)
{
    // The name is pasted into a two-line QML document, such as `import Quorvex` followed by
    // `BlacklistFormSheetState {}`, so any type asked for here has to be creatable from QML under
    // that import.
    const QByteArray made = type == QLatin1String("PbxFormState") ? QByteArray("BlacklistFormSheetState") : type.toUtf8();
    QQmlComponent component(&engine);
    // The document is compiled from memory; the URL gives it a base and a name in error messages,
    // and no such file has to exist.
    component.setData("import Quorvex\n" + made + " {}\n", QUrl::fromLocalFile(QStringLiteral("state.qml")));
    // The controller is set as an initial property, so it is there before the state's completion
    // handlers run.
    QObject* state = component.createWithInitialProperties({{QStringLiteral("controller"), QVariant::fromValue(controller)}});
    // The new object has no parent and outlives the local component, so the owner has to take it
    // over here.
    if (state)
        state->setParent(owner);
    // Null when the type is unknown or cannot be created; sampleProperties turns that into its
    // error text.
    return state;
}

// The values of `file`'s root's required properties; an error text when one has no sample.
QString sampleProperties(QQmlEngine& engine, QObject* controller, const QString& file, QQuickWindow* host, QVariantMap& initial)
{
    // An unreadable file yields an empty source, hence no properties and no error here; makeScreen
    // then reports it when the component fails to load.
    for (const auto& [type, name] : rootRequiredProperties(sourceOf(file))) {
        if (type == QLatin1String("QuorvexController")) {
            initial.insert(name, QVariant::fromValue<QObject*>(controller));
        } else if (type.endsWith(QLatin1String("State"))) {
            // This suffix test takes every type name ending in `State`, so a record type with such
            // a name would need its own branch above it.
            QObject* state = makeState(engine, controller, type, host);
            if (!state)
                return QStringLiteral("no state object of type ") + type;
            initial.insert(name, QVariant::fromValue(state));
        } else if (type == QLatin1String("string")) {
            initial.insert(name, QStringLiteral("Sample text"));
        } else if (type == QLatin1String("int") || type == QLatin1String("real")) {
            // One integer serves both types, as QML converts it for a `real`.
            initial.insert(name, 1);
        } else if (type == QLatin1String("bool")) {
            initial.insert(name, true);
        } else if (type == QLatin1String("color")) {
            // A colour made from a plain RGB number is opaque: red 0x25, green 0x63, blue 0xEB.
            initial.insert(name, QColor(0x2563EB));
        } else if (type == QLatin1String("list<string>")) {
            initial.insert(name, QStringList{QStringLiteral("ext")});
        } else if (type == QLatin1String("var")) {
            // An action (a page's "onForward") or a map of them; nothing calls it here.
            initial.insert(name, QVariantMap{});
        } else if (type == QLatin1String("Item")) {
            // Where a part opens its sheets: the window's own content.
            initial.insert(name, QVariant::fromValue<QObject*>(host->contentItem()));
        } else if (type == QLatin1String("cdrRecord")) {
            // Lower-case names are QML value types: the C++ struct itself goes into the variant,
            // and fields not set here keep the struct's defaults. The same holds for the other
            // records below.
            CdrRecord record;
            record.id = QStringLiteral("cdr_1");
            record.direction = QStringLiteral("inbound");
            record.callerId = QStringLiteral("+15550100");
            record.disposition = QStringLiteral("NO_ANSWER");
            record.createdAt = QStringLiteral("2026-01-05T10:00:00Z");
            initial.insert(name, QVariant::fromValue(record));
        } else if (type == QLatin1String("recordingLibraryItem")) {
            RecordingLibraryItem item;
            item.callUuid = QStringLiteral("rec_1");
            item.direction = QStringLiteral("inbound");
            item.callerId = QStringLiteral("+15550100");
            item.calleeId = QStringLiteral("1002");
            // 94 seconds is 1:34, so a formatted duration has both a minute and a seconds part.
            item.durationSec = 94;
            initial.insert(name, QVariant::fromValue(item));
        } else if (type == QLatin1String("pbxExtension")) {
            PbxExtension extension;
            extension.id = QStringLiteral("ext_1001");
            extension.extensionNumber = QStringLiteral("1001");
            extension.callerIdName = QStringLiteral("Avery Admin");
            extension.domain = QStringLiteral("sip.sample.test");
            extension.sipPassword = QStringLiteral("sip-1001-secret");
            initial.insert(name, QVariant::fromValue(extension));
        } else if (type == QLatin1String("RecordListModel")) {
            // The companies of a form's chips.
            auto* companies = new RecordListModelOf<TenantBilling>("id", host);
            TenantBilling company;
            company.id = QStringLiteral("tnt_1");
            company.companyName = QStringLiteral("Northwind");
            // The record is in before the model reaches the form, so the form starts with one row
            // instead of an empty list.
            companies->setRecords({company});
            initial.insert(name, QVariant::fromValue<QObject*>(companies));
        } else if (type == QLatin1String("MenuKey")) {
            initial.insert(name, QVariant::fromValue<QObject*>(
                                     new MenuKey(QStringLiteral("1"), QStringLiteral("queue"), QString(), host)));
        } else if (type == QLatin1String("activeSoftphoneCall")) {
            ActiveSoftphoneCall call;
            call.callUuid = QStringLiteral("sip_1");
            call.label = QStringLiteral("Dana Cole");
            call.number = QStringLiteral("+15550100");
            initial.insert(name, QVariant::fromValue(call));
        } else if (type == QLatin1String("aiToolApprovalItem")) {
            AiToolApprovalItem item;
            item.status = QStringLiteral("pending_approval");
            initial.insert(name, QVariant::fromValue(item));
        } else if (type == QLatin1String("aiHandoffItem")) {
            AiHandoffItem item;
            item.state = QStringLiteral("handoff_requested");
            initial.insert(name, QVariant::fromValue(item));
        } else if (type == QLatin1String("aiLeadItem")) {
            // Nothing is set, so the part is made with a blank record.
            initial.insert(name, QVariant::fromValue(AiLeadItem{}));
        } else if (type == QLatin1String("date")) {
            // Without a time zone argument this is 10:00 local time, so the instant differs
            // between machines while the displayed hour does not.
            initial.insert(name, QDateTime(QDate(2026, 1, 5), QTime(10, 0)));
        } else if (type == QLatin1String("teamChatMessage")) {
            TeamChatMessage message;
            message.id = QStringLiteral("tm_1");
            message.roomId = QStringLiteral("room_1");
            message.senderId = QStringLiteral("usr_1008");
            message.senderName = QStringLiteral("Priya Shah");
            message.body = QStringLiteral("Chair 3 is free for the 2:30 cleaning.");
            initial.insert(name, QVariant::fromValue(message));
        } else if (type == QLatin1String("messageThreadItem")) {
            MessageThreadItem thread;
            thread.id = QStringLiteral("th_dana");
            thread.channel = QStringLiteral("whatsapp");
            thread.contactName = QStringLiteral("Dana Reyes");
            thread.contactNumber = QStringLiteral("+13125550147");
            thread.lastMessagePreview = QStringLiteral("Could I move it to 10:30?");
            thread.unreadCount = 2;
            initial.insert(name, QVariant::fromValue(thread));
        } else if (type == QLatin1String("liveCallItem")) {
            LiveCallItem call;
            call.uuid = QStringLiteral("live-1");
            call.caller = QStringLiteral("+13125550142");
            call.agent = QStringLiteral("1002");
            call.queueOrTrunk = QStringLiteral("Front Desk");
            call.state = QStringLiteral("WAITING");
            call.priority = QStringLiteral("VIP");
            initial.insert(name, QVariant::fromValue(call));
        } else if (type == QLatin1String("agentPresence")) {
            AgentPresence agent;
            agent.extension = QStringLiteral("1002");
            agent.name = QStringLiteral("Sam Agent");
            agent.department = QStringLiteral("Front Desk");
            agent.status = QStringLiteral("On Call (Inbound)");
            agent.activeTarget = QStringLiteral("Maria Lopez");
            initial.insert(name, QVariant::fromValue(agent));
        } else if (type == QLatin1String("tenantBilling")) {
            TenantBilling tenant;
            tenant.id = QStringLiteral("tnt_1");
            tenant.companyName = QStringLiteral("Northwind Dental Group");
            tenant.domain = QStringLiteral("northwind.sip.quorvex.test");
            tenant.billingMode = QStringLiteral("postpaid");
            tenant.monthlyBudgetLimit = 1500;
            // Spend is above the limit, 1800 against 1500 or 120 %, which gives the over-budget
            // case rather than the ordinary one.
            tenant.currentMonthSpend = 1800;
            initial.insert(name, QVariant::fromValue(tenant));
        } else if (type == QLatin1String("voicemailItem")) {
            VoicemailItem message;
            message.id = QStringLiteral("vm_1");
            message.extensionNumber = QStringLiteral("1004");
            message.callerId = QStringLiteral("+13125550142");
            message.callerName = QStringLiteral("Maria Lopez");
            message.transcript = QStringLiteral("Please call me back about Thursday.");
            initial.insert(name, QVariant::fromValue(message));
        } else {
            // The first type without a branch ends the whole run, so a new required type cannot go
            // unnoticed: `required property Foo bar` gives "no value for the required Foo bar: add
            // one here".
            return QStringLiteral("no value for the required %1 %2: add one here").arg(type, name);
        }
    }
    return {};
}

} // namespace

QStringList moduleFiles()
{
    QStringList files;
    // The paths come out in the `:/Quorvex/...` form that QFile opens directly; makeScreen puts
    // `qrc` in front to get a URL.
    QDirIterator it(QStringLiteral(":/Quorvex"), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // The iterator promises no order, and sorting keeps the sequence the same from run to run.
    files.sort();
    return files;
}

QStringList componentFiles()
{
    QStringList files;
    for (const QString& file : moduleFiles()) {
        // A singleton is no component of its own; tst_qml_load uses each.
        if (!sourceOf(file).contains(QLatin1String("pragma Singleton")))
            files << file;
    }
    return files;
}

// A file that cannot be opened gives an empty string, which callers cannot tell from an empty
// file.
QString sourceOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QList<QPair<QString, QString>> rootRequiredProperties(const QString& source)
{
    // Exactly four spaces mark a member of the root object; deeper lines belong to nested objects
    // and do not match. The type may hold dots and angle brackets, so `    required property
    // list<string> kinds` gives the pair `list<string>`, `kinds`.
    static const QRegularExpression line(QStringLiteral(R"(^    required property ([\w.<>]+) (\w+))"),
                                         QRegularExpression::MultilineOption);
    static const QRegularExpression root(QStringLiteral(R"(^([A-Z]\w*) \{)"), QRegularExpression::MultilineOption);
    QList<QPair<QString, QString>> out;
    for (auto m = line.globalMatch(source); m.hasNext();) {
        const auto match = m.next();
        out.append({match.captured(1), match.captured(2)});
    }
    // Then those of the module's file its root is made of (`FormSheet`) that it does not set.
    const QString base = root.match(source).captured(1);
    for (const QString& file : moduleFiles()) {
        // The leading slash makes the whole file name count: base `FormSheet` finds
        // `/FormSheet.qml` but not `/IvrFormSheet.qml`. A root that is no file of the module, such
        // as a plain Qt type, adds nothing, which is also where the recursion ends.
        if (base.isEmpty() || !file.endsWith(QLatin1Char('/') + base + QStringLiteral(".qml")))
            continue;
        for (const auto& [type, name] : rootRequiredProperties(sourceOf(file))) {
            // A binding at the root's own indentation already supplies the value. If the base
            // requires `title` and `state` and this source has a line `    title: ...`, only
            // `state` is added. Each level of the recursion drops what that level sets.
            const QRegularExpression set(QStringLiteral("^    ") + name + QStringLiteral(":"), QRegularExpression::MultilineOption);
            if (!set.match(source).hasMatch())
                out.append({type, name});
        }
    }
    return out;
}

QString makeScreen(QQmlEngine& engine, QObject* controller, const QString& file, QQuickWindow* host, MadeScreen& made)
{
    QVariantMap initial;
    if (QString error = sampleProperties(engine, controller, file, host, initial); !error.isEmpty())
        return error;
    // A resource path becomes a URL by its prefix: `:/Quorvex/A.qml` turns into
    // `qrc:/Quorvex/A.qml`.
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc") + file));
    if (!component.isReady())
        return component.errorString();
    // Creation is split in two because parent and required properties must be in place before
    // bindings and completion handlers run. `made` owns the object from here on, so an error
    // return below does not leak it.
    made.object.reset(component.beginCreate(engine.rootContext()));
    if (!made.object)
        return component.errorString();
    // A popup is made over the window's content, as `Sheets.open` makes it: one that
    // opens itself as it completes finds the window's overlay.
    const bool popup = !qobject_cast<QQuickItem*>(made.object.get()) && !qobject_cast<QQuickWindow*>(made.object.get());
    // The content item now owns the popup as a QObject parent while `made.object` owns it too, so
    // `made` has to be destroyed before the host window.
    if (popup)
        made.object->setParent(host->contentItem());
    component.setInitialProperties(made.object.get(), initial);
    component.completeCreate();
    // Checked again because completing can fail as well, for instance on a required property that
    // still has no value.
    if (component.isError())
        return component.errorString();

    // Items stand in the host window; popups open in its overlay; windows show themselves.
    made.window = qobject_cast<QQuickWindow*>(made.object.get());
    if (auto* item = qobject_cast<QQuickItem*>(made.object.get())) {
        // This is the visual parent, which puts the item in the scene but does not own it. The
        // size is copied once and does not follow later changes of the host.
        item->setParentItem(host->contentItem());
        item->setSize(host->size());
    } else if (popup) {
        // The `parent` property of a popup is separate from its QObject parent set above; it
        // decides which window's overlay the popup opens in.
        made.object->setProperty("parent", QVariant::fromValue(host->contentItem()));
        QMetaObject::invokeMethod(made.object.get(), "open");
    }
    // Items and popups have no window of their own, so the caller gets the host.
    if (!made.window)
        made.window = host;
    return {};
}

} // namespace quorvex::testing
