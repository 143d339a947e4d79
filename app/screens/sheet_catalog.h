#pragma once

// The sheets a screen asks another subsystem for (fixed rules, no state): each by its
// request, with the subsystem that owns it, the opener that opens it and the named values
// it takes, and the file it is made from. A page or a slot never calls another
// subsystem's opener: it raises `sheetRequested(sheet, args)`, and the shell turns the
// request into the opener's call (`SheetOpeners`, app/screens/shell). An entry that asks
// for a sheet whose file is not in the module yet is not shown (`isBuilt`): when the sheet
// lands where its row says, with its opener in `SheetOpeners`, its entries appear.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQmlIntegration>

namespace quorvex {

class SheetCatalog : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    enum Sheet {
        CrmCaller,        // what the CRM knows of a number (calling)
        PhoneSettings,    // the softphone settings (softphone)
        MessagesInbox,    // SMS and WhatsApp threads (team)
        TeamChat,         // the staff chat (team)
        AiControl,        // AI hand-offs, leads and approvals (team)
        AdvancedOps,      // the advanced-operations console (team)
        VendorAiStudio,   // the vendor AI studio (team)
        RecordingLibrary, // recordings and QA scorecards (ops)
        // The administration sheets (pbx), for the PBX pages: each takes `existing`, the
        // record to edit (absent to create), where the sheet can edit.
        ExtensionForm,
        IvrForm,
        RingGroupForm,
        QueueForm,
        DidForm,
        ConferenceForm,
        RecordingForm,
        TimeConditionForm,
        OutboundRouteForm,
        BlacklistForm,
        CarrierTrunkForm,
        CreateTenant,
    };
    Q_ENUM(Sheet)

    struct Entry {
        Sheet sheet;
        QString opener;        // "CallingSheets.showCrmCallerSheet"
        QString file;          // in the module: "screens/calling/CrmCallerSheet.qml"
        QStringList arguments; // the named values a request may carry
    };

    static const QList<Entry>& entries();
    static const Entry* entry(Sheet sheet);

    // The sheet's file is in the module: its entries are shown and its requests open it.
    Q_INVOKABLE static bool isBuilt(quorvex::SheetCatalog::Sheet sheet);
    Q_INVOKABLE static QString opener(quorvex::SheetCatalog::Sheet sheet);
    // The request's name as the logs write it ("CrmCaller").
    Q_INVOKABLE static QString name(quorvex::SheetCatalog::Sheet sheet);
};

} // namespace quorvex
