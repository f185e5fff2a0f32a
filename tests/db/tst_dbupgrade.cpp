/*
 * Checks that opening a file left by an earlier release through DbCheck(path, false) brings it up
 * to date: it adds the later tables and appended fields, fills the values they derive from
 * existing rows, widens narrow fields and keys, and remakes outdated indexes, keeping rows, keys
 * and a newer stamp. It also checks that a failure leaves one message and the file's data as it
 * was. Each test builds its file with olderFile, from the base tables plus optional statements and
 * an optional change to the table specs. It runs the check inside ScriptedMessages, which catches
 * the messages, and then reads the result back with one and columnsOn.
 */
#include "common/scriptedmessages.h"
#include "db/database.h"
#include "db/dbcheck.h"
#include "db/dbupgrade.h"
#include "db/tabledefs.h"
#include "dbfixture.h"

#include <QTemporaryDir>
#include <QTest>

using namespace fixture;

// Files as earlier releases left them: the base tables without the later tables and
// appended fields, with rows already in them.
class TestDbUpgrade : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counter shared by all tests of the object, because m_dir lives as long as the object: each
    // call of olderFile gets a name of its own (old1.db, old2.db, …) and never reopens a file an
    // earlier test changed.
    int m_n = 0;

    QString olderFile(const QStringList &statements = {}, const Mutator &mutate = {})
    {
        const QString path = m_dir.filePath(QStringLiteral("old%1.db").arg(++m_n));
        // Statements are not run when the base file could not be made. The path is returned
        // anyway, so the test fails on its own checks rather than here.
        if (!makeBaseFile(path, mutate) || !execOn(path, statements))
            qWarning("could not make an older file");
        return path;
    }

    // Returns the first column of the first row as text. Several rows are joined with group_concat
    // in the queries so one comparison covers them all, e.g. "5:5 9:9".
    static QString one(const QString &path, const QString &sql) { return valueOn(path, sql).toString(); }

