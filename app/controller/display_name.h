#pragma once

#include <QString>

namespace quorvex {

// The longest display name shown, in UTF-16 units; longer ones end in "…".
inline constexpr qsizetype kMaxDisplayNameLength = 64;

// A display name from outside (SIP, the realtime socket) as the banner, the call screens and
// the notifications may show it: control characters and the bidirectional embeddings,
// overrides, isolates and marks dropped (line breaks and tabs become spaces), runs of white
// space made one, and at most `kMaxDisplayNameLength` units kept, never splitting a
// surrogate pair. Empty when nothing is left.
QString boundedDisplayName(const QString& name);

// `text` when it holds at most `length` UTF-16 units; otherwise its first `length` units,
// one fewer where that would split a surrogate pair, followed by "…".
QString cutWithEllipsis(const QString& text, qsizetype length);

} // namespace quorvex
