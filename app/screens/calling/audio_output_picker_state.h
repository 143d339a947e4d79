#pragma once

// The audio-output picker's state (UI thread): the outputs fetched before the picker
// opens, each with its icon and whether it is the one in use, and the choice of one.

#include "screens/screen_state.h"
#include "services/sip_types.h"

#include <QCoroTask>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration>

namespace quorvex {

class AudioOutputPickerState : public quorvex::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    // {id, label, icon, chosen} per output, in the order the controller gave them.
    Q_PROPERTY(QVariantList outputs READ outputs NOTIFY changed)

public:
    explicit AudioOutputPickerState(QObject* parent = nullptr);

    QVariantList outputs() const;

    // "bluetooth", else "volume_up" for a loudspeaker, else "headset".
    Q_INVOKABLE static QString outputIcon(const QString& label);

    // Fetches the outputs, then `ready`; nothing after the state went.
    Q_INVOKABLE void load();
    // Routes the audio there, not awaited (a failed routing is not reported).
    Q_INVOKABLE void choose(const QString& id, const QString& label);

Q_SIGNALS:
    void ready();

private:
    ScreenAction m_load{this, {.overlap = ScreenAction::Overlap::NewestWins}};
    QList<AudioOutputDevice> m_outputs;
};

} // namespace quorvex
