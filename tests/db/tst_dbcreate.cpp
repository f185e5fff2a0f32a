/*
 * Qt Test suite for DbCreate and DbMakeNew. It checks that a new working file is made, seeded with
 * reference rows and opened, and that an existing file is opened without reseeding and left
 * otherwise unchanged. It also checks that exclusive access held elsewhere is refused, and that a
 * missing folder, a full disk, a damaged file or a failed seed leave nothing open or behind. Each
 * test gets its own subfolder of one temporary directory through freshPath. ScriptedMessages
 * collects the messages a call reports, so tests can count and compare them.
 */
#include "common/scriptedmessages.h"
#include "common/smalldisk.h"
#include "common/testdb.h"
#include "db/database.h"
#include "db/dbaccess.h"
#include "db/dbcreate.h"
#include "db/tabledefs.h"
#include "dbfixture.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QFile>
#include <QTest>

class TestDbCreate : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counter that makes each path distinct: the first call gives w1/vuz.db, the second w2/vuz.db.
    int m_n = 0;
    // Only builds the path; the subfolder is not created here.
    QString freshPath() { return m_dir.filePath(QStringLiteral("w%1/vuz.db").arg(++m_n)); }
    QString freshPathInNewFolder()
    {
        const QString p = freshPath();
        // Creates the subfolder so that DbCreate meets an existing folder, unlike
        // missingFolderLeavesNothingBehind, which relies on the folder being absent.
        QDir().mkpath(QFileInfo(p).absolutePath());
        return p;
    }
    // Reads the column named v, so every query passed here aliases its single result as v.
    static QString one(const QString &sql) { return FieldVal(sql, QStringLiteral("v")).toString(); }

