/*
 * Exercises PassEncrypt and PassDecrypt, which turn a password into Base64 text for a setting and
 * back under a key from PassKey, which falls back to DefaultPassKey. The tests check that a round
 * trip restores the text and that empty maps to empty. They also check that tampered, truncated or
 * foreign input decrypts to an empty string. The key test writes and then deletes its own key
 * setting, so later tests see the default key again.
 */
#include "common/tempsettings.h"
#include "shell/passcipher.h"
#include "shell/settings.h"

#include <QTest>

// Shared by every test here and never cleared between them, so each test must leave the key
// setting as it found it.
static TempSettings settingsFolder;

class TestPassCipher : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(settingsFolder.ok()); }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("latin") << "secret";
        QTest::newRow("russian") << "Пароль№1 с пробелом";
        QTest::newRow("one character") << "x";
        // 500 characters checks that a long value also survives the round trip.
        QTest::newRow("long") << QString(500, QLatin1Char('z'));
    }
    void roundTrip()
    {
        QFETCH(QString, password);
        const QString stored = PassEncrypt(password);
        QVERIFY(!stored.isEmpty());
        if (password.size() > 3) // a single letter may well turn up in Base64
            QVERIFY(!stored.contains(password));
        // Base64 text, fit for a setting.
        QVERIFY(QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors));
        QCOMPARE(PassDecrypt(stored), password);
        // A fresh salt and nonce each time: the same password is never stored the same way.
        QVERIFY(PassEncrypt(password) != stored);
    }

    void emptyStaysEmpty()
    {
        QCOMPARE(PassEncrypt(QString()), QString());
        QCOMPARE(PassDecrypt(QString()), QString());
    }

    void tamperedValueReadsEmpty()
    {
        const QString stored = PassEncrypt(QStringLiteral("secret"));
        QByteArray raw = QByteArray::fromBase64(stored.toLatin1());
        for (int i = 0; i < raw.size(); ++i) {
            QByteArray changed = raw;
            // Each byte has its lowest bit flipped in turn, and every single-byte change must
            // decrypt to empty, so to a caller a rejected value and an empty stored value look
            // alike.
            changed[i] = char(changed[i] ^ 0x01);
            QCOMPARE(PassDecrypt(QString::fromLatin1(changed.toBase64())), QString());
        }
        // Dropping the last byte must be rejected as well.
        QCOMPARE(PassDecrypt(QString::fromLatin1(raw.left(raw.size() - 1).toBase64())), QString());
    }

    void garbageReadsEmpty_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("not Base64") << "это не пароль";
        // Four Base64 characters decode to only three bytes.
        QTest::newRow("too short") << "AQID";
        QTest::newRow("plain text stored earlier") << "secret";
    }
    void garbageReadsEmpty()
    {
        QFETCH(QString, value);
        QCOMPARE(PassDecrypt(value), QString());
    }

    void keyIsASetting()
    {
        QCOMPARE(DefaultPassKey(), QStringLiteral("qhzt8pan41xrwbyu53jmcg"));
        QCOMPARE(PassKey(), DefaultPassKey());
        const QString underDefault = PassEncrypt(QStringLiteral("secret"));
        QCOMPARE(PassDecrypt(underDefault, DefaultPassKey()), QStringLiteral("secret"));

        SaveSetting(QString::fromUtf8(PassKeySection), QString::fromUtf8(PassKeyName), QStringLiteral("other1key"));
        QCOMPARE(PassKey(), QStringLiteral("other1key"));
        QCOMPARE(PassDecrypt(underDefault), QString()); // another key cannot read it
        const QString underOther = PassEncrypt(QStringLiteral("secret"));
        QCOMPARE(PassDecrypt(underOther), QStringLiteral("secret"));
        // Deleting the setting brings back the default key, under which the first value reads
        // again.
        DeleteSetting(QString::fromUtf8(PassKeySection), QString::fromUtf8(PassKeyName));
        QCOMPARE(PassDecrypt(underDefault), QStringLiteral("secret"));
    }
};

QTEST_GUILESS_MAIN(TestPassCipher)
#include "tst_passcipher.moc"
