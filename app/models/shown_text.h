#pragma once

// Text from outside (the service's answers, a remote party's SIP headers, realtime events) as
// the screens, notices and window titles show it: without the characters that control the
// terminal or the text's direction, and bounded.

#include <QString>
#include <QStringView>

namespace quorvex::shown_text {

// U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069: they turn the text around
// them (and what follows it on the line) the other way.
bool isBidiFormatting(char16_t unit);

// `text` without control characters and bidirectional embeddings, overrides, isolates and
// marks; a tab, line or paragraph break becomes a space. Only the first `readAtMost` units
// are read.
QString withoutControls(QStringView text, qsizetype readAtMost);

// `text` when it holds at most `length` UTF-16 units; otherwise its first `length` units,
// one fewer where that would split a surrogate pair, followed by `ellipsis`.
QString cut(const QString& text, qsizetype length, QStringView ellipsis);

// The longest error text of the service shown, in UTF-16 units; longer ones end in "...".
inline constexpr qsizetype kMaxServiceTextLength = 300;

// A text the service wrote for the user (its "error"): controls dropped as above, at most
// kMaxServiceTextLength units and "...". Shown as plain text.
QString serviceText(QStringView text);

// A phone number or SIP user from outside as a title or row shows it: control and format
// characters (bidirectional ones among them) dropped; digits, "+", "*", "#", letters and
// the rest of a SIP user stay as they came.
QString plainNumber(const QString& number);

} // namespace quorvex::shown_text
