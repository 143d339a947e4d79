/*
 * Checks how softphone settings and SIP account profiles are read from loose JSON, from
 * provisioning links and from storage. The reading tests are tables: the text of a row goes
 * through a parser, and the result is dumped back to text and compared with the expected form. The
 * store tests run the coroutines of SoftphoneProfileStore to their end with QCoro::waitFor,
 * against a fake keychain and the preferences. Log messages are collected in one global list, so
 * the tests can also check what a failed operation says. init() replaces the keychain and clears
 * the preferences and that list, so no row depends on the one before it.
 */
#include "support/fake_keychain.h"
#include "models/softphone_models.h"
#include "services/preferences.h"
#include "services/secure_store.h"
#include "services/softphone_profile_store.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace quorvex;

namespace {

// A global because a Qt message handler is a plain function and cannot carry a pointer to the test
// object. It receives the messages of every component, so tests that want the lines of the store
// filter by prefix.
QStringList g_profileLog;
void captureProfileLog(QtMsgType, const QMessageLogContext&, const QString& message) { g_profileLog << message; }

// Takes the parsed value without checking for an error, so it is meant for well-formed fixture
// text. Malformed samples are handed to the code under test as raw strings instead.
Json parsedProfiles(const QString& text) { return json::parse(text.toUtf8()).value(); }
QString dumped(const Json& j) { return QString::fromUtf8(json::dump(j)); }

// Password, label and display name are built from the extension, so a test can search for a known
// secret: extension 2 gives the password "pw-2" and the label "Label 2".
SipAccountProfile sipProfile(const QString& id, const QString& ext, bool primary = false)
{
    SipAccountProfile p;
    p.id = id;
    p.label = QStringLiteral("Label ") + ext;
    p.wssUrl = QStringLiteral("wss://pbx.example.com/sip-ws");
    p.domain = QStringLiteral("pbx.example.com");
    p.extensionNumber = ext;
    p.password = QStringLiteral("pw-") + ext;
    p.displayName = QStringLiteral("Name ") + ext;
    p.isPrimaryWorkspace = primary;
    return p;
}

// The expected text of the default settings, compared character by character with the dump of
// toJson(). It must therefore keep the key order of toJson() and contain no spaces; a new setting
// or a changed default has to be entered here too.
const QString kDefaults = QStringLiteral(
    "{\"preferred_codec\":\"auto\",\"echo_cancellation\":true,\"noise_suppression\":true,\"auto_gain_control\":true,\"turn_relay_only\":false,\"dtmf_mode\":\"rfc2833\",\"register_expires_sec\":240,\"auto_answer_enabled\":false,\"auto_answer_delay_sec\":2,\"agora_fallback_enabled\":true}");

} // namespace

// Holds the same fake keychain that SecureStore uses, so a test can plant raw items in it, look at
// what was saved, or make it fail.
class TestSoftphoneProfiles : public QObject {
    Q_OBJECT

    std::shared_ptr<quorvex::testing::FakeKeychain> m_keychain;

private Q_SLOTS:
    void initTestCase()
    {
        // Supplies the domain for profiles that name none. Only the host is taken from it: the
        // "empty" row of profileReading expects pbx.service.example, without the port 8443 and the
        // final slash.
        qputenv("QUORVEX_SERVICE_URL", "https://pbx.service.example:8443/");
        qInstallMessageHandler(captureProfileLog);
    }
    // A null handler puts the default handler of Qt back, so messages after the last test are
    // printed again.
    void cleanupTestCase() { qInstallMessageHandler(nullptr); }

    // Qt Test calls this before each test function and again before each data row. The new
    // keychain also ends a failure that an earlier test switched on with failAll(true).
    void init()
    {
        m_keychain = std::make_shared<quorvex::testing::FakeKeychain>();
        SecureStore::setKeychainForTesting(m_keychain);
        SecureStore::resetForTesting();
        Preferences::store().clear();
        Preferences::sync();
        g_profileLog.clear();
    }

