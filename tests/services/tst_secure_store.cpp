/*
 * Tests how SecureStore divides secrets between the platform keychain and an encrypted vault kept
 * in the preferences, using a fake keychain whose calls can be failed and counted. The helpers run
 * the store's coroutines to completion, and read raw vault entries or forge them with the vault's
 * own key. A typical test fails the fake so that a write lands in the vault, calls restart() to
 * drop what the process remembers, then reads back to see which copy is used. Preferences, key
 * file and captured log are shared state, so init() clears them before each test.
 */
#include "support/fake_keychain.h"
#include "services/preferences.h"
#include "services/secure_store.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <openssl/evp.h>
#include <openssl/rand.h>

using namespace quorvex;
using quorvex::testing::FakeKeychain;

namespace {

QStringList g_storeLog;

// Keeps the message and does not pass it on to the previous handler. Messages from other Qt code
// land in the list too, so checks have to filter by the SecureStore prefix.
void captureStoreLog(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_storeLog.append(message);
}

// Matches only up to the opening bracket, so the count does not depend on the error text the
// keychain reported.
int keychainLogLines()
{
    int n = 0;
    for (const QString& line : g_storeLog)
        n += line.startsWith(QLatin1String("SecureStore: platform keychain unavailable ("));
    return n;
}

// waitFor runs an event loop until the coroutine has finished, which lets the tests read as plain
// sequential steps.
std::optional<QString> readNow(const QString& key) { return QCoro::waitFor(SecureStore::read(key)); }
void writeNow(const QString& key, const QString& value) { QCoro::waitFor(SecureStore::write(key, value)); }
void removeNow(const QString& key) { QCoro::waitFor(SecureStore::remove(key)); }

// Returns the stored Base64 text without decrypting it; a missing entry gives an empty string.
QString vaultText(const QString& key)
{
    return Preferences::store().value(SecureStore::vaultEntryKey(key)).toString();
}
bool hasVaultEntry(const QString& key) { return Preferences::store().contains(SecureStore::vaultEntryKey(key)); }

// Seals like the vault does (AES-256-GCM, nonce || ciphertext || tag, the entry key as
// associated data), so tests can place entries of their own making.
QString sealWithVaultKey(const QString& entryKey, const QByteArray& plain)
{
    // The key file must exist already, so a test has to make one vault write before it calls this.
    // Without the file the result is an empty string.
    QFile file(SecureStore::vaultKeyFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray key = file.readAll();
    const QByteArray aad = entryKey.toUtf8();
    QByteArray nonce(12, '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), 12);
    QByteArray cipher(plain.size(), '\0');
    QByteArray tag(16, '\0');
    int len = 0;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // No IV length is set because 12 bytes is the GCM default in OpenSSL.
    EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                       reinterpret_cast<const unsigned char*>(nonce.constData()));
    // A null output buffer marks this input as associated data, which must go in before any
    // plaintext. Binding the entry key here is what makes an entry fail to open under a different
    // key.
    EVP_EncryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(aad.constData()), int(aad.size()));
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(cipher.data()), &len,
                      reinterpret_cast<const unsigned char*>(plain.constData()), int(plain.size()));
    // GCM writes no further bytes here, as the ciphertext is as long as the plaintext, but the tag
    // can be fetched only after this call.
    EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(cipher.data()) + len, &len);
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, tag.data());
    EVP_CIPHER_CTX_free(ctx);
    // For a 6-byte plaintext this joins 12 + 6 + 16 = 34 bytes, which become 48 Base64 characters
    // including two of padding.
    return QString::fromLatin1((nonce + cipher + tag).toBase64(QByteArray::Base64UrlEncoding));
}

// Owner, group and other bits (the "user" bits of QFile repeat the owner's).
QFileDevice::Permissions allPermissions()
{
    return QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
           | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
           | QFileDevice::ExeOther;
}

// These strings name the keychain items and also the plain preference entries that migration picks
// up. A vault entry lives under vaultEntryKey(key) instead, so a plain entry and a sealed one for
// the same secret can be told apart.
const QString kUser = QStringLiteral("quorvex_user");
const QString kProfiles = QStringLiteral("quorvex_sip_profiles");
const QString kCreds = QStringLiteral("quorvex_biometric_creds");

} // namespace

