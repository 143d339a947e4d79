/*
 * Checks the signed-in user model together with the two-factor setup and device session records.
 * Fields sent under either of two spellings are read with fromJson, while the tokens and the
 * live-server flag come in as arguments beside the body. toJson then writes a single spelling of
 * each key along with those arguments, and fromStored must rebuild an equal user from it. The role
 * tests matter most for safe changes, because the four admin checks rest on exact role names.
 */
#include "models/auth_models.h"
#include "support/test_main.h"

#include <QTest>

using namespace quorvex;

namespace {
// json::parse returns an optional that is dereferenced unchecked here, so callers must pass valid
// JSON.
Json obj(const char* text) { return *json::parse(QByteArray(text)); }
} // namespace

class TestAuthModels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyObjectGivesDefaults()
    {
        const AuthUser u = AuthUser::fromJson(Json::object(), true, QStringLiteral("tok"));
        QCOMPARE(u.id, QStringLiteral("usr_1"));
        QCOMPARE(u.name, QStringLiteral("Quorvex User"));
        QCOMPARE(u.role, QStringLiteral("agent"));
        QCOMPARE(u.tenantName, QStringLiteral("Quorvex Enterprise"));
        // tenantId is an optional: having no tenant is not the same as having one with an empty
        // id.
        QVERIFY(!u.tenantId);
        QVERIFY(u.email.isEmpty() && u.extensionNumber.isEmpty() && u.sipPassword.isEmpty());
        QVERIFY(u.refreshToken.isEmpty() && u.logoUrl.isEmpty() && u.themeColor.isEmpty());
        QVERIFY(!u.isAdmin());
    }

    void fieldReading()
    {
        const AuthUser a = AuthUser::fromJson(obj(R"({"tenant_name": null, "tenantName": "Acme"})"), true, {});
        QCOMPARE(a.tenantName, QStringLiteral("Acme"));
        // An empty tenant_name still counts as present, so tenantName is not consulted and the
        // built-in name is used.
        const AuthUser b = AuthUser::fromJson(obj(R"({"tenant_name": "", "tenantName": "Acme"})"), true, {});
        QCOMPARE(b.tenantName, QStringLiteral("Quorvex Enterprise"));
        const AuthUser c = AuthUser::fromJson(obj(R"({"extension_number": 1001, "tenant_id": 42})"), true, {});
        QCOMPARE(c.extensionNumber, QStringLiteral("1001"));
        QCOMPARE(c.tenantId.value(), QStringLiteral("42"));
        // The tenant id is kept as sent, spaces included, so it is not altered on its way through
        // the model.
        const AuthUser d = AuthUser::fromJson(obj(R"({"tenantId": "  t1 "})"), true, {});
        QCOMPARE(d.tenantId.value(), QStringLiteral("  t1 "));
    }

    void roles_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("super");
        QTest::addColumn<bool>("tenant");
        QTest::addColumn<bool>("reseller");
        QTest::newRow("super_admin") << "super_admin" << true << true << false << false;
        QTest::newRow("tenant_admin") << "tenant_admin" << true << false << true << false;
        QTest::newRow("reseller_admin") << "reseller_admin" << true << false << false << true;
        // Role names are compared exactly; a different capitalisation grants no admin rights at
        // all.
        QTest::newRow("capitals") << "Tenant_Admin" << false << false << false << false;
        QTest::newRow("agent") << "agent" << false << false << false << false;
    }
    void roles()
    {
        QFETCH(QString, role);
        Json j = Json::object();
        j["role"] = role.toStdString();
        const AuthUser u = AuthUser::fromJson(j, true, {});
        // QTEST compares with the named column directly, so these four columns need no QFETCH.
        QTEST(u.isAdmin(), "admin");
        QTEST(u.isSuperAdmin(), "super");
        QTEST(u.isTenantAdmin(), "tenant");
        QTEST(u.isResellerAdmin(), "reseller");
    }

    void refreshTokenArgument()
    {
        const Json j = obj(R"({"refresh_token": "from-body"})");
        // An explicit argument wins over the body even when it is an empty string; only leaving it
        // out lets the body's refresh_token through. A change that treated empty as absent would
        // bring back the token from the body.
        QCOMPARE(AuthUser::fromJson(j, true, {}, QString()).refreshToken, QString());
        QCOMPARE(AuthUser::fromJson(j, true, {}).refreshToken, QStringLiteral("from-body"));
    }

    void copyWithTokens()
    {
        const AuthUser u = AuthUser::fromJson(obj(R"({"refresh_token": "r1", "name": "N"})"), true, "a1");
        // With one argument only the access token changes and the earlier refresh token r1 is
        // carried over, along with the other fields.
        const AuthUser one = u.copyWithTokens(QStringLiteral("a2"));
        QCOMPARE(one.token, QStringLiteral("a2"));
        QCOMPARE(one.refreshToken, QStringLiteral("r1"));
        QCOMPARE(one.name, QStringLiteral("N"));
        const AuthUser both = u.copyWithTokens(QStringLiteral("a3"), QStringLiteral("r3"));
        QCOMPARE(both.token, QStringLiteral("a3"));
        QCOMPARE(both.refreshToken, QStringLiteral("r3"));
    }

    void storedFormRoundTrip()
    {
        // The input deliberately mixes camelCase and snake_case keys, to show that either is read
        // while one fixed form is written.
        Json in = Json::object();
        in["id"] = "u9";
        in["name"] = "Ann";
        in["email"] = "a@b.c";
        in["role"] = "tenant_admin";
        in["tenantName"] = "Acme";
        in["tenant_id"] = 7;
        in["extensionNumber"] = "1002";
        in["sip_password"] = "s";
        in["logoUrl"] = "https://l/x.png";
        in["theme_color"] = "#112233";
        const AuthUser u = AuthUser::fromJson(in, true, QStringLiteral("tok"), QStringLiteral("ref"));
        const Json stored = u.toJson();
        // Comparing whole bytes fixes key names, key order and value kinds at once. The tenant id
        // went in as the number 7 and is stored as the text "7".
        QCOMPARE(json::dump(stored),
                 QByteArray("{\"id\":\"u9\",\"name\":\"Ann\",\"email\":\"a@b.c\",\"role\":\"tenant_admin\","
                            "\"tenant_name\":\"Acme\",\"tenant_id\":\"7\",\"extension_number\":\"1002\","
                            "\"sip_password\":\"s\",\"token\":\"tok\",\"refresh_token\":\"ref\","
                            "\"isLiveServer\":true,\"logo_url\":\"https://l/x.png\",\"theme_color\":\"#112233\"}"));
        QCOMPARE(AuthUser::fromStored(stored), u);
        const AuthUser noTenant = AuthUser::fromJson(Json::object(), false, {});
        // A missing tenant is written as an explicit null, which fromStored reads back as no
        // tenant, so the copies compare equal.
        QVERIFY(noTenant.toJson()["tenant_id"].is_null());
        QCOMPARE(AuthUser::fromStored(noTenant.toJson()), noTenant);
    }

    void totpAndDeviceSessions()
    {
        // Unlike the tenant id, the secret is trimmed: " S " becomes "S".
        const TotpSetupData t = TotpSetupData::fromJson(obj("{\"secret\": \" S \", \"otpauth_url\": \"otpauth://x\"}"));
        QCOMPARE(t.secret, QStringLiteral("S"));
        QCOMPARE(t.issuer, QStringLiteral("Quorvex"));
        // created_at is the only time given and fills lastUsedAt. is_current as text does not mark
        // the session as the current one; the last check shows that a real boolean does.
        const ActiveDeviceSession s =
            ActiveDeviceSession::fromJson(obj(R"({"id": 5, "created_at": "2026-01-01", "is_current": "true"})"));
        QCOMPARE(s.id, QStringLiteral("5"));
        QCOMPARE(s.lastUsedAt, QStringLiteral("2026-01-01"));
        QCOMPARE(s.device, QStringLiteral("Quorvex App"));
        QCOMPARE(s.platform, QStringLiteral("App"));
        QVERIFY(!s.isCurrent);
        QVERIFY(ActiveDeviceSession::fromJson(obj(R"({"is_current": true})")).isCurrent);
    }
};

QUORVEX_TEST_MAIN(TestAuthModels)
#include "tst_auth_models.moc"
