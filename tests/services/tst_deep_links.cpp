/*
 * Table-driven Qt Test checks for four text functions: one turns a link into an action, two reduce
 * text to a phone number, and one maps letters to keypad digits. Qt Test runs each `_data` slot
 * first, then calls the slot of the same name once per row. Each slot fetches its columns, calls
 * the function under test and makes one string comparison, so a new case needs only a new row.
 * Link actions and missing numbers are first turned into text to fit that comparison.
 */
#include "services/deep_links.h"
#include "support/test_main.h"

#include <QTest>

using namespace quorvex;

namespace {

// "dial:<number>", "qr:<uri>" or "unknown", to compare results in one column.
QString describeLink(const DeepLinkAction& action)
{
    // `std::get_if` gives null when the variant holds another type, so the branches can be tried
    // in turn. An action type added later would show up as "unknown" until it gets its own branch.
    if (const auto* dial = std::get_if<DialLink>(&action))
        return QStringLiteral("dial:") + dial->number;
    if (const auto* qr = std::get_if<QrSignInLink>(&action))
        return QStringLiteral("qr:") + qr->uri;
    return QStringLiteral("unknown");
}

// Stands for an empty optional, so a failure shows as readable text and differs from a returned
// empty string.
const QString kNoLink = QStringLiteral("<nothing>");

} // namespace

