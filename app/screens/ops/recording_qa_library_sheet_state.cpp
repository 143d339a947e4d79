/*
 * Loads the recordings that match the search and, for an administrator, the transcription policy,
 * and saves changes to that policy. `setSearch` only stores the text; the rows change when
 * `loadAll` runs, which hands both answers over together in one `Load`. The policy card is drawn
 * from `m_policy`, which takes the policy a load or a save returned and not the position of the
 * switch.
 */
#include "screens/ops/recording_qa_library_sheet_state.h"

#include "controller/api_service.h"
#include "controller/billing_area.h"

namespace quorvex {

RecordingQaLibrarySheetState::RecordingQaLibrarySheetState(QObject* parent)
    : ScreenState(parent)
{
    // A search's answer is mostly new rows: the rows shown take them (the sheet shows each
    // answer from its top).
    m_items.setLargeChange(RecordListModel::LargeChange::Rewrite);
}

void RecordingQaLibrarySheetState::setSearch(const QString& text)
{
    if (text == m_search)
        return;
    m_search = text;
    Q_EMIT changed();
}

bool RecordingQaLibrarySheetState::isAdmin() const
{
    return controller() && controller()->isAdminUser();
}

QString RecordingQaLibrarySheetState::policyText() const
{
    return policyEnabled() ? QStringLiteral("Enabled — admins can transcribe & score calls")
                           : QStringLiteral("Off by default — enable to run AI QA scoring");
}

void RecordingQaLibrarySheetState::loadAll()
{
    const bool admin = isAdmin();
    const QString query = m_search;
    auto both = [area = billing(), admin, query]() -> QCoro::Task<Load> {
        // Both requests start before either is awaited.
        QCoro::Task<QList<RecordingLibraryItem>> rowsTask = area->fetchRecordingLibrary(query);
        // The outer optional says whether the policy was asked for, the inner one whether the
        // request brought it.
        std::optional<QCoro::Task<std::optional<RecordingTranscriptionPolicy>>> policyTask;
        if (admin)
            policyTask.emplace(area->fetchRecordingTranscriptionPolicy());
        Load load;
        // The role as it was at the start travels with the answer, so a load made without the
        // administrator role leaves `m_policy` untouched instead of clearing it.
        load.admin = admin;
        QList<RecordingLibraryItem> rows = co_await rowsTask;
        load.rows = std::move(rows);
        if (policyTask) {
            std::optional<RecordingTranscriptionPolicy> policy = co_await *policyTask;
            load.policy = policy;
        }
        co_return load;
    };
    m_load.run(std::move(both), [this](Load load) {
        m_loaded = true;
        m_items.setRecords(std::move(load.rows));
        // A failed policy fetch hides the card.
        if (load.admin)
            m_policy = load.policy;
    });
}

void RecordingQaLibrarySheetState::togglePolicy(bool enabled)
{
    // Switching off sends false for automatic transcription too; switching on sends the value
    // held, or false when no policy is held.
    const bool autoTranscribe = enabled && m_policy && m_policy->autoTranscribe;
    m_savePolicy.run(
        [area = billing(), enabled, autoTranscribe] {
            return area->updateRecordingTranscriptionPolicy(enabled, autoTranscribe);
        },
        [this, enabled](const RecordingPolicyResult& result) {
            // Policy and error are looked at separately: a result with only an error leaves the
            // held policy as it was.
            if (result.policy)
                m_policy = result.policy;
            if (result.error)
                Q_EMIT noticeRequested(*result.error);
            else
                Q_EMIT noticeRequested(enabled ? QStringLiteral("Call recording AI transcription enabled for your company.")
                                               : QStringLiteral("Call recording AI transcription turned off."));
        });
}

} // namespace quorvex
