#pragma once

// The call overlay's state (UI thread): the four pieces of view state it keeps across calls
// (the DTMF pad, the transfer panel, the busy flag of a switch-side operation and the typed
// transfer target), the texts and tones it draws from the controller, and the actions of
// its controls. Each group of texts has its own change signal, fed only by the controller
// signals it reads, so the one-second timer and the two-second quality sample re-evaluate
// the bindings of the status pill and the quality pill and nothing else.

#include "screens/screen_state.h"

#include "models/call_quality_sample.h"

#include <QColor>
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration>

#include <optional>

namespace quorvex {

class ActiveCallOverlayState : public quorvex::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    // Shown: an active call and the overlay expanded.
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    // The call (`callChanged`).
    Q_PROPERTY(QString callUuid READ callUuid NOTIFY callChanged)
    Q_PROPERTY(QString number READ number NOTIFY callChanged)
    Q_PROPERTY(QString label READ label NOTIFY callChanged)
    Q_PROPERTY(bool isMuted READ isMuted NOTIFY callChanged)
    Q_PROPERTY(bool isOnHold READ isOnHold NOTIFY callChanged)
    Q_PROPERTY(bool isVideo READ isVideo NOTIFY callChanged)
    Q_PROPERTY(bool isCameraEnabled READ isCameraEnabled NOTIFY callChanged)
    Q_PROPERTY(QString dtmfText READ dtmfText NOTIFY callChanged)
    Q_PROPERTY(QString directionText READ directionText NOTIFY callChanged)
    Q_PROPERTY(QColor directionTone READ directionTone NOTIFY callChanged)
    Q_PROPERTY(QString videoPlaceholder READ videoPlaceholder NOTIFY callChanged)
    // The status pill (`statusChanged`: the call, connected, the timer).
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
    Q_PROPERTY(QColor statusTone READ statusTone NOTIFY statusChanged)
    // The quality and security pills (`qualityChanged`: the sample, the settings).
    Q_PROPERTY(bool qualityShown READ qualityShown NOTIFY qualityChanged)
    Q_PROPERTY(QString qualityText READ qualityText NOTIFY qualityChanged)
    Q_PROPERTY(QColor qualityTone READ qualityTone NOTIFY qualityChanged)
    Q_PROPERTY(QString securityText READ securityText NOTIFY qualityChanged)
    Q_PROPERTY(QString lineText READ lineText NOTIFY lineChanged)
    Q_PROPERTY(bool networkShown READ networkShown NOTIFY networkChanged)
    Q_PROPERTY(QString networkText READ networkText NOTIFY networkChanged)
    Q_PROPERTY(bool crmShown READ crmShown NOTIFY crmChanged)
    Q_PROPERTY(QString crmText READ crmText NOTIFY crmChanged)
    Q_PROPERTY(bool audioBluetooth READ audioBluetooth NOTIFY callOpsChanged)
    Q_PROPERTY(bool recordingActive READ recordingActive NOTIFY callOpsChanged)
    // The consult strip and the transfer panel's consult button (`consultChanged`).
    Q_PROPERTY(bool consultShown READ consultShown NOTIFY consultChanged)
    Q_PROPERTY(QString consultText READ consultText NOTIFY consultChanged)
    Q_PROPERTY(bool hasConsultCall READ hasConsultCall NOTIFY consultChanged)
    Q_PROPERTY(QString consultButtonText READ consultButtonText NOTIFY consultChanged)
    Q_PROPERTY(QString consultLimitNotice READ consultLimitNotice NOTIFY consultChanged)
    // The group-meeting strip (`meetingChanged`).
    Q_PROPERTY(bool meetingShown READ meetingShown NOTIFY meetingChanged)
    Q_PROPERTY(QString meetingChannel READ meetingChannel NOTIFY meetingChanged)
    Q_PROPERTY(QString meetingTitle READ meetingTitle NOTIFY meetingChanged)
    Q_PROPERTY(QString meetingLine READ meetingLine NOTIFY meetingChanged)
    Q_PROPERTY(QString meetingJoinUrl READ meetingJoinUrl NOTIFY meetingChanged)
    // The video: a renderer to show, each side (`videoChanged`).
    Q_PROPERTY(bool remoteVideoShown READ remoteVideoShown NOTIFY videoChanged)
    Q_PROPERTY(bool localPreviewShown READ localPreviewShown NOTIFY videoChanged)
    // The pictures' sinks (VideoFrameView.videoSink).
    Q_PROPERTY(QObject* localSink READ localSink WRITE setLocalSink NOTIFY videoChanged)
    Q_PROPERTY(QObject* remoteSink READ remoteSink WRITE setRemoteSink NOTIFY videoChanged)
    // The overlay's own state (`changed`).
    Q_PROPERTY(bool showDtmfPad READ showDtmfPad NOTIFY changed)
    Q_PROPERTY(bool showTransferPanel READ showTransferPanel NOTIFY changed)
    Q_PROPERTY(bool callControlBusy READ callControlBusy NOTIFY changed)
    Q_PROPERTY(QString transferTarget READ transferTarget WRITE setTransferTarget NOTIFY changed)
    Q_PROPERTY(bool transferActive READ transferActive NOTIFY transferActiveChanged)
    // The quick-consult chips: {number, text}, in their fixed order.
    Q_PROPERTY(QVariantList quickConsults READ quickConsults CONSTANT)

public:
    // The five switch-side operations of the controller.
    enum class CallControl { FlipDevice, Park, Record, CompleteWarmTransfer, Merge };
    Q_ENUM(CallControl)

