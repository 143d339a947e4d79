#pragma once

// The sign-in and sign-up form's rules: field validators, the sign-up packages and
// countries, and the layout thresholds. Plain functions, shared by QML and tests.

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQmlIntegration>

#include <optional>
#include <vector>

namespace quorvex {

// One package of company sign-up.
struct SignupPackage {
    QString id;
    QString label;
    int maxExtensions = 0;
    QString caption;
};

struct SignupCountry {
    QString code;
    QString name;
};

class AuthForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList packages READ packagesValue CONSTANT)
    Q_PROPERTY(QVariantList countries READ countriesValue CONSTANT)
    Q_PROPERTY(QString defaultPackage READ defaultPackage CONSTANT)
    Q_PROPERTY(QString defaultCountry READ defaultCountry CONSTANT)
    Q_PROPERTY(int codeMaxLength READ codeMaxLength CONSTANT)

public:
    using QObject::QObject;

    // Each validator answers with the text to show under the field, or an empty text.
    Q_INVOKABLE static QString validateEmail(const QString& text);
    // The password is checked exactly as typed: it is sent that way.
    Q_INVOKABLE static QString validatePassword(const QString& text, bool companyMode);
    Q_INVOKABLE static QString validateCode(const QString& text);
    Q_INVOKABLE static QString validateCompanyName(const QString& text);

    static bool isEmailAddress(const QString& text);

    static const std::vector<SignupPackage>& signupPackages();
    static const std::vector<SignupCountry>& signupCountries();
    // The package with this id; the default package for an unknown id.
    static SignupPackage packageById(const QString& id);
    static QString defaultPackage() { return QStringLiteral("Team"); }
    static QString defaultCountry() { return QStringLiteral("GB"); }
    static int codeMaxLength() { return 11; }

    // Sign-up's administrator name: the full name when it has text, else the company name.
    Q_INVOKABLE static QString adminName(const QString& fullName, const QString& companyName);

    // Layout: two halves from this width up, one scrolling column below.
    // The application version the entry set, for the footer.
    Q_INVOKABLE static QString appVersion();

    Q_INVOKABLE static bool isWideLayout(qreal windowWidth) { return windowWidth >= 900; }
    // The narrow layout's form surface is at least this tall.
    Q_INVOKABLE static qreal compactSurfaceMinHeight(qreal availableHeight);
    // Package cards per row for a window width: 4 when the planned space allows, else 2.
    Q_INVOKABLE static int packageColumns(qreal windowWidth);

private:
    static QVariantList packagesValue();
    static QVariantList countriesValue();
};

} // namespace quorvex
