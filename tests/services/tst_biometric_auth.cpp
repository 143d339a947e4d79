/*
 * Checks how BiometricAuthService turns a platform's answers into availability, a label and the
 * outcome of a prompt. A test scripts the answers on a ScriptedLocalAuthentication, hands it to
 * the service as a shared pointer, and keeps its own pointer to change answers later or to read
 * back which questions and prompts arrived. The service's coroutines are run to their end with
 * QCoro::waitFor. Log messages go to a global list that is emptied before each data row, so a test
 * can also check what was logged.
 */
#include "services/biometric_auth_service.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QTest>

using namespace quorvex;

namespace {

// Global because a Qt message handler is a plain function pointer and cannot carry an object.
QStringList g_biometricLog;
// Takes messages of every level, so even a stray debug line breaks a test that expects an empty
// log.
void captureBiometricLog(QtMsgType, const QMessageLogContext&, const QString& message) { g_biometricLog.append(message); }

// A local authentication whose answers each test scripts; nothing means the call fails.
class ScriptedLocalAuthentication final : public LocalAuthentication {
public:
    // The defaults describe a device that supports nothing; a test sets only the answers it needs.
    std::optional<bool> deviceSupported = false;
    std::optional<bool> biometricsCheckable = false;
    std::optional<QList<BiometricKind>> kinds = QList<BiometricKind>{};
    PromptResult promptResult;
    QStringList asked; // the order of the questions
    QStringList reasons;
    // Empty until the first prompt, so a test can tell whether options were passed at all.
    std::optional<PromptOptions> lastOptions;

    QCoro::Task<std::optional<bool>> isDeviceSupported() override
    {
        asked << QStringLiteral("supported");
        // Even a wait of zero suspends the coroutine and resumes it from the event loop, so the
        // service has to cope with an answer that is not ready at once.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        co_return deviceSupported;
    }
    QCoro::Task<std::optional<bool>> canCheckBiometrics() override
    {
        asked << QStringLiteral("canCheck");
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        co_return biometricsCheckable;
    }
    QCoro::Task<std::optional<QList<BiometricKind>>> enrolledKinds() override
    {
        asked << QStringLiteral("kinds");
        // Finishes without suspending, so the service also meets an answer that is ready at once.
        co_return kinds;
    }
    QCoro::Task<PromptResult> prompt(QString reason, PromptOptions options) override
    {
        reasons << reason;
        lastOptions = options;
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        co_return promptResult;
    }
};

using Kinds = QList<BiometricKind>;

// The label when no sensor is reported: Apple's names only on Apple's systems.
#ifdef Q_OS_DARWIN
const char* const kNoSensorLabel = "Touch ID / Mac Passcode";
#else
const char* const kNoSensorLabel = "System Password";
#endif

} // namespace

Q_DECLARE_METATYPE(Kinds)
Q_DECLARE_METATYPE(std::optional<bool>)

