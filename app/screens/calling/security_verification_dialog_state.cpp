/*
 * Supplies the code and the detail lines of the media security dialog from values captured once.
 * controllerReplaced() copies the quality sample, the preferred codec and the signalling URL into
 * members, then announces the change. The header's getters pass those members to the static code()
 * and detailLines(), which build the texts without touching the controller and allow for a missing
 * sample.
 */
#include "screens/calling/security_verification_dialog_state.h"

#include "controller/api_service.h"
#include "controller/sip_link_text.h"

namespace quorvex {

namespace {

// The first 29 characters of a DTLS fingerprint: eight byte pairs and their colons, enough
// to compare by eye.
QString fingerprintText(const std::optional<CallQualitySample>& sample, QString CallQualitySample::*field)
{
    // The sample is tested before the member pointer is applied, since an empty optional must not
    // be dereferenced.
    if (!sample || ((*sample).*field).isEmpty())
        return QStringLiteral("Negotiated via ICE/SDP");
    // At two digits a byte with a colon between bytes, 29 characters hold ten bytes: 10 * 2 + 9. A
    // shorter text is kept whole.
    return ((*sample).*field).left(29);
}

} // namespace

SecurityVerificationDialogState::SecurityVerificationDialogState(QObject* parent)
    : ScreenState(parent)
{
}

void SecurityVerificationDialogState::controllerReplaced()
{
    // Read once, at opening.
    if (const QuorvexController* c = controller()) {
        m_sample = c->call()->callQualitySample();
        m_preferredCodec = c->softphoneSettings().preferredCodec;
        m_signalingUrl = c->sipSignalingUrl();
    }
    // Emitted without a controller too; the three members then keep their earlier values.
    Q_EMIT changed();
}

QString SecurityVerificationDialogState::code(const std::optional<CallQualitySample>& sample)
{
    if (sample && !sample->sas.isEmpty())
        return sample->sas;
    return QStringLiteral("DTLS-VERIFIED");
}

QStringList SecurityVerificationDialogState::detailLines(const std::optional<CallQualitySample>& sample,
                                                         const QString& preferredCodec, const QString& signalingUrl)
{
    const QString transport = sample ? sample->transport : QStringLiteral("DTLS-SRTP • WSS");
    const QString cipher = sample ? sample->cipher : QStringLiteral("AES-GCM / DTLS-SRTP");
    const QString codec = sample ? sample->codec : preferredCodec.toUpper();
    return {SipLinkText::signalingLine(signalingUrl, false),
            QStringLiteral("• Media RTP: ") + transport,
            QStringLiteral("• SRTP Cipher: ") + cipher,
            QStringLiteral("• Active Codec: ") + codec,
            QStringLiteral("• Local DTLS SHA-256: ") + fingerprintText(sample, &CallQualitySample::localFingerprint),
            QStringLiteral("• Remote DTLS SHA-256: ") + fingerprintText(sample, &CallQualitySample::remoteFingerprint)};
}

} // namespace quorvex
