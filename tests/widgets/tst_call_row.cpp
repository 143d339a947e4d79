// The call row's time and length texts: calendar days counted in the user's zone (day
// and year boundaries, offsets, a daylight-saving night), the locale's clock, and the
// length's rounding.

#include "support/test_main.h"
#include "widgets/call_row.h"

#include <QSignalSpy>
#include <QTest>

using namespace quorvex;

class TestCallRow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void friendlyWhen_data()
    {
        QTest::addColumn<QString>("iso");
        QTest::addColumn<QString>("now"); // UTC
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        const QString uk = QStringLiteral("en_GB");
        const QByteArray london = "Europe/London";
        QTest::newRow("yesterday 23:59 seen at 00:01") << "2026-03-09T23:59:00Z" << "2026-03-10T00:01:00Z" << london << uk << "Yesterday, 23:59";
        QTest::newRow("earlier today") << "2026-03-10T00:00:00Z" << "2026-03-10T18:00:00Z" << london << uk << "00:00";
        QTest::newRow("two days ago") << "2026-03-08T09:00:00Z" << "2026-03-10T00:01:00Z" << london << uk << "8 Mar";
        QTest::newRow("last year") << "2025-12-01T09:00:00Z" << "2026-03-10T00:01:00Z" << london << uk << "1 Dec 2025";
        QTest::newRow("yesterday across new year") << "2025-12-31T23:30:00Z" << "2026-01-01T00:10:00Z" << london << uk << "Yesterday, 23:30";
        QTest::newRow("two days across new year") << "2025-12-30T10:00:00Z" << "2026-01-01T00:10:00Z" << london << uk << "30 Dec 2025";
        QTest::newRow("future reads as a time") << "2026-03-12T09:05:00Z" << "2026-03-10T00:01:00Z" << london << uk << "09:05";
        // The same two instants on another calendar: in Tokyo both fall on 10 March.
        QTest::newRow("same instants, Tokyo") << "2026-03-09T23:59:00Z" << "2026-03-10T00:01:00Z" << QByteArray("Asia/Tokyo") << uk << "08:59";
        // Noon UTC is still the evening before in New York.
        QTest::newRow("New York evening before") << "2026-03-10T03:30:00Z" << "2026-03-10T12:00:00Z" << QByteArray("America/New_York") << uk << "Yesterday, 23:30";
        // 23 hours apart over the spring-forward night, one calendar day.
        QTest::newRow("daylight saving night") << "2026-03-08T06:30:00Z" << "2026-03-09T04:30:00Z" << QByteArray("America/New_York") << uk << "Yesterday, 01:30";
        QTest::newRow("stamp with its own offset") << "2026-03-09T23:30:00+05:30" << "2026-03-10T12:00:00Z" << london << uk << "Yesterday, 18:00";
        QTest::newRow("stamp without offset is wall-clock time") << "2026-03-09T23:59:00" << "2026-03-10T00:01:00Z" << QByteArray("Asia/Tokyo") << uk << "Yesterday, 23:59";
        QTest::newRow("milliseconds") << "2026-03-10T08:15:30.250Z" << "2026-03-10T12:00:00Z" << london << uk << "08:15";
        QTest::newRow("12-hour clock") << "2026-03-09T23:59:00Z" << "2026-03-10T00:01:00Z" << london << QStringLiteral("en_US") << "Yesterday, 11:59 PM";
        QTest::newRow("unparsable unchanged") << "not a date" << "2026-03-10T00:01:00Z" << london << uk << "not a date";
        QTest::newRow("empty unchanged") << "" << "2026-03-10T00:01:00Z" << london << uk << "";
    }
    void friendlyWhen()
    {
        QFETCH(QString, iso);
        QFETCH(QString, now);
        QFETCH(QByteArray, zone);
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        const QTimeZone tz(zone);
        QVERIFY(tz.isValid());
        const QDateTime at = QDateTime::fromString(now, Qt::ISODate);
        QString text = CallRowRules::friendlyWhen(iso, at, tz, QLocale(locale));
        text.replace(QChar(0x202F), QLatin1Char(' ')); // newer locale data puts a narrow space before "PM"
        QCOMPARE(text, expected);
    }

    // Rows read the day: it changes at the first check after midnight, and only then, and
    // the next check is set for just past the next midnight.
    void theDayTurnsAtMidnight()
    {
        const QTimeZone zone("Europe/London");
        QDateTime now(QDate(2026, 3, 9), QTime(23, 58), zone);
        CallRowRules rules([&now] { return now; });
        QSignalSpy turned(&rules, &CallRowRules::dayChanged);
        const qint64 first = rules.day();
        QCOMPARE(first, QDate(2026, 3, 9).toJulianDay());
        now = now.addSecs(60); // 23:59
        rules.checkDay();
        QCOMPARE(turned.size(), 0);
        now = now.addSecs(61); // 00:00:01
        rules.checkDay();
        QCOMPARE(turned.size(), 1);
        QCOMPARE(rules.day(), first + 1);
        rules.checkDay();
        QCOMPARE(turned.size(), 1);

        QCOMPARE(CallRowRules::msToNextDay(QDateTime(QDate(2026, 3, 9), QTime(23, 59), zone)), 61000);
        QCOMPARE(CallRowRules::msToNextDay(QDateTime(QDate(2026, 3, 9), QTime(0, 0), zone)), 86401000);
        // The spring-forward night is an hour shorter.
        const QTimeZone newYork("America/New_York");
        QCOMPARE(CallRowRules::msToNextDay(QDateTime(QDate(2026, 3, 8), QTime(0, 0), newYork)), 23 * 3600000 + 1000);
    }

    void length_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << qint64(0) << "";
        QTest::newRow("negative") << qint64(-5) << "";
        QTest::newRow("one second") << qint64(1) << "1 sec";
        QTest::newRow("59 seconds") << qint64(59) << "59 sec";
        QTest::newRow("a minute") << qint64(60) << "1 min";
        QTest::newRow("89 rounds down") << qint64(89) << "1 min";
        QTest::newRow("90 rounds half up") << qint64(90) << "2 min";
        QTest::newRow("an hour stays minutes") << qint64(3600) << "60 min";
    }
    void length()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, expected);
        QCOMPARE(CallRowRules::_length(seconds), expected);
    }
};

QUORVEX_TEST_MAIN(TestCallRow)
#include "tst_call_row.moc"
