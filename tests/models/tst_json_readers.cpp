#include "models/json.h"
#include "support/test_main.h"

#include <QTest>

using namespace quorvex;

class TestJsonReaders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void asStr_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("expected");
        QTest::newRow("null") << "null" << "x" << "x";
        QTest::newRow("two spaces") << R"("  ")" << "fb" << "fb";
        QTest::newRow("letter between spaces") << R"("  a  ")" << "fb" << "a";
        QTest::newRow("integer") << "1001" << "" << "1001";
        QTest::newRow("real 5.0 keeps fraction") << "5.0" << "" << "5.0";
        QTest::newRow("real 2.5") << "2.5" << "" << "2.5";
        QTest::newRow("true") << "true" << "" << "true";
        QTest::newRow("false") << "false" << "fb" << "false";
        QTest::newRow("empty text") << R"("")" << "fb" << "fb";
        QTest::newRow("negative") << "-7" << "" << "-7";
    }
    void asStr()
    {
        QFETCH(QString, json);
        QFETCH(QString, fallback);
        QFETCH(QString, expected);
        const auto value = json::parse(json.toUtf8());
        QVERIFY(value);
        QCOMPARE(_asStr(*value, fallback), expected);
    }
    void asStrMissing() { QCOMPARE(_asStr(nullptr, QStringLiteral("fb")), QStringLiteral("fb")); }

    void asInt_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<qint64>("expected");
        // fallback is always -99
        QTest::newRow("2.5 rounds away from zero") << "2.5" << qint64(3);
        QTest::newRow("-2.5 rounds away from zero") << "-2.5" << qint64(-3);
        QTest::newRow("2.4") << "2.4" << qint64(2);
        QTest::newRow("text with spaces") << R"("  42  ")" << qint64(42);
        QTest::newRow("signed text") << R"("-12")" << qint64(-12);
        QTest::newRow("plus text") << R"("+12")" << qint64(12);
        QTest::newRow("text 12.5") << R"("12.5")" << qint64(-99);
        QTest::newRow("text abc") << R"("abc")" << qint64(-99);
        QTest::newRow("empty text") << R"("")" << qint64(-99);
        QTest::newRow("bare sign") << R"("-")" << qint64(-99);
        QTest::newRow("true") << "true" << qint64(-99);
        QTest::newRow("null") << "null" << qint64(-99);
        QTest::newRow("integer") << "1001" << qint64(1001);
        QTest::newRow("object") << "{}" << qint64(-99);
        QTest::newRow("hex text") << R"("0x10")" << qint64(-99);
    }
    void asInt()
    {
        QFETCH(QString, json);
        QFETCH(qint64, expected);
        const auto value = json::parse(json.toUtf8());
        QVERIFY(value);
        QCOMPARE(_asInt(*value, -99), expected);
    }

    void asDouble_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<double>("expected");
        // fallback is always -1.5
        QTest::newRow("text 3.25") << R"("3.25")" << 3.25;
        QTest::newRow("integer 4") << "4" << 4.0;
        QTest::newRow("not a number") << R"("abc")" << -1.5;
        QTest::newRow("exponent") << R"(" 1e3 ")" << 1000.0;
        QTest::newRow("leading dot") << R"(".5")" << 0.5;
        QTest::newRow("inf is not a number") << R"("inf")" << -1.5;
        QTest::newRow("nan is not a number") << R"("nan")" << -1.5;
        QTest::newRow("dangling exponent") << R"("1e")" << -1.5;
        QTest::newRow("boolean") << "false" << -1.5;
        QTest::newRow("null") << "null" << -1.5;
    }
    void asDouble()
    {
        QFETCH(QString, json);
        QFETCH(double, expected);
        const auto value = json::parse(json.toUtf8());
        QVERIFY(value);
        QCOMPARE(_asDouble(*value, -1.5), expected);
    }

    void aliasChain()
    {
        // A null first key falls through; an empty first key does not.
        const Json a = *json::parse(R"({"tenant_name": null, "tenantName": "Acme"})");
        QCOMPARE(_str(a, {"tenant_name", "tenantName"}, "fb"), QStringLiteral("Acme"));
        const Json b = *json::parse(R"({"tenant_name": "", "tenantName": "Acme"})");
        QCOMPARE(_str(b, {"tenant_name", "tenantName"}, "fb"), QStringLiteral("fb"));
        const Json c = *json::parse(R"({"tenantName": "Acme"})");
        QCOMPARE(_str(c, {"tenant_name", "tenantName"}, "fb"), QStringLiteral("Acme"));
    }

    void flagsAreNeverCoerced()
    {
        const Json j = *json::parse(R"({"t": true, "s": "true", "n": 1, "f": false, "fs": "false"})");
        QVERIFY(_flag(j, {"t"}));
        QVERIFY(!_flag(j, {"s"}));
        QVERIFY(!_flag(j, {"n"}));
        QVERIFY(!_flag(j, {"missing"}));
        QVERIFY(!_flag(j, {"f"}, true));
        QVERIFY(_flag(j, {"fs"}, true));
        QVERIFY(_flag(j, {"missing"}, true));
    }

    void keyOrderAndNumberKindsSurvive()
    {
        const QByteArray text = R"({"9":"a","1":"b","5":5.0,"x":1})";
        const auto value = json::parse(text);
        QVERIFY(value);
        QCOMPARE(json::dump(*value), text);
    }

    void malformedInputNeverThrows()
    {
        QVERIFY(!json::parse("{"));
        QVERIFY(!json::parse(""));
        QVERIFY(!json::parse("\xff\xfe"));
        QVERIFY(!json::parseObject("[1,2]"));
        QVERIFY(json::parseObject("{}"));
    }
};

QUORVEX_TEST_MAIN(TestJsonReaders)
#include "tst_json_readers.moc"
