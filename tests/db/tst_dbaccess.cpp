#include "common/blankkinds.h"
#include "common/testdb.h"
#include "db/applicantname.h"
#include "db/database.h"
#include "db/dbaccess.h"
#include "db/dbchanges.h"
#include "db/examlistnum.h"
#include "db/textkeys.h"
#include "base/sprkinds.h"

#include <QTemporaryDir>
#include <sqlite3.h>
#include <QTest>

#include <functional>

#include <unistd.h>

namespace {

// The steps of the virtual machine the last statement of a look-up took: a look-up through an
// index reads a few rows, not the table.
int stepsOf(const std::function<void()> &lookUp)
{
    int steps = -1;
    sqlite3_trace_v2(
        SqliteHandle(Db()), SQLITE_TRACE_PROFILE,
        [](unsigned, void *ctx, void *stmt, void *) {
            *static_cast<int *>(ctx) = sqlite3_stmt_status(static_cast<sqlite3_stmt *>(stmt), SQLITE_STMTSTATUS_VM_STEP, 0);
            return 0;
        },
        &steps);
    lookUp();
    sqlite3_trace_v2(SqliteHandle(Db()), 0, nullptr, nullptr);
    return steps;
}

} // namespace

class TestDbAccess : public QObject
{
    Q_OBJECT

    std::optional<TestDb> m_db;

private slots:
    void init()
    {
        QVERIFY(m_db.emplace().ok());
    }
    void cleanup()
    {
        m_db.reset();
    }