    explicit ActiveCallOverlayState(QObject* parent = nullptr);
    ~ActiveCallOverlayState() override;

    bool shown() const;
    QString callUuid() const;
    QString number() const;
    QString label() const;
    bool isMuted() const;
    bool isOnHold() const;
    bool isVideo() const;
    bool isCameraEnabled() const;
    QString dtmfText() const;
    QString directionText() const;
    QColor directionTone() const;
    QString videoPlaceholder() const;
    QString statusText() const;
    QColor statusTone() const;
    bool qualityShown() const;
    QString qualityText() const;
    QColor qualityTone() const;
    QString securityText() const;
    QString lineText() const;
    bool networkShown() const;
    QString networkText() const;
    bool crmShown() const;
    QString crmText() const;
    bool audioBluetooth() const;
    bool recordingActive() const;
    bool consultShown() const;
    QString consultText() const;
    bool hasConsultCall() const;
    QString consultButtonText() const;
    QString consultLimitNotice() const;
    bool meetingShown() const;
    QString meetingChannel() const;
    QString meetingTitle() const;
    QString meetingLine() const;
    QString meetingJoinUrl() const;
    bool remoteVideoShown() const;
    bool localPreviewShown() const;
    QObject* localSink() const { return m_localSink; }
    void setLocalSink(QObject* sink);
    QObject* remoteSink() const { return m_remoteSink; }
    void setRemoteSink(QObject* sink);
    bool showDtmfPad() const { return m_showDtmfPad; }
    bool showTransferPanel() const { return m_showTransferPanel; }
    bool callControlBusy() const { return m_callControl.busy(); }
    QString transferTarget() const { return m_transferTarget; }
    void setTransferTarget(const QString& text);
    // The Transfer tile's highlight: the panel is open or a consult target is set.
    bool transferActive() const { return m_showTransferPanel || hasConsultCall(); }
    static QVariantList quickConsults();

    // The control grid's columns for this many tiles in this width: as many as fit (76 each,
    // at most 6), then evened out so that no row is left with a tile or two alone
    // (11 tiles in 4 columns make rows of 4, 4 and 3, not 5, 5 and 1).
    Q_INVOKABLE static int gridColumns(int tiles, double width);

    // The pills' rules.
    static QString qualityPillText(const CallQualitySample& sample);
    static QColor qualityPillTone(double mos);
    static QString securityPillText(const std::optional<CallQualitySample>& sample, const QString& preferredCodec);

    // Opening one closes the other; closing leaves the other as it is.
    Q_INVOKABLE void toggleDtmfPad();
    Q_INVOKABLE void toggleTransferPanel();
    Q_INVOKABLE void minimize();
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void toggleHold();
    Q_INVOKABLE void toggleCamera();
    Q_INVOKABLE void flipCamera();
    Q_INVOKABLE void sendDtmf(const QString& key);
    Q_INVOKABLE void hangup();
    // A chip: its number into the field, then a consult to it.
    Q_INVOKABLE void quickConsult(const QString& number);
    // The field's trimmed text; nothing when blank.
    Q_INVOKABLE void warmConsult();
    Q_INVOKABLE void blindTransfer();
    Q_INVOKABLE void returnToCaller();
    // One switch-side operation at a time: a tap while one runs is dropped.
    Q_INVOKABLE void runCallControl(quorvex::ActiveCallOverlayState::CallControl operation);
    // The join link onto the clipboard and its notice.
    Q_INVOKABLE void copyMeetingLink();

Q_SIGNALS:
    void shownChanged();
    void callChanged();
    void statusChanged();
    void qualityChanged();
    void lineChanged();
    void networkChanged();
    void crmChanged();
    void callOpsChanged();
    void consultChanged();
    void meetingChanged();
    void videoChanged();
    void transferActiveChanged();
    // A floating notice: critical when `isError`, good otherwise.
    void noticeRequested(const QString& text, bool isError);
    // Another call than the last one shown: the overlay starts again at its top.
    void newCall();

protected:
    void controllerReplaced() override;

private:
    void bindVideo();
    // A new call opens with the pad and the panel closed and no transfer target: what was
    // typed for the last caller is not offered for the next.
    void followCall();

    QList<QMetaObject::Connection> m_listeners;
    bool m_showDtmfPad = false;
    bool m_showTransferPanel = false;
    ScreenAction m_callControl{this};
    QString m_transferTarget;
    QString m_lastCallUuid;
    QPointer<QObject> m_localSink;
    QPointer<QObject> m_remoteSink;
    QPointer<QObject> m_boundLocal;  // the renderers the sinks were handed to
    QPointer<QObject> m_boundRemote;
    QMetaObject::Connection m_remoteTrack;
};

} // namespace quorvex
