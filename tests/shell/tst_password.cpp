/*
 * Tests the password layer, starting with PassHash, which builds salted PBKDF2-SHA256 strings of
 * the form $pbkdf2-sha256$count$salt$hash. PassMatches checks typed text against either such a
 * hash or a plain stored value. StorePassword, StoredPassword and PasswordRequired keep that hash
 * in the settings, and SetPasswordCommand drives the same store from a prompt callback and a text
 * stream. Other cases check that the INI settings file and its folder end up readable only by
 * their owner, whatever the umask. init clears the settings before each test, so every case starts
 * with no password stored.
 */
#include "app/passwordcli.h"
#include "common/tempsettings.h"
#include "shell/password.h"
#include "shell/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTest>
#include <QTextStream>

#include <sys/stat.h>

static TempSettings settingsFolder;

class TestPassword : public QObject
{
    Q_OBJECT

private slots:
    void init() { TempSettings::clear(); }

    void hashForm()
    {
        const QString a = PassHash(QStringLiteral("Пароль1"));
        const QString b = PassHash(QStringLiteral("Пароль1"));
        QVERIFY(PassIsHashed(a));
        // 200000 is the iteration count used when none is given.
        QVERIFY(a.startsWith(QStringLiteral("$pbkdf2-sha256$200000$")));
        QVERIFY(!a.contains(QStringLiteral("Пароль1")));
        QVERIFY(a != b); // salted
        // A known salt and count give a known hash.
        QCOMPARE(PassHash(QStringLiteral("password"), QByteArray("salt"), 1),
                 QStringLiteral("$pbkdf2-sha256$1$c2FsdA==$Eg+2z/z4syxD5yJSVsT4N6hlSMkszDVICAWYfLcL4Xs="));
    }

