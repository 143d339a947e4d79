// Runs inside a private session bus with an unlocked gnome-keyring (see CMakeLists.txt).
#include "platform/keychain.h"
#include "services/preferences.h"
#include "services/secure_store.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QTest>

using namespace quorvex;

// Both cases use the platform's keychain itself and wait for each call to finish before the next,
// so every step sees what the one before it left there.
class TestSecureStoreKeyring : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keychainItems()
    {
        auto keychain = Keychain::platformDefault();
        const QString key = QStringLiteral("quorvex_test_item");
        // The item must not exist yet: one left by a run that failed before its remove would end
        // this case here.
        const Keychain::Result missing = QCoro::waitFor(keychain->read(key));
        QCOMPARE(int(missing.status), int(Keychain::Status::NotFound));
        QCOMPARE(int(QCoro::waitFor(keychain->write(key, QStringLiteral("first"))).status), int(Keychain::Status::Ok));
        // A second write to the same key has to replace the first value. The accented letter shows
        // that text beyond ASCII comes back unchanged.
        QCOMPARE(int(QCoro::waitFor(keychain->write(key, QStringLiteral("sécond"))).status), int(Keychain::Status::Ok));
        const Keychain::Result read = QCoro::waitFor(keychain->read(key));
        QCOMPARE(int(read.status), int(Keychain::Status::Ok));
        QCOMPARE(read.value, QStringLiteral("sécond"));
        QCOMPARE(int(QCoro::waitFor(keychain->remove(key)).status), int(Keychain::Status::Ok));
        QCOMPARE(int(QCoro::waitFor(keychain->read(key)).status), int(Keychain::Status::NotFound));
        // Removing what is not there is no failure.
        QCOMPARE(int(QCoro::waitFor(keychain->remove(key)).status), int(Keychain::Status::Ok));
    }

    void storeUsesTheKeychain()
    {
        SecureStore::resetForTesting();
        const QString key = QStringLiteral("quorvex_user");
        const QString value = QStringLiteral("{\"token\":\"abc\",\"refresh_token\":\"def\"}");
        QCoro::waitFor(SecureStore::write(key, value));
        QVERIFY(!SecureStore::keychainUnavailable());
        // The value must not show up as a vault entry in the preferences while the keychain is in
        // use.
        QVERIFY(!Preferences::store().contains(SecureStore::vaultEntryKey(key)));

        // A new run finds it in the keychain.
        SecureStore::resetForTesting();
        // The store and the preferences are both started over, so the value has to come from what
        // was persisted.
        Preferences::reopen();
        QCOMPARE(QCoro::waitFor(SecureStore::read(key)), std::optional<QString>(value));
        QCoro::waitFor(SecureStore::remove(key));
        QCOMPARE(QCoro::waitFor(SecureStore::read(key)), std::nullopt);
        QVERIFY(!SecureStore::keychainUnavailable());
        // Nor may any step, the remove included, have left a vault key file behind.
        QVERIFY(!QFile::exists(SecureStore::vaultKeyFilePath()));
    }
};

QUORVEX_TEST_MAIN(TestSecureStoreKeyring)
#include "tst_secure_store_keyring.moc"
