/*
 * Turns the administration area's records and a form's typed texts into what the sheets show and
 * store. Records become choices through destinationChoices, choiceList wraps those for QML, and
 * destinationItems flattens them into dropdown rows; peopleInScope and pickerEntries do the same
 * for the extension picker. In the other direction, matchChoice and keptTarget map a stored target
 * back to a choice's value, and the number functions accept or refuse typed text. Each result is
 * computed afresh from the arguments, so a caller has to ask again after the lists change.
 */
#include "screens/pbx/pbx_form_fields.h"

#include "controller/admin_area.h"
#include "controller/api_service.h"
#include "controller/billing_area.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QVariantMap>

#include <cmath>

namespace quorvex {

namespace {

const QString kSeparator = QStringLiteral(" \u00B7 ");

// A record of another company is left out; one without a company is always offered.
bool inScope(const QString& tenantId, const QString& recordTenant)
{
    // An empty tenantId switches the filter off. With "a", records of "a" and of no company pass
    // and those of "b" do not.
    return tenantId.isEmpty() || recordTenant.isEmpty() || recordTenant == tenantId;
}

// The two keys are read back by name in indexOfValue and destinationIdentity, so they must change
// together.
QVariantMap item(const QString& value, const QString& label)
{
    return {{QStringLiteral("value"), value}, {QStringLiteral("label"), label}};
}

// Compares against '0' to '9' because QChar::isDigit also accepts digits of other scripts. Empty
// text is refused here, which spares the callers that check.
bool isAsciiDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

// The value is what gets stored: the number for extensions, queues and ring groups, the name for
// rules, the name or id for menus. A type without a branch, such as "hangup", gives an empty list.
QList<DestinationChoice> PbxFormFields::destinationChoices(const AdminArea& admin, const QString& type,
                                                           const QString& tenantId, bool menusById)
{
    QList<DestinationChoice> out;
    // Voicemail is addressed by the extension's own number, so both types share one list.
    if (type == DestinationType::Extension || type == DestinationType::Voicemail) {
        for (const PbxExtension& e : admin.extensions())
            if (inScope(tenantId, e.tenantId))
                out.append({e.extensionNumber + kSeparator + e.callerIdName, e.extensionNumber});
    } else if (type == DestinationType::Queue) {
        for (const PbxQueue& q : admin.queues())
            if (inScope(tenantId, q.tenantId))
                out.append({q.queueExtension + kSeparator + q.name, q.queueExtension});
    } else if (type == DestinationType::RingGroup) {
        for (const PbxRingGroup& g : admin.ringGroups())
            if (inScope(tenantId, g.tenantId))
                out.append({g.groupExtension + kSeparator + g.name, g.groupExtension});
    } else if (type == DestinationType::Ivr) {
        for (const PbxIvr& menu : admin.ivrs())
            if (inScope(tenantId, menu.tenantId))
                out.append({menu.name, menusById ? menu.id : menu.name});
    } else if (type == DestinationType::TimeCondition) {
        for (const PbxTimeCondition& rule : admin.timeConditions())
            out.append({rule.name, rule.name});
    }
    return out;
}

// Works in two passes so that an exact value beats a looser match earlier in the list: with
// choices "sales" and "Sales", a stored "Sales" gives "Sales", not the first row.
QString PbxFormFields::matchChoice(const QList<DestinationChoice>& choices, const QString& stored)
{
    const QString text = stored.trimmed();
    if (text.isEmpty())
        return {};
    // The word boundary stops a longer number from being cut short: "601 Sales" yields 601, while
    // eleven digits in a row yield nothing. A single leading digit is not taken as a number
    // either.
    static const QRegularExpression leading(QStringLiteral("^\\d{2,10}\\b"));
    const QRegularExpressionMatch m = leading.match(text);
    const QString number = m.hasMatch() ? m.captured(0) : QString();
    for (const DestinationChoice& c : choices)
        if (c.value == text)
            return c.value;
    const QString lower = text.toLower();
    for (const DestinationChoice& c : choices)
        if ((!number.isEmpty() && c.value == number) || c.value.toLower() == lower)
            return c.value;
    return text;
}

QString PbxFormFields::unknownValueLabel(const QString& value)
{
    QString readable = value;
    readable.replace(QLatin1Char('_'), QLatin1Char(' ')).replace(QLatin1Char('-'), QLatin1Char(' '));
    return readable + QStringLiteral(" (set on the web)");
}

QVariantList PbxFormFields::_items(const ItemMap& entries, const QString& current)
{
    QVariantList out;
    bool known = false;
    for (const auto& [value, label] : entries) {
        out.append(item(value, label));
        known = known || value == current;
    }
    // Nothing picked is no value to keep.
    if (!known && !current.isEmpty())
        out.append(item(current, unknownValueLabel(current)));
    return out;
}

// Numbers are compared as text, so "0101" does not occupy 101. With 100, 101 and 103 in use and a
// start of 100, the result is 102.
QString PbxFormFields::_nextFreeNumber(const QStringList& existing, qint64 start)
{
    const QSet<QString> used(existing.begin(), existing.end());
    qint64 n = start;
    while (used.contains(QString::number(n)))
        ++n;
    return QString::number(n);
}

bool PbxFormFields::_isShortNumber(const QString& text)
{
    // The text is not trimmed, so " 101" is refused, unlike in wholeNumber.
    return text.size() >= 2 && text.size() <= 10 && isAsciiDigits(text);
}

QString PbxFormFields::_defaultTenantId(const QuorvexController& controller)
{
    if (const auto& user = controller.user(); user && user->tenantId && !user->tenantId->isEmpty())
        return *user->tenantId;
    const QList<TenantBilling>& tenants = controller.billing()->tenants();
    return tenants.isEmpty() ? QString() : tenants.first().id;
}

QVariantList PbxFormFields::destinationItems(const QVariantList& choices, const QString& value)
{
    ItemMap entries;
    for (const QVariant& v : choices) {
        const DestinationChoice c = v.value<DestinationChoice>();
        // Replacing the label in place keeps the row's position: 601 "A", 602 "B", 601 "C" become
        // 601 "C", 602 "B".
        auto same = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == c.value; });
        if (same != entries.end())
            same->second = c.label;
        else
            entries.append({c.value, c.label});
    }
    const bool known =
        std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.first == value; });
    if (!value.isEmpty() && !known)
        entries.append({value, value});
    QVariantList out;
    for (const auto& [v, label] : std::as_const(entries))
        out.append(item(v, label));
    return out;
}

