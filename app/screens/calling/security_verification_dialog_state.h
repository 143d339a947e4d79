#pragma once

// The media security dialog's state (UI thread): the quality sample current when the
// dialog opened (later samples are not followed), the code and the six lines it shows.

#include "models/call_quality_sample.h"
#include "screens/screen_state.h"

#include <QString>
#include <QStringList>
#include <QtQmlIntegration>

#include <optional>

namespace quorvex {

class SecurityVerificationDialogState : public quorvex::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString codeLine READ codeLine NOTIFY changed)
    Q_PROPERTY(QStringList lines READ lines NOTIFY changed)

public:
    explicit SecurityVerificationDialogState(QObject* parent = nullptr);

    QString codeLine() const { return QStringLiteral("SAS Verification Code: ") + code(m_sample); }
    QStringList lines() const { return detailLines(m_sample, m_preferredCodec, m_signalingUrl); }

    // The sample's short authentication code, else "DTLS-VERIFIED".
    static QString code(const std::optional<CallQualitySample>& sample);
    // `signalingUrl`: the SIP connection, which the first line describes.
    static QStringList detailLines(const std::optional<CallQualitySample>& sample, const QString& preferredCodec,
                                   const QString& signalingUrl);

protected:
    void controllerReplaced() override;

private:
    std::optional<CallQualitySample> m_sample;
    QString m_preferredCodec;
    QString m_signalingUrl;
};

} // namespace quorvex
