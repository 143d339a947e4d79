/*
 * Fetches the audio outputs and turns them into rows for the picker. load() stores the list and
 * then signals that the picker can open; choose() passes the user's pick to the controller. The
 * stored list holds no selection: which row is in use is worked out from the controller on each
 * read.
 */
#include "screens/calling/audio_output_picker_state.h"

#include "controller/api_service.h"
#include "services/sip_engine.h"

#include <QVariantMap>

namespace quorvex {

AudioOutputPickerState::AudioOutputPickerState(QObject* parent)
    : ScreenState(parent)
{
}

QVariantList AudioOutputPickerState::outputs() const
{
    const QString inUse = controller() ? controller()->audioOutputLabel() : QString();
    QVariantList out;
    for (const AudioOutputDevice& device : m_outputs)
        out << QVariantMap{{QStringLiteral("id"), device.id},
                           {QStringLiteral("label"), device.label},
                           {QStringLiteral("icon"), outputIcon(device.label)},
                           {QStringLiteral("chosen"), device.label == inUse}};
    return out;
}

QString AudioOutputPickerState::outputIcon(const QString& label)
{
    const QString lower = label.toLower();
    // Bluetooth is tested first, so "Bluetooth Speaker" gets the bluetooth icon and not the
    // loudspeaker's. A label with neither word, such as "Earpiece", falls through to the headset.
    if (lower.contains(QLatin1String("bluetooth")))
        return QStringLiteral("bluetooth");
    if (lower.contains(QLatin1String("speaker")))
        return QStringLiteral("volume_up");
    return QStringLiteral("headset");
}

void AudioOutputPickerState::load()
{
    m_load.run([](QuorvexController& c) { return c.listAudioOutputs(); },
               [this](const QList<AudioOutputDevice>& outputs) {
                   // Stored before the signal, so a picker that opens on ready() reads the new
                   // list.
                   m_outputs = outputs;
                   Q_EMIT ready();
               });
}

void AudioOutputPickerState::choose(const QString& id, const QString& label)
{
    if (QuorvexController* c = controller())
        c->selectAudioOutput(id, label);
}

} // namespace quorvex