int PbxFormFields::indexOfValue(const QVariantList& items, const QString& value)
{
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items.at(i).toMap().value(QStringLiteral("value")).toString() == value)
            return int(i);
    return -1;
}

// Item labels are left out, so a renamed destination alone keeps the identity. Values 601 and 602
// with 601 picked under "Target" give "Target|601|601,602".
QString PbxFormFields::destinationIdentity(const QString& label, const QString& value, const QVariantList& items)
{
    QStringList keys;
    for (const QVariant& v : items)
        keys.append(v.toMap().value(QStringLiteral("value")).toString());
    return label + QLatin1Char('|') + value + QLatin1Char('|') + keys.join(QLatin1Char(','));
}

QVariantList PbxFormFields::pickerEntries(const QVariantList& extensions, const QStringList& selected)
{
    ItemMap entries;
    const auto has = [&entries](const QString& number) {
        return std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.first == number; });
    };
    for (const QVariant& v : extensions) {
        const PbxExtension e = v.value<PbxExtension>();
        // The first extension with a number wins here, whereas destinationItems lets the last
        // label win.
        if (!has(e.extensionNumber))
            entries.append({e.extensionNumber, e.extensionNumber + QLatin1Char(' ') + e.callerIdName});
    }
    for (const QString& number : selected)
        if (!has(number))
            entries.append({number, number});
    QVariantList out;
    for (const auto& [number, text] : std::as_const(entries))
        out.append(QVariantMap{{QStringLiteral("number"), number},
                               {QStringLiteral("text"), text},
                               {QStringLiteral("marked"), selected.contains(number)}});
    return out;
}

