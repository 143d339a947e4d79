#pragma once

// The dialer tab's state and actions: the dialled number with its label, the segment, the
// Recent filter and the Contacts search, the line row's texts, the power-dial strip, the
// relay notice, and the add-contact dialog's save. The QML page draws it; the controller
// does the work.

#include "models/record_list_model.h"
#include "screens/screen_state.h"

#include "controller/billing_state.h"
#include "models/comms_models.h"
#include "models/ops_models.h"
#include "models/pbx_models.h"
#include "services/directory.h"

#include <QCoroTask>
#include <QString>
#include <QtQmlIntegration>

#include <optional>

namespace quorvex {

class DialerTabState : public quorvex::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString dialed READ dialed NOTIFY changed)
    Q_PROPERTY(QString presetLabel READ presetLabelText NOTIFY changed)
    Q_PROPERTY(bool hasPresetLabel READ hasPresetLabel NOTIFY changed)
    Q_PROPERTY(int segment READ segment NOTIFY changed)
    Q_PROPERTY(bool missedOnly READ missedOnly NOTIFY changed)
    Q_PROPERTY(QString contactQuery READ contactQuery NOTIFY changed)
    // The line row and the line error.
    Q_PROPERTY(QString pillText READ pillText NOTIFY changed)
    Q_PROPERTY(QColor pillTone READ pillTone NOTIFY changed)
    Q_PROPERTY(bool lineErrorShown READ lineErrorShown NOTIFY changed)
    Q_PROPERTY(QString lineErrorText READ lineErrorText NOTIFY changed)
    Q_PROPERTY(QString lineErrorAction READ lineErrorAction NOTIFY changed)
    // The number hint: the rate match, empty when none (the label shows instead when set).
    Q_PROPERTY(QString rateHint READ rateHint NOTIFY changed)
    Q_PROPERTY(int missedBadge READ missedBadge NOTIFY changed)
    Q_PROPERTY(int unreadMessages READ unreadMessages NOTIFY changed)
    Q_PROPERTY(QString relayNotice READ relayNotice NOTIFY changed)
    Q_PROPERTY(bool powerDialShown READ powerDialShown NOTIFY changed)
    Q_PROPERTY(QString powerDialTitle READ powerDialTitle NOTIFY changed)
    Q_PROPERTY(QString powerDialLead READ powerDialLead NOTIFY changed)
    // Recent: the first 25 calls or missed calls. Contacts: the CRM contacts the search lists.
    Q_PROPERTY(quorvex::RecordListModel* recentCalls READ recentCalls CONSTANT)
    Q_PROPERTY(quorvex::RecordListModel* contacts READ contacts CONSTANT)
    // The extension switcher's rows: the extensions held when it opened.
    Q_PROPERTY(quorvex::RecordListModel* switcherExtensions READ switcherExtensions CONSTANT)
    Q_PROPERTY(QString registeredExtension READ registeredExtension NOTIFY changed)
    // Rises with every change: bindings over invokables that read the controller read it.
    Q_PROPERTY(int revision READ revision NOTIFY changed)
    // The add-contact dialog.
    Q_PROPERTY(bool contactSaving READ contactSaving NOTIFY changed)
    Q_PROPERTY(QString contactError READ contactError NOTIFY changed)