    // The engine's common failures read as one Russian phrase each, naming the file where one
    // is given (a file made aside by the name it is to take); any other keeps its code.
    void failureWords_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("words");
        const QString f = QStringLiteral("/данные/vuz.db");
        QTest::newRow("full") << 13 << "database or disk is full" << f << "на диске не хватает места для файла «/данные/vuz.db»";
        QTest::newRow("full, no file") << 13 << "database or disk is full" << QString() << "на диске не хватает места";
        QTest::newRow("read-only") << 8 << "attempt to write a readonly database" << f << "файл «/данные/vuz.db» доступен только для чтения";
        QTest::newRow("read-only, extended") << 8 + (1 << 8) << "" << f << "файл «/данные/vuz.db» доступен только для чтения";
        QTest::newRow("cannot open") << 14 << "unable to open database file" << f << "файл «/данные/vuz.db» не удаётся открыть";
        QTest::newRow("damaged") << 11 << "database disk image is malformed" << f << "файл «/данные/vuz.db» повреждён";
        QTest::newRow("not a database") << 26 << "file is not a database" << f << "файл «/данные/vuz.db» повреждён";
        QTest::newRow("locked") << 5 << "database is locked" << f << "файл «/данные/vuz.db» занят другой программой";
        QTest::newRow("made aside") << 13 << "database or disk is full" << f + QStringLiteral(".new-0a1b2c3d")
                                    << "на диске не хватает места для файла «/данные/vuz.db»";
        QTest::newRow("another failure") << 19 << "UNIQUE constraint failed: Fac.ID" << f << "19 UNIQUE constraint failed: Fac.ID";
        QTest::newRow("our own") << -1 << "не удалось прочитать строки" << f << "не удалось прочитать строки";
    }
    void failureWords()
    {
        QFETCH(int, code);
        QFETCH(QString, description);
        QFETCH(QString, file);
        QFETCH(QString, words);
        QCOMPARE(DbReason(DbError{code, description}, file), words);
        QString sentence = words;
        sentence[0] = sentence[0].toUpper();
        QCOMPARE(DbReasonSentence(DbError{code, description}, file), sentence + QLatin1Char('.'));
    }

    // A known cause of the file or the disk is said as it is; only what the engine alone can
    // name is called unexpected.
    void unexpectedOnlyWhenUnknown_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("start");
        QTest::newRow("full disk") << 13 << "database or disk is full" << "Действие не выполнено: на диске не хватает места для файла «%1»";
        QTest::newRow("moved file") << int(DbFileMovedError) << "%1"
                                    << "Действие не выполнено: рабочий файл базы данных «%1» перемещён или удалён";
        QTest::newRow("constraint") << 19 << "UNIQUE constraint failed: Fac.ID" << "Произошла непредвиденная ошибка: 19 UNIQUE";
    }
    void unexpectedOnlyWhenUnknown()
    {
        QFETCH(int, code);
        QFETCH(QString, description);
        QFETCH(QString, start);
        const QString text = DbUnexpectedError(Db(), DbError{code, description.arg(m_db->path())});
        QVERIFY2(text.startsWith(start.arg(m_db->path())), qPrintable(text));
        QVERIFY(text.endsWith(QLatin1Char('.')) && !text.endsWith(QLatin1String("..")));
    }

    void fieldValOutcomes()
    {
        QVERIFY(Exec(Db(), QStringLiteral("INSERT INTO Fac (Naim, Code) VALUES ('Физический', NULL)")));
        auto v = FieldVal(QStringLiteral("SELECT Naim, Code FROM Fac WHERE Naim=?"), QStringLiteral("naim"), {QStringLiteral("Физический")});
        QVERIFY(v.hasValue());
        QCOMPARE(v.toString(), QStringLiteral("Физический"));

        v = FieldVal(QStringLiteral("SELECT Naim, Code FROM Fac"), QStringLiteral("Code"));
        QVERIFY(v.isNull());
        QCOMPARE(v.toString(), QString());

        v = FieldVal(QStringLiteral("SELECT Naim FROM Fac WHERE ID=-1"), QStringLiteral("Naim"));
        QVERIFY(v.noRow());
        QVERIFY(v.isEmpty());

        for (const auto &bad : {FieldVal(QStringLiteral("SELECT * FROM NoSuchTable"), QStringLiteral("Naim")),
                                FieldVal(QStringLiteral("SELECT Naim FROM Fac"), QStringLiteral("NoSuchField")),
                                FieldVal(QStringLiteral("SELEC garbage"), QStringLiteral("x"))}) {
            QVERIFY(bad.failed());
            QVERIFY(bad.isEmpty());
            QCOMPARE(bad.toString(), QString());
        }
        // A bare table name is a source too.
        QCOMPARE(FieldVal(QStringLiteral("FO"), QStringLiteral("Naim")).toString(), QStringLiteral("Заочная"));
    }

    // The working connection's page cache holds a large campaign's file whole, within a bound.
    void cacheFollowsTheFile()
    {
        constexpr qint64 MiB = 1024 * 1024;
        QCOMPARE(WorkingCacheKiB(0), 32 * 1024);
        QCOMPARE(WorkingCacheKiB(4 * MiB), 32 * 1024);
        if (qint64(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE) / 8 < 400 * MiB)
            QSKIP("too little memory here for a 293 MB file's cache");
        QVERIFY(WorkingCacheKiB(293 * MiB) * 1024 >= 293 * MiB);
        QVERIFY(WorkingCacheKiB(100 * 1024 * MiB) <= 1024 * 1024); // never past 1 GB
    }

    void rowCount()
    {
        bool ok = false;
        QCOMPARE(RowCount(QStringLiteral("SELECT * FROM Abit"), {}, &ok), 0);
        QVERIFY(ok);
        QCOMPARE(RowCount(QStringLiteral("SELECT * FROM FO;")), 3);
        QCOMPARE(RowCount(QStringLiteral("Doc")), 21);
        QCOMPARE(RowCount(QStringLiteral("SELECT * FROM Predm WHERE min>?"), {50}), 3);
        QCOMPARE(RowCount(QStringLiteral("SELECT * FROM Predm ORDER BY Naim")), 12);
        QCOMPARE(RowCount(QStringLiteral("SELECT * FROM Nothing"), {}, &ok), 0);
        QVERIFY(!ok);
        QCOMPARE(RowCount(QString(), {}, &ok), 0);
        QVERIFY(!ok);
    }

    void abitZachSync()
    {
        const QStringList setup{
            "INSERT INTO Abit (ID, Fam, Zach) VALUES (1, 'А', 1)",    // no list row: becomes false
            "INSERT INTO Abit (ID, Fam, Zach) VALUES (2, 'Б', 0)",    // enrolled by one order
            "INSERT INTO Abit (ID, Fam, Zach) VALUES (3, 'В', NULL)", // listed, not enrolled
            "INSERT INTO Abit (ID, Fam, Zach) VALUES (4, 'Г', 0)",    // enrolled by one of two orders
            "INSERT INTO SpZach (idAb, idPrz, Abzach) VALUES (2, 1, 1)",
            "INSERT INTO SpZach (idAb, idPrz, Abzach) VALUES (3, 1, 0)",
            "INSERT INTO SpZach (idAb, idPrz, Abzach) VALUES (4, 1, 0)",
            "INSERT INTO SpZach (idAb, idPrz, Abzach) VALUES (4, 2, 1)",
            "INSERT INTO SpZach (idAb, idPrz, Abzach) VALUES (NULL, 2, 1)", // a row without applicant
        };
        for (const QString &s : setup)
            QVERIFY(Exec(Db(), s));
        QVERIFY(AbitZachSync());
        QCOMPARE(FieldVal(QStringLiteral("SELECT group_concat(ID||':'||Zach, ' ') AS z FROM (SELECT * FROM Abit ORDER BY ID)"),
                          QStringLiteral("z")).toString(),
                 QStringLiteral("1:0 2:1 3:0 4:1"));
        QVERIFY(Exec(Db(), QStringLiteral("DELETE FROM SpZach")));
        QVERIFY(AbitZachSync());
        QCOMPARE(RowCount(QStringLiteral("SELECT * FROM Abit WHERE Zach<>0")), 0);

        // A sync with nothing written since the last one may rest, but never after a write,
        // nor after a sync inside a transaction that was then undone.
        const QString marks = QStringLiteral("SELECT group_concat(ID||':'||Zach, ' ') AS z FROM (SELECT * FROM Abit ORDER BY ID)");
        QVERIFY(AbitZachSync());
        QVERIFY(Exec(Db(), QStringLiteral("INSERT INTO SpZach (idAb, idPrz, Abzach) VALUES (1, 3, 1)")));
        QVERIFY(Exec(Db(), QStringLiteral("UPDATE Abit SET Zach=1 WHERE ID=3"))); // astray, as by another program
        QVERIFY(AbitZachSync());
        QCOMPARE(FieldVal(marks, QStringLiteral("z")).toString(), QStringLiteral("1:1 2:0 3:0 4:0"));
        QVERIFY(Exec(Db(), QStringLiteral("UPDATE Abit SET Zach=0 WHERE ID=1"))); // astray again
        {
            DbTransaction t(Db());
            QVERIFY(AbitZachSync());
            QCOMPARE(FieldVal(marks, QStringLiteral("z")).toString(), QStringLiteral("1:1 2:0 3:0 4:0"));
        } // not committed: the mark is astray again
        QCOMPARE(FieldVal(marks, QStringLiteral("z")).toString(), QStringLiteral("1:0 2:0 3:0 4:0"));
        QVERIFY(AbitZachSync());
        QCOMPARE(FieldVal(marks, QStringLiteral("z")).toString(), QStringLiteral("1:1 2:0 3:0 4:0"));
    }

    void nextNum()
    {
        QCOMPARE(NextNum(KindAbit, 0), QStringLiteral("1"));
        QCOMPARE(NextNum(KindAbit, 1), QStringLiteral("1"));
        QCOMPARE(NextNum(KindPrZach), QStringLiteral("1"));
        // The last added row counts, not the largest number.
        QVERIFY(Exec(Db(), QStringLiteral("INSERT INTO Abit (RegN, nExlist) VALUES ('0099', 'Э-9')")));
        QVERIFY(Exec(Db(), QStringLiteral("INSERT INTO Abit (RegN, nExlist) VALUES (' 0017 ', NULL)")));
        QCOMPARE(NextNum(KindAbit, 0), QStringLiteral("0018"));
        QCOMPARE(NextNum(KindAbit, 1), QStringLiteral("1"));
        QVERIFY(Exec(Db(), QStringLiteral("INSERT INTO PrZach (prikaz) VALUES ('15')")));
        QCOMPARE(NextNum(KindPrZach), QStringLiteral("16"));
        for (int kind : {int(KindFac), int(KindVedom), int(KindOC), int(KindStep), 0})
            QCOMPARE(NextNum(kind), QStringLiteral("1"));
    }

    // The registration number offered goes on from the newest number in digits alone: a
    // lettered number saved since (the office's own series) does not make new cards offer its
    // series, and a number held already is stepped over.
    void regNumberNext_data()
    {
        QTest::addColumn<QStringList>("held"); // in the order they were added
        QTest::addColumn<QString>("next");
        QTest::newRow("none") << QStringList{} << "1";
        QTest::newRow("a lettered one added last") << QStringList{"00250", "00261", "А12"} << "00262";
        QTest::newRow("Latin letters and blanks") << QStringList{"41", " a7 ", "12-Б"} << "42";
        QTest::newRow("the next one held") << QStringList{"5", "6", "0004"} << "0007";
        QTest::newRow("blanks around") << QStringList{"9", " 0017 ", ""} << "0018";
        QTest::newRow("letters only: their series") << QStringList{"А11", "А12"} << "А13";
    }
    void regNumberNext()
    {
        QFETCH(QStringList, held);
        QFETCH(QString, next);
        for (const QString &n : held)
            QVERIFY(Exec(Db(), QStringLiteral("INSERT INTO Abit (RegN) VALUES (?)"), {n}));
        QCOMPARE(NextNum(KindAbit, 0), next);
    }

    // Two exam-list numbers are the same number when they are equal with the zeros in front
    // dropped, letters of either case alike and Latin letters drawn as Cyrillic ones taken as
    // those: the holder is found for any way of writing it, through the index.
    void examListNumbersOneRule_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("same");
        QTest::newRow("zeros in front") << "00217" << "217" << true;
        QTest::newRow("zeros typed") << "5" << "00005" << true;
        QTest::newRow("Cyrillic case") << "12А" << "12а" << true;
        QTest::newRow("Latin a for Cyrillic а") << "301а" << "301a" << true;
        QTest::newRow("Latin capital") << "Э-1000" << "э-1000" << true;
        QTest::newRow("Ё as Е") << "1Ё" << "1е" << true;
        QTest::newRow("blanks around") << " 44 " << "44" << true;
        QTest::newRow("zero alone") << "000" << "0" << true;
        QTest::newRow("zeros at the end count") << "2170" << "217" << false;
        QTest::newRow("zeros inside count") << "Э-0100" << "Э-100" << false;
        QTest::newRow("another letter") << "12Б" << "12А" << false;
        QTest::newRow("Latin without a Cyrillic twin") << "12D" << "12d" << true;
        QTest::newRow("blank is nobody's") << "" << "" << false;
    }
    void examListNumbersOneRule()
    {
        QFETCH(QString, held);
        QFETCH(QString, typed);
        QFETCH(bool, same);
        QVERIFY(Exec(Db(), QStringLiteral("INSERT INTO Abit (RegN, nExlist, Fam, Name, Otch) VALUES ('1', ?, 'Петрова', 'Анна', 'Ивановна')"), {held}));
        QVERIFY(Exec(Db(), QStringLiteral("INSERT INTO Abit (RegN, nExlist, Fam) VALUES ('2', '9', 'Другой')")));
        QCOMPARE(ExamListKey(held) == ExamListKey(typed) && !held.trimmed().isEmpty(), same);
        QString holder;
        QCOMPARE(ExamListHolder(Db(), typed, 0, &holder), same ? 1 : 0);
        QCOMPARE(holder, same ? QStringLiteral("Петрова Анна Ивановна") : QString());
        QCOMPARE(ExamListHolder(Db(), typed, 1), 0); // his own number
        // Found through the index among a campaign's numbers of one form: the look-up reads a
        // few rows, not all those of the same leading number.
        QVERIFY(Exec(Db(), QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                                          "INSERT INTO Abit (RegN, nExlist) SELECT i, 'Э-' || (1000 + i) FROM n")));
        const int steps = stepsOf([] { QVERIFY(ExamListHolder(Db(), QStringLiteral("э-1250")) > 0); });
        QVERIFY2(steps >= 0 && steps < 100, qPrintable(QString::number(steps)));
    }

    // Registration numbers are the same by the exam-list numbers' rule, found through an index
    // of their own; a row numbered 0 holds its number like any other.
    void regNumbersOneRule()
    {
        QVERIFY(Exec(Db(), QStringLiteral("INSERT INTO Abit (ID, RegN, nExlist, Fam, Name) VALUES (0, '01500', '7', 'Смирнова', 'Ольга'),"
                                          " (1, ' 0125 ', '8', 'Орлов', NULL)")));
        QString holder;
        QCOMPARE(RegNumberTaken(Db(), QStringLiteral("1500"), 0, &holder), 1);
        QCOMPARE(holder, QStringLiteral("Смирнова Ольга"));
        QCOMPARE(RegNumberTaken(Db(), QStringLiteral("125"), 0, &holder), 1);
        QCOMPARE(holder, QStringLiteral("Орлов"));
        QCOMPARE(RegNumberTaken(Db(), QStringLiteral("125"), 1), 0);
        QCOMPARE(RegNumberTaken(Db(), QStringLiteral("15000")), 0);
        QCOMPARE(RegNumberTaken(Db(), QStringLiteral("7")), 0); // an exam-list number is no registration number
        QCOMPARE(ExamListTaken(Db(), QStringLiteral("007")), 1);
        QCOMPARE(RegNumberTaken(Db(), QStringLiteral("  ")), 0);
        QVERIFY(Exec(Db(), QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                                          "INSERT INTO Abit (RegN, nExlist) SELECT 'Р-' || (1000 + i), i FROM n")));
        const int steps = stepsOf([] { QCOMPARE(RegNumberTaken(Db(), QStringLiteral("р-1250")), 1); });
        QVERIFY2(steps >= 0 && steps < 100, qPrintable(QString::number(steps)));
    }

    // A blank of any kind around or inside a number is the ordinary space: a number held with
    // one is the number typed without it, and the other way round, found through the index;
    // a reference name held with one is the name typed without it.
    void everyBlankIsTheSpace_data() { BlankKindRows(); }
    void everyBlankIsTheSpace()
    {
        QFETCH(QString, blank);
        QFETCH(QString, where);
        const QString odd = WithBlank(QStringLiteral("12 А"), blank, where);
        QVERIFY(Exec(Db(), QStringLiteral("INSERT INTO Abit (RegN, nExlist, Fam) VALUES (?, ?, 'Петрова'), ('0012 А', '0012 А', 'Орлов')"),
                     {odd, odd}));
        const qint64 oddOne = FieldVal(Db(), QStringLiteral("SELECT ID FROM Abit WHERE Fam = 'Петрова'"), QStringLiteral("ID")).toLongLong();
        QCOMPARE(ExamListKey(odd), ExamListKey(QStringLiteral("12 А")));
        for (const QString &typed : {QStringLiteral("12 А"), QStringLiteral("0012 а"), odd}) {
            QString holder;
            // Each is held twice: by the number with the blank and by the one without it.
            QCOMPARE(RegNumberTaken(Db(), typed, oddOne, &holder), 1);
            QCOMPARE(holder, QStringLiteral("Орлов"));
            QCOMPARE(ExamListTaken(Db(), typed, oddOne), 1);
            QVERIFY(ExamListHolder(Db(), typed, 0) > 0);
        }
        for (const QString &typed : {QStringLiteral("12 А"), QStringLiteral("0012 А")}) {
            QString holder;
            QCOMPARE(ExamListHolder(Db(), typed, oddOne + 1, &holder), oddOne);
            QCOMPARE(holder, QStringLiteral("Петрова"));
        }
        QCOMPARE(RegNumberTaken(Db(), QStringLiteral("12А")), 0); // a blank is no nothing
        QVERIFY(Exec(Db(), QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                                          "INSERT INTO Abit (RegN, nExlist) SELECT '12 А' || i, '12 А' || i FROM n")));
        const int steps = stepsOf([&] { QCOMPARE(RegNumberTaken(Db(), QStringLiteral("12 А"), oddOne), 1); });
        QVERIFY2(steps >= 0 && steps < 100, qPrintable(QString::number(steps)));
        QVERIFY(Exec(Db(), QStringLiteral("INSERT INTO Doc (Naim) VALUES (?)"), {WithBlank(QStringLiteral("Паспорт РФ"), blank, where)}));
        QCOMPARE(CountSameText(QStringLiteral("Doc"), QStringLiteral("Naim"), QStringLiteral("паспорт РФ"), 0), 1);
        QCOMPARE(CountSameText(QStringLiteral("Doc"), QStringLiteral("Naim"), QStringLiteral("Паспорт  РФ"), 0), 0);
    }

    // Initials as the office writes them in a short name, spaced («Т. Л.») or close («Т.Л.»,
    // on paper before or after a surname): one for each word of a given name and each part of a
    // double one; none for the word of a patronymic that says "son of" or "daughter of".
    void nameInitials_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("spaced");
        QTest::addColumn<QString>("close");
        QTest::newRow("one word") << "Иван" << "И." << "И.";
        QTest::newRow("one word, blanks around") << QString::fromUtf16(u" \u00A0иван\t") << "И." << "И.";
        QTest::newRow("two words") << "Тхи Лан" << "Т. Л." << "Т.Л.";
        QTest::newRow("double") << "Жан-Поль" << "Ж.-П." << "Ж.-П.";
        QTest::newRow("small letters") << "анна-мария" << "А.-М." << "А.-М.";
        QTest::newRow("оглы") << "Гасан оглы" << "Г." << "Г.";
        QTest::newRow("кызы") << "Рашид кызы" << "Р." << "Р.";
        QTest::newRow("blanks of any kind") << QString::fromUtf16(u"\tТхи\u00A0\u00A0Лан\r\n") << "Т. Л." << "Т.Л.";
        QTest::newRow("a quote first") << "«Ирина»" << "И." << "И.";
        QTest::newRow("empty") << " " << "" << "";
    }
    void nameInitials()
    {
        QFETCH(QString, part);
        QFETCH(QString, spaced);
        QFETCH(QString, close);
        QCOMPARE(NameInitials(part), spaced);
        QCOMPARE(NameInitials(part, false), close);
    }

    // The next number offered is the one after the highest written in digits alone, as wide.
    void examListNext_data()
    {
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<QString>("next");
        QTest::newRow("none") << QStringList{} << "1";
        QTest::newRow("plain") << QStringList{"5", "41", "7"} << "42";
        QTest::newRow("with zeros") << QStringList{"00216", "00217", "15"} << "00218";
        QTest::newRow("a letter after the highest") << QStringList{"300", "301a", "12а"} << "301";
        QTest::newRow("letters only") << QStringList{"301a", "Э-9"} << "1";
        QTest::newRow("added last is lower") << QStringList{"90", "08"} << "91";
    }
    void examListNext()
    {
        QFETCH(QStringList, held);
        QFETCH(QString, next);
        for (const QString &n : held)
            QVERIFY(Exec(Db(), QStringLiteral("INSERT INTO Abit (RegN, nExlist) VALUES ('1', ?)"), {n}));
        QCOMPARE(ExamListNext(Db()), next);
    }

    void numInc_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("123") << "123" << "124";
        QTest::newRow("129") << "129" << "130";
        QTest::newRow("199") << "199" << "200";
        QTest::newRow("919") << "919" << "920";
        QTest::newRow("99") << "99" << "100";
        QTest::newRow("9") << "9" << "10";
        QTest::newRow("0018") << "0018" << "0019";
        QTest::newRow("0099") << "0099" << "0100";
        QTest::newRow("А-12") << "А-12" << "А-13";
        QTest::newRow("А-99") << "А-99" << "А-100";
        QTest::newRow("12А gets a number") << "12А" << "12А1";
        QTest::newRow("12-А1") << "12-А1" << "12-А2";
        QTest::newRow("empty gets a number") << "" << "1";
    }
    void numInc()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(NumInc(in), out);
    }

    void datesRoundTrip()
    {
        QVERIFY(Exec(Db(), QStringLiteral("INSERT INTO Abit (ID, dReg, dBirth) VALUES (1, ?, ?)"),
                     {DbDateValue(QDate(2026, 7, 1)), DbDateValue(QDate())}));
        QVERIFY(Exec(Db(), QStringLiteral("INSERT INTO Vedom (ID, tBegin) VALUES (1, ?)"), {DbTimeValue(QTime(9, 30))}));
        QCOMPARE(FieldVal(QStringLiteral("SELECT dReg FROM Abit"), QStringLiteral("dReg")).toString(), QStringLiteral("2026-07-01"));
        QVERIFY(FieldVal(QStringLiteral("SELECT dBirth FROM Abit"), QStringLiteral("dBirth")).isNull());
        QCOMPARE(DateFromDb(FieldVal(QStringLiteral("SELECT dReg FROM Abit"), QStringLiteral("dReg")).value()), QDate(2026, 7, 1));
        QCOMPARE(DateTimeFromDb(FieldVal(QStringLiteral("SELECT tBegin FROM Vedom"), QStringLiteral("tBegin")).value()).time(), QTime(9, 30));
        // The year is taken in SQL by date, not by position.
        QCOMPARE(FieldVal(QStringLiteral("SELECT year(dReg) AS y, month(dReg) AS m FROM Abit"), QStringLiteral("y")).toInt(), 2026);
        QCOMPARE(RowCount(QStringLiteral("SELECT * FROM Abit WHERE year(dReg)=?"), {2026}), 1);
        QVERIFY(!DbBool(QVariant()));
        QVERIFY(DbBool(QVariant(1)));
        QVERIFY(DbBool(QVariant(-1)));
    }

    // Stored texts read as dates: the plain form and the others give the same day.
    void datesFromText_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QDate>("day");
        QTest::newRow("plain") << QStringLiteral("2026-07-01") << QDate(2026, 7, 1);
        QTest::newRow("spaced") << QStringLiteral(" 2026-07-01 ") << QDate(2026, 7, 1);
        QTest::newRow("with time") << QStringLiteral("2026-07-01 10:20:30") << QDate(2026, 7, 1);
        QTest::newRow("no such month") << QStringLiteral("2026-13-01") << QDate();
        QTest::newRow("short") << QStringLiteral("2026-7-1") << QDate();
        QTest::newRow("letters") << QStringLiteral("2026-0a-01") << QDate();
        QTest::newRow("leap day") << QStringLiteral("2024-02-29") << QDate(2024, 2, 29);
        QTest::newRow("no leap day") << QStringLiteral("2026-02-29") << QDate();
    }

    void datesFromText()
    {
        QFETCH(QString, stored);
        QFETCH(QDate, day);
        QCOMPARE(DateFromDb(stored), day);
        QCOMPARE(DateTimeFromDb(stored).date(), day);
    }

    void textStaysText()
    {
        QVERIFY(Exec(Db(), QStringLiteral("INSERT INTO Abit (RegN, Tel) VALUES (?, ?)"), {QStringLiteral("0017"), QStringLiteral("0012345")}));
        QCOMPARE(FieldVal(QStringLiteral("SELECT RegN||'|'||Tel AS v FROM Abit"), QStringLiteral("v")).toString(), QStringLiteral("0017|0012345"));
    }

    void transactionsNest()
    {
        {
            DbTransaction outer;
            QVERIFY(Exec(Db(), QStringLiteral("INSERT INTO Fac (Naim) VALUES ('A')")));
            {
                DbTransaction inner;
                QVERIFY(Exec(Db(), QStringLiteral("INSERT INTO Fac (Naim) VALUES ('B')")));
            } // rolled back
            QVERIFY(outer.commit());
        }
        QCOMPARE(FieldVal(QStringLiteral("SELECT group_concat(Naim) AS v FROM Fac"), QStringLiteral("v")).toString(), QStringLiteral("A"));
    }

    // A reader can tell whether the file changed since it read it: by this connection's own
    // writes (which data_version does not see), by another connection's commits, or by the
    // connection opened anew; a read alone changes nothing.
    void changeStamp()
    {
        const DbChangeStamp read = DbChanges();
        QCOMPARE(FieldVal(QStringLiteral("SELECT count(*) AS n FROM Abit"), QStringLiteral("n")).toInt(), 0);
        QVERIFY(read.matches(DbChanges()));
        QVERIFY(Exec(Db(), QStringLiteral("INSERT INTO Fac (Naim) VALUES ('A')")));
        QVERIFY(!read.matches(DbChanges()));
        const DbChangeStamp written = DbChanges();
        const QString path = Db().databaseName();
        DbClose();
        QVERIFY(DbOpenWorking(path, nullptr));
        QVERIFY(!written.matches(DbChanges()));
        QVERIFY(!DbChangeStamp{}.matches(DbChangeStamp{}));

        QTemporaryDir dir;
        const QString shared = dir.filePath(QStringLiteral("shared.db"));
        auto mine = OpenConnection(QStringLiteral("mine"), shared, true, nullptr);
        auto theirs = OpenConnection(QStringLiteral("theirs"), shared, false, nullptr);
        QVERIFY(mine && theirs);
        QVERIFY(Exec(*mine, QStringLiteral("CREATE TABLE t (x)")));
        const DbChangeStamp before = DbChanges(*mine);
        QVERIFY(before.matches(DbChanges(*mine)));
        QVERIFY(Exec(*theirs, QStringLiteral("INSERT INTO t VALUES (1)")));
        QVERIFY(!before.matches(DbChanges(*mine)));
        mine.reset();
        theirs.reset();
        CloseConnection(QStringLiteral("mine"));
        CloseConnection(QStringLiteral("theirs"));
    }

    // The same text counted as the uniqueness check compares it (blanks around it and letter
    // case aside), the row in hand left out, whatever wrote the table since the first count,
    // a write undone too, and on a connection opened anew.
    void sameTextCounted()
    {
        const auto regN = [](const QString &v, qint64 except = 0) { return CountSameText(QStringLiteral("Abit"), QStringLiteral("RegN"), v, except); };
        QVERIFY(Exec(Db(), QStringLiteral("INSERT INTO Abit (ID, RegN) VALUES (1, ' а-17 '), (2, 'А-17'), (3, '18'), (0, '19'), (7, NULL)")));
        QCOMPARE(regN(QStringLiteral("а-17")), 2);
        QCOMPARE(regN(QStringLiteral("А-17"), 2), 1);
        QCOMPARE(regN(QStringLiteral("19")), 1); // a row numbered 0 is a row like any other
        QCOMPARE(regN(QStringLiteral("20")), 0);
        QVERIFY(Exec(Db(), QStringLiteral("UPDATE Abit SET RegN = '20 ' WHERE ID = 3")));
        QVERIFY(Exec(Db(), QStringLiteral("INSERT INTO Abit (ID, RegN) VALUES (4, 'а-17')")));
        QVERIFY(Exec(Db(), QStringLiteral("DELETE FROM Abit WHERE ID = 1")));
        // A row without a number is written and counted like any other.
        QVERIFY(Exec(Db(), QStringLiteral("INSERT INTO Abit (ID, RegN) VALUES (5, NULL), (6, '')")));
        QVERIFY(Exec(Db(), QStringLiteral("UPDATE Abit SET RegN = NULL WHERE ID = 6")));
        QVERIFY(Exec(Db(), QStringLiteral("UPDATE Abit SET RegN = '18' WHERE ID = 5")));
        QCOMPARE(regN(QStringLiteral("18")), 1);
        QVERIFY(Exec(Db(), QStringLiteral("DELETE FROM Abit WHERE ID IN (5, 6)")));
        QCOMPARE(regN(QStringLiteral("18")), 0);
        QCOMPARE(regN(QStringLiteral("20")), 1);
        QCOMPARE(regN(QStringLiteral("а-17")), 2);
        {
            DbTransaction undone;
            QVERIFY(Exec(Db(), QStringLiteral("UPDATE Abit SET RegN = '20' WHERE ID = 2")));
            QCOMPARE(regN(QStringLiteral("20")), 2);
        }
        QCOMPARE(regN(QStringLiteral("20")), 1);
        QCOMPARE(regN(QStringLiteral("А-17")), 2);
        const QString path = Db().databaseName();
        DbClose();
        QVERIFY(DbOpenWorking(path, nullptr));
        QVERIFY(Exec(Db(), QStringLiteral("UPDATE Abit SET RegN = '21' WHERE ID = 2")));
        QCOMPARE(regN(QStringLiteral("21")), 1);
        QCOMPARE(regN(QStringLiteral("а-17")), 1);
        // Nothing of it lands in the file.
        QCOMPARE(RowCount(QStringLiteral("SELECT name FROM sqlite_master WHERE name LIKE 'keys%'")), 0);
    }

    // Rows by a text of their columns, letter case aside, found near a text and kept up to
    // date by the program's own inserts, changes and deletions.
    void textsInOrder()
    {
        const QStringList cols{QStringLiteral("Fam"), QStringLiteral("Name")};
        const auto near = [&](const QString &from, bool before = false, int limit = 3, qint64 after = 0) {
            QStringList out;
            const auto rows = TextsInOrder(QStringLiteral("Abit"), cols, from, before, limit, after);
            if (!rows)
                return QStringList{QStringLiteral("failed")};
            for (const OrderedText &r : *rows)
                out << QString::number(r.id) + QLatin1Char(':') + r.text;
            return out;
        };
        QVERIFY(Exec(Db(), QStringLiteral("INSERT INTO Abit (ID, Fam, Name) VALUES (1, 'Петров', 'Иван'), (2, 'иванова', 'Анна'),"
                                          " (3, 'Иванов', NULL), (4, 'Ёлкин', 'Пётр'), (5, 'Елкин', 'Петр'), (6, 'Сидоров', 'Олег')")));
        // Made at the first search, the session's texts are no change of the file.
        const DbChangeStamp before = DbChanges();
        QCOMPARE(near(QStringLiteral("ива")), (QStringList{"3:Иванов ", "2:иванова Анна", "1:Петров Иван"}));
        QVERIFY(DbChanges().matches(before));
        QCOMPARE(near(QStringLiteral("ива"), true), (QStringList{"5:Елкин Петр", "4:Ёлкин Пётр"}));
        QCOMPARE(near(QStringLiteral("иванов "), false, 2, 3), (QStringList{"2:иванова Анна", "1:Петров Иван"}));
        QVERIFY(Exec(Db(), QStringLiteral("UPDATE Abit SET Name = 'Илья' WHERE ID = 3")));
        QVERIFY(Exec(Db(), QStringLiteral("DELETE FROM Abit WHERE ID = 2")));
        QVERIFY(Exec(Db(), QStringLiteral("INSERT INTO Abit (ID, Fam, Name) VALUES (7, 'ИВАНЕЦ', 'Ян')")));
        QCOMPARE(near(QStringLiteral("Ива")), (QStringList{"7:ИВАНЕЦ Ян", "3:Иванов Илья", "1:Петров Иван"}));
        QCOMPARE(near(QStringLiteral("я")), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestDbAccess)
#include "tst_dbaccess.moc"
