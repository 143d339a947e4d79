#pragma once

// How the quick-create sheets (company, blocked number, trunk, route, opening hours,
// recording, conference room) read the numbers typed into them. A text that is no number
// (letters, a comma, a fraction where a whole number is meant) takes the field's default,
// as the sheets have always done; a negative amount, "NaN", "Infinity" or a number too large
// to keep is refused, so the sheet shows the field's message and sends nothing.

#include <QString>

#include <optional>

namespace quorvex::QuickSheetNumbers {

// An amount of money: its decimal value, `fallback` when the text is no number; none when
// refused.
std::optional<double> amountOr(const QString& text, double fallback);
// A count, a limit or a duration: the whole number typed, `fallback` when the text is no
// whole number; none when refused.
std::optional<int> wholeOr(const QString& text, int fallback);

} // namespace quorvex::QuickSheetNumbers