    // Each row pairs the stored settings with only those keys whose value should differ from the
    // defaults; "{}" in the second column means the input had no effect.
    void settingsReading_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("changed"); // the keys that differ from the defaults
        QTest::newRow("empty") << "{}" << "{}";
        // Numbers may arrive as text and are then limited: "30" is read as 30 and raised to the
        // minimum of 60, and 99 is lowered to the maximum of 15. Codec and DTMF mode are matched
        // without regard to case and kept in lower case.
        QTest::newRow("clamped and lower-cased")
            << "{\"preferred_codec\": \"OPUS\", \"register_expires_sec\": \"30\", \"auto_answer_delay_sec\": 99, \"dtmf_mode\": \"INFO\"}"
            << "{\"preferred_codec\":\"opus\",\"dtmf_mode\":\"info\",\"register_expires_sec\":60,\"auto_answer_delay_sec\":15}";
        QTest::newRow("unknown codec") << "{\"preferred_codec\": \"speex\"}" << "{}";
        QTest::newRow("codec trimmed") << "{\"preferred_codec\": \" G722 \"}" << "{\"preferred_codec\":\"g722\"}";
        QTest::newRow("codec pcma") << "{\"preferred_codec\": \"pcma\"}" << "{\"preferred_codec\":\"pcma\"}";
        QTest::newRow("blank codec") << "{\"preferred_codec\": \"  \"}" << "{}";
        QTest::newRow("other dtmf") << "{\"dtmf_mode\": \"inband\"}" << "{}";
        // Switches that are on by default go off only for a JSON false. The text "false", the
        // number 0 and null all leave them on.
        QTest::newRow("text false keeps on") << "{\"echo_cancellation\": \"false\", \"noise_suppression\": 0, \"auto_gain_control\": null}" << "{}";
        QTest::newRow("json false turns off")
            << "{\"echo_cancellation\": false, \"noise_suppression\": false, \"auto_gain_control\": false, \"agora_fallback_enabled\": false}"
            << "{\"echo_cancellation\":false,\"noise_suppression\":false,\"auto_gain_control\":false,\"agora_fallback_enabled\":false}";
        // Switches that are off by default follow the opposite rule: only a JSON true turns them
        // on, so "true" as text and 1 leave them off.
        QTest::newRow("only json true turns on") << "{\"turn_relay_only\": \"true\", \"auto_answer_enabled\": 1}" << "{}";
        QTest::newRow("json true")
            << "{\"turn_relay_only\": true, \"auto_answer_enabled\": true}"
            << "{\"turn_relay_only\":true,\"auto_answer_enabled\":true}";
        // 5000 is cut to 1800, while 15 lies exactly on the upper limit and stays as it is.
        QTest::newRow("upper clamps") << "{\"register_expires_sec\": 5000, \"auto_answer_delay_sec\": 15}"
                                      << "{\"register_expires_sec\":1800,\"auto_answer_delay_sec\":15}";
        // The two lower limits differ: -5 seconds of registration becomes 60, but -3 seconds of
        // answer delay becomes 0, which is a valid delay.
        QTest::newRow("lower clamps") << "{\"register_expires_sec\": -5, \"auto_answer_delay_sec\": -3}"
                                      << "{\"register_expires_sec\":60,\"auto_answer_delay_sec\":0}";
        // A number that cannot be read takes the default, 240 or 2, and not the lower limit.
        QTest::newRow("unreadable numbers") << "{\"register_expires_sec\": \"soon\", \"auto_answer_delay_sec\": null}" << "{}";
    }
    void settingsReading()
    {
        QFETCH(QString, stored);
        QFETCH(QString, changed);
        Json expected = parsedProfiles(kDefaults);
        const Json changes = parsedProfiles(changed);
        // Lays the changes over the full default object. Assigning to a key that already exists
        // keeps its place, so the expected text has the order of the defaults whatever order the
        // row uses.
        for (auto it = changes.begin(); it != changes.end(); ++it)
            expected[it.key()] = it.value();
        const SoftphoneSettings s = SoftphoneSettings::fromJson(parsedProfiles(stored));
        // Compared as text: the key order is part of the stored form.
        QCOMPARE(dumped(s.toJson()), dumped(expected));
    }

    // Shows that copyWith() replaces just the fields it is given and takes them as they are, while
    // limits and the codec list belong to fromJson().
    void settingsDefaultsAndCopyWith()
    {
        QCOMPARE(dumped(SoftphoneSettings::defaults().toJson()), kDefaults);
        // An input that is not an object, here an array, gives the defaults instead of an error.
        QCOMPARE(SoftphoneSettings::fromJson(Json::array()), SoftphoneSettings::defaults());
        // 30 is below the minimum of 60 that fromJson() enforces, yet the copy keeps it.
        const SoftphoneSettings s = SoftphoneSettings::defaults().copyWith({.registerExpiresSec = 30, .autoAnswerEnabled = true});
        QCOMPARE(s.registerExpiresSec, 30);
        QVERIFY(s.autoAnswerEnabled);
        QCOMPARE(s.copyWith({}), s);
        SoftphoneSettings expected = SoftphoneSettings::defaults();
        expected.registerExpiresSec = 30;
        expected.autoAnswerEnabled = true;
        QCOMPARE(s, expected);
        // The codec name is not checked here either; the same value read through fromJson() would
        // fall back to "auto". The expiry of 30 has to survive this second copy.
        const SoftphoneSettings t = s.copyWith({.preferredCodec = QStringLiteral("nonsense"), .dtmfMode = QStringLiteral("info")});
        QCOMPARE(t.preferredCodec, QStringLiteral("nonsense"));
        QCOMPARE(t.registerExpiresSec, 30);

        // The clamp applies once the value is stored and read again.
        SoftphoneProfileStore store;
        QCoro::waitFor(store.saveSettings(s));
        const SoftphoneProfileData loaded = QCoro::waitFor(store.load());
        QCOMPARE(loaded.settings.registerExpiresSec, 60);
        QVERIFY(loaded.settings.autoAnswerEnabled);
    }

    // Each row gives a loose input and the complete stored form that should come out, so it also
    // fixes the key order and the values that are derived when a key is absent.
    void profileReading_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("username and host only") << "{\"username\": \"1002\", \"host\": \"pbx.example.com\"}"
            << "{\"id\":\"sip_1002_pbx.example.com\",\"label\":\"SIP 1002@pbx.example.com\",\"wss_url\":\"wss://pbx.example.com/sip-ws\",\"domain\":\"pbx.example.com\",\"extension_number\":\"1002\",\"password\":\"\",\"display_name\":\"Ext 1002\",\"is_primary_workspace\":false}";
        // With nothing given, the extension is 1001 and the domain is the host of the service URL
        // set in initTestCase().
        QTest::newRow("empty") << "{}"
            << "{\"id\":\"sip_1001_pbx.service.example\",\"label\":\"SIP 1001@pbx.service.example\",\"wss_url\":\"wss://pbx.service.example/sip-ws\",\"domain\":\"pbx.service.example\",\"extension_number\":\"1001\",\"password\":\"\",\"display_name\":\"Ext 1001\",\"is_primary_workspace\":false}";
        // A null counts as absent, so the search goes on to "user", whose number 2001 becomes
        // text. Values are trimmed, and the name found under "name" becomes the label, not the
        // display name.
        QTest::newRow("aliases") << "{\"extension_number\": null, \"user\": 2001, \"registrar\": \" r.example \", \"name\": \"Desk\", \"ws_url\": \"wss://w.example/ws\", \"secret\": \" s3 \"}"
            << "{\"id\":\"sip_2001_r.example\",\"label\":\"Desk\",\"wss_url\":\"wss://w.example/ws\",\"domain\":\"r.example\",\"extension_number\":\"2001\",\"password\":\"s3\",\"display_name\":\"Ext 2001\",\"is_primary_workspace\":false}";
        // A key that is present but blank ends the search through the aliases: the extension
        // becomes 1001 although "username" says 2001, and the label is derived although "name"
        // says Desk.
        QTest::newRow("blank takes the default, not the next alias") << "{\"extension_number\": \"  \", \"username\": \"2001\", \"domain\": \"d.example\", \"label\": \"\", \"name\": \"Desk\"}"
            << "{\"id\":\"sip_1001_d.example\",\"label\":\"SIP 1001@d.example\",\"wss_url\":\"wss://d.example/sip-ws\",\"domain\":\"d.example\",\"extension_number\":\"1001\",\"password\":\"\",\"display_name\":\"Ext 1001\",\"is_primary_workspace\":false}";
        // A complete profile must come back unchanged, otherwise saving and loading would alter
        // accounts.
        QTest::newRow("stored form") << "{\"id\":\"p1\",\"label\":\"Office\",\"wss_url\":\"wss://o.example/ws\",\"domain\":\"o.example\",\"extension_number\":\"301\",\"password\":\"pw\",\"display_name\":\"Reception\",\"is_primary_workspace\":true}"
            << "{\"id\":\"p1\",\"label\":\"Office\",\"wss_url\":\"wss://o.example/ws\",\"domain\":\"o.example\",\"extension_number\":\"301\",\"password\":\"pw\",\"display_name\":\"Reception\",\"is_primary_workspace\":true}";
        QTest::newRow("primary only when true") << "{\"domain\": \"d\", \"is_primary_workspace\": \"true\"}"
            << "{\"id\":\"sip_1001_d\",\"label\":\"SIP 1001@d\",\"wss_url\":\"wss://d/sip-ws\",\"domain\":\"d\",\"extension_number\":\"1001\",\"password\":\"\",\"display_name\":\"Ext 1001\",\"is_primary_workspace\":false}";
    }
    void profileReading()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        QCOMPARE(dumped(SipAccountProfile::fromJson(parsedProfiles(stored)).toJson()), expected);
    }

    void provisionUri()
    {
        SipAccountProfile p = sipProfile(QStringLiteral("p1"), QStringLiteral("1001"));
        // The label holds a space and an "@", the password "+", "&", "=", "%" and a letter outside
        // ASCII, so any character that is escaped wrongly breaks either the expected link or the
        // way back.
        p.label = QStringLiteral("Front desk @ HQ");
        p.password = QStringLiteral("p+ss w&rd=%~ü");
        // An empty display name is written as a bare "name" without "=", which the parser must
        // tell apart from a missing one: a missing name would come back as "Ext 1001".
        p.displayName = QString();
        const QString uri = p.toProvisionUri();
        // Spaces turn into "+", so a real plus has to be written as %2B. The "~" stays unescaped,
        // and "ü" is escaped as its two UTF-8 bytes, %C3%BC.
        QCOMPARE(uri, QStringLiteral("quorvex://provision?label=Front+desk+%40+HQ&ext=1001&domain=pbx.example.com"
                                     "&wss=wss%3A%2F%2Fpbx.example.com%2Fsip-ws&pass=p%2Bss+w%26rd%3D%25~%C3%BC&name"));

        const auto back = SipAccountProfile::tryParseProvisionPayload(uri);
        QVERIFY(back);
        QCOMPARE(back->label, p.label);
        QCOMPARE(back->extensionNumber, p.extensionNumber);
        QCOMPARE(back->domain, p.domain);
        QCOMPARE(back->wssUrl, p.wssUrl);
        QCOMPARE(back->password, p.password);
        QCOMPARE(back->displayName, QString()); // present and empty stays empty
        // The link carries neither the id nor the primary flag, so the parsed profile gets a new
        // id that ends in its extension, and it is never primary.
        QVERIFY(back->id.startsWith(QLatin1String("sip_")) && back->id.endsWith(QLatin1String("_1001")));
        QVERIFY(back->id != p.id);
        QVERIFY(!back->isPrimaryWorkspace);
    }

    // Covers the three payload forms: quorvex links, sip or sips addresses, and JSON objects.
    // Links and addresses must name both an extension and a domain; the same holds for JSON, under
    // any of the accepted aliases.
    void provisionPayloads_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("expected"); // empty: nothing; "id" left out when fresh
        const char* none = "";
        QTest::newRow("empty") << "   " << none;
        QTest::newRow("not a uri") << "hello there" << none;
        QTest::newRow("https") << "https://pbx.example.com/provision?ext=1&domain=d" << none;
        QTest::newRow("other host") << "quorvex://qr?ext=1&domain=d" << none;
        QTest::newRow("uri: user and host")
            << "quorvex://provision?user=1001&host=pbx.example.com"
            << "{\"label\":\"SIP 1001@pbx.example.com\",\"wss_url\":\"wss://pbx.example.com/sip-ws\",\"domain\":\"pbx.example.com\",\"extension_number\":\"1001\",\"password\":\"\",\"display_name\":\"Ext 1001\"}";
        QTest::newRow("uri: no domain") << "quorvex://provision?ext=1001" << none;
        // In a query "+" stands for a space, so this extension is blank after trimming and the
        // payload is refused.
        QTest::newRow("uri: blank ext") << "quorvex://provision?ext=+&domain=d" << none;
        // A "wss" that is present but empty is kept empty; only when the parameter is absent is
        // the address derived from the domain.
        QTest::newRow("uri: empty wss stays empty")
            << "quorvex://provision?ext=1001&domain=d.example&wss="
            << "{\"label\":\"SIP 1001@d.example\",\"wss_url\":\"\",\"domain\":\"d.example\",\"extension_number\":\"1001\",\"password\":\"\",\"display_name\":\"Ext 1001\"}";
        // Scheme and host match in any case, and spaces around the payload are dropped. Of two
        // aliases the earlier name in the order of preference wins: ext over user, domain over
        // host, password over secret. "+7+" is trimmed to 7.
        QTest::newRow("uri: aliases, first present wins")
            << "  QUORVEX://Provision?ext=+7+&user=8&domain=d&host=h&password=pw&secret=s&label=L&name=N  "
            << "{\"label\":\"L\",\"wss_url\":\"wss://d/sip-ws\",\"domain\":\"d\",\"extension_number\":\"7\",\"password\":\"pw\",\"display_name\":\"N\"}";
        QTest::newRow("uri: secret") << "quorvex://provision?ext=7&domain=d&secret=s"
            << "{\"label\":\"SIP 7@d\",\"wss_url\":\"wss://d/sip-ws\",\"domain\":\"d\",\"extension_number\":\"7\",\"password\":\"s\",\"display_name\":\"Ext 7\"}";
        // A "pass" without a value still counts as present, so the password is empty and
        // "password=pw" is not consulted.
        QTest::newRow("uri: empty pass hides the aliases") << "quorvex://provision?ext=7&domain=d&pass&password=pw"
            << "{\"label\":\"SIP 7@d\",\"wss_url\":\"wss://d/sip-ws\",\"domain\":\"d\",\"extension_number\":\"7\",\"password\":\"\",\"display_name\":\"Ext 7\"}";
        // The query is split before it is decoded: %26 and %3D become "&" and "=" inside the
        // password, which reads "a+b c&d=".
        QTest::newRow("uri: escapes") << "quorvex://provision?ext=7&domain=d&pass=a%2Bb+c%26d%3D&label=x%20y"
            << "{\"label\":\"x y\",\"wss_url\":\"wss://d/sip-ws\",\"domain\":\"d\",\"extension_number\":\"7\",\"password\":\"a+b c&d=\",\"display_name\":\"Ext 7\"}";
        QTest::newRow("sips with pass") << "sips:1001@pbx.example.com?pass=pw"
            << "{\"label\":\"SIP 1001@pbx.example.com\",\"wss_url\":\"wss://pbx.example.com/sip-ws\",\"domain\":\"pbx.example.com\",\"extension_number\":\"1001\",\"password\":\"pw\",\"display_name\":\"Ext 1001\"}";
        // The port 5061 is dropped from the domain, and the given "wss" takes the place of the
        // derived address.
        QTest::newRow("sip with slashes, port, wss") << "sip://1001@pbx.example.com:5061?wss=wss://edge.example/ws&pass=pw"
            << "{\"label\":\"SIP 1001@pbx.example.com\",\"wss_url\":\"wss://edge.example/ws\",\"domain\":\"pbx.example.com\",\"extension_number\":\"1001\",\"password\":\"pw\",\"display_name\":\"Ext 1001\"}";
        // Port and parameters such as ";transport=ws" are cut from the host. In this form the
        // secret is read from "pass", and "password" is ignored.
        QTest::newRow("sip: password not read") << "SIP:1001@pbx.example.com:5060;transport=ws?password=pw"
            << "{\"label\":\"SIP 1001@pbx.example.com\",\"wss_url\":\"wss://pbx.example.com/sip-ws\",\"domain\":\"pbx.example.com\",\"extension_number\":\"1001\",\"password\":\"\",\"display_name\":\"Ext 1001\"}";
        QTest::newRow("sip: no user") << "sip:pbx.example.com" << none;
        QTest::newRow("sip: empty user") << "sips:@pbx.example.com" << none;
        QTest::newRow("sip: no host") << "sip:1001@:5060" << none;
        QTest::newRow("json: empty") << "{}" << none;
        QTest::newRow("json: malformed") << "{\"extension_number\": " << none;
        // Stricter than fromJson(), which would fill in the host of the service URL. A payload
        // that does not name its server is refused instead.
        QTest::newRow("json: no domain") << "{\"username\": \"1001\"}" << none;
        QTest::newRow("json: blank extension") << "{\"extension_number\": \" \", \"domain\": \"d\"}" << none;
        QTest::newRow("json: list") << "[{\"extension_number\": \"1\", \"domain\": \"d\"}]" << none;
        // JSON payloads get the derived id sip_1001_d.example, the same at each reading, while
        // links and sip addresses get a new one. The expected text therefore includes the id.
        QTest::newRow("json: extension and domain")
            << "{\"extension_number\": \"1001\", \"domain\": \"d.example\"}"
            << "{\"id\":\"sip_1001_d.example\",\"label\":\"SIP 1001@d.example\",\"wss_url\":\"wss://d.example/sip-ws\",\"domain\":\"d.example\",\"extension_number\":\"1001\",\"password\":\"\",\"display_name\":\"Ext 1001\",\"is_primary_workspace\":false}";
        // A given id and the primary flag survive in the JSON form, and the number 12 becomes
        // text.
        QTest::newRow("json: everything kept")
            << "{\"id\": \"keep\", \"user\": 12, \"host\": \"h\", \"secret\": \"s\", \"is_primary_workspace\": true}"
            << "{\"id\":\"keep\",\"label\":\"SIP 12@h\",\"wss_url\":\"wss://h/sip-ws\",\"domain\":\"h\",\"extension_number\":\"12\",\"password\":\"s\",\"display_name\":\"Ext 12\",\"is_primary_workspace\":true}";
    }
    void provisionPayloads()
    {
        QFETCH(QString, payload);
        QFETCH(QString, expected);
        const auto result = SipAccountProfile::tryParseProvisionPayload(payload);
        if (expected.isEmpty()) {
            // The condition in the message keeps it from reading a result that is empty, which is
            // the outcome wanted here.
            QVERIFY2(!result, qPrintable(result ? dumped(result->toJson()) : QString()));
            return;
        }
        QVERIFY(result);
        Json actual = result->toJson();
        const Json want = parsedProfiles(expected);
        // A new id contains a run of digits that a table cannot predict. It is checked by its
        // shape, at least 13 digits between "sip_" and the extension, and then removed together
        // with the primary flag, so the remaining keys can be compared as exact text.
        if (!want.contains("id")) {
            const QString id = json::qstr(actual["id"].get<std::string>());
            QVERIFY2(QRegularExpression(QStringLiteral("^sip_\\d{13,}_") + QRegularExpression::escape(result->extensionNumber) + QLatin1Char('$'))
                         .match(id).hasMatch(), qPrintable(id));
            actual.erase("id");
            QVERIFY(!result->isPrimaryWorkspace);
            actual.erase("is_primary_workspace");
        }
        QCOMPARE(dumped(actual), dumped(want));
    }

    void storeRoundTrip()
    {
        SoftphoneProfileStore store;
        // Nothing has been saved at this point: loading has to give the defaults, no profiles and
        // no active id.
        SoftphoneProfileData empty = QCoro::waitFor(store.load());
        QCOMPARE(empty.settings, SoftphoneSettings::defaults());
        QVERIFY(empty.profiles.isEmpty());
        QVERIFY(!empty.activeProfileId);

        // Listed as b before a, so a store that sorted its profiles would fail the comparison
        // below.
        const QList<SipAccountProfile> profiles = {sipProfile(QStringLiteral("b"), QStringLiteral("2")),
                                                   sipProfile(QStringLiteral("a"), QStringLiteral("1"))};
        const SoftphoneSettings settings = SoftphoneSettings::defaults().copyWith({.preferredCodec = QStringLiteral("pcmu")});
        QCoro::waitFor(store.saveSettings(settings));
        QCoro::waitFor(store.saveProfiles(profiles, QStringLiteral("a")));

        // The accounts with their passwords go to the secure store only.
        QVERIFY(m_keychain->items.value(QStringLiteral("quorvex_sip_profiles")).contains(QLatin1String("pw-2")));
        // Searches the raw bytes of the preferences file, so the password would be noticed under
        // whatever key it was written.
        QFile prefsFile(Preferences::filePath());
        QVERIFY(prefsFile.open(QIODevice::ReadOnly));
        QVERIFY(!prefsFile.readAll().contains("pw-2"));

        Preferences::reopen();
        SoftphoneProfileData loaded = QCoro::waitFor(store.load());
        QCOMPARE(loaded.settings, settings);
        QCOMPARE(loaded.profiles, profiles);
        QCOMPARE(loaded.activeProfileId, std::optional<QString>(QStringLiteral("a")));

        // Saving without an active id has to remove the old key; otherwise the next load would
        // still report "a", an account that is gone from the list.
        QCoro::waitFor(store.saveProfiles({}, std::nullopt));
        loaded = QCoro::waitFor(store.load());
        QVERIFY(loaded.profiles.isEmpty());
        QVERIFY(!loaded.activeProfileId);
        QVERIFY(!Preferences::store().contains(QStringLiteral("quorvex_active_sip_profile_id")));
    }

    // Of the five entries only x and y are kept, in their order. The number, the text and the
    // primary profile are passed over without spoiling the rest of the list.
    void storedListSkipsPrimaryAndNonObjects()
    {
        m_keychain->items.insert(QStringLiteral("quorvex_sip_profiles"),
                                 QStringLiteral("[{\"id\":\"x\",\"domain\":\"d\"}, 5, \"text\", {\"id\":\"primary\",\"is_primary_workspace\":true}, {\"id\":\"y\",\"username\":\"9\"}]"));
        const SoftphoneProfileData loaded = QCoro::waitFor(SoftphoneProfileStore().load());
        QCOMPARE(loaded.profiles.size(), 2);
        QCOMPARE(loaded.profiles[0].id, QStringLiteral("x"));
        QCOMPARE(loaded.profiles[1].id, QStringLiteral("y"));
        QCOMPARE(loaded.profiles[1].extensionNumber, QStringLiteral("9"));
    }

    // The rows fix the order of a load: settings, then profiles, then the active id. A text that
    // is not valid JSON ends the load there and keeps what was read before; valid JSON of the
    // wrong kind counts as empty and the load goes on.
    void loadFailures_data()
    {
        QTest::addColumn<QString>("settingsText");
        QTest::addColumn<QString>("profilesText");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<int>("profileCount");
        QTest::addColumn<bool>("activeRead");
        const QString good = QStringLiteral("[{\"id\":\"x\"}]");
        // The profile list is fine, but it is never reached, so the count is 0.
        QTest::newRow("settings malformed: stop at once") << "{\"preferred_codec\": " << good << "auto" << 0 << false;
        QTest::newRow("settings not an object: defaults") << "[1]" << good << "auto" << 1 << true;
        // The settings were read before the failure, so g722 is kept although profiles and active
        // id are missing.
        QTest::newRow("profiles malformed: stop") << "{\"preferred_codec\":\"g722\"}" << "[{" << "g722" << 0 << false;
        QTest::newRow("profiles not a list") << "{\"preferred_codec\":\"g722\"}" << "{\"id\":\"x\"}" << "g722" << 0 << true;
        QTest::newRow("both fine") << "{\"preferred_codec\":\"g722\"}" << good << "g722" << 1 << true;
    }
    void loadFailures()
    {
        QFETCH(QString, settingsText);
        QFETCH(QString, profilesText);
        Preferences::store().setValue(QStringLiteral("quorvex_softphone_settings"), settingsText);
        // Set for each row, so an absent active id in the result means that the load stopped
        // before reading it.
        Preferences::store().setValue(QStringLiteral("quorvex_active_sip_profile_id"), QStringLiteral("x"));
        m_keychain->items.insert(QStringLiteral("quorvex_sip_profiles"), profilesText);
        const SoftphoneProfileData loaded = QCoro::waitFor(SoftphoneProfileStore().load());
        QTEST(loaded.settings.preferredCodec, "codec");
        QTEST(int(loaded.profiles.size()), "profileCount");
        QTEST(loaded.activeProfileId.has_value(), "activeRead");
        // A load stopped by a failure says so, once.
        QFETCH(bool, activeRead);
        const QStringList lines = g_profileLog.filter(QRegularExpression(QStringLiteral("^SoftphoneProfileStore")));
        if (activeRead) {
            QVERIFY2(lines.isEmpty(), qPrintable(lines.join(u'\n')));
        } else {
            QCOMPARE(lines.size(), 1);
            QVERIFY2(lines[0].startsWith(QStringLiteral("SoftphoneProfileStore.load failed: ")), qPrintable(lines[0]));
        }
    }

    // Preferences that cannot be written (here a folder stands where the file belongs):
    // each operation gives up with one line, and nothing reaches the log of a secret.
    void unwritablePreferencesAreLogged()
    {
        const QString path = Preferences::filePath();
        Preferences::reopen();
        QFile::remove(path);
        QVERIFY(QDir().mkpath(path));
        Preferences::reopen();
        // The file comes back for the tests after this one, however this one ends.
        struct Restore {
            QString path;
            ~Restore()
            {
                Preferences::reopen();
                QDir(path).removeRecursively();
                Preferences::reopen();
            }
        } restore{path};
        // Declared after the Restore object and therefore destroyed before it, while the folder
        // still stands in the place of the file.
        SoftphoneProfileStore store;
        QCoro::waitFor(store.saveSettings(SoftphoneSettings()));
        QCoro::waitFor(store.saveProfiles({sipProfile(QStringLiteral("p"), QStringLiteral("7"))}, QStringLiteral("p")));
        QCoro::waitFor(store.load());
        const QStringList lines = g_profileLog.filter(QRegularExpression(QStringLiteral("^SoftphoneProfileStore")));
        // Three operations, three lines, in the order of the calls: each failure is logged and
        // none reaches the caller as an exception.
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines[0].startsWith(QStringLiteral("SoftphoneProfileStore.saveSettings failed: ")), qPrintable(lines[0]));
        QVERIFY2(lines[1].startsWith(QStringLiteral("SoftphoneProfileStore.saveProfiles failed: ")), qPrintable(lines[1]));
        QVERIFY2(lines[2].startsWith(QStringLiteral("SoftphoneProfileStore.load failed: ")), qPrintable(lines[2]));
        // Looks through all captured messages, not only those of the store, because another
        // component could also print the password 'pw-7'.
        QVERIFY(!g_profileLog.join(u'\n').contains(QStringLiteral("pw-7")));
    }

    // The keychain refuses while saving and also while loading, so the profile and its password
    // must come from the fallback of SecureStore. They have to survive a reset of that store and a
    // reopening of the preferences.
    void profilesInTheVaultWhenTheKeychainFails()
    {
        m_keychain->failAll(true);
        SoftphoneProfileStore store;
        QCoro::waitFor(store.saveProfiles({sipProfile(QStringLiteral("v"), QStringLiteral("5"))}, QStringLiteral("v")));
        SecureStore::resetForTesting();
        Preferences::reopen();
        const SoftphoneProfileData loaded = QCoro::waitFor(store.load());
        QCOMPARE(loaded.profiles.size(), 1);
        QCOMPARE(loaded.profiles[0].password, QStringLiteral("pw-5"));
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated moc
// code has to be included after it.
QUORVEX_TEST_MAIN(TestSoftphoneProfiles)
#include "tst_softphone_profiles.moc"
