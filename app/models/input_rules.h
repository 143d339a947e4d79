#pragma once

// What the operations accept of the values a user gives them, in one place. A sheet reads
// its field's text and checks the value here to say why before anything is sent; the
// controller's areas check the same values again in the operation itself, so a deep link,
// another screen or a script cannot send what the sheet would refuse.

#include <QString>

#include <climits>

namespace quorvex::input_rules {

// ---- money ----

// Amounts stay below ten trillion: with their cents, the fifteen digits a double keeps (and
// a sum of many of them stays finite).
inline constexpr double kMaxAmount = 1e13;

// A wallet top-up: a finite amount above zero and below kMaxAmount. (The sheet also takes
// at most two decimals of the text typed.)
bool isTopUpAmount(double amount);
// A budget, credit or spend limit: a finite amount of either sign, its size below kMaxAmount.
bool isLimitAmount(double amount);

// ---- whole numbers ----

struct WholeRange {
    qint64 min;
    qint64 max;
    constexpr bool holds(qint64 value) const { return value >= min && value <= max; }
};

// A ring group rings its members for 5 to 120 seconds.
inline constexpr WholeRange kRingTimeSec{5, 120};
inline const QString kRingTimeProblem = QStringLiteral("Ring time must be between 5 and 120 seconds.");
// A queue holds a caller for 10 to 3600 seconds.
inline constexpr WholeRange kLongestWaitSec{10, 3600};
inline const QString kLongestWaitProblem = QStringLiteral("Longest wait must be between 10 and 3600 seconds.");
// A delay or a goal in seconds that has no range of its own: never below zero.
inline constexpr WholeRange kSeconds{0, INT_MAX};
inline const QString kBackupDelayProblem = QStringLiteral("The backup delay must be a whole number of seconds.");
inline const QString kAnswerGoalProblem = QStringLiteral("The answer goal must be a whole number of seconds.");
// A TCP or UDP port.
inline constexpr WholeRange kPort{1, 65535};
inline const QString kPortProblem = QStringLiteral("The port must be between 1 and 65535.");

// ---- addresses ----

// An address the service is asked to call on the tenant's behalf (a vendor's order webhook,
// its live lookup): a full https:// address with a host, without blanks and without a user
// name or password in it. Blanks around it do not count; an empty text is none.
bool isHttpsAddress(const QString& text);
inline const QString kWebhookAddressProblem =
    QStringLiteral("The order webhook must be a full https:// address (https://pos.example.com/api/orders).");
inline const QString kLookupAddressProblem =
    QStringLiteral("The live lookup address must be a full https:// address (https://pos.example.com/api/menu).");

} // namespace quorvex::input_rules
