#pragma once

// Money typed by a user and money sent to the service. A typed amount is read from its
// decimal text exactly (a strict grammar, at most the digits a double holds), and an amount
// travels as the shortest decimal that reads back as the same value, with at least two
// decimals: 10.10 typed goes as 10.10, never as 10.1 or 10.0999999.

#include "models/json.h"

#include <QByteArray>
#include <QStringView>

#include <initializer_list>
#include <optional>
#include <string_view>
#include <variant>

namespace quorvex::money {

// Digits after the point a typed amount may have (a ledger charge keeps four).
inline constexpr int kMaxDecimals = 4;
// Significant digits a typed amount may have: what a double keeps exactly.
inline constexpr int kMaxDigits = 15;

// The amount a text stands for: blanks around, an optional "-" when `allowNegative`, ASCII
// digits with at most one "." and at most four decimals. Nothing for any other text
// ("NaN", "Infinity", "1e3", "1,000", "+5", "", ".") or for more digits than a double keeps.
std::optional<double> parse(QStringView text, bool allowNegative);

// The amount's decimal text for the wire: the shortest that reads back as the value, with
// at least two decimals (100 gives "100.00", 10.1 "10.10", 0.0293 "0.0293"). Not for NaN or
// infinity, which have none (the callers refuse them first).
QByteArray decimalText(double amount);

// An amount member of `object`.
struct Amount {
    double value = 0;
};
using Member = std::pair<std::string_view, std::variant<Json, Amount>>;

// A request body: one JSON object of these members in this order, amounts as their
// decimal text.
QByteArray object(std::initializer_list<Member> members);

} // namespace quorvex::money
