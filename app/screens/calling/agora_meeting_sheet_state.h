#pragma once

// The group-meeting sheet's state (UI thread), made with one opening of the sheet: it
// follows the controller (the invitation, the call, the consult) and builds the tiles and
// texts on each notification. Mute and camera show and change the call's own flags while
// a call is in progress, and only the sheet's labels without one.

#include "screens/screen_state.h"

#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQmlIntegration>

namespace quorvex {

// One tile of the meeting grid.
class MeetingTile {
    Q_GADGET
    QML_VALUE_TYPE(meetingTile)
    Q_PROPERTY(bool isLocal MEMBER isLocal CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QString sub MEMBER sub CONSTANT)

public:
    bool isLocal = false;
    QString label;
    QString sub;

    bool operator==(const MeetingTile&) const = default;
};

class AgoraMeetingSheetState : public quorvex::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasInvitation READ hasInvitation NOTIFY changed)
    Q_PROPERTY(QString channelName READ channelName NOTIFY changed)
    Q_PROPERTY(QString joinUrl READ joinUrl NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QList<quorvex::MeetingTile> tiles READ tiles NOTIFY changed)
    Q_PROPERTY(bool muted READ muted NOTIFY changed)
    Q_PROPERTY(bool cameraOn READ cameraOn NOTIFY changed)

public:
    explicit AgoraMeetingSheetState(QObject* parent = nullptr);

    bool hasInvitation() const;
    QString channelName() const;
    QString joinUrl() const;
    QString subtitle() const;
    QList<MeetingTile> tiles() const;
    bool muted() const;
    bool cameraOn() const;

    // An http or https address with a host; anything else is not opened.
    static bool isOpenableLink(const QString& link);

    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void toggleCamera();
    // Opens the join link in the browser; a refusal or a failure shows a notice.
    Q_INVOKABLE void openWebBridge();
    Q_INVOKABLE void copyJoinLink();
    // Ends the meeting's invitation (not the call) and closes the sheet.
    Q_INVOKABLE void leave();

Q_SIGNALS:
    void noticeRequested(const QString& text);
    void closeRequested();

protected:
    void controllerReplaced() override;

private:
    QMetaObject::Connection m_callListener;
    QMetaObject::Connection m_consultListener;
    // The labels' own state while no call is in progress.
    bool m_muted = false;
    bool m_cameraOn = true;
};

} // namespace quorvex
