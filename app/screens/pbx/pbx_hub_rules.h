#pragma once

// The PBX hub's fixed rules (no state): its sections in their fixed order with their
// titles, icons, add labels, empty cards and sheets; each record as one hub row (title,
// subtitle, badge, tone and the row's actions); the search texts and the match; the short
// text of a phone-menu key. Table-tested without a window.

#include "models/pbx_models.h"
#include "widgets/sheet_catalog.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQmlIntegration>

#include <utility>

namespace quorvex {

class AdminArea;

// One chip of the hub: a section with its count.
class PbxHubSection {
    Q_GADGET
    QML_VALUE_TYPE(pbxHubSection)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString icon MEMBER icon CONSTANT)
    Q_PROPERTY(int count MEMBER count CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
public:
    QString id;
    QString title;
    QString icon;
    int count = 0;

    // "<title> (<count>)", the chip's text.
    QString label() const;
    bool operator==(const PbxHubSection&) const = default;
};

// One row of the hub's card, whatever the section: what it shows and what it offers.
class PbxHubRow {
    Q_GADGET
    QML_VALUE_TYPE(pbxHubRow)
    Q_PROPERTY(QString key MEMBER key CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)
    Q_PROPERTY(QString badgeText MEMBER badgeText CONSTANT)
    Q_PROPERTY(QString icon MEMBER icon CONSTANT)
    Q_PROPERTY(QColor accent MEMBER accent CONSTANT)
    Q_PROPERTY(bool subtitleWarning MEMBER subtitleWarning CONSTANT)
    Q_PROPERTY(QString callNumber MEMBER callNumber CONSTANT)
    Q_PROPERTY(QString callLabel MEMBER callLabel CONSTANT)
    Q_PROPERTY(bool opens MEMBER opens CONSTANT)
    Q_PROPERTY(QString deleteTip MEMBER deleteTip CONSTANT)
    Q_PROPERTY(QString deleteAction MEMBER deleteAction CONSTANT)
    Q_PROPERTY(bool hasHoliday MEMBER hasHoliday CONSTANT)
    Q_PROPERTY(bool holiday MEMBER holiday CONSTANT)
public:
    QString key;            // the record's id ("name" for a route, which has none)
    QString title;
    QString subtitle;
    QString badgeText;      // empty: the icon shows
    QString icon;
    QColor accent;
    bool subtitleWarning = false;
    QString callNumber;     // empty: no call button
    QString callLabel;
    bool opens = false;     // a tap opens the record's sheet
    QString deleteTip;      // empty: no delete button
    QString deleteAction;   // the confirmation's verb ("Delete", "Unblock")
    bool hasHoliday = false; // the holiday switch shows
    bool holiday = false;

    bool operator==(const PbxHubRow&) const = default;
};

class PbxHubRules {
public:
    // What the viewer may do: administrators open, add and remove; the super administrator
    // also sees the trunks and the companies.
    struct Viewer {
        bool admin = false;
        bool superAdmin = false;
    };

    // Every section id in the fixed order of the chips.
    static QStringList sectionOrder();
    // The sections of `offered` the viewer sees, in the fixed order ("tr" only for the super
    // administrator).
    static QStringList visibleSections(const QStringList& offered, const Viewer& viewer);
    // The table's values of a section; any other id takes the extension's add label and sheet.
    static QString title(const QString& id);
    static QString icon(const QString& id);
    static QString addLabel(const QString& id);
    static QString emptyTitle(const QString& id);
    static QString emptyBody(const QString& id);
    static SheetCatalog::Sheet sheet(const QString& id);
    // The section's records opened in its sheet when tapped (for administrators).
    static bool rowsOpen(const QString& id);

    // The query, trimmed and lower-cased, is empty or is found in the lower-cased text.
    static bool matches(const QString& query, const QString& text);
    // "action:target" as the phone-menu row says it; `ivrs` names the menus.
    static QString menuStep(const QString& value, const QList<PbxIvr>& ivrs);

    // The search text and the row of one record.
    static QString searchText(const PbxExtension& e);
    static QString searchText(const PbxQueue& q);
    static QString searchText(const PbxDid& d);
    static QString searchText(const PbxRingGroup& g);
    static QString searchText(const PbxIvr& m);
    static QString searchText(const PbxConference& c);
    static QString searchText(const PbxRecording& r);
    static QString searchText(const PbxTimeCondition& t);
    static QString searchText(const PbxOutboundRoute& r);
    static QString searchText(const PbxBlacklistItem& b);
    static QString searchText(const PbxCarrierTrunk& t);

    static PbxHubRow row(const PbxExtension& e, const Viewer& viewer);
    static PbxHubRow row(const PbxQueue& q, const Viewer& viewer);
    static PbxHubRow row(const PbxDid& d, const Viewer& viewer);
    static PbxHubRow row(const PbxRingGroup& g, const Viewer& viewer);
    static PbxHubRow row(const PbxIvr& m, const Viewer& viewer, const QList<PbxIvr>& ivrs);
    static PbxHubRow row(const PbxConference& c, const Viewer& viewer);
    static PbxHubRow row(const PbxRecording& r, const Viewer& viewer);
    static PbxHubRow row(const PbxTimeCondition& t, const Viewer& viewer);
    static PbxHubRow row(const PbxOutboundRoute& r, const Viewer& viewer);
    static PbxHubRow row(const PbxBlacklistItem& b, const Viewer& viewer);
    static PbxHubRow row(const PbxCarrierTrunk& t, const Viewer& viewer);

    // The section's count and its rows that match the query, in list order.
    // The section's list came back too large to read at the last load.
    static bool tooLarge(const AdminArea& admin, const QString& id);
    static int count(const AdminArea& admin, const QString& id);
    // The record of the section's row `key`, for its sheet and its operations (invalid when
    // the list no longer holds it). Rows do not carry it: a list of thousands would copy
    // every record once more on each notification.
    static QVariant record(const AdminArea& admin, const QString& id, const QString& key);
    // The section's list as the area holds it now: its data and a copy that keeps that data
    // alive. A notification that left the list alone gives the same data.
    static std::pair<const void*, QVariant> listIdentity(const AdminArea& admin, const QString& id);
    static QList<PbxHubRow> rows(const AdminArea& admin, const QString& id, const QString& query, const Viewer& viewer);

    // Every row of a section with its search text case-folded, made once per list so that a
    // search only filters them.
    struct SearchableRows {
        QList<PbxHubRow> rows;
        QStringList texts; // texts[i] is rows[i]'s, case-folded
        void append(PbxHubRow row, const QString& text);
    };
    static SearchableRows searchableRows(const AdminArea& admin, const QString& id, const Viewer& viewer);
    // The rows whose text holds the query (trimmed, any case), in list order.
    static QList<PbxHubRow> filter(const SearchableRows& section, const QString& query);
};

} // namespace quorvex
