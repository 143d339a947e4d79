#pragma once

#include <QString>

#include <optional>

namespace quorvex::media::sdp {

// Why this stack cannot answer `offer`; nothing when it can. Answerable is SDP text
// with an active audio section over DTLS-SRTP ("UDP/TLS/RTP/SAVPF" or "UDP/TLS/RTP/SAVP"),
// ICE credentials and a DTLS fingerprint (on the section or the session), listing an
// audio codec this stack sends. A pure reading of the text: nothing reaches GStreamer.
std::optional<QString> offerRefusal(const QString& offer);

} // namespace quorvex::media::sdp