class TestDeepLinks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parseDeepLink_data()
    {
        // Column names and types must match the `QFETCH` calls in the test slot, since they are
        // looked up by name at run time.
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tel with separators") << "tel:+1-555-0100" << "dial:+15550100";
        QTest::newRow("tel with escaped space and dot") << "tel:555%20010.0" << "dial:5550100";
        // A raw "#" normally starts a URL fragment, but here it must stay part of the number, just
        // like the escaped form in the next row.
        QTest::newRow("tel keeps hash") << "tel:*72#" << "dial:*72#";
        QTest::newRow("tel escaped hash") << "tel:*72%23" << "dial:*72#";
        QTest::newRow("tel parameters cut") << "tel:+15550100;ext=12" << "dial:+15550100";
        QTest::newRow("tel headers cut") << "tel:5550100?subject=hi" << "dial:5550100";
        QTest::newRow("TEL in capitals") << "TEL:+15550100" << "dial:+15550100";
        QTest::newRow("tel empty path takes host") << "tel://5550100" << "dial:5550100";
        QTest::newRow("tel letters") << "tel:555abc" << "unknown";
        QTest::newRow("tel empty") << "tel:" << "unknown";
        QTest::newRow("tel plus in the middle") << "tel:1+555" << "unknown";
        // A broken escape rejects the whole link; the valid "555" before it is not dialled.
        QTest::newRow("tel bad escape") << "tel:555%G1" << "unknown";
        QTest::newRow("tel truncated escape") << "tel:555%2" << "unknown";
        QTest::newRow("tel escape not utf8") << "tel:555%FF" << "unknown";
        QTest::newRow("sip user part") << "sip:1001@pbx.example.com" << "dial:1001";
        QTest::newRow("sips with transport") << "sips:2001@pbx.example.com;transport=tls" << "dial:2001";
        QTest::newRow("sip domain only") << "sip:@pbx.example.com" << "unknown";
        QTest::newRow("dial escaped plus") << "quorvex://dial?number=%2B15550100" << "dial:+15550100";
        // In the query a raw "+" means a space, which is then dropped as a separator. Only "%2B",
        // as in the row above, yields a leading plus.
        QTest::newRow("dial plus reads as space") << "quorvex://dial?number=+15550100" << "dial:15550100";
        // "%3B" decodes to ";", giving "5550100;ext=1". Unlike in a tel link, the tail is not cut,
        // so its letters make the number invalid.
        QTest::newRow("dial strict keeps semicolon") << "quorvex://dial?number=5550100%3Bext%3D1" << "unknown";
        QTest::newRow("dial strict keeps question mark") << "quorvex://dial?number=5550100%3Fx" << "unknown";
        QTest::newRow("dial other keys first") << "quorvex://dial?x=1&number=1002" << "dial:1002";
        QTest::newRow("dial without number") << "quorvex://dial" << "unknown";
        QTest::newRow("dial other key only") << "quorvex://dial?num=1002" << "unknown";
        QTest::newRow("dial bad escape") << "quorvex://dial?number=%G1" << "unknown";
        // One digit over the limit; the sanitizer rows below show 32 digits passing.
        QTest::newRow("dial 33 digits") << "quorvex://dial?number=" + QString(33, u'1') << "unknown";
        QTest::newRow("qr keeps whole link") << "quorvex://qr?t=abcdefghijklmnopqrstuvwx&h=api.example.com"
                                            << "qr:quorvex://qr?t=abcdefghijklmnopqrstuvwx&h=api.example.com";
        // The host has to match "qr" in full, not as a prefix.
        QTest::newRow("qrx") << "quorvex://qrx?t=abc" << "unknown";
        QTest::newRow("own scheme other host") << "quorvex://provision?ext=1001" << "unknown";
        QTest::newRow("mailto") << "mailto:someone@example.com" << "unknown";
        QTest::newRow("https") << "https://example.com/tel:123" << "unknown";
        QTest::newRow("not a link") << "" << "unknown";
        QTest::newRow("no scheme") << "5550100" << "unknown";
        // With an empty path the number comes from the host, without the user name and port around
        // it.
        QTest::newRow("tel host with port and user") << "tel://me@5550100:5060" << "dial:5550100";
        QTest::newRow("tel host then hash") << "tel://*72#" << "dial:*72#";
        QTest::newRow("own scheme host in capitals") << "quorvex://DIAL?number=1002" << "dial:1002";
    }
    void parseDeepLink()
    {
        QFETCH(QString, link);
        QFETCH(QString, expected);
        QCOMPARE(describeLink(quorvex::parseDeepLink(link)), expected);
    }

    void sanitizeDialNumber_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("strict");
        QTest::addColumn<QString>("expected");
        QTest::newRow("32 digits") << QString(32, u'9') << false << QString(32, u'9');
        QTest::newRow("33 digits") << QString(33, u'9') << false << kNoLink;
        QTest::newRow("plus after first") << "1+555" << false << kNoLink;
        // A later plus passes only because the text starts with one; "1+555" above is refused.
        QTest::newRow("later plus allowed after leading") << "+1+2" << false << "+1+2";
        QTest::newRow("star hash") << "*72#" << false << "*72#";
        QTest::newRow("malformed escape") << "555%G1" << false << kNoLink;
        QTest::newRow("letters") << "555 abc" << false << kNoLink;
        QTest::newRow("surrounding space") << "  (555) 010-0 " << false << "5550100";
        QTest::newRow("escaped plus") << "%2B4420" << false << "+4420";
        QTest::newRow("plus stays plus") << "+4420" << false << "+4420";
        // Escapes are decoded before the domain is cut: "1001%40pbx" becomes "1001@pbx", then
        // "1001".
        QTest::newRow("escaped at sign") << "1001%40pbx" << false << "1001";
        QTest::newRow("parameters cut") << "1001;user=phone" << false << "1001";
        QTest::newRow("strict keeps parameters") << "1001;user=phone" << true << kNoLink;
        QTest::newRow("strict still cuts domain") << "1001@pbx" << true << "1001";
        // Once the separators are dropped nothing is left, which counts as no number rather than
        // an empty one.
        QTest::newRow("only separators") << "-.()" << false << kNoLink;
        QTest::newRow("empty") << "" << false << kNoLink;
        // These are Arabic-Indic digits, which `QChar::isDigit` accepts, so a check built on it
        // alone would fail this row.
        QTest::newRow("unicode digits refused") << QStringLiteral("\u0661\u0662") << false << kNoLink;
    }
    void sanitizeDialNumber()
    {
        QFETCH(QString, raw);
        QFETCH(bool, strict);
        QFETCH(QString, expected);
        QCOMPARE(quorvex::sanitizeDialNumber(raw, strict).value_or(kNoLink), expected);
    }

    void normalizeNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("formatted") << "+1 (555) 010-0" << "+15550100";
        // Normalizing drops what it can't use instead of refusing the text, so a misplaced plus
        // vanishes here while the sanitizer rejects "1+555".
        QTest::newRow("plus in the middle") << "00+44" << "0044";
        QTest::newRow("double plus") << "++12" << "+12";
        QTest::newRow("letters only") << "abc" << "";
        QTest::newRow("star hash dropped") << "*72#" << "72";
    }
    void normalizeNumber()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(quorvex::normalizeNumber(text), expected);
    }

    void t9_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Alice") << "Alice" << "25423";
        QTest::newRow("accent dropped digit kept") << QStringLiteral("Zo\u00eb 7") << "967";
        QTest::newRow("every key") << "adgjmptw" << "23456789";
        // With the row above, this pins both ends of each key's letter range, including the
        // four-letter keys 7 (p to s) and 9 (w to z).
        QTest::newRow("last letters") << "cfilosvz" << "23456789";
        QTest::newRow("punctuation") << "O'Neil-Smith" << "6634576484";
    }
    void t9()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(quorvex::t9(text), expected);
    }
};

// The class is declared in a .cpp file, so the moc output for `Q_OBJECT` has to be included here,
// after the class definition.
QUORVEX_TEST_MAIN(TestDeepLinks)
#include "tst_deep_links.moc"
