// The sign-in form's rules: validators, sign-up packages and countries, layout thresholds,
// and the scan page's detection rule.

#include "screens/auth/auth_form.h"
#include "screens/auth/qr_scan_gate.h"
#include "support/test_main.h"

#include <QTest>

using namespace quorvex;

// Calls the static rules of AuthForm directly and compares the texts, flags and numbers they
// return. Most cases are tables: Qt Test runs the slot ending in _data first, then the slot of the
// same name once per row, and QFETCH must name a column with its exact type. For the validators an
// empty expected text means the input is accepted; other texts are what the user reads. The scan
// test is the one with state, since its gate remembers an accepted code and the order of its calls
// matters.
class TestAuthForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void email_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << "Enter your work email";
        // The text is trimmed before it is judged, so three spaces count as missing rather than as
        // a malformed address.
        QTest::newRow("spaces only") << "   " << "Enter your work email";
        QTest::newRow("no dot after at") << "amy@clinic" << "Enter a valid email address";
        QTest::newRow("no at") << "amy.clinic.test" << "Enter a valid email address";
        QTest::newRow("two ats") << "amy@b@clinic.test" << "Enter a valid email address";
        QTest::newRow("space inside") << "amy smith@clinic.test" << "Enter a valid email address";
        QTest::newRow("nothing after the dot") << "amy@clinic." << "Enter a valid email address";
        QTest::newRow("valid") << "amy@clinic.test" << "";
        // Trimming takes the tab as well as the spaces. A space inside the address, as in the row
        // above, is still refused.
        QTest::newRow("valid, spaces around") << "  amy@clinic.test \t" << "";
        QTest::newRow("capitals pass") << "Amy@Clinic.TEST" << "";
    }
    void email()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(AuthForm::validateEmail(text), expected);
    }

    void password_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("company");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty, sign-in") << "" << false << "Enter your password";
        QTest::newRow("empty, company") << "" << true << "Enter your password";
        QTest::newRow("one character signs in") << "x" << false << "";
        QTest::newRow("nine characters, company") << "123456789" << true << "Use at least 10 characters";
        // Ten is the lowest accepted length. The next row reaches it with eight digits and two
        // edge spaces, so a validator that trimmed would count 8 and refuse it.
        QTest::newRow("ten characters, company") << "1234567890" << true << "";
        // Checked as typed, the way it is sent: edge spaces count.
        QTest::newRow("spaces count, company") << " 12345678 " << true << "";
        // Unlike the e-mail rule, spaces alone are a password here; sign-in refuses just the empty
        // text.
        QTest::newRow("spaces only, sign-in") << "   " << false << "";
    }
    void password()
    {
        QFETCH(QString, text);
        QFETCH(bool, company);
        QFETCH(QString, expected);
        QCOMPARE(AuthForm::validatePassword(text, company), expected);
    }

    void code_data()
    {
        const QString wrong = QStringLiteral("Enter the 6-digit code, or a 10-digit backup code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("six digits") << "123456" << "";
        // Spaces and dashes are dropped before counting: "123 456" leaves 6 digits and
        // "12345-67890" leaves 10.
        QTest::newRow("six with a space") << "123 456" << "";
        QTest::newRow("backup with a dash") << "12345-67890" << "";
        QTest::newRow("seven digits") << "1234567" << wrong;
        QTest::newRow("five digits") << "12345" << wrong;
        QTest::newRow("letters") << "abcdef" << wrong;
        QTest::newRow("empty") << "" << wrong;
        QTest::newRow("eleven digits") << "12345678901" << wrong;
    }
    void code()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(AuthForm::validateCode(text), expected);
    }

    void companyName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // "  A  " trims to one character, one below the minimum of two.
        QTest::newRow("one character after trimming") << "  A  " << "Enter your company name";
        QTest::newRow("empty") << "" << "Enter your company name";
        QTest::newRow("two characters") << "AB" << "";
    }
    void companyName()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(AuthForm::validateCompanyName(text), expected);
    }

    void packagesAndCountries()
    {
        // Flattening each entry to one string lets a single comparison cover both the contents and
        // the order.
        QStringList packages;
        for (const auto& p : AuthForm::signupPackages())
            packages << QStringLiteral("%1|%2|%3|%4").arg(p.id, p.label).arg(p.maxExtensions).arg(p.caption);
        QCOMPARE(packages, (QStringList{"Starter|Starter|1|1 extension", "Team|Team|10|Up to 10 extensions",
                                        "Business|Business|50|Up to 50 extensions",
                                        "Enterprise|Enterprise|100|100+ extensions"}));
        QStringList countries;
        for (const auto& c : AuthForm::signupCountries())
            countries << c.code + QLatin1Char('|') + c.name;
        // The order is part of the rule: the screen test picks Qatar by index 1 and expects GB by
        // default.
        QCOMPARE(countries, (QStringList{"GB|United Kingdom", "QA|Qatar", "AE|United Arab Emirates", "PK|Pakistan",
                                         "US|United States", "CA|Canada"}));
        QCOMPARE(AuthForm::packageById(QStringLiteral("Starter")).maxExtensions, 1);
        // An unknown id falls back to Team instead of failing.
        QCOMPARE(AuthForm::packageById(QStringLiteral("nope")).id, QStringLiteral("Team"));
    }

    void adminName()
    {
        // A name that is blank after trimming is replaced by the company name.
        QCOMPARE(AuthForm::adminName(QStringLiteral("  "), QStringLiteral("Acme")), QStringLiteral("Acme"));
        QCOMPARE(AuthForm::adminName(QStringLiteral("Amy Pond"), QStringLiteral("Acme")), QStringLiteral("Amy Pond"));
    }

    void layout_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<int>("columns");
        // The literals are doubles because the column is qreal; Qt Test does not convert an int.
        // Both thresholds belong to the larger layout: 460 already has four columns and 900 is
        // already wide.
        QTest::newRow("459") << 459.0 << false << 2;
        QTest::newRow("460") << 460.0 << false << 4;
        QTest::newRow("320") << 320.0 << false << 2;
        QTest::newRow("899") << 899.0 << false << 4;
        QTest::newRow("900") << 900.0 << true << 4;
    }
    void layout()
    {
        QFETCH(qreal, width);
        QFETCH(bool, wide);
        QFETCH(int, columns);
        QCOMPARE(AuthForm::isWideLayout(width), wide);
        QCOMPARE(AuthForm::packageColumns(width), columns);
    }

    void compactSurfaceHeight()
    {
        // At 800 the result is 130 less than the argument. The same subtraction at 400 would give
        // 270, yet 360 is expected, so small heights follow a different limit.
        QCOMPARE(AuthForm::compactSurfaceMinHeight(800), 670.0);
        QCOMPARE(AuthForm::compactSurfaceMinHeight(400), 360.0);
    }

    void scanDetection()
    {
        QrScanGate gate;
        QVERIFY(!QrScanGate::scanOffered());
        // Neither an empty detection nor codes without text may mark the gate as handled, or the
        // real code that follows would be ignored.
        QCOMPARE(gate.onDetect({}), std::nullopt);
        QCOMPARE(gate.onDetect({std::nullopt, QString()}), std::nullopt);
        QVERIFY(!gate.handled());
        // Two codes in one picture: the first with text wins; an empty one is skipped.
        QCOMPARE(gate.onDetect({QString(), QStringLiteral("quorvex://qr?t=first"), QStringLiteral("second")}),
                 std::optional<QString>(QStringLiteral("quorvex://qr?t=first")));
        QVERIFY(gate.handled());
        // Later detections, even before the page has closed, are ignored.
        QCOMPARE(gate.onDetect({QStringLiteral("third")}), std::nullopt);
    }
};

// A Q_OBJECT class in a .cpp file needs its moc output included after it, or its meta-object would
// be missing at link time.
QUORVEX_TEST_MAIN(TestAuthForm)
#include "tst_auth_form.moc"