class TestBiometricAuth : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Installed once for the class; init() only empties the list between rows.
    void initTestCase() { qInstallMessageHandler(captureBiometricLog); }
    void init() { g_biometricLog.clear(); }

    void labels_data()
    {
        QTest::addColumn<Kinds>("kinds");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("face");
        QTest::addColumn<bool>("fingerprint");
        using K = BiometricKind;
        // The label follows from two facts, face and fingerprint. With neither, the system's
        // passcode label is used.
        QTest::newRow("none") << Kinds{} << kNoSensorLabel << false << false;
        QTest::newRow("face") << Kinds{K::Face} << "Face ID" << true << false;
        QTest::newRow("fingerprint") << Kinds{K::Fingerprint} << "Touch ID" << false << true;
        // A strong sensor of unnamed kind is treated as a fingerprint, whereas a weak one or an
        // iris counts as neither.
        QTest::newRow("strong") << Kinds{K::Strong} << "Touch ID" << false << true;
        QTest::newRow("weak") << Kinds{K::Weak} << kNoSensorLabel << false << false;
        QTest::newRow("iris") << Kinds{K::Iris} << kNoSensorLabel << false << false;
        // The sensors are listed in the opposite order to the label, which shows that the list
        // order does not matter.
        QTest::newRow("face+fingerprint") << Kinds{K::Fingerprint, K::Face} << "Face ID / Fingerprint" << true << true;
        QTest::newRow("face+strong") << Kinds{K::Face, K::Strong} << "Face ID / Fingerprint" << true << true;
        QTest::newRow("face+weak") << Kinds{K::Face, K::Weak} << "Face ID" << true << false;
    }
    void labels()
    {
        QFETCH(Kinds, kinds);
        auto platform = std::make_shared<ScriptedLocalAuthentication>();
        // deviceSupported stays false, so this one answer alone has to make the service available.
        platform->biometricsCheckable = true;
        platform->kinds = kinds;
        BiometricAuthService service(platform);
        QCOMPARE(service.friendlyLabel(), QString::fromLatin1(kNoSensorLabel)); // before any refresh
        QVERIFY(QCoro::waitFor(service.refreshAvailability()));
        // The list is kept as reported, including the weak and iris kinds that the label leaves
        // out.
        QCOMPARE(service.availableTypes(), kinds);
        QTEST(service.friendlyLabel(), "label");
        QTEST(service.hasFace(), "face");
        QTEST(service.hasFingerprint(), "fingerprint");
    }

    // One yes from either question is enough, but a failed question outweighs a yes from the
    // other. A failure while reading the kinds also makes the service unavailable. When
    // unavailable, it must hold no kinds.
    void availability_data()
    {
        QTest::addColumn<std::optional<bool>>("supported");
        QTest::addColumn<std::optional<bool>>("canCheck");
        QTest::addColumn<bool>("kindsFail");
        QTest::addColumn<bool>("available");
        QTest::addColumn<int>("kindCount");
        const std::optional<bool> yes = true, no = false, fails = std::nullopt;
        // The kinds are read even when only the device passcode is supported, so the one scripted
        // kind is counted.
        QTest::newRow("passcode only") << yes << no << false << true << 1;
        QTest::newRow("biometrics only") << no << yes << false << true << 1;
        QTest::newRow("nothing") << no << no << false << false << 0;
        QTest::newRow("support question fails") << fails << yes << false << false << 0;
        QTest::newRow("check question fails") << yes << fails << false << false << 0;
        QTest::newRow("kinds fail") << yes << yes << true << false << 0;
    }
    void availability()
    {
        QFETCH(std::optional<bool>, supported);
        QFETCH(std::optional<bool>, canCheck);
        QFETCH(bool, kindsFail);
        auto platform = std::make_shared<ScriptedLocalAuthentication>();
        platform->deviceSupported = supported;
        platform->biometricsCheckable = canCheck;
        if (kindsFail)
            platform->kinds = std::nullopt;
        else
            platform->kinds = Kinds{BiometricKind::Face};
        BiometricAuthService service(platform);
        const bool answer = QCoro::waitFor(service.refreshAvailability());
        QTEST(answer, "available");
        // The returned answer and the stored state must agree, so both are compared with the same
        // column.
        QTEST(service.available(), "available");
        // The cast is needed because QTEST compares with an int column, while size() has a wider
        // type.
        QTEST(int(service.availableTypes().size()), "kindCount");
        // Both questions, always, in this order.
        QCOMPARE(platform->asked.mid(0, 2), (QStringList{QStringLiteral("supported"), QStringLiteral("canCheck")}));
    }

    void refreshForgetsEarlierKinds()
    {
        auto platform = std::make_shared<ScriptedLocalAuthentication>();
        platform->deviceSupported = true;
        platform->kinds = Kinds{BiometricKind::Face};
        BiometricAuthService service(platform);
        QVERIFY(QCoro::waitFor(service.refreshAvailability()));
        QCOMPARE(service.friendlyLabel(), QStringLiteral("Face ID"));
        // Only the support answer changes and the script still offers Face, so the list can be
        // empty only if the service drops what it learned earlier.
        platform->deviceSupported = false;
        QVERIFY(!QCoro::waitFor(service.refreshAvailability()));
        QVERIFY(service.availableTypes().isEmpty());
        QCOMPARE(service.friendlyLabel(), QString::fromLatin1(kNoSensorLabel));
    }

    void noPromptWhenNothingIsSupported()
    {
        auto platform = std::make_shared<ScriptedLocalAuthentication>();
        // The prompt is scripted to pass, so one shown by mistake would make authenticate() return
        // true and fail the test.
        platform->promptResult.passed = true;
        BiometricAuthService service(platform);
        QVERIFY(!QCoro::waitFor(service.authenticate(QStringLiteral("Unlock Quorvex"))));
        QVERIFY(platform->reasons.isEmpty());
        // Two questions means support and checkability; the kinds are not asked for once both say
        // no.
        QCOMPARE(platform->asked.size(), 2); // it asked the platform again first
    }

    void passcodeOnlyDeviceAuthenticates()
    {
        auto platform = std::make_shared<ScriptedLocalAuthentication>();
        platform->deviceSupported = true;
        platform->promptResult.passed = true;
        BiometricAuthService service(platform);
        // Not yet refreshed: authenticate refreshes by itself.
        QVERIFY(QCoro::waitFor(service.authenticate(QStringLiteral("Use Touch ID / Mac Passcode to unlock"))));
        // The device is available but reports no sensor, so the label stays on the passcode
        // wording.
        QCOMPARE(service.friendlyLabel(), QString::fromLatin1(kNoSensorLabel));
        QCOMPARE(platform->reasons, QStringList{QStringLiteral("Use Touch ID / Mac Passcode to unlock")});
        // Checked first because the lines below dereference the optional.
        QVERIFY(platform->lastOptions);
        // Passcode entry has to be allowed: this device offers no biometrics, so nothing else
        // could satisfy the prompt.
        QVERIFY(platform->lastOptions->allowDevicePasscode);
        QVERIFY(!platform->lastOptions->useSystemErrorDialogs);
        QVERIFY(platform->lastOptions->stickyAuth);
        QVERIFY(platform->lastOptions->sensitiveTransaction);

        // Already available: no second refresh before the prompt.
        const auto askedBefore = platform->asked.size();
        QVERIFY(QCoro::waitFor(service.authenticate(QStringLiteral("again"))));
        QCOMPARE(platform->asked.size(), askedBefore);
    }

    void promptOutcomes_data()
    {
        QTest::addColumn<bool>("passed");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("result");
        // A cancelled prompt and a failed one both return false; only the error text tells them
        // apart, and only an error is logged.
        QTest::newRow("passed") << true << QString() << true;
        QTest::newRow("cancelled") << false << QString() << false;
        QTest::newRow("error") << false << QStringLiteral("LockedOut") << false;
    }
    void promptOutcomes()
    {
        QFETCH(bool, passed);
        QFETCH(QString, error);
        auto platform = std::make_shared<ScriptedLocalAuthentication>();
        platform->biometricsCheckable = true;
        platform->kinds = Kinds{BiometricKind::Fingerprint};
        platform->promptResult.passed = passed;
        platform->promptResult.error = error;
        BiometricAuthService service(platform);
        // The reason is a distinctive phrase so that the loop at the end can search the log for
        // it.
        const bool result = QCoro::waitFor(service.authenticate(QStringLiteral("secret reason")));
        QTEST(result, "result");
        // An error must give exactly one line, the method name followed by the platform's error
        // text; a pass or a cancel must give none.
        if (error.isEmpty())
            QVERIFY(g_biometricLog.isEmpty());
        else
            QCOMPARE(g_biometricLog, QStringList{QStringLiteral("BiometricAuthService.authenticate: LockedOut")});
        // The reason shown to the user must never end up in the log, whatever the outcome.
        for (const QString& line : g_biometricLog)
            QVERIFY(!line.contains(QLatin1String("secret reason")));
    }

    void linuxReportsNoSupport()
    {
#ifdef Q_OS_DARWIN
        // QSKIP leaves the function, so nothing below runs on Apple's systems.
        QSKIP("the desktop platform here has local authentication");
#endif
        // Built without a scripted platform, so this is the one test that uses the service's own
        // default. Every call must answer false without hanging or needing a sensor.
        BiometricAuthService service;
        QVERIFY(!QCoro::waitFor(service.refreshAvailability()));
        QVERIFY(!QCoro::waitFor(service.authenticate(QStringLiteral("x"))));
        QCOMPARE(service.friendlyLabel(), QString::fromLatin1(kNoSensorLabel));
    }
};

QUORVEX_TEST_MAIN(TestBiometricAuth)
#include "tst_biometric_auth.moc"