QStringList PbxFormFields::pickerToggled(const QStringList& selected, const QString& number, bool marked)
{
    QStringList out = selected;
    // Removing first keeps a number from appearing twice. Marking 101 again in 101, 102 therefore
    // moves it to the end: 102, 101.
    out.removeAll(number);
    if (marked)
        out.append(number);
    return out;
}

QString PbxFormFields::pickerOrderLine(const QStringList& selected)
{
    if (selected.size() < 2)
        return {};
    return QStringLiteral("Order: ") + selected.join(QStringLiteral(" \u2192 "));
}

std::optional<qint64> PbxFormFields::wholeNumber(const QString& text)
{
    // Leading zeros are accepted and count towards the length: "007" reads as 7.
    const QString trimmed = text.trimmed();
    // Eighteen digits always fit; more are no count or duration a form means.
    if (!isAsciiDigits(trimmed) || trimmed.size() > 18)
        return std::nullopt;
    return trimmed.toLongLong();
}

// Both bounds are inclusive. Unreadable text and a number out of range give the same empty result,
// so the caller cannot tell them apart.
std::optional<qint64> PbxFormFields::wholeNumberIn(const QString& text, qint64 min, qint64 max)
{
    const std::optional<qint64> n = wholeNumber(text);
    if (!n || *n < min || *n > max)
        return std::nullopt;
    return n;
}

// The sign is cut off first and remembered, so the pattern and the conversion see only the
// magnitude. "-3" and "1e400" give true; "2.5", "-0" and "abc" give false.
bool PbxFormFields::readsAsBadCount(const QString& text)
{
    QString t = text.trimmed().toLower();
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative || t.startsWith(QLatin1Char('+')))
        t = t.mid(1);
    if (t == QLatin1String("nan") || t == QLatin1String("inf") || t == QLatin1String("infinity"))
        return true;
    static const QRegularExpression decimal(QStringLiteral("^(\\d+\\.?\\d*|\\.\\d+)(e[+-]?\\d+)?$"));
    const QRegularExpressionMatch m = decimal.match(t);
    if (!m.hasMatch())
        return false;
    bool ok = false;
    const double value = QLocale::c().toDouble(t, &ok);
    // Out of range: too big for a double reads as infinity, too small as zero.
    if (!ok)
        return !m.captured(2).startsWith(QLatin1String("e-"));
    return !std::isfinite(value) || (negative && value != 0.0);
}

std::optional<double> PbxFormFields::decimalNumber(const QString& text)
{
    const QString t = text.trimmed();
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!decimal.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString PbxFormFields::keptTarget(const QList<DestinationChoice>& choices, const QString& stored)
{
    if (stored.trimmed().isEmpty())
        return {};
    const QString matched = matchChoice(choices, stored);
    // matchChoice returns the trimmed text when nothing fits, which looks like a match, so the
    // result is looked up again. An unmatched " park " comes back with its blanks, not as "park".
    const bool isChoice =
        std::any_of(choices.begin(), choices.end(), [&](const DestinationChoice& c) { return c.value == matched; });
    return isChoice ? matched : stored;
}

QVariantList PbxFormFields::peopleInScope(const AdminArea& admin, const QString& scope)
{
    QVariantList out;
    for (const PbxExtension& e : admin.extensions())
        if (inScope(scope, e.tenantId))
            out.append(QVariant::fromValue(e));
    return out;
}

// Each choice is wrapped whole, which is the form destinationItems unwraps again.
QVariantList PbxFormFields::choiceList(const QList<DestinationChoice>& choices)
{
    QVariantList out;
    out.reserve(choices.size());
    for (const DestinationChoice& c : choices)
        out.append(QVariant::fromValue(c));
    return out;
}

} // namespace quorvex
