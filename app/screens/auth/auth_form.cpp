/*
 * Keeps the rules of the sign-in and sign-up form as functions without state of their own. The
 * validators share one convention, an empty text for acceptable input, so a caller can test the
 * fields alike. The package and country tables are built at first use and also supply the lists
 * QML reads, so an edit to a table reaches both sides.
 */
#include "screens/auth/auth_form.h"

#include "config/app_config.h"

#include <QRegularExpression>

#include <algorithm>

namespace quorvex {

bool AuthForm::isEmailAddress(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return pattern.match(text).hasMatch();
}

QString AuthForm::validateEmail(const QString& text)
{
    const QString value = text.trimmed();
    if (value.isEmpty())
        return QStringLiteral("Enter your work email");
    if (!isEmailAddress(value))
        return QStringLiteral("Enter a valid email address");
    return {};
}

QString AuthForm::validatePassword(const QString& text, bool companyMode)
{
    if (text.isEmpty())
        return QStringLiteral("Enter your password");
    // The length rule is for a password being chosen at sign-up. At sign-in a shorter one passes,
    // since it may already belong to an account.
    if (companyMode && text.size() < 10)
        return QStringLiteral("Use at least 10 characters");
    return {};
}

QString AuthForm::validateCode(const QString& text)
{
    int digits = 0;
    // Only ASCII digits count and other characters are skipped, so "123 456" passes as 6 and
    // "12345-67890" as 10. The latter is 11 characters long, which codeMaxLength() leaves room
    // for.
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
    if (digits == 6 || digits == 10)
        return {};
    return QStringLiteral("Enter the 6-digit code, or a 10-digit backup code");
}

QString AuthForm::validateCompanyName(const QString& text)
{
    if (text.trimmed().size() < 2)
        return QStringLiteral("Enter your company name");
    return {};
}

const std::vector<SignupPackage>& AuthForm::signupPackages()
{
    static const std::vector<SignupPackage> packages{
        {QStringLiteral("Starter"), QStringLiteral("Starter"), 1, QStringLiteral("1 extension")},
        {QStringLiteral("Team"), QStringLiteral("Team"), 10, QStringLiteral("Up to 10 extensions")},
        {QStringLiteral("Business"), QStringLiteral("Business"), 50, QStringLiteral("Up to 50 extensions")},
        {QStringLiteral("Enterprise"), QStringLiteral("Enterprise"), 100, QStringLiteral("100+ extensions")},
    };
    return packages;
}

const std::vector<SignupCountry>& AuthForm::signupCountries()
{
    static const std::vector<SignupCountry> countries{
        {QStringLiteral("GB"), QStringLiteral("United Kingdom")},
        {QStringLiteral("QA"), QStringLiteral("Qatar")},
        {QStringLiteral("AE"), QStringLiteral("United Arab Emirates")},
        {QStringLiteral("PK"), QStringLiteral("Pakistan")},
        {QStringLiteral("US"), QStringLiteral("United States")},
        {QStringLiteral("CA"), QStringLiteral("Canada")},
    };
    return countries;
}

SignupPackage AuthForm::packageById(const QString& id)
{
    const auto& packages = signupPackages();
    for (const auto& p : packages)
        if (p.id == id)
            return p;
    // An unknown id falls back to the default package, found by its id. The last fallback is the
    // first entry, so the table must not be empty.
    for (const auto& p : packages)
        if (p.id == defaultPackage())
            return p;
    return packages.front();
}

QString AuthForm::adminName(const QString& fullName, const QString& companyName)
{
    return fullName.trimmed().isEmpty() ? companyName : fullName;
}

QString AuthForm::appVersion() { return AppConfig::appVersion(); }

qreal AuthForm::compactSurfaceMinHeight(qreal availableHeight)
{
    // The floor of 360 takes over below an available height of 490: 600 gives 470, while 400 gives
    // 360 rather than 270.
    return std::max<qreal>(360, availableHeight - 130);
}

int AuthForm::packageColumns(qreal windowWidth)
{
    // The planned width is the window less 40, kept within 240 to 480. A window of 460 plans 420
    // and gets 4 columns; 459 gets 2.
    const qreal planned = std::clamp<qreal>(windowWidth - 40, 240, 480);
    return planned >= 420 ? 4 : 2;
}

QVariantList AuthForm::packagesValue()
{
    QVariantList out;
    // QML looks these entries up by key text, so renaming a key here has to be matched there; the
    // compiler will not notice. The table's order is kept.
    for (const auto& p : signupPackages())
        out.append(QVariantMap{{QStringLiteral("id"), p.id},
                               {QStringLiteral("label"), p.label},
                               {QStringLiteral("maxExtensions"), p.maxExtensions},
                               {QStringLiteral("caption"), p.caption}});
    return out;
}

QVariantList AuthForm::countriesValue()
{
    QVariantList out;
    for (const auto& c : signupCountries())
        out.append(QVariantMap{{QStringLiteral("code"), c.code}, {QStringLiteral("name"), c.name}});
    return out;
}

} // namespace quorvex
