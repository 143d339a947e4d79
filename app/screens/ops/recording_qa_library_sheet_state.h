#pragma once

// The recording library's state (UI thread), made with one opening of the sheet and gone
// with it: the search text, the rows of the last load, the company's transcription policy
// (fetched for administrators only), and the policy switch's save. It does not follow the
// controller: it shows what its own loads returned. Loads that overlap: the newest wins.

#include "controller/billing_state.h"
#include "models/comms_models.h"
#include "models/record_list_model.h"
#include "screens/screen_state.h"

#include <QString>
#include <QtQmlIntegration>

#include <optional>

namespace quorvex {

class RecordingQaLibrarySheetState : public quorvex::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
    Q_PROPERTY(quorvex::RecordListModel* items READ items CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool savingPolicy READ savingPolicy NOTIFY changed)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY changed)
    // The policy card: shown to an administrator once the policy was fetched.
    Q_PROPERTY(bool policyShown READ policyShown NOTIFY changed)
    Q_PROPERTY(bool policyEnabled READ policyEnabled NOTIFY changed)
    Q_PROPERTY(QString policyText READ policyText NOTIFY changed)

public:
    explicit RecordingQaLibrarySheetState(QObject* parent = nullptr);

    QString search() const { return m_search; }
    void setSearch(const QString& text);
    RecordListModel* items() { return &m_items; }
    const QList<RecordingLibraryItem>& rows() const { return m_items.records(); }
    bool loading() const { return !m_loaded || m_load.busy(); }
    bool savingPolicy() const { return m_savePolicy.busy(); }
    bool isAdmin() const;
    bool policyShown() const { return isAdmin() && m_policy.has_value(); }
    bool policyEnabled() const { return m_policy && m_policy->enabled; }
    QString policyText() const;

    // The rows for the search text as typed, and for an administrator the policy, both at once.
    Q_INVOKABLE void loadAll();
    // The switch moved to `enabled`.
    Q_INVOKABLE void togglePolicy(bool enabled);

Q_SIGNALS:
    // A notice for the sheet's host (4 seconds).
    void noticeRequested(const QString& text);

private:
    struct Load {
        QList<RecordingLibraryItem> rows;
        std::optional<RecordingTranscriptionPolicy> policy;
        bool admin = false;
    };

    QString m_search;
    RecordListModelOf<RecordingLibraryItem> m_items{"callUuid"};
    std::optional<RecordingTranscriptionPolicy> m_policy;
    bool m_loaded = false;
    ScreenAction m_load{this, {.overlap = ScreenAction::Overlap::NewestWins}};
    ScreenAction m_savePolicy{this};
};

} // namespace quorvex
