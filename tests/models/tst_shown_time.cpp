// The one clock for lengths and the one family of texts for moments that every screen
// shows: tables of lengths and of stamps seen from another moment, zone and locale.

#include "models/shown_time.h"
#include "support/test_main.h"

#include <QTest>

using namespace quorvex;

class TestShownTime : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Covers the points where the text changes shape: zero, either side of a full minute, more
    // than an hour, and a negative length.
    void clock_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << qint64(0) << "00:00";
        QTest::newRow("seconds") << qint64(7) << "00:07";
        QTest::newRow("a minute less one") << qint64(59) << "00:59";
        QTest::newRow("a minute") << qint64(60) << "01:00";
        QTest::newRow("minutes and seconds") << qint64(205) << "03:25";
        // There is no hours field: 3725 seconds are 62 full minutes and 5 seconds.
        QTest::newRow("an hour stays minutes") << qint64(3725) << "62:05";
        // Two digits are a minimum for the minutes, not a limit: 6001 seconds give 100 minutes and
        // 1 second.
        QTest::newRow("over a hundred minutes") << qint64(6001) << "100:01";
        // A negative length is shown as zero, without a minus sign.
        QTest::newRow("below zero") << qint64(-4) << "00:00";
    }
    void clock()
    {
        QFETCH(qint64, seconds);
        QTEST(shown_time::clock(seconds), "text");
    }

    // Each row gives the stamp, the present moment, the zone and the locale, so no result depends
    // on the machine's clock or settings.
    void when_data()
    {
        QTest::addColumn<QString>("stamp"); // ISO, with its offset
        QTest::addColumn<QString>("now");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("withTime");
        QTest::addColumn<QString>("text");
        const QByteArray london = "Europe/London";
        const QString uk = QStringLiteral("en_GB");
        const QString us = QStringLiteral("en_US");
        // London is on UTC on this date, so in the rows that use it the UTC times appear
        // unshifted.
        const QString now = QStringLiteral("2026-03-10T18:00:00Z");
        QTest::newRow("today") << "2026-03-10T09:05:00Z" << now << london << uk << false << "09:05";
        QTest::newRow("today, with time") << "2026-03-10T09:05:00Z" << now << london << uk << true << "09:05";
        // A stamp two days ahead is not given a date; it is shown like one from today.
        QTest::newRow("later reads as a time") << "2026-03-12T09:05:00Z" << now << london << uk << true << "09:05";
        // "Yesterday" goes by the calendar and not by 24 hours: this stamp is only 18 hours and 1
        // minute old. The time is shown even when withTime is false.
        QTest::newRow("yesterday") << "2026-03-09T23:59:00Z" << now << london << uk << false << "Yesterday, 23:59";
        QTest::newRow("yesterday, with time") << "2026-03-09T23:59:00Z" << now << london << uk << true
                                              << "Yesterday, 23:59";
        // From two days back the date replaces the time, and withTime decides whether the time is
        // added. The year appears once it differs from the present one.
        QTest::newRow("two days ago") << "2026-03-08T09:05:00Z" << now << london << uk << false << "8 Mar";
        QTest::newRow("two days ago, with time") << "2026-03-08T09:05:00Z" << now << london << uk << true
                                                 << "8 Mar, 09:05";
        QTest::newRow("last year") << "2025-12-01T09:05:00Z" << now << london << uk << false << "1 Dec 2025";
        QTest::newRow("last year, with time") << "2025-12-01T09:05:00Z" << now << london << uk << true
                                              << "1 Dec 2025, 09:05";
        QTest::newRow("12-hour clock") << "2026-03-08T21:05:00Z" << now << london << us << true << "8 Mar, 9:05 PM";
        // The calendar is the zone's: in Tokyo 23:59 UTC is already the next morning.
        QTest::newRow("another zone's day") << "2026-03-09T23:59:00Z" << "2026-03-10T00:01:00Z"
                                            << QByteArray("Asia/Tokyo") << uk << false << "08:59";
        // 23:30 at +05:30 is 18:00 UTC on 9 March, so the stamp's own offset is applied before the
        // day is chosen.
        QTest::newRow("an offset of its own") << "2026-03-09T23:30:00+05:30" << now << london << uk << false
                                              << "Yesterday, 18:00";
        // An empty text parses to an invalid QDateTime, which must give an empty string.
        QTest::newRow("no stamp") << "" << now << london << uk << true << "";
    }
    void when()
    {
        QFETCH(QString, stamp);
        QFETCH(QString, now);
        QFETCH(QByteArray, zone);
        QFETCH(QString, locale);
        QFETCH(bool, withTime);
        const QTimeZone tz(zone);
        // Fails early if the system's time zone data does not know the name, instead of reporting
        // a puzzling wrong text.
        QVERIFY(tz.isValid());
        QString text = shown_time::when(QDateTime::fromString(stamp, Qt::ISODate), QDateTime::fromString(now, Qt::ISODate),
                                        tz, QLocale(locale), withTime);
        text.replace(QChar(0x202F), QLatin1Char(' ')); // newer locale data puts a narrow space before "PM"
        QTEST(text, "text");
    }
};

QUORVEX_TEST_MAIN(TestShownTime)
#include "tst_shown_time.moc"