public:
    static constexpr int kRecentShown = 25;

    explicit DialerTabState(QObject* parent = nullptr);
    ~DialerTabState() override;

    QString dialed() const { return m_dialed; }
    std::optional<QString> presetLabel() const { return m_presetLabel; }
    QString presetLabelText() const { return m_presetLabel.value_or(QString()); }
    bool hasPresetLabel() const { return m_presetLabel.has_value(); }
    int segment() const { return m_segment; }
    bool missedOnly() const { return m_missedOnly; }
    QString contactQuery() const { return m_contactQuery; }
    QString pillText() const;
    QColor pillTone() const;
    bool lineErrorShown() const;
    QString lineErrorText() const;
    QString lineErrorAction() const;
    QString rateHint() const;
    int missedBadge() const;
    int unreadMessages() const;
    QString relayNotice() const;
    bool powerDialShown() const;
    QString powerDialTitle() const;
    QString powerDialLead() const;
    RecordListModel* recentCalls() { return &m_recent; }
    RecordListModel* contacts() { return &m_contacts; }
    RecordListModel* switcherExtensions() { return &m_switcher; }
    QString registeredExtension() const;
    int revision() const { return m_revision; }
    bool contactSaving() const { return m_saveContact.busy(); }
    QString contactError() const { return m_contactError; }

    // The one way the number changes: cut to 24 characters; no label clears the label.
    void setDialedNumber(const QString& number, const std::optional<QString>& presetLabel = std::nullopt);
    Q_INVOKABLE void setDialedNumber(const QString& number, const QVariant& presetLabel);
    Q_INVOKABLE void onKeyPress(const QString& key, bool longPressZero = false);
    Q_INVOKABLE void onBackspace();
    Q_INVOKABLE void clearNumber();
    // The number field's text changed by typing or pasting (already filtered).
    Q_INVOKABLE void numberEdited(const QString& text);
    // The field's text when not blank, else the dialled number; false when both are blank
    // (the page then focuses the field and shows the notice).
    Q_INVOKABLE bool placeCall(const QString& fieldText, bool video);

    Q_INVOKABLE void selectSegment(int segment);
    Q_INVOKABLE void setMissedOnly(bool on);
    Q_INVOKABLE void setContactQuery(const QString& text);
    Q_INVOKABLE void refreshCalls();

    Q_INVOKABLE void reconnect();
    Q_INVOKABLE void enableTurnRelay();
    Q_INVOKABLE void dismissRelayNotice();
    Q_INVOKABLE void dialPowerTarget();
    Q_INVOKABLE void skipPowerTarget();
    Q_INVOKABLE void stopPowerDialer();
    // The power dialer over the listed contacts, in their order.
    Q_INVOKABLE void powerDialContacts();
    // A label of null places the call without one; "" is passed as it is.
    Q_INVOKABLE void callNumber(const QString& number, const QVariant& label);

    // The extension switcher: rows taken as the sheet opens; choosing re-registers.
    Q_INVOKABLE void openExtensionSwitcher();
    // The extensions the user may register as: their own and those whose SIP credentials the
    // service hands them (every one for an administrator). The list holds the whole company
    // for the directory, but a colleague's extension cannot be used without its credentials.
    static QList<PbxExtension> switchableExtensions(const QList<PbxExtension>& extensions, const QString& ownExtension);
    Q_INVOKABLE void chooseExtension(const QString& extension);
    Q_INVOKABLE QString switcherStatus(const QString& extension, int revision) const;

    // The add-contact dialog: opening starts an empty form; closing drops the outcome.
    Q_INVOKABLE void contactDialogOpened();
    Q_INVOKABLE void contactDialogClosed();
    Q_INVOKABLE void saveContact(const QVariantMap& fields);

    // The search over the CRM contacts, made once per change of them (exposed for the bench).
    static DirectorySearch<CrmContactItem> contactSearch(const QList<CrmContactItem>& all);
    // Which contacts the query lists (exposed for tests).
    static QList<CrmContactItem> filterContacts(const QList<CrmContactItem>& all, const QString& query);

Q_SIGNALS:
    void noticeRequested(const QString& text);
    void focusNumberRequested();
    void contactDialogFinished();

protected:
    void controllerReplaced() override;

private:
    void takePendingDial();
    void fillRecent();
    void readContacts();
    void fillContacts();

    QList<QMetaObject::Connection> m_listeners;
    QString m_dialed;
    std::optional<QString> m_presetLabel;
    int m_segment = 0;
    bool m_missedOnly = false;
    QString m_contactQuery;
    RecordListModelOf<CdrRecord> m_recent{QByteArrayLiteral("id")};
    RecordListModelOf<CrmContactItem> m_contacts{QByteArray()};
    RecordListModelOf<PbxExtension> m_switcher{QByteArrayLiteral("id")};
    DirectorySearch<CrmContactItem> m_contactSearch;
    QList<CrmContactItem> m_listedContacts;
    int m_revision = 0;
    ScreenAction m_enableRelay{this};
    ScreenAction m_saveContact{this};
    QString m_contactError;
    bool m_contactDialogOpen = false;
};

} // namespace quorvex
