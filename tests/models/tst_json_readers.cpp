/*
 * Pins down the shared JSON readers: how loose values become text, numbers and flags, how
 * alternative keys are tried, and what parsing refuses. The rule throughout is that unusable input
 * gives the caller's fallback or an empty optional, not an exception or a wrapped number. The
 * later tests cover the conversions between text, Json and QVariant, which have to agree on one
 * nesting limit, json::kMaxDepth. Parsing refuses anything deeper, while building from a QVariant
 * cuts it off.
 */
#include "models/json.h"
#include "support/test_main.h"

#include <QTest>

#include <limits>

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
        // Text is trimmed before it is tested for emptiness, so spaces alone give the fallback.
        QTest::newRow("two spaces") << R"("  ")" << "fb" << "fb";
        QTest::newRow("letter between spaces") << R"("  a  ")" << "fb" << "a";
        QTest::newRow("integer") << "1001" << "" << "1001";
        // Whether a number was written as a real is kept: 5.0 does not shrink to "5", which would
        // change an id compared as text.
        QTest::newRow("real 5.0 keeps fraction") << "5.0" << "" << "5.0";
        QTest::newRow("real 2.5") << "2.5" << "" << "2.5";
        QTest::newRow("true") << "true" << "" << "true";
        // false is a value like any other and becomes text; it does not trigger the fallback.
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
        // Text must be a whole integer. "12.5" gives the fallback and is not rounded, although the
        // bare number 2.5 is.
        QTest::newRow("text 12.5") << R"("12.5")" << qint64(-99);
        QTest::newRow("text abc") << R"("abc")" << qint64(-99);
        QTest::newRow("empty text") << R"("")" << qint64(-99);
        QTest::newRow("bare sign") << R"("-")" << qint64(-99);
        // A boolean is not counted as 1 or 0.
        QTest::newRow("true") << "true" << qint64(-99);
        QTest::newRow("null") << "null" << qint64(-99);
        QTest::newRow("integer") << "1001" << qint64(1001);
        QTest::newRow("object") << "{}" << qint64(-99);
        QTest::newRow("hex text") << R"("0x10")" << qint64(-99);
        // Past the signed range a number saturates instead of wrapping.
        QTest::newRow("largest unsigned") << "18446744073709551615" << std::numeric_limits<qint64>::max();
        // This is one more than the largest qint64 and parses as an unsigned number; a plain cast
        // would turn it into the smallest negative value.
        QTest::newRow("just past signed") << "9223372036854775808" << std::numeric_limits<qint64>::max();
        QTest::newRow("largest signed") << "9223372036854775807" << std::numeric_limits<qint64>::max();
        QTest::newRow("smallest signed") << "-9223372036854775808" << std::numeric_limits<qint64>::min();
        QTest::newRow("real past signed") << "2e19" << std::numeric_limits<qint64>::max();
        // Digits in text that are too large also saturate. The fallback is for text that is not an
        // integer, not for one out of range.
        QTest::newRow("text past signed") << R"("18446744073709551615")" << std::numeric_limits<qint64>::max();
        QTest::newRow("text smallest signed") << R"("-9223372036854775808")" << std::numeric_limits<qint64>::min();
        // Trimming comes first, then the sign decides which end of the range is used.
        QTest::newRow("text past smallest") << R"(" -99999999999999999999 ")" << std::numeric_limits<qint64>::min();
    }
    void asInt()
    {
        QFETCH(QString, json);
        QFETCH(qint64, expected);
        const auto value = json::parse(json.toUtf8());
        QVERIFY(value);
        // -99 is not the proper value of any row, so seeing it proves that the fallback was taken.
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
        // Common number parsers accept "inf" and "nan" as valid, so the reader has to refuse them
        // itself; otherwise a value that is not finite would reach the models.
        QTest::newRow("inf is not a number") << R"("inf")" << -1.5;
        QTest::newRow("nan is not a number") << R"("nan")" << -1.5;
        // The whole text has to be a number; reading just the leading 1 would hide damaged input.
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
        QCOMPARE(pickStr(a, {"tenant_name", "tenantName"}, "fb"), QStringLiteral("Acme"));
        const Json b = *json::parse(R"({"tenant_name": "", "tenantName": "Acme"})");
        QCOMPARE(pickStr(b, {"tenant_name", "tenantName"}, "fb"), QStringLiteral("fb"));
        // A missing first key is passed over just as a null one is.
        const Json c = *json::parse(R"({"tenantName": "Acme"})");
        QCOMPARE(pickStr(c, {"tenant_name", "tenantName"}, "fb"), QStringLiteral("Acme"));
    }

    void flagsAreNeverCoerced()
    {
        const Json j = *json::parse(R"({"t": true, "s": "true", "n": 1, "f": false, "fs": "false"})");
        QVERIFY(pickFlag(j, {"t"}));
        QVERIFY(!pickFlag(j, {"s"}));
        QVERIFY(!pickFlag(j, {"n"}));
        QVERIFY(!pickFlag(j, {"missing"}));
        // A real false beats a default of true.
        QVERIFY(!pickFlag(j, {"f"}, true));
        // The text "false" is not a flag, so the default of true stands, perhaps against what a
        // reader would expect.
        QVERIFY(pickFlag(j, {"fs"}, true));
        QVERIFY(pickFlag(j, {"missing"}, true));
    }

    void keyOrderAndNumberKindsSurvive()
    {
        // The keys are out of sorted order, and 5.0 sits beside 1. A sorting container would write
        // 1, 5, 9, x, and a loose number type would lose the .0; either breaks the byte
        // comparison.
        const QByteArray text = R"({"9":"a","1":"b","5":5.0,"x":1})";
        const auto value = json::parse(text);
        QVERIFY(value);
        QCOMPARE(json::dump(*value), text);
    }

    void malformedInputNeverThrows()
    {
        QVERIFY(!json::parse("{"));
        QVERIFY(!json::parse(""));
        // These bytes are not valid UTF-8, and that too ends as an empty result.
        QVERIFY(!json::parse("\xff\xfe"));
        // A list is valid JSON, but parseObject accepts only an object at the top.
        QVERIFY(!json::parseObject("[1,2]"));
        QVERIFY(json::parseObject("{}"));
    }

    // Nesting as a hostile service or realtime peer could send it: one level more than
    // the limit is refused as unreadable, even far beyond it; at the limit every
    // conversion still works.
    void nestingDepth_data()
    {
        QTest::addColumn<int>("levels");
        QTest::addColumn<bool>("object");
        QTest::addColumn<bool>("readable");
        QTest::newRow("arrays at the limit") << json::kMaxDepth << false << true;
        QTest::newRow("objects at the limit") << json::kMaxDepth << true << true;
        QTest::newRow("arrays one past") << json::kMaxDepth + 1 << false << false;
        QTest::newRow("objects one past") << json::kMaxDepth + 1 << true << false;
        QTest::newRow("arrays 100000 deep") << 100000 << false << false;
        QTest::newRow("objects 100000 deep") << 100000 << true << false;
    }
    void nestingDepth()
    {
        QFETCH(int, levels);
        QFETCH(bool, object);
        QFETCH(bool, readable);
        QByteArray text;
        // An object level takes six bytes, five to open and one to close, and the innermost 1 adds
        // one more: three levels need 19 and 20 are reserved.
        text.reserve(levels * 6 + 2);
        for (int i = 0; i < levels; ++i)
            text += object ? "{\"a\":" : "[";
        text += "1";
        for (int i = 0; i < levels; ++i)
            text += object ? "}" : "]";
        const std::optional<Json> value = json::parse(text);
        QCOMPARE(bool(value), readable);
        // The same depth limit holds for parseObject, which in addition refuses the rows built
        // from lists.
        QCOMPARE(bool(json::parseObject(text)), readable && object);
        if (!value)
            return;
        QCOMPARE(json::dump(*value), text);
        QCOMPARE(json::textForm(*value), QString::fromLatin1(text));
        QVariant variant = json::toVariant(*value);
        // Unwraps all but the innermost container: for three levels, [[[1]]] is opened twice and
        // leaves [1]. That last one is compared whole, which also shows that the integer arrives
        // as a qint64.
        for (int i = 0; i < levels - 1; ++i)
            variant = object ? variant.toMap().value(QStringLiteral("a")) : variant.toList().value(0);
        QCOMPARE(variant, object ? QVariant(QVariantMap{{QStringLiteral("a"), qint64(1)}}) : QVariant(QVariantList{qint64(1)}));
        // The way back from QVariant must accept the full limit as well, or a value that parsed
        // would lose its innermost part here.
        QVERIFY(json::fromVariant(json::toVariant(*value)) == *value);
    }

    // A value built from QML data stops at the same depth: what lies deeper becomes null.
    void deepVariantsStopAtTheLimit()
    {
        QVariant deep = QVariantList{1};
        // Builds four times the limit plus one level, so the cut falls well inside the data and
        // not at its end.
        for (int i = 0; i < 4 * json::kMaxDepth; ++i)
            deep = QVariantList{deep};
        const Json value = json::fromVariant(deep);
        int depth = 0;
        const Json* at = &value;
        // Follows the first element down, counting lists, and stops at the first value that is not
        // a list or is empty. The pointer leads into value, which must stay unchanged meanwhile.
        while (at->is_array() && !at->empty()) {
            ++depth;
            at = &(*at)[0];
        }
        QCOMPARE(depth, json::kMaxDepth);
        QVERIFY(at->is_null());
        // What fromVariant keeps must itself be within the limit: one level more and its own
        // output could not be parsed again.
        QVERIFY(json::parse(json::dump(value)));
    }
};

QUORVEX_TEST_MAIN(TestJsonReaders)
#include "tst_json_readers.moc"