private slots:
    // Runs after each test function and closes the database, so the next test starts with none
    // open.
    void cleanup() { DbClose(); }

    void newFileIsMadeSeededAndOpened()
    {
        const QString path = freshPathInNewFolder();
        ScriptedMessages msgs;
        QVERIFY(DbCreate(path));
        // A successful creation reports no message at all.
        QCOMPARE(msgs.count(), 0);
        QVERIFY(DbIsOpen());
        // Nothing but the working file is left in its folder.
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), QStringList{QStringLiteral("vuz.db")});
        // The version is kept in three Setting columns, joined here with dots for one comparison.
        QCOMPARE(one(QStringLiteral("SELECT appMajor||'.'||appMinor||'.'||appRevision AS v FROM Setting")), QStringLiteral("4.3.0"));
        QCOMPARE(RowCount(QStringLiteral("Setting")), 1);
        QCOMPARE(RowCount(QStringLiteral("COURCE")), 5);
        // The worked example is not part of a working file.
        for (const char *t : {"Abit", "Vedom", "Exam", "Fac", "Spec", "PrZach", "SpZach", "PADEG", "SdDoc", "Svid", "Colm"})
            QCOMPARE(RowCount(QString::fromLatin1(t)), 0);
    }

    // Each row names a seeded table, its expected row count, and the name stored under the first
    // and the last key.
    void seedCounts_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("Budget") << "Budget" << 3 << "Бюджет субъектов РФ" << "Целевое направление";
        QTest::newRow("BZ") << "BZ" << 5 << "Среднее (полное) общее образование" << "Основное общее образование";
        QTest::newRow("Doc") << "Doc" << 21 << "Диплом СПО" << "Справка из военкомата для в/с";
        QTest::newRow("FO") << "FO" << 3 << "Заочная" << "Очно-заочная";
        QTest::newRow("InYaz") << "InYaz" << 4 << "Английский" << "Французский";
        QTest::newRow("OC") << "OC" << 2 << "Зачет/незачет" << "Стобалльная";
        QTest::newRow("Priv") << "Priv" << 18 << "Дети-сироты, дети без попечения родителей" << "Победитель/призер олимпиад школьников";
        QTest::newRow("Status") << "Status" << 2 << "Пробное" << "Основное";
        QTest::newRow("Step") << "Step" << 3 << "Бакалавр" << "Специалист";
        QTest::newRow("TipsEx") << "TipsEx" << 10 << "Единый государственный экзамен" << "Творческое испытание";
        QTest::newRow("ZachGr") << "ZachGr" << 3 << "Зачисление вне конкурса" << "Зачисление без вступительных испытаний";
        QTest::newRow("Predm") << "Predm" << 12 << "Математика" << "Иностранный язык";
        QTest::newRow("USERS") << "USERS" << 1 << "Администратор" << "Администратор";
    }
    void seedCounts()
    {
        QFETCH(QString, table);
        QFETCH(int, rows);
        QFETCH(QString, first);
        QFETCH(QString, last);
        ScriptedMessages msgs;
        static QString path;
        // A file is created only when none is already open.
        if (!DbIsOpen()) {
            path = freshPathInNewFolder();
            QVERIFY(DbCreate(path));
        }
        // USERS uses IDU and NAIM as its key and name columns; every other table listed uses ID
        // and Naim.
        const QString key = table == QLatin1String("USERS") ? QStringLiteral("IDU") : QStringLiteral("ID");
        const QString name = table == QLatin1String("USERS") ? QStringLiteral("NAIM") : QStringLiteral("Naim");
        QCOMPARE(RowCount(table), rows);
        // Keys run from 1 in the listed order.
        QCOMPARE(FieldVal(QStringLiteral("SELECT MIN(%1) AS a, MAX(%1) AS b FROM %2").arg(key, table), QStringLiteral("a")).toInt(), 1);
        QCOMPARE(FieldVal(QStringLiteral("SELECT MAX(%1) AS b FROM %2").arg(key, table), QStringLiteral("b")).toInt(), rows);
        QCOMPARE(FieldVal(QStringLiteral("SELECT %1 FROM %2 WHERE %3=1").arg(name, table, key), name).toString(), first);
        // The last key is bound as a parameter equal to the row count, e.g. Doc with 21 rows looks
        // up ID=21.
        QCOMPARE(FieldVal(QStringLiteral("SELECT %1 FROM %2 WHERE %3=?").arg(name, table, key), name, {rows}).toString(), last);
    }

    void seedDetails()
    {
        ScriptedMessages msgs;
        QVERIFY(DbCreate(freshPathInNewFolder()));
        // Predm: a single blank code in 4, 11 and 12; no minimum and pass/fail in 4 only.
        QCOMPARE(one(QStringLiteral("SELECT group_concat(ID, ',') AS v FROM Predm WHERE Code=' '")), QStringLiteral("4,11,12"));
        // Predm has 12 rows: 3 with a blank code and the other 9 with NULL.
        QCOMPARE(RowCount(QStringLiteral("SELECT * FROM Predm WHERE Code IS NULL")), 9);
        QVERIFY(FieldVal(QStringLiteral("SELECT min FROM Predm WHERE ID=4"), QStringLiteral("min")).isNull());
        QCOMPARE(one(QStringLiteral("SELECT group_concat(ID, ',') AS v FROM Predm WHERE zachet<>0")), QStringLiteral("4"));
        QCOMPARE(one(QStringLiteral("SELECT min AS v FROM Predm WHERE ID=12")), QStringLiteral("35"));
        // The administrator has no password.
        QCOMPARE(one(QStringLiteral("SELECT ROLE||':'||coalesce(PSSW,'none') AS v FROM USERS")), QStringLiteral("0:none"));
        QCOMPARE(one(QStringLiteral("SELECT ID||':'||idZachGr||':'||sort AS v FROM Priv WHERE Naim='Нет льгот'")), QStringLiteral("12:2:12"));
        // Latin C in the first short name of BZ, Latin I in the benefits.
        QCOMPARE(one(QStringLiteral("SELECT Sokr AS v FROM BZ WHERE ID=1")).at(0), QLatin1Char('C'));
        QCOMPARE(one(QStringLiteral("SELECT Naim AS v FROM Priv WHERE ID=4")), QStringLiteral("Родитель-инвалид I гр."));
        QCOMPARE(one(QStringLiteral("SELECT group_concat(Naim||':'||isZ, ';') AS v FROM OC")), QStringLiteral("Зачет/незачет:1;Стобалльная:0"));
        QCOMPARE(one(QStringLiteral("SELECT group_concat(ispzach, ',') AS v FROM Status")), QStringLiteral("0,1"));
        // group_concat follows row order, so the sort values 2, 3, 1 show that ZachGr's sort
        // column differs from its key order.
        QCOMPARE(one(QStringLiteral("SELECT group_concat(sort||'/'||withoutExam||'/'||coalesce(Prim,'-'), ';') AS v FROM ZachGr")),
                 QStringLiteral("2/0/Требуется минимальный балл прохождения испытаний;3/0/-;1/1/-"));
        QCOMPARE(one(QStringLiteral("SELECT Sokr AS v FROM TipsEx WHERE ID=1")), QStringLiteral("ЕГЭ"));
        // Budget's sort order is likewise not its key order: keys 1, 2, 3 carry sort 1, 3, 2.
        QCOMPARE(one(QStringLiteral("SELECT group_concat(sort, ',') AS v FROM Budget")), QStringLiteral("1,3,2"));
    }

    void existingFileIsOpenedWithoutReseeding()
    {
        const QString path = freshPathInNewFolder();
        {
            ScriptedMessages msgs;
            QVERIFY(DbCreate(path));
        }
        // User-made changes: one faculty added and FO row 3 removed. Reseeding on reopen would
        // undo them, which the row counts below detect.
        QVERIFY(Exec(Db(), QStringLiteral("INSERT INTO Fac (Naim) VALUES ('Исторический')")));
        QVERIFY(Exec(Db(), QStringLiteral("DELETE FROM FO WHERE ID=3")));
        DbClose();
        // An opening moves the file's change counter (and the number that says the header's
        // page count is current), gives the header its run's mark, and changes nothing else.
        const auto content = [&] {
            QFile f(path);
            QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            if (bytes.size() >= 100) {
                bytes.replace(24, 4, QByteArray(4, '\0'));
                bytes.replace(60, 4, QByteArray(4, '\0'));
                bytes.replace(92, 4, QByteArray(4, '\0'));
            }
            return bytes;
        };
        const QByteArray before = content();

        ScriptedMessages msgs;
        QVERIFY(DbCreate(path));
        QCOMPARE(msgs.count(), 0);
        QCOMPARE(RowCount(QStringLiteral("Fac")), 1);
        QCOMPARE(RowCount(QStringLiteral("FO")), 2);
        QCOMPARE(RowCount(QStringLiteral("Budget")), 3);
        DbClose();
        // Apart from the blanked fields, the file must be byte-identical after the reopening.
        QVERIFY(content() == before);
    }

    void secondInstanceIsRefused()
    {
        const QString path = freshPathInNewFolder();
        ScriptedMessages msgs;
        QVERIFY(DbCreate(path));
        // Another program holding the file: a second connection of its own.
        const QString other = QStringLiteral("other-instance");
        {
            // A second connection under its own name to the same path, while DbCreate's connection
            // is still open.
            auto db = OpenConnection(other, path, false, nullptr);
            QVERIFY(db);
            QSqlQuery q(*db);
            // Passes if the query fails or returns no row: the open working file keeps the other
            // connection from reading.
            QVERIFY(!q.exec(QStringLiteral("SELECT COUNT(*) FROM Abit")) || !q.next()); // nothing readable meanwhile
        }
        // The connection handle went out of scope above, so it is released before the connection
        // is closed.
        CloseConnection(other);
        DbClose();

        // Roles reversed: the other connection now takes exclusive access first, so DbCreate must
        // fail with one message naming the path.
        auto holder = OpenConnection(other, path, false, nullptr);
        QVERIFY(holder && TakeExclusive(*holder, nullptr));
        QVERIFY(!DbCreate(path));
        QCOMPARE(msgs.count(), 1);
        QVERIFY(msgs.last().startsWith(QStringLiteral("Для открытия базы данных: ") + path + QStringLiteral(" требуется монопольный доступ.")));
        // Releases the handle before CloseConnection, the same order as the block above.
        holder.reset();
        CloseConnection(other);
    }

    void anotherProcessCannotUseTheWorkingFile()
    {
        const QString path = freshPathInNewFolder();
        ScriptedMessages msgs;
        QVERIFY(DbCreate(path));
        // Uses the external sqlite3 command as a separate process; the test is skipped when it is
        // not installed.
        const QString cli = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (cli.isEmpty())
            QSKIP("the sqlite3 command is not installed");
        QProcess other;
        other.start(cli, {path, QStringLiteral("SELECT COUNT(*) FROM FO;")});
        QVERIFY(other.waitForFinished(10000));
        // While DbCreate's connection is open, the other process fails and reports a lock.
        QVERIFY(other.exitCode() != 0);
        QVERIFY(other.readAllStandardError().contains("locked"));
        DbClose();
        // After DbClose the same query succeeds and prints the 3 seeded FO rows.
        other.start(cli, {path, QStringLiteral("SELECT COUNT(*) FROM FO;")});
        QVERIFY(other.waitForFinished(10000));
        QCOMPARE(other.readAllStandardOutput().trimmed(), QByteArray("3"));
    }

    void missingFolderLeavesNothingBehind()
    {
        // This folder is never created, so the creation must fail and must not create the folder
        // either.
        const QString path = m_dir.filePath(QStringLiteral("absent-folder/vuz.db"));
        ScriptedMessages msgs;
        QVERIFY(!DbCreate(path));
        QCOMPARE(msgs.count(), 1);
        QVERIFY(msgs.last().startsWith(QStringLiteral("Произошла непредвиденная ошибка при создании файла базы данных: ")));
        QVERIFY(!QFileInfo::exists(QFileInfo(path).absolutePath()));
        QVERIFY(!DbIsOpen());
    }

    // A new working file on a full disk (at start-up with no file, and by the "new file"
    // command): the disk is said to be full, naming the file, and nothing is left behind.
    void newFileOnAFullDisk_data()
    {
        QTest::addColumn<bool>("fill");
        QTest::newRow("0 KB free") << true;
        QTest::newRow("100 KB free") << false;
    }
    void newFileOnAFullDisk()
    {
        QFETCH(bool, fill);
        // A 100 KB disk, either filled completely or left empty, matching the two row names.
        SmallDisk disk(100);
        if (!disk.ok())
            QSKIP("a small disk of its own needs root (mount)");
        if (fill)
            QVERIFY(disk.fill());
        const QString path = disk.filePath(QStringLiteral("vuz.db"));
        // Tries both the start-up path (DbCreate) and the new-file command (DbMakeNew) on the same
        // disk. Each must give the identical message and leave no vuz.db* file, journals included.
        for (bool command : {false, true}) {
            ScriptedMessages msgs;
            QVERIFY(command ? !DbMakeNew(path) : !DbCreate(path));
            QCOMPARE(msgs.texts(), QStringList{QStringLiteral("Произошла ошибка при создании файла базы данных. Ошибка: "
                                                              "на диске не хватает места для файла «%1».")
                                                   .arg(path)});
            QVERIFY(!DbIsOpen());
            QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList({QStringLiteral("vuz.db*")}, QDir::Files),
                     QStringList());
        }
    }

    // A disk with room for some of a new file but not for all of it: the file is made whole,
    // its indexes with it, or not at all, saying the disk is full in one wording whichever
    // step of the making met it.
    void newFileIsWholeOrNone_data()
    {
        QTest::addColumn<int>("kilobytes");
        // Disk sizes 8, 16, … 456 KB, 57 rows, so the full disk is met at different steps of
        // making the file.
        for (int kb = 8; kb <= 460; kb += 8)
            QTest::newRow(qPrintable(QStringLiteral("%1 KB").arg(kb))) << kb;
    }
    void newFileIsWholeOrNone()
    {
        QFETCH(int, kilobytes);
        SmallDisk disk(kilobytes);
        if (!disk.ok())
            QSKIP("a small disk of its own needs root (mount)");
        const QString path = disk.filePath(QStringLiteral("vuz.db"));
        ScriptedMessages msgs;
        // A success must report nothing and must have every index listed by LinkIndexes.
        if (DbCreate(path)) {
            QCOMPARE(msgs.count(), 0);
            QSqlQuery q(Db());
            // Names are lowercased on both sides, so differences in case alone do not fail the
            // check.
            QVERIFY(q.exec(QStringLiteral("SELECT lower(name) FROM sqlite_schema WHERE type='index'")));
            QSet<QString> made;
            while (q.next())
                made.insert(q.value(0).toString());
            for (const LinkIndex &ix : LinkIndexes())
                QVERIFY2(made.contains(ix.name.toLower()), qPrintable(ix.name));
            DbClose();
            return;
        }
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("Произошла ошибка при создании файла базы данных. Ошибка: "
                                                          "на диске не хватает места для файла «%1».")
                                               .arg(path)});
        QVERIFY(!DbIsOpen());
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList({QStringLiteral("vuz.db*")}, QDir::Files), QStringList());
    }

    // A working file whose pages are damaged is not opened, and not written into.
    void damagedFileIsNotOpened()
    {
        const QString path = freshPathInNewFolder();
        {
            ScriptedMessages quiet;
            QVERIFY(DbCreate(path));
        }
        DbClose();
        // Corrupts a page of the Abit table after closing. The hash is taken afterwards, so it
        // proves that DbCreate writes nothing into the damaged file.
        QVERIFY(DamageTablePage(path, QStringLiteral("Abit")));
        const QByteArray before = fixture::fileHash(path);
        ScriptedMessages msgs;
        // Passes an archive folder as the second argument; the test checks only the refusal, the
        // message and the unchanged file.
        QVERIFY(!DbCreate(path, m_dir.filePath(QStringLiteral("Архив"))));
        QCOMPARE(msgs.count(), 1);
        QVERIFY2(msgs.last().startsWith(QStringLiteral("Файл базы данных ") + path + QStringLiteral(" повреждён!")),
                 qPrintable(msgs.last()));
        QVERIFY(!DbIsOpen());
        QCOMPARE(fixture::fileHash(path), before);
    }

    void failedSeedLeavesNoFile()
    {
        const QString path = freshPathInNewFolder();
        // The reference seed plus one entry for a table that does not exist, so seeding fails
        // after the real tables are filled.
        std::vector<SeedSet> seed = ReferenceSeed();
        seed.push_back({QStringLiteral("NoSuchTable"), {QStringLiteral("Naim")}, {0}, QStringLiteral("x")});
        ScriptedMessages msgs;
        QVERIFY(!DbMakeNew(path, seed));
        QCOMPARE(msgs.count(), 1);
        QVERIFY(msgs.last().startsWith(QStringLiteral("Произошла ошибка при создании файла базы данных. Ошибка: ")));
        // Hidden files are listed too, so any leftover journal or temporary file would fail the
        // check; the folder must be empty.
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

// Builds main with a non-GUI application object and runs every private slot as a test.
QTEST_GUILESS_MAIN(TestDbCreate)
#include "tst_dbcreate.moc"