    void matches_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        // A fixed salt and 1000 rounds make this hash identical on every run.
        const QString hashed = PassHash(QStringLiteral("Секрет"), QByteArray("0123456789abcdef"), 1000);
        QTest::newRow("hash, same") << hashed << "Секрет" << true;
        // Blanks around the typed text are trimmed before comparing, for hashed and plain values
        // alike, but case is never folded.
        QTest::newRow("hash, blanks around") << hashed << "  Секрет\t" << true;
        QTest::newRow("hash, other case") << hashed << "секрет" << false;
        QTest::newRow("hash, empty") << hashed << "" << false;
        // A stored value without the hash prefix is compared as plain text.
        QTest::newRow("plain, same") << "qwerty" << "qwerty" << true;
        QTest::newRow("plain, blanks around") << "qwerty" << " qwerty " << true;
        QTest::newRow("plain, other case") << "qwerty" << "QWERTY" << false;
        QTest::newRow("plain, prefix") << "qwerty" << "qwert" << false;
        QTest::newRow("plain, empty") << "qwerty" << "" << false;
        // A damaged hash matches nothing, not even its own text.
        QTest::newRow("damaged hash") << "$pbkdf2-sha256$x$y$z" << "$pbkdf2-sha256$x$y$z" << false;
        // This has the same salt and digest as the known count-1 hash, yet with this count it must
        // yield no match.
        QTest::newRow("absurd count") << "$pbkdf2-sha256$999999999$c2FsdA==$Eg+2z/z4syxD5yJSVsT4N6hlSMkszDVICAWYfLcL4Xs="
                                                << "password" << false;
    }
    void matches()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QTEST(PassMatches(typed, stored), "ok");
    }

    void settingsFileIsTheOwnersAlone()
    {
        // The user-scope INI settings are opened here only to learn the file name; removing the
        // file first makes StorePassword create it afresh.
        QSettings probe(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("abitorium"), QStringLiteral("abitorium"));
        QFile::remove(probe.fileName());
        QVERIFY(StorePassword(QStringLiteral("секрет")));
        // QFile reports the User bits for the current user, who owns the file, so masking them out
        // leaves owner, group and other, and these must come to read and write for the owner only,
        // mode 0600.
        QCOMPARE(QFile::permissions(probe.fileName()) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        // Writing an ordinary setting afterwards must not widen that mode.
        SaveSetting(QStringLiteral("Settings"), QStringLiteral("x"), QStringLiteral("1"));
        QCOMPARE(QFile::permissions(probe.fileName()) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::ReadOwner | QFile::WriteOwner);
    }

    // The folder of the settings is its owner's alone too, whatever the umask it was made under.
    void settingsFolderIsTheOwnersAlone_data()
    {
        QTest::addColumn<int>("mask");
        QTest::newRow("022") << 022;
        QTest::newRow("002") << 002;
        QTest::newRow("000") << 000;
    }
    void settingsFolderIsTheOwnersAlone()
    {
        QFETCH(int, mask);
        QSettings probe(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("abitorium"), QStringLiteral("abitorium"));
        const QString folder = QFileInfo(probe.fileName()).absolutePath();
        QFile::remove(probe.fileName());
        // The whole folder is removed so that SaveSetting has to create it again under the chosen
        // mask.
        QVERIFY(QDir(folder).removeRecursively());
        // umask returns the previous mask, which is restored right after so later tests are
        // unaffected; under 022, 002 or 000 a plain create would keep some group or other bits, so
        // the expected 0700 has to come from SaveSetting itself.
        const mode_t before = ::umask(mode_t(mask));
        SaveSetting(QStringLiteral("Settings"), QStringLiteral("x"), QStringLiteral("1"));
        ::umask(before);
        QCOMPARE(QFile::permissions(folder) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void storeAndRemove()
    {
        QVERIFY(!PasswordRequired());
        // Blanks around the new password are trimmed before hashing, so the bare word matches.
        QVERIFY(StorePassword(QStringLiteral("  новый  ")));
        QVERIFY(PasswordRequired());
        QVERIFY(PassIsHashed(StoredPassword()));
        QVERIFY(PassMatches(QStringLiteral("новый"), StoredPassword()));
        // A password of blanks alone removes protection, and the User/Passw key is deleted rather
        // than left empty, as the fallback value coming back shows.
        QVERIFY(StorePassword(QStringLiteral("   ")));
        QVERIFY(!PasswordRequired());
        QCOMPARE(GetSetting(QStringLiteral("User"), QStringLiteral("Passw"), QStringLiteral("нет")), QStringLiteral("нет"));
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<QString>("works"); // a password that opens afterwards; "" none is asked
        // An entry and a confirmation are read; a mismatch, or input ending after one answer,
        // returns 1 and keeps the password stored just before, while two empty answers remove it.
        QTest::newRow("set") << QStringList{"abc", "abc"} << 0 << "Пароль сохранен." << "abc";
        QTest::newRow("mismatch keeps the old") << QStringList{"abc", "abd"} << 1 << "Пароли не совпадают. Пароль не изменен." << "old";
        QTest::newRow("empty removes") << QStringList{"", ""} << 0 << "Пароль снят." << "";
        QTest::newRow("input ends") << QStringList{"abc"} << 1 << "Пароль не изменен." << "old";
    }
    void commandLine()
    {
        QFETCH(QStringList, answers);
        QFETCH(QString, works);
        QVERIFY(StorePassword(QStringLiteral("old")));
        QStringList prompts;
        // Hands out the answers in order and records each prompt; returning nullopt once they run
        // out stands for input ending.
        const SecretReader read = [&](const QString &prompt) -> std::optional<QString> {
            prompts << prompt;
            if (answers.isEmpty())
                return std::nullopt;
            return answers.takeFirst();
        };
        QString printed;
        QTextStream out(&printed);
        QTEST(SetPasswordCommand(read, out), "code");
        // Output is compared without surrounding blanks, so the trailing line ending does not
        // matter.
        QTEST(printed.trimmed(), "printed");
        if (works.isEmpty()) {
            QVERIFY(!PasswordRequired());
        } else {
            QVERIFY(PassIsHashed(StoredPassword()));
            QVERIFY(PassMatches(works, StoredPassword()));
        }
    }
};

QTEST_GUILESS_MAIN(TestPassword)
#include "tst_password.moc"
