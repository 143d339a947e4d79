// How the quick-create sheets read typed numbers: a number, the field's default for a text
// that is no number, and a refusal for a negative amount, NaN, infinity or a number too
// large to keep.

#include "screens/pbx/quick_sheet_numbers.h"
#include "support/test_main.h"

#include <QTest>

using namespace quorvex;

namespace {
// An accepted amount is 0 or more, so -1 can stand for a refusal in the same double column without
// clashing with a real result.
constexpr double kNumberRefused = -1;
}

class TestQuickSheetNumbers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void amounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("read"); // kNumberRefused for a refusal
        QTest::newRow("decimal") << "250.75" << 250.75;
        QTest::newRow("blanks around") << "  12 " << 12.0;
        QTest::newRow("zero") << "0" << 0.0;
        // The text is not cut at the comma to give 12: all of it counts as unreadable and the
        // default that amounts() passes, 100, comes back.
        QTest::newRow("a comma is no number") << "12,5" << 100.0;
        QTest::newRow("letters") << "lots" << 100.0;
        QTest::newRow("empty") << "" << 100.0;
        QTest::newRow("negative") << "-20" << kNumberRefused;
        // As doubles, -0 equals 0, so a plain "less than zero" test would accept it. This row
        // requires the sign itself to be noticed.
        QTest::newRow("negative zero") << "-0" << kNumberRefused;
        QTest::newRow("NaN") << "NaN" << kNumberRefused;
        QTest::newRow("nan") << " nan " << kNumberRefused;
        QTest::newRow("Infinity") << "Infinity" << kNumberRefused;
        QTest::newRow("inf") << "inf" << kNumberRefused;
        QTest::newRow("-Infinity") << "-Infinity" << kNumberRefused;
        QTest::newRow("too large for a double") << "1e400" << kNumberRefused;
    }
    void amounts()
    {
        QFETCH(QString, text);
        QFETCH(double, read);
        // The default of 100 equals no number typed in the table, so a row that expects 100 can
        // only be met by the fallback.
        const std::optional<double> value = QuickSheetNumbers::amountOr(text, 100);
        if (read == kNumberRefused)
            QVERIFY2(!value, qPrintable(QString::number(value.value_or(0))));
        else
            QCOMPARE(value, std::optional<double>(read));
    }

    void wholeNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("read"); // -1 for a refusal
        QTest::newRow("whole") << "25" << 25;
        QTest::newRow("blanks around") << " 500 " << 500;
        QTest::newRow("zero") << "0" << 0;
        // A readable number that is not whole takes the default, 50; it is neither cut to 20 nor
        // rounded to 21.
        QTest::newRow("a fraction") << "20.5" << 50;
        QTest::newRow("minutes and seconds") << "1:30" << 50;
        QTest::newRow("letters for digits") << "5o6o" << 50;
        QTest::newRow("empty") << "" << 50;
        QTest::newRow("negative") << "-3" << -1;
        // The sign outweighs the fraction: 20.5 gets the default, but -2.5 is refused.
        QTest::newRow("negative fraction") << "-2.5" << -1;
        QTest::newRow("NaN") << "NaN" << -1;
        QTest::newRow("Infinity") << "Infinity" << -1;
        // One more than 2147483647, the largest 32-bit int, so it must be refused rather than wrap
        // to a negative number.
        QTest::newRow("beyond a whole number's range") << "2147483648" << -1;
        // Past the signed 64-bit range as well, so reading into a wider integer first would not be
        // enough.
        QTest::newRow("twenty digits") << "12345678901234567890" << -1;
        QTest::newRow("too large for a double") << "1e400" << -1;
    }
    void wholeNumbers()
    {
        QFETCH(QString, text);
        QFETCH(int, read);
        const std::optional<int> value = QuickSheetNumbers::wholeOr(text, 50);
        if (read < 0)
            QVERIFY2(!value, qPrintable(QString::number(value.value_or(0))));
        else
            QCOMPARE(value, std::optional<int>(read));
    }
};

QUORVEX_TEST_MAIN(TestQuickSheetNumbers)
#include "tst_quick_sheet_numbers.moc"