private slots:
    // The file moved away while start-up brings its structure up to date: said to be so, not
    // as a table that could not be changed.
    void fileMovedDuringUpgrade_data()
    {
        // The same refusal is expected whether the file still needs upgrading or is already
        // current.
        QTest::addColumn<bool>("older");
        QTest::newRow("current file") << false;
        QTest::newRow("older file") << true;
    }
    void fileMovedDuringUpgrade()
    {
        QFETCH(bool, older);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vuz.db"));
        {
            ScriptedMessages quiet;
            // The current file comes from DbCheck with true and then with false; quiet keeps their
            // messages out of the later count.
            QVERIFY(older ? makeBaseFile(path) : DbCheck(path, true) && DbCheck(path, false));
        }
        const QString conn = QStringLiteral("moved");
        {
            auto db = OpenConnection(conn, path, false, nullptr);
            QVERIFY(db);
            // Reading the table names first makes the connection really use the file before it is
            // renamed, so the open handle follows the renamed file and only a look at the path can
            // notice the move.
            QVERIFY(TableNames(*db));
            QVERIFY(QFile::rename(path, dir.filePath(QStringLiteral("перенесён.db"))));
            ScriptedMessages msgs;
            // The old path, not the new name, is what the message must give, and exactly one
            // message is expected.
            QCOMPARE(UpgradeStructure(*db), UpgradeResult::Failed);
            QCOMPARE(msgs.texts(), QStringList{QStringLiteral("Рабочий файл базы данных «%1» перемещён или удалён во время "
                                                              "работы программы, изменения в него не записываются; верните "
                                                              "файл на место и запустите программу заново.")
                                                   .arg(path)});
        }
        // Called after the block so that db has gone out of scope: Qt removes a connection cleanly
        // only when no QSqlDatabase copy of it is left.
        CloseConnection(conn);
    }

    void olderFileIsCompletedAndFilled()
    {
        const QString path = olderFile({
            QStringLiteral("INSERT INTO Abit (ID, Fam, Name, Otch) VALUES (1, 'Иванова', 'Анна', 'Петровна')"),
            QStringLiteral("INSERT INTO Abit (ID, Fam, Name, Otch) VALUES (2, 'Петров', 'Иван', 'Сергеевич')"),
            QStringLiteral("INSERT INTO Abit (ID, Fam, Name, Otch) VALUES (3, 'Смирнова', 'Ольга', NULL)"),
            QStringLiteral("INSERT INTO Abit (ID, Fam, Name, Otch) VALUES (4, 'Сидорова', 'Мария', '')"),
            QStringLiteral("INSERT INTO Abit (ID, Fam, Name, Otch) VALUES (5, 'Ким', 'Ю', NULL)"),
            QStringLiteral("INSERT INTO Abit (ID, Fam, Name, Otch) VALUES (6, 'Мюллер', 'Анна', NULL)"),
            QStringLiteral("INSERT INTO SpPr (ID, idSpec, idPredm) VALUES (5, 1, 1)"),
            QStringLiteral("INSERT INTO SpPr (ID, idSpec, idPredm) VALUES (9, 1, 2)"),
            QStringLiteral("INSERT INTO OC (Naim) VALUES ('Зачет/незачет')"),
            QStringLiteral("INSERT INTO OC (Naim) VALUES ('Стобалльная')"),
            QStringLiteral("INSERT INTO OC (Naim) VALUES ('ЗАЧЁТНАЯ И ЗАЧЕТ')"),
            QStringLiteral("INSERT INTO Setting (Name) VALUES ('Университет')"),
        });
        ScriptedMessages msgs;
        // The upgrade itself must say nothing: every step below runs silently on an older file.
        QVERIFY(DbCheck(path, false));
        QCOMPARE(msgs.count(), 0);

        // Sex from the patronymic or a given name of one sex; a name that does not tell leaves it blank.
        QCOMPARE(one(path, QStringLiteral("SELECT group_concat(ID||':'||coalesce(pol,'-'), ' ') FROM (SELECT * FROM Abit ORDER BY ID)")),
                 QStringLiteral("1:1 2:0 3:1 4:1 5:- 6:1"));
        // The new sort field takes each row's ID: ID 5 gets 5, ID 9 gets 9, not 1 and 2.
        QCOMPARE(one(path, QStringLiteral("SELECT group_concat(ID||':'||sort, ' ') FROM (SELECT * FROM SpPr ORDER BY ID)")),
                 QStringLiteral("5:5 9:9"));
        QCOMPARE(one(path, QStringLiteral("SELECT group_concat(coalesce(isZ,'-'), ' ') FROM (SELECT * FROM OC ORDER BY ID)")),
                 QStringLiteral("1 0 1"));
        // The course table is made and given five rows; the query name in capitals also matches
        // it, since SQLite names ignore case.
        QCOMPARE(one(path, QStringLiteral("SELECT COUNT(*) FROM COURCE")), QStringLiteral("5"));
        // The institution's row keeps its data and receives the stamp.
        QCOMPARE(one(path, QStringLiteral("SELECT Name||' '||appMajor||appMinor||appRevision FROM Setting")),
                 QStringLiteral("Университет 430"));
        // Failure text names the missing field as table.field.
        for (const auto &set : AppendedFields())
            for (const auto &f : set.fields)
                QVERIFY2(columnsOn(path, set.table).contains(f.name), qPrintable(set.table + '.' + f.name));
    }

    // A file of a release before the orders kept the day their list was built: the day is
    // added empty (not known), the orders and their lists are kept.
    void orderGetsItsListDay()
    {
        const QString path = olderFile({
            QStringLiteral("INSERT INTO PrZach (ID, prikaz, dZach, idSpec) VALUES (7, '15-к', '2026-08-01', 1)"),
            QStringLiteral("INSERT INTO SpZach (idAb, idPrz, Itogo) VALUES (1, 7, 150)"),
        });
        // Precondition: the base file lacks dSpis, so finding it afterwards proves the upgrade
        // added it.
        QVERIFY(!columnsOn(path, QStringLiteral("PrZach")).contains(QStringLiteral("dSpis")));
        ScriptedMessages msgs;
        QVERIFY(DbCheck(path, false));
        QCOMPARE(msgs.count(), 0);
        QVERIFY(columnsOn(path, QStringLiteral("PrZach")).contains(QStringLiteral("dSpis")));
        // coalesce shows the new day as "-", i.e. NULL, while the number and enrolment day stay as
        // inserted.
        QCOMPARE(one(path, QStringLiteral("SELECT prikaz||' '||dZach||' '||coalesce(dSpis,'-') FROM PrZach")),
                 QStringLiteral("15-к 2026-08-01 -"));
        // The list row keeps its link to order 7; Itogo, inserted as 150, reads back as 150.0.
        QCOMPARE(one(path, QStringLiteral("SELECT idPrz||':'||Itogo FROM SpZach")), QStringLiteral("7:150.0"));
    }

    void presentFieldsAreLeftAsTheyAre()
    {
        const QString path = olderFile(
            {
                QStringLiteral("INSERT INTO Abit (ID, Fam, Name, Otch, pol) VALUES (1, 'Иванов', 'Иван', 'Иванович', 1)"),
                QStringLiteral("INSERT INTO SpPr (ID, idSpec, sort) VALUES (3, 1, 77)"),
                QStringLiteral("INSERT INTO Predm (Naim, min) VALUES ('Математика', 'пятьдесят')"),
            },
            [](TableSpec &t) {
                // The spec change puts fields the upgrade would append into the base file already,
                // with values of their own.
                if (t.name == QLatin1String("Abit"))
                    t.fields.push_back({QStringLiteral("pol"), TypeBoolean, 1, AttrFixed});
                if (t.name == QLatin1String("SpPr"))
                    t.fields.push_back({QStringLiteral("sort"), TypeLong, 4, AttrFixed});
                if (t.name == QLatin1String("Predm"))
                    t.fields.push_back({QStringLiteral("min"), TypeText, 10, AttrVariable});
            });
        ScriptedMessages msgs;
        QVERIFY(DbCheck(path, false));
        QCOMPARE(msgs.count(), 0);
        QCOMPARE(one(path, QStringLiteral("SELECT pol FROM Abit")), QStringLiteral("1"));
        QCOMPARE(one(path, QStringLiteral("SELECT sort FROM SpPr")), QStringLiteral("77"));
        QCOMPARE(one(path, QStringLiteral("SELECT min FROM Predm")), QStringLiteral("пятьдесят"));
        // min keeps VARCHAR(10) and its non-numeric text "пятьдесят": a field already present is
        // neither retyped nor resized.
        QCOMPARE(one(path, QStringLiteral("SELECT type FROM pragma_table_info('Predm') WHERE name='min'")), QStringLiteral("VARCHAR(10)"));
        // Appended fields that were still missing are added beside the ones left alone.
        QVERIFY(columnsOn(path, QStringLiteral("Abit")).contains(QStringLiteral("email")));
        QVERIFY(columnsOn(path, QStringLiteral("SpPr")).contains(QStringLiteral("year")));
    }

    // A country and a speciality of earlier files held 10 characters: they are widened to
    // what the card takes, the rows, their keys and the table's indexes kept.
    void narrowTextFieldsAreWidened()
    {
        const QString path = olderFile(
            {
                QStringLiteral("INSERT INTO SdDoc (ID, idAb, gosvo, specD) VALUES (7, 3, 'Россия', 'Сварщик, 3')"),
                QStringLiteral("INSERT INTO SdDoc (ID, idAb, gosvo, specD) VALUES (9, 4, NULL, '0017')"),
                QStringLiteral("DELETE FROM SdDoc WHERE ID = 9"),
                QStringLiteral("INSERT INTO SdDoc (ID, idAb) VALUES (8, 4)"),
            },
            [](TableSpec &t) {
                if (t.name == QLatin1String("SdDoc")) {
                    // Size 10 for both fields: the widths the upgrade must widen.
                    t.fields.push_back({QStringLiteral("gosvo"), TypeText, 10, 0});
                    t.fields.push_back({QStringLiteral("specD"), TypeText, 10, 0});
                }
            });
        ScriptedMessages msgs;
        QVERIFY(DbCheck(path, false));
        QCOMPARE(msgs.count(), 0);
        // Widened to 40 for the country and 255 for the speciality.
        QCOMPARE(one(path, QStringLiteral("SELECT group_concat(name || ' ' || type, '; ') FROM pragma_table_info('SdDoc') "
                                          "WHERE name IN ('gosvo', 'specD')")),
                 QStringLiteral("gosvo VARCHAR(40); specD VARCHAR(255)"));
        QCOMPARE(one(path, QStringLiteral("SELECT group_concat(ID || ':' || coalesce(gosvo, '-') || ':' || coalesce(specD, '-'), ' ') "
                                          "FROM (SELECT * FROM SdDoc ORDER BY ID)")),
                 QStringLiteral("7:Россия:Сварщик, 3 8:-:-"));
        // The index on idAb must exist again after the table is rebuilt.
        QCOMPARE(one(path, QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND tbl_name = 'SdDoc' "
                                          "AND name = 'ix_SdDoc_idAb'")),
                 QStringLiteral("1"));
        // A new row does not take a key of a row deleted at the end.
        QVERIFY(execOn(path, {QStringLiteral("INSERT INTO SdDoc (idAb, gosvo) VALUES (5, 'Российская Федерация')")}));
        // ID 10, not 9: the rebuilt table kept the counter past the deleted row.
        QCOMPARE(one(path, QStringLiteral("SELECT ID || ':' || gosvo FROM SdDoc WHERE idAb = 5")),
                 QStringLiteral("10:Российская Федерация"));
        // The next open finds nothing to widen.
        QVERIFY(DbCheck(path, false));
        QCOMPARE(msgs.count(), 0);
        // Three rows: IDs 7, 8 and the new 10.
        QCOMPARE(one(path, QStringLiteral("SELECT count(*) FROM SdDoc")), QStringLiteral("3"));
    }

    // An older file gets the index by which exam-list numbers written otherwise are found, and
    // the structure check takes the file as it is then.
    void examListIndexComesToOlderFiles()
    {
        // A number with leading zeros, the kind of value the key index is for.
        const QString path = olderFile({QStringLiteral("INSERT INTO Abit (RegN, nExlist, Fam) VALUES ('1', '00217', 'Старый')")});
        // Precondition: the base file has no such index.
        QCOMPARE(one(path, QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE name = 'ix_Abit_nExlistKey'")), QStringLiteral("0"));
        ScriptedMessages msgs;
        QVERIFY(DbCheck(path, false));
        QCOMPARE(msgs.count(), 0);
        QCOMPARE(one(path, QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE name = 'ix_Abit_nExlistKey'")), QStringLiteral("1"));
        // Building the index on existing rows must leave the file whole.
        QCOMPARE(one(path, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        QVERIFY(DbCheck(path, false));
        QCOMPARE(msgs.count(), 0);
    }

    // A file whose number indexes an earlier edition made, with the keys that trimmed the
    // ordinary space alone, has them made again with the keys that trim every blank: the
    // lookups by the new keys could not use them.
    void numberIndexesOfEarlierKeysAreMadeAgain()
    {
        // Earlier key expression, %1 being the column; trim with no second argument removes spaces
        // only. For '00217' it gives 217, then 217 again (the trailing run of digits), then 3 (the
        // length without leading zeros).
        const QString old = QStringLiteral("CAST(trim(%1) AS INTEGER), CAST(substr(trim(%1), length(rtrim(trim(%1), '0123456789')) + 1) "
                                           "AS INTEGER), length(ltrim(trim(%1), '0'))");
        // The old indexes carry the current names, so only their expressions tell them apart.
        const QString path = olderFile({QStringLiteral("INSERT INTO Abit (RegN, nExlist, Fam) VALUES ('1', '00217', 'Старый')"),
                                        QStringLiteral("CREATE INDEX \"ix_Abit_nExlistKey\" ON \"Abit\" (%1)").arg(old.arg("nExlist")),
                                        QStringLiteral("CREATE INDEX \"ix_Abit_RegNKey\" ON \"Abit\" (%1)").arg(old.arg("RegN"))});
        ScriptedMessages msgs;
        QVERIFY(DbCheck(path, false));
        QCOMPARE(msgs.count(), 0);
        int made = 0;
        for (const LinkIndex &ix : LinkIndexes())
            if (ix.name == QLatin1String("ix_Abit_nExlistKey") || ix.name == QLatin1String("ix_Abit_RegNKey")) {
                const QString sql = one(path, QStringLiteral("SELECT sql FROM sqlite_schema WHERE name = '%1'").arg(ix.name));
                // The remade SQL must hold the current keys and none of the old trim(column)
                // forms.
                QVERIFY2(sql.contains(ix.keys) && !sql.contains(QStringLiteral("trim(RegN)")) && !sql.contains(QStringLiteral("trim(nExlist)")),
                         qPrintable(sql));
                ++made;
            }
        // Both names must be found among LinkIndexes, otherwise the loop would pass without
        // checking anything.
        QCOMPARE(made, 2);
        QCOMPARE(one(path, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        QVERIFY(DbCheck(path, false));
        QCOMPARE(msgs.count(), 0);
    }

    void existingLaterTableIsNotTouched()
    {
        // A lower-case cource table with two columns already stands where the upgrade makes
        // COURCE.
        const QString path = olderFile({QStringLiteral("CREATE TABLE cource (ID INTEGER PRIMARY KEY AUTOINCREMENT, CourNaim VARCHAR(100))")});
        ScriptedMessages msgs;
        QVERIFY(DbCheck(path, false));
        // No rows are added to it, and its columns stay the same two.
        QCOMPARE(one(path, QStringLiteral("SELECT COUNT(*) FROM COURCE")), QStringLiteral("0"));
        QCOMPARE(columnsOn(path, QStringLiteral("cource")), (QStringList{"ID", "CourNaim"}));
    }

    void padegKeyIsWidenedKeepingTheNumbers()
    {
        // The old key IDAb is TINYINT and holds 7, 200 and NULL; idab2 is an extra column with 99
        // in it.
        const QString path = olderFile({
            QStringLiteral("CREATE TABLE PADEG (ID INTEGER PRIMARY KEY AUTOINCREMENT, IDAb TINYINT, FamAIm VARCHAR(255), "
                           "ImAIm VARCHAR(255), OtchAIm VARCHAR(255), FamARod VARCHAR(255), ImARod VARCHAR(255), "
                           "OtchARod VARCHAR(255), FamADat VARCHAR(255), ImADat VARCHAR(255), OtchADat VARCHAR(255), idab2 INTEGER)"),
            QStringLiteral("INSERT INTO PADEG (IDAb, FamAIm, idab2) VALUES (7, 'Иванов', 99)"),
            QStringLiteral("INSERT INTO PADEG (IDAb, FamAIm) VALUES (200, 'Петров')"),
            QStringLiteral("INSERT INTO PADEG (IDAb, FamAIm) VALUES (NULL, 'Сидоров')"),
        });
        ScriptedMessages msgs;
        QVERIFY(DbCheck(path, false));
        QCOMPARE(msgs.count(), 0);
        // After the upgrade IDAb and idab2 are gone and an INTEGER idab stands last, still holding
        // 7, 200 and NULL.
        QStringList expected{"ID", "FamAIm", "ImAIm", "OtchAIm", "FamARod", "ImARod", "OtchARod", "FamADat", "ImADat", "OtchADat", "idab"};
        QCOMPARE(columnsOn(path, QStringLiteral("PADEG")), expected);
        QCOMPARE(one(path, QStringLiteral("SELECT group_concat(FamAIm||'='||coalesce(idab,'null')||':'||typeof(idab), ' ') FROM (SELECT * FROM PADEG ORDER BY ID)")),
                 QStringLiteral("Иванов=7:integer Петров=200:integer Сидоров=null:null"));
        QCOMPARE(one(path, QStringLiteral("SELECT type FROM pragma_table_info('PADEG') WHERE name='idab'")), QStringLiteral("INTEGER"));

        // A second run finds nothing to do.
        const QByteArray before = fileHash(path);
        QVERIFY(DbCheck(path, false));
        QCOMPARE(fileHash(path), before);
    }

    void failedKeyWideningLosesNothing()
    {
        // A view on the old key makes dropping it fail half-way through the conversion.
        const QString path = olderFile({
            QStringLiteral("CREATE TABLE PADEG (ID INTEGER PRIMARY KEY AUTOINCREMENT, IDAb TINYINT, FamAIm VARCHAR(255))"),
            QStringLiteral("INSERT INTO PADEG (IDAb, FamAIm) VALUES (42, 'Иванов')"),
            QStringLiteral("CREATE VIEW keys AS SELECT IDAb FROM PADEG"),
        });
        ScriptedMessages msgs;
        QVERIFY(!DbCheck(path, false));
        // Exactly one message: the failure is reported once, and nothing else is said.
        QCOMPARE(msgs.count(), 1);
        QVERIFY(msgs.last().startsWith(QStringLiteral("Не удалось изменить размер текстового поля в таблице PADEG. Ошибка: ")));
        QVERIFY(msgs.last().endsWith(QStringLiteral(" Закройте другие программы, использующие базу данных и откройте программу в монопольном режиме.")));
        // The message box carries no icon.
        QCOMPARE(msgs.shown().first().icon, MsgIcon::None);
        // The conversion is undone: the old columns and the value 42 are still there.
        QCOMPARE(columnsOn(path, QStringLiteral("PADEG")), (QStringList{"ID", "IDAb", "FamAIm"}));
        QCOMPARE(one(path, QStringLiteral("SELECT IDAb FROM PADEG")), QStringLiteral("42"));
    }

    void laterTableThatCannotBeMade()
    {
        // A view already holds the name of a table the upgrade must make, so making that table
        // fails.
        const QString path = olderFile({QStringLiteral("CREATE VIEW SPZACHBALLS AS SELECT 1")});
        ScriptedMessages msgs;
        QVERIFY(!DbCheck(path, false));
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("Не удалось создать таблицу SPZACHBALLS. Продолжение работы с базой данных невозможно!")});
    }

    void svidPointBecomesANumber()
    {
        // point held text in earlier files: '45,5' has a decimal comma and '70' is a whole number.
        const QString path = olderFile(
            {
                QStringLiteral("INSERT INTO Svid (ID, num, point, idAb) VALUES (3, '0017', '45,5', 1)"),
                QStringLiteral("INSERT INTO Svid (ID, num, point, idAb) VALUES (7, '0018', '70', 2)"),
                QStringLiteral("INSERT INTO Svid (ID, num) VALUES (9, 'x')"),
                QStringLiteral("DELETE FROM Svid WHERE ID=9"),
            },
            [](TableSpec &t) {
                if (t.name == QLatin1String("Svid"))
                    for (auto &f : t.fields)
                        if (f.name == QLatin1String("point")) {
                            // The older spec gives point as variable text of 20 characters.
                            f.type = TypeText;
                            f.size = 20;
                            f.attributes = AttrVariable;
                        }
            });
        ScriptedMessages msgs;
        QVERIFY(DbCheck(path, false));
        QCOMPARE(msgs.count(), 0);
        QCOMPARE(one(path, QStringLiteral("SELECT type FROM pragma_table_info('Svid') WHERE name='point'")), QStringLiteral("DOUBLE"));
        // Both values become reals: the comma is read as a decimal point (45.5), and 70 becomes
        // 70.0.
        QCOMPARE(one(path, QStringLiteral("SELECT group_concat(ID||':'||num||':'||point||':'||typeof(point), ' ') FROM (SELECT * FROM Svid ORDER BY ID)")),
                 QStringLiteral("3:0017:45.5:real 7:0018:70.0:real"));
        // Keys are never reused, even after the table was rebuilt.
        QVERIFY(execOn(path, {QStringLiteral("INSERT INTO Svid (num) VALUES ('new')")}));
        // 10, past the deleted 9, shows the counter survived the rebuild.
        QCOMPARE(one(path, QStringLiteral("SELECT ID FROM Svid WHERE num='new'")), QStringLiteral("10"));
    }

    void newerFileIsUpgradedButKeepsItsStamp()
    {
        // The stamp 9.0.0 is written before the check, so the file appears to be from a later
        // release.
        const QString path = olderFile({
            QStringLiteral("ALTER TABLE Setting ADD COLUMN appMajor INTEGER"),
            QStringLiteral("ALTER TABLE Setting ADD COLUMN appMinor INTEGER"),
            QStringLiteral("ALTER TABLE Setting ADD COLUMN appRevision INTEGER"),
            QStringLiteral("INSERT INTO Setting (appMajor, appMinor, appRevision) VALUES (9, 0, 0)"),
        });
        ScriptedMessages msgs;
        QVERIFY(DbCheck(path, false));
        // One message is expected; its text is not checked here.
        QCOMPARE(msgs.count(), 1);
        QCOMPARE(one(path, QStringLiteral("SELECT COUNT(*) FROM COURCE")), QStringLiteral("5"));
        // The stamp stays 900 and is not lowered, although the later tables were still made.
        QCOMPARE(one(path, QStringLiteral("SELECT appMajor||appMinor||appRevision FROM Setting")), QStringLiteral("900"));
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestDbUpgrade)
#include "tst_dbupgrade.moc"
