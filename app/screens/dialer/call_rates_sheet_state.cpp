/*
 * Fills the call-rates sheet: a searchable list of rates, the wallet balance and the texts of each
 * row. When a controller arrives it listens for new rates, shows those already held and asks for
 * fresh ones. Both an answer and a changed search end in fill(), which filters the held rates
 * again and never fetches.
 */
#include "screens/dialer/call_rates_sheet_state.h"

#include "controller/billing_area.h"
#include "screens/dialer/dialer_rules.h"

namespace quorvex {

CallRatesSheetState::CallRatesSheetState(QObject* parent)
    : ScreenState(parent)
{
    follow({BillingPart::Rates});
}

CallRatesSheetState::~CallRatesSheetState() = default;

void CallRatesSheetState::controllerReplaced()
{
    // Done before the null check, so the old billing area is let go even when no new one follows.
    disconnect(m_listener);
    BillingArea* rates = billing();
    if (!rates)
        return;
    m_listener = connect(rates, &BillingArea::ratesChanged, this, &CallRatesSheetState::fill);
    fill();
    // The sheet opens on what is held; the fetch's answer comes in through `ratesChanged`.
    rates->fetchGlobalRates();
}

void CallRatesSheetState::setSearch(const QString& text)
{
    if (m_search == text)
        return;
    m_search = text;
    fill();
    Q_EMIT changed();
}

QList<GlobalRateItem> CallRatesSheetState::filterRates(const QList<GlobalRateItem>& all, const QString& search)
{
    // Both sides are lower-cased and the match may stand anywhere: " 44 " finds the prefix "4420"
    // and "1944" alike.
    const QString q = search.trimmed().toLower();
    if (q.isEmpty())
        return all;
    QList<GlobalRateItem> out;
    for (const GlobalRateItem& rate : all) {
        if (rate.countryName.toLower().contains(q) || rate.destinationPrefix.toLower().contains(q))
            out.append(rate);
    }
    return out;
}

void CallRatesSheetState::fill()
{
    // Without a billing area the rows already listed stay.
    if (const BillingArea* rates = billing())
        m_rates.setRecords(filterRates(rates->globalRates(), m_search));
}

QString CallRatesSheetState::balanceText() const
{
    const BillingArea* rates = billing();
    return QStringLiteral("Balance ") + DialerRules::money(rates ? rates->walletBalance() : 0.0, 2);
}

QString CallRatesSheetState::rateSubtitle(const QString& prefix, double ratePerMinute, const QString&) const
{
    QString text = QStringLiteral("Prefix ") + prefix;
    const BillingArea* rates = billing();
    if (rates && rates->walletBalance() > 0)
        text += QStringLiteral(" • ~%1 mins on current credit").arg(DialerRules::count(rates->estimatedMinutesForRate(ratePerMinute)));
    return text;
}

QString CallRatesSheetState::rateButton(double ratePerMinute)
{
    // Three decimals keep rates below a cent apart: 0.025 gives "$0.025/m".
    return DialerRules::money(ratePerMinute, 3) + QStringLiteral("/m");
}

} // namespace quorvex