class TestSecureStore : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeKeychain> m_keychain;

    // A new process: memory, flag and cached key gone; preferences opened again; the
    // keychain keeps its items and works unless told otherwise.
    void restart()
    {
        // The reset must come with the reopen: a value still cached in memory would answer the
        // next read and hide what is really on disk. Call counters restart at zero, so later
        // counts cover the new run only.
        SecureStore::resetForTesting();
        Preferences::reopen();
        m_keychain->failAll(false);
        m_keychain->reads = m_keychain->writes = m_keychain->removes = 0;
        g_storeLog.clear();
    }

private Q_SLOTS:
    void initTestCase() { qInstallMessageHandler(captureStoreLog); }

    // Qt Test calls this before every test function and every data row, so each starts with an
    // empty fake, no preferences and no key file. The first vault write of a test then creates a
    // new key.
    void init()
    {
        m_keychain = std::make_shared<FakeKeychain>();
        SecureStore::setKeychainForTesting(m_keychain);
        SecureStore::resetForTesting();
        Preferences::store().clear();
        Preferences::sync();
        QFile::remove(SecureStore::vaultKeyFilePath());
        g_storeLog.clear();
    }

    void workingKeychainKeepsNoVaultCopy()
    {
        // A copy left in the vault by an earlier outage.
        m_keychain->failAll(true);
        writeNow(kUser, QStringLiteral("from the outage"));
        QVERIFY(hasVaultEntry(kUser));
        restart();

        writeNow(kUser, QStringLiteral("{\"token\":\"t1\"}"));
        QCOMPARE(m_keychain->items.value(kUser), QStringLiteral("{\"token\":\"t1\"}"));
        // The stale copy has to go because a read prefers the vault value over the keychain item.
        // Left behind, "from the outage" would hide the newer token after the next start.
        QVERIFY(!hasVaultEntry(kUser));
        QCOMPARE(readNow(kUser), std::optional<QString>(QStringLiteral("{\"token\":\"t1\"}")));
        QCOMPARE(readNow(kProfiles), std::nullopt);
        QCOMPARE(keychainLogLines(), 0);
        QVERIFY(!SecureStore::keychainUnavailable());

        removeNow(kUser);
        QVERIFY(!m_keychain->items.contains(kUser));
        QCOMPARE(readNow(kUser), std::nullopt);
    }

    void failingKeychainSwitchesToVaultForTheRun()
    {
        m_keychain->failAll(true);
        m_keychain->errorText = QStringLiteral("Cannot autolaunch D-Bus");
        writeNow(kUser, QStringLiteral("secret-user"));
        // The one failed write is the only call the keychain gets in this test. The count is
        // checked again further down, after more reads and writes, and must still be 1.
        QCOMPARE(m_keychain->calls(), 1);
        QVERIFY(SecureStore::keychainUnavailable());
        // Comparing the whole filtered list checks the wording, the error text inside the brackets
        // and that nothing else was logged by the store.
        QCOMPARE(g_storeLog.filter(QStringLiteral("SecureStore")),
                 QStringList{QStringLiteral(
                     "SecureStore: platform keychain unavailable (Cannot autolaunch D-Bus); using sandboxed vault.")});

        // The keychain comes back, but this run keeps to the vault, for every key.
        m_keychain->failAll(false);
        writeNow(kProfiles, QStringLiteral("[]"));
        writeNow(kCreds, QStringLiteral("me@example.com:pw"));
        QCOMPARE(readNow(kUser), std::optional<QString>(QStringLiteral("secret-user")));
        QCOMPARE(readNow(kProfiles), std::optional<QString>(QStringLiteral("[]")));
        // An unknown key also reads as nothing without asking the keychain, since the switch holds
        // for the run and not per key.
        QCOMPARE(readNow(QStringLiteral("quorvex_other")), std::nullopt);
        QCOMPARE(m_keychain->calls(), 1);
        QVERIFY(m_keychain->items.isEmpty());
        QCOMPARE(keychainLogLines(), 1);

        // Encrypted at rest: URL-safe Base64 with padding, no clear text, a fresh nonce each time.
        const QString text = vaultText(kCreds);
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]+=*$")).match(text).hasMatch());
        // The 17-byte value gives 12 + 17 + 16 = 45 bytes, so 60 characters here; other lengths
        // need padding to reach a multiple of four.
        QCOMPARE(text.size() % 4, 0);
        QFile prefsFile(Preferences::filePath());
        QVERIFY(prefsFile.open(QIODevice::ReadOnly));
        const QByteArray prefsBytes = prefsFile.readAll();
        QVERIFY(!prefsBytes.contains("secret-user"));
        QVERIFY(!prefsBytes.contains("me@example.com"));
        // Same key and same value as before, so only a new nonce can make the text differ.
        // Repeating a nonce under one GCM key would expose relations between the plaintexts.
        writeNow(kCreds, QStringLiteral("me@example.com:pw"));
        QVERIFY(vaultText(kCreds) != text);
    }

    void readFailureAlsoSwitches()
    {
        m_keychain->items.insert(kUser, QStringLiteral("in keychain"));
        m_keychain->failReads = true;
        // The item exists, but the failed read is answered from the vault, which holds nothing for
        // this key. The caller sees no value rather than an error.
        QCOMPARE(readNow(kUser), std::nullopt);
        QVERIFY(SecureStore::keychainUnavailable());
        QCOMPARE(keychainLogLines(), 1);
    }

    void restartFindsVaultValue()
    {
        m_keychain->failAll(true);
        writeNow(kUser, QStringLiteral("kept in vault"));
        restart();

        // The keychain works again but has no item, because the earlier write failed. The read
        // falls through to the vault, and finding a value there does not count as a keychain
        // failure.
        QCOMPARE(readNow(kUser), std::optional<QString>(QStringLiteral("kept in vault")));
        QVERIFY(!SecureStore::keychainUnavailable());
        // Cached in memory: found again without the preference entry.
        m_keychain->failAll(true);
        QCOMPARE(readNow(QStringLiteral("quorvex_other")), std::nullopt); // switches to the vault
        // With the entry removed and the keychain out of use, memory is the only place left that
        // can supply the value.
        Preferences::store().remove(SecureStore::vaultEntryKey(kUser));
        QCOMPARE(readNow(kUser), std::optional<QString>(QStringLiteral("kept in vault")));
    }

    void vaultValueNewerThanKeychainItemWins()
    {
        m_keychain->items.insert(kUser, QStringLiteral("old tokens"));
        m_keychain->failAll(true);
        writeNow(kUser, QStringLiteral("renewed tokens"));
        restart();
        // Both places hold a value and the keychain works, yet the vault wins: an entry there
        // means a write that the keychain missed. Preferring the keychain would bring back "old
        // tokens".
        QCOMPARE(readNow(kUser), std::optional<QString>(QStringLiteral("renewed tokens")));
        // The next write with a working keychain settles it there.
        writeNow(kUser, QStringLiteral("renewed again"));
        QVERIFY(!hasVaultEntry(kUser));
        // The vault copy is gone and memory is dropped, so this value can come only from the
        // keychain.
        restart();
        QCOMPARE(readNow(kUser), std::optional<QString>(QStringLiteral("renewed again")));
    }

    void badVaultTextReadsAsNothing_data()
    {
        QTest::addColumn<QString>("tamper");
        QTest::newRow("not base64") << "not base64!";
        QTest::newRow("standard alphabet") << "std";
        QTest::newRow("too short") << "short";
        QTest::newRow("flipped ciphertext byte") << "flip";
        QTest::newRow("moved from another key") << "moved";
        QTest::newRow("old scrambled form") << "scrambled";
        QTest::newRow("invalid UTF-8 inside") << "utf8";
        QTest::newRow("key file replaced") << "newkey";
        QTest::newRow("key file gone") << "nokey";
    }
    void badVaultTextReadsAsNothing()
    {
        QFETCH(QString, tamper);
        m_keychain->failAll(true);
        writeNow(kUser, QStringLiteral("value of the user"));
        writeNow(kCreds, QStringLiteral("value of the creds"));
        const QString good = vaultText(kUser);
        // Decoded, this is 45 bytes: nonce at 0 to 11, ciphertext at 12 to 28 and tag at 29 to 44.
        // The cases below cut or change it by these offsets.
        QByteArray raw = QByteArray::fromBase64(good.toLatin1(), QByteArray::Base64UrlEncoding);
        QString bad;
        if (tamper == QLatin1String("not base64")) {
            bad = QStringLiteral("%%%not*base64");
        } else if (tamper == QLatin1String("std")) {
            // Forty bytes are more than the 28 that nonce and tag need, so the length alone does
            // not rule this text out.
            bad = QString::fromLatin1(QByteArray(40, '\xfb').toBase64()); // "+" and "/" only
        } else if (tamper == QLatin1String("short")) {
            // Valid Base64, but 20 bytes cannot hold a 12-byte nonce and a 16-byte tag.
            bad = QString::fromLatin1(raw.left(20).toBase64(QByteArray::Base64UrlEncoding));
        } else if (tamper == QLatin1String("flip")) {
            // Index 14 is the third ciphertext byte. One changed bit there leaves length and
            // encoding valid, so the tag check has to catch it.
            raw[14] = char(raw[14] ^ 0x01);
            bad = QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding));
        } else if (tamper == QLatin1String("moved")) {
            // A genuine entry sealed with the right key, but with the other entry's name as
            // associated data, so its tag does not verify here.
            bad = vaultText(kCreds);
        } else if (tamper == QLatin1String("scrambled")) {
            // Encoded but not encrypted: 17 bytes, again below the 28-byte minimum.
            bad = QString::fromLatin1(QByteArray("value of the user").toBase64(QByteArray::Base64UrlEncoding));
        } else if (tamper == QLatin1String("utf8")) {
            // Decrypts correctly, so the rejection must come afterwards: 0xc3 starts a two-byte
            // UTF-8 sequence and 0x28 cannot continue it.
            bad = sealWithVaultKey(SecureStore::vaultEntryKey(kUser), QByteArray("ok \xc3\x28 bad"));
        } else if (tamper == QLatin1String("newkey")) {
            bad = good;
            QFile::remove(SecureStore::vaultKeyFilePath());
            // The replacement has the right length of 32 bytes, so it loads as a key and the old
            // entry then fails its tag check. The file is closed when this block ends, before the
            // restart below.
            QFile key(SecureStore::vaultKeyFilePath());
            QVERIFY(key.open(QIODevice::WriteOnly));
            key.write(QByteArray(32, 'k'));
        } else {
            bad = good;
            QFile::remove(SecureStore::vaultKeyFilePath());
        }
        Preferences::store().setValue(SecureStore::vaultEntryKey(kUser), bad);
        Preferences::sync();
        restart();

        QCOMPARE(readNow(kUser), std::nullopt);
        // Nothing was cached: a good entry put in place now is found.
        if (tamper == QLatin1String("utf8") || tamper == QLatin1String("flip") || tamper == QLatin1String("moved")) {
            Preferences::store().setValue(SecureStore::vaultEntryKey(kUser), good);
            QCOMPARE(readNow(kUser), std::optional<QString>(QStringLiteral("value of the user")));
        }
    }

    void entrySealedInTheDocumentedFormOpens()
    {
        m_keychain->failAll(true);
        writeNow(kCreds, QStringLiteral("creates the key"));
        // The earlier write to another key is needed only to create the key file. The plaintext is
        // 6 bytes for 5 characters, which checks that the store decodes it as UTF-8.
        const QString text = sealWithVaultKey(SecureStore::vaultEntryKey(kUser), QByteArray("h\xc3\xa9llo"));
        Preferences::store().setValue(SecureStore::vaultEntryKey(kUser), text);
        restart();
        QCOMPARE(readNow(kUser), std::optional<QString>(QStringLiteral("h\u00e9llo")));
    }

    void emptyValueInTheVault()
    {
        m_keychain->failAll(true);
        writeNow(kUser, QString());
        // Qt treats a null and an empty QString as equal, so this tells an empty value from no
        // value, not null from empty. The empty value lasts for this run only; after a restart it
        // reads as nothing.
        QCOMPARE(readNow(kUser), std::optional<QString>(QString()));
        restart();
        QCOMPARE(readNow(kUser), std::nullopt);
    }

    void keyFileAndPreferencesAreOwnerOnly()
    {
        m_keychain->failAll(true);
        writeNow(kUser, QStringLiteral("v"));
        const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        // The mask drops the "user" bits, which would otherwise make the comparison with ownerOnly
        // fail.
        const auto mask = allPermissions();
        QFile key(SecureStore::vaultKeyFilePath());
        QVERIFY(key.exists());
        QCOMPARE(key.size(), 32);
        QCOMPARE(key.permissions() & mask, ownerOnly);
        QCOMPARE(QFile(Preferences::filePath()).permissions() & mask, ownerOnly);
        // The key never sits in the preferences.
        QFile prefs(Preferences::filePath());
        QVERIFY(prefs.open(QIODevice::ReadOnly));
        QVERIFY(key.open(QIODevice::ReadOnly));
        const QByteArray keyBytes = key.readAll();
        const QByteArray prefsBytes = prefs.readAll();
        QVERIFY(!prefsBytes.contains(keyBytes));
        QVERIFY(!prefsBytes.contains(keyBytes.toBase64()));
        QVERIFY(!prefsBytes.contains(keyBytes.toBase64(QByteArray::Base64UrlEncoding)));
        QVERIFY(!prefsBytes.contains(keyBytes.toHex()));

        // A key file that became readable by others is made owner-only again when loaded.
        QFile::setPermissions(SecureStore::vaultKeyFilePath(), ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        restart();
        // Failing the keychain sends the read to the vault, which has to load the key file and so
        // passes through the permission repair.
        m_keychain->failAll(true);
        QCOMPARE(readNow(kUser), std::optional<QString>(QStringLiteral("v")));
        QCOMPARE(QFile(SecureStore::vaultKeyFilePath()).permissions() & mask, ownerOnly);
    }

    void newPreferencesFileIsOwnerOnly()
    {
        Preferences::reopen();
        QFile::remove(Preferences::filePath());
        Preferences::store().setValue(QStringLiteral("quorvex_theme"), QStringLiteral("dark"));
        // Saving through QSettings directly bypasses Preferences::sync(), so owner-only access
        // must not depend on that call.
        Preferences::store().sync(); // QSettings' own save, as the event loop does it
        QCOMPARE(QFile(Preferences::filePath()).permissions() & allPermissions(),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        Preferences::reopen();
        QCOMPARE(Preferences::store().value(QStringLiteral("quorvex_theme")).toString(), QStringLiteral("dark"));
    }

    void migration_data()
    {
        QTest::addColumn<bool>("keychainWorks");
        QTest::addColumn<bool>("alreadyStored");
        QTest::newRow("keychain, empty store") << true << false;
        QTest::newRow("keychain, value stored") << true << true;
        QTest::newRow("vault, empty store") << false << false;
        QTest::newRow("vault, value stored") << false << true;
    }
    void migration()
    {
        QFETCH(bool, keychainWorks);
        QFETCH(bool, alreadyStored);
        // The keychain works at this point, so the value goes there first. For the vault rows it
        // is then wiped and written again during an outage.
        if (alreadyStored)
            writeNow(kUser, QStringLiteral("stored user"));
        if (!keychainWorks) {
            if (alreadyStored) {
                // It went to the vault in an earlier run.
                m_keychain->items.clear();
                m_keychain->failAll(true);
                writeNow(kUser, QStringLiteral("stored user"));
                restart();
            }
            m_keychain->failAll(true);
        }
        // Fetched after the restart above, which reopens the preferences, and not used past the
        // next restart; the last check asks for the store again.
        QSettings& prefs = Preferences::store();
        prefs.setValue(kUser, QStringLiteral("plain user"));
        prefs.setValue(kCreds, QStringLiteral("plain creds"));
        prefs.setValue(QStringLiteral("quorvex_theme"), QStringLiteral("dark"));
        QCoro::waitFor(SecureStore::migrateFromPreferences(&prefs));

        // Plain entries are removed whether they were moved or lost to a stored value. The
        // kProfiles check covers a key that had no plain entry, and the theme must survive because
        // it is not a secret.
        QVERIFY(!prefs.contains(kUser));
        QVERIFY(!prefs.contains(kCreds));
        QVERIFY(!prefs.contains(kProfiles));
        QCOMPARE(prefs.value(QStringLiteral("quorvex_theme")).toString(), QStringLiteral("dark"));
        // A value already in the store wins, since the plain entry may be older.
        const QString expectedUser = alreadyStored ? QStringLiteral("stored user") : QStringLiteral("plain user");
        QCOMPARE(readNow(kUser), std::optional<QString>(expectedUser));
        QCOMPARE(readNow(kCreds), std::optional<QString>(QStringLiteral("plain creds")));
        QCOMPARE(readNow(kProfiles), std::nullopt);
        if (keychainWorks) {
            QCOMPARE(m_keychain->items.value(kUser), expectedUser);
            QCOMPARE(m_keychain->items.value(kCreds), QStringLiteral("plain creds"));
        }
        // Also after a restart, and the plain entries stay gone on disk.
        restart();
        if (!keychainWorks)
            m_keychain->failAll(true);
        QCOMPARE(readNow(kUser), std::optional<QString>(expectedUser));
        QVERIFY(!Preferences::store().contains(kUser));
    }

    void deleteDuringOutage_data()
    {
        QTest::addColumn<bool>("keychainRemoveWorks");
        QTest::newRow("item removable") << true;
        QTest::newRow("item not removable") << false;
    }
    void deleteDuringOutage()
    {
        QFETCH(bool, keychainRemoveWorks);
        m_keychain->items.insert(kUser, QStringLiteral("signed-in user"));
        m_keychain->failAll(true);
        writeNow(kUser, QStringLiteral("renewed user"));
        QVERIFY(SecureStore::keychainUnavailable());
        QVERIFY(hasVaultEntry(kUser));

        // Changes only removal; reads and writes go on failing from failAll(true).
        m_keychain->failRemoves = !keychainRemoveWorks;
        const int before = m_keychain->removes;
        removeNow(kUser);
        // Removal still tries the keychain once after the switch, unlike reads and writes.
        // Otherwise the old item would return as the signed-in user at the next start.
        QCOMPARE(m_keychain->removes, before + 1);
        QVERIFY(!hasVaultEntry(kUser));
        // Holds in both rows, because this run no longer reads the keychain even if the item is
        // still in it.
        QCOMPARE(readNow(kUser), std::nullopt);
        QCOMPARE(keychainLogLines(), 1);

        restart();
        if (keychainRemoveWorks)
            QCOMPARE(readNow(kUser), std::nullopt);
        else // best effort: the item the keychain kept is all that is left
            QCOMPARE(readNow(kUser), std::optional<QString>(QStringLiteral("signed-in user")));
    }

    void deleteFailureSwitchesToVault()
    {
        writeNow(kProfiles, QStringLiteral("[1]"));
        m_keychain->failRemoves = true;
        removeNow(kProfiles);
        QVERIFY(SecureStore::keychainUnavailable());
        QCOMPARE(keychainLogLines(), 1);
        // The read goes to the vault, which has no entry, so the deleted value stays hidden for
        // this run although its removal failed.
        QCOMPARE(readNow(kProfiles), std::nullopt);
    }

    void interleavedOperationsAfterFailure()
    {
        // Operations started together: once one has set the flag, later ones use the vault.
        m_keychain->failAll(true);
        // QCoro tasks start running when called, so both writes are under way before the first
        // wait.
        auto a = SecureStore::write(kUser, QStringLiteral("a"));
        auto b = SecureStore::write(kCreds, QStringLiteral("b"));
        QCoro::waitFor(a);
        QCoro::waitFor(b);
        QCOMPARE(keychainLogLines(), 1);
        QCOMPARE(readNow(kUser), std::optional<QString>(QStringLiteral("a")));
        QCOMPARE(readNow(kCreds), std::optional<QString>(QStringLiteral("b")));
        // One call per write; the two reads add none. Both writes fail, yet the switch is logged
        // once.
        QCOMPARE(m_keychain->calls(), 2);
    }
};

// The class is defined in a .cpp file, so its moc output has to be included here, after the
// definition.
QUORVEX_TEST_MAIN(TestSecureStore)
#include "tst_secure_store.moc"
