/*
 * Reads typed amounts and writes amounts for request bodies. parse checks the text character by
 * character, collecting an ASCII copy that is converted only once the limits hold; object
 * assembles the body by hand so that amounts keep the text decimalText gives them.
 */
#include "models/money.h"

#include <charconv>
#include <cmath>
#include <string>

namespace quorvex::money {

std::optional<double> parse(QStringView text, bool allowNegative)
{
    const QStringView trimmed = text.trimmed();
    std::string ascii;
    ascii.reserve(size_t(trimmed.size()));
    int digits = 0;      // significant: leading zeros do not count
    int decimals = 0;
    bool point = false;
    bool any = false;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const char16_t c = trimmed[i].unicode();
        if (c == u'-' && i == 0 && allowNegative) {
            ascii.push_back('-');
            continue;
        }
        if (c == u'.' && !point) {
            point = true;
            ascii.push_back('.');
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        any = true;
        if (point && ++decimals > kMaxDecimals)
            return std::nullopt;
        // "0.0293" counts 3 digits and 4 decimals; "0012.50" counts 4 digits, as trailing zeros do
        // count.
        if (digits > 0 || c != u'0')
            ++digits;
        ascii.push_back(char(c));
    }
    // any is still false for "", "-" and ".", which pass the loop without a digit.
    if (!any || digits > kMaxDigits)
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (error != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(value))
        return std::nullopt;
    return value == 0 ? 0.0 : value; // no "-0"
}

QByteArray decimalText(double amount)
{
    if (amount == 0)
        amount = 0; // "-0" reads as 0
    // Fixed notation of a finite double in its shortest form needs fewer than 400 characters, even
    // near 1e-308.
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, amount, std::chars_format::fixed);
    QByteArray text(buffer, error == std::errc() ? int(end - buffer) : 0);
    const qsizetype point = text.indexOf('.');
    if (point < 0)
        return text + ".00";
    while (text.size() - point - 1 < 2)
        text.append('0');
    return text;
}

QByteArray object(std::initializer_list<Member> members)
{
    QByteArray out("{");
    bool first = true;
    for (const auto& [key, value] : members) {
        if (!first)
            out.append(',');
        first = false;
        out.append(json::dump(Json(std::string(key))));
        out.append(':');
        // Written as raw text because a Json number would lose the padding: Amount{10.1} under
        // "amount" gives {"amount":10.10}.
        if (const Amount* amount = std::get_if<Amount>(&value))
            out.append(decimalText(amount->value));
        else
            out.append(json::dump(std::get<Json>(value)));
    }
    out.append('}');
    return out;
}

} // namespace quorvex::money
