/*
 * Tests the database start-up check (DbCheck in create and open mode), DbCreate and the schema
 * helpers against throwaway files in a temporary folder. Each test builds a file, often damages or
 * alters it with fixture helpers, runs the check, and compares the user messages captured by
 * ScriptedMessages, their icons and the file's hash before and after. Data-driven tests pair a
 * _data function that adds rows with a test that reads them through QFETCH. Every named
 * connection's handle is dropped before CloseConnection is called for that name, which is why
 * openings sit in inner blocks or are reset first.
 */
#include "common/scriptedmessages.h"
#include "common/smalldisk.h"
#include "common/testdb.h"
#include "db/database.h"
#include "db/dbcheck.h"
#include "db/dbcreate.h"
#include "db/tabledefs.h"
#include "dbfixture.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace fixture;

// Needed so a Mutator can be a QTest data column and be read back with QFETCH in structure().
Q_DECLARE_METATYPE(fixture::Mutator)

namespace {

// Keeps the spec's field order, so a comparison with columns read from a file also checks their
// order.
QStringList names(const std::vector<FieldSpec> &fields)
{
    QStringList out;
    for (const auto &f : fields)
        out << f.name;
    return out;
}

// Returns an empty list when the file cannot be opened or TableNames gives no value, so a failed
// open shows up as a mismatch rather than a crash.
QStringList tablesOn(const QString &path)
{
    QStringList out;
    const QString conn = QStringLiteral("tables");
    {
        // The handle lives only in this block, so it is gone before CloseConnection releases the
        // name.
        auto db = OpenConnection(conn, path, false, nullptr);
        if (db)
            out = TableNames(*db).value_or(QStringList());
    }
    CloseConnection(conn);
    // SQLite adds sqlite_sequence on its own for autoincrement tables; removing it leaves only the
    // program's tables, and sorting makes the comparison independent of storage order.
    out.removeAll(QStringLiteral("sqlite_sequence"));
    out.sort();
    return out;
}

// Applies the change to every field with that exact name; if none matches, the table spec is left
// as it was.
void setField(TableSpec &t, const QString &field, const std::function<void(FieldSpec &)> &change)
{
    for (auto &f : t.fields)
        if (f.name == field)
            change(f);
}

// Enough applicants for a table of several pages, numbered 1 to 500.
const QString FiveHundredApplicants = QStringLiteral(
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<500) "
    "INSERT INTO Abit (RegN, Fam, Name) SELECT i, 'Иванов', 'Иван' FROM n");

} // namespace

// Each slot gets its own files under m_dir, so no test sees another's file; the folder and
// everything in it goes when the object is destroyed.
class TestDbCheck : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counter behind freshPath: the first call gives f1.db, the next f2.db, and so on, so each
    // call names a file not yet used in this run.
    int m_n = 0;
    QString freshPath() { return m_dir.filePath(QStringLiteral("f%1.db").arg(++m_n)); }

    // A file as the program makes it: create mode, then open mode.
    QString currentFile()
    {
        // Create mode makes the base tables and open mode then completes them, as the program does
        // on its first two starts.
        const QString path = freshPath();
        // Absorbs any message so it cannot block the run; a failure is only warned about here and
        // surfaces in the caller's own checks.
        ScriptedMessages quiet;
        if (!DbCheck(path, true) || !DbCheck(path, false))
            qWarning("could not make a current file: %s", qPrintable(quiet.last()));
        return path;
    }

private slots:
    // A connection's tables and columns, read at once and kept, follow every change of the
    // schema, its own or another connection's, and a connection of the same name reopened on
    // another file reads that file's.
    void columnsFollowTheSchema()
    {
        // Marks the autoincrement key with '+', so "ID+ a" means ID is the auto-numbered key and a
        // is a plain column; an unknown table yields an empty string because value_or falls back
        // to an empty vector.
        auto columns = [](QSqlDatabase db, const QString &table) {
            QStringList out;
            for (const ColumnInfo &c : TableColumns(db, table).value_or(std::vector<ColumnInfo>{}))
                out << c.name + (c.autoIncrementKey ? QStringLiteral("+") : QString());
            return out.join(QLatin1Char(' '));
        };
        const QString one = freshPath(), two = freshPath();
        // Both files get a table t with different layouts, so a stale read from the first file
        // would show in the final comparison.
        for (const QString &path : {one, two}) {
            auto db = OpenConnection(QStringLiteral("make"), path, true, nullptr);
            QVERIFY(db);
            QVERIFY(Exec(*db, path == one ? QStringLiteral("CREATE TABLE t (ID integer PRIMARY KEY autoincrement, a TEXT)")
                                          : QStringLiteral("CREATE TABLE t (z TEXT)")));
            // A composite primary key, which must not be reported as an autoincrement key.
            QVERIFY(Exec(*db, QStringLiteral("CREATE TABLE \"Mixed\" (x INTEGER, y INTEGER, PRIMARY KEY (x, y))")));
            db.reset();
            CloseConnection(QStringLiteral("make"));
        }
        auto db = OpenConnection(QStringLiteral("s"), one, false, nullptr);
        QVERIFY(db);
        QCOMPARE(columns(*db, QStringLiteral("t")), QStringLiteral("ID+ a"));
        // The table is asked for in a different case than it was created with, and still found;
        // neither part of the composite key gets a '+'.
        QCOMPARE(columns(*db, QStringLiteral("mIXED")), QStringLiteral("x y"));
        // A table that does not exist gives no columns rather than an error.
        QCOMPARE(columns(*db, QStringLiteral("none")), QString());
        QVERIFY(TableNames(*db).value_or(QStringList()).contains(QStringLiteral("Mixed")));
        // A change made through this same connection must show on the next read of t.
        QVERIFY(Exec(*db, QStringLiteral("ALTER TABLE t ADD COLUMN b TEXT")));
        QCOMPARE(columns(*db, QStringLiteral("T")), QStringLiteral("ID+ a b"));
        {
            // A second connection on the same file changes the schema; the block drops its handle
            // before its name is closed.
            auto other = OpenConnection(QStringLiteral("s2"), one, false, nullptr);
            QVERIFY(other);
            QVERIFY(Exec(*other, QStringLiteral("ALTER TABLE t ADD COLUMN c TEXT")));
            QVERIFY(Exec(*other, QStringLiteral("CREATE TABLE later (q TEXT)")));
        }
        CloseConnection(QStringLiteral("s2"));
        // The first connection sees the other's column and table, so nothing read earlier is kept
        // stale.
        QCOMPARE(columns(*db, QStringLiteral("t")), QStringLiteral("ID+ a b c"));
        QVERIFY(TableNames(*db).value_or(QStringList()).contains(QStringLiteral("later")));
        db.reset();
        CloseConnection(QStringLiteral("s"));
        // The same connection name reopened on the second file must read that file's t, not the
        // first file's.
        db = OpenConnection(QStringLiteral("s"), two, false, nullptr);
        QVERIFY(db);
        QCOMPARE(columns(*db, QStringLiteral("t")), QStringLiteral("z"));
        db.reset();
        CloseConnection(QStringLiteral("s"));
    }

    // Create mode alone makes only the base tables, silently, each with exactly its spec's columns
    // in order.
    void createMakesTheBaseTablesOnly()
    {
        const QString path = freshPath();
        ScriptedMessages msgs;
        QVERIFY(DbCheck(path, true));
        QCOMPARE(msgs.count(), 0);

        QStringList expected;
        for (const auto &t : BaseTables())
            expected << t.name;
        // Guards the spec itself: if the base table count changes, this number must change with
        // it.
        QCOMPARE(expected.size(), 30);
        expected.sort();
        QCOMPARE(tablesOn(path), expected);

        const QString conn = QStringLiteral("inspect");
        {
            auto db = OpenConnection(conn, path, false, nullptr);
            QVERIFY(db);
            for (const auto &t : BaseTables()) {
                auto cols = TableColumns(*db, t.name);
                QVERIFY(cols);
                QStringList got;
                for (const auto &c : *cols)
                    got << c.name;
                QCOMPARE(got, names(t.fields));
                // In every base table the first column is the auto-numbered key and no other
                // column is.
                QVERIFY2(cols->front().autoIncrementKey, qPrintable(t.name));
                for (size_t i = 1; i < cols->size(); ++i)
                    QVERIFY(!(*cols)[i].autoIncrementKey);
            }
        }
        CloseConnection(conn);
    }

    // A file already at the path, even one that is not a database, makes create mode fail with one
    // warning and leaves its bytes untouched.
    void createRefusesAnExistingFileAndLeavesItAlone()
    {
        const QString path = freshPath();
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("the office's own notes");
        f.close();
        const QByteArray before = fileHash(path);

        ScriptedMessages msgs;
        QVERIFY(!DbCheck(path, true));
        QCOMPARE(msgs.count(), 1);
        QVERIFY(msgs.last().startsWith(QStringLiteral("Произошла непредвиденная ошибка при создании файла базы данных: ")));
        QCOMPARE(msgs.shown().first().icon, MsgIcon::Warning);
        QCOMPARE(fileHash(path), before);
    }

    // A path whose folder does not exist gets the same creation error as an existing file.
    void createInAMissingFolderFails()
    {
        ScriptedMessages msgs;
        QVERIFY(!DbCheck(m_dir.filePath(QStringLiteral("no-such-folder/vuz.db")), true));
        QCOMPARE(msgs.count(), 1);
        QVERIFY(msgs.last().startsWith(QStringLiteral("Произошла непредвиденная ошибка при создании файла базы данных: ")));
    }

    // Open mode after create mode adds the later tables and the fixed starting rows, all without a
    // message.
    void openAfterCreateCompletesTheFile()
    {
        const QString path = freshPath();
        ScriptedMessages msgs;
        QVERIFY(DbCheck(path, true));
        QVERIFY(DbCheck(path, false));
        QCOMPARE(msgs.count(), 0);

        QStringList expected;
        for (const auto &t : BaseTables())
            expected << t.name;
        for (const auto &t : LaterTables())
            expected << t.name;
        // Thirty base tables plus the later tables; the total must follow if either list changes.
        QCOMPARE(expected.size(), 35);
        expected.sort();
        QCOMPARE(tablesOn(path), expected);

        // Every table holds exactly its final layout, fields in order.
        for (const QString &table : expected)
            QCOMPARE(columnsOn(path, table), names(FinalLayout(table)));
        // idab comes last in PADEG's eleven columns.
        QCOMPARE(columnsOn(path, QStringLiteral("PADEG")).size(), 11);
        QCOMPARE(columnsOn(path, QStringLiteral("PADEG")).last(), QStringLiteral("idab"));

        // The course table is seeded with five rows, joined here into one string to compare in one
        // step.
        QCOMPARE(valueOn(path, QStringLiteral("SELECT group_concat(CourNaim || '=' || CourSokr, ';') FROM COURCE")).toString(),
                 QStringLiteral("1 курс=1;2 курс=2;3 курс=3;4 курс=4;5 курс=5"));
        QCOMPARE(valueOn(path, QStringLiteral("SELECT COUNT(*) FROM Setting")).toInt(), 1);
        // The single Setting row carries the program version 4.3.0 and no Name, shown as '-' by
        // coalesce.
        QCOMPARE(valueOn(path, QStringLiteral("SELECT appMajor||'.'||appMinor||'.'||appRevision||'|'||coalesce(Name,'-') FROM Setting")).toString(),
                 QStringLiteral("4.3.0|-"));
        // The later tables accept two declension rows of one applicant: the file itself
        // enforces nothing there.
        QVERIFY(execOn(path, {QStringLiteral("INSERT INTO PADEG (idab) VALUES (5)"),
                              QStringLiteral("INSERT INTO PADEG (idab) VALUES (5)")}));
    }

    // Open mode on a complete, current file writes nothing at all; an equal hash shows it did not
    // even stamp the version again.
    void secondOpenChangesNothing()
    {
        const QString path = currentFile();
        const QByteArray before = fileHash(path);
        ScriptedMessages msgs;
        QVERIFY(DbCheck(path, false));
        QCOMPARE(msgs.count(), 0);
        QCOMPARE(fileHash(path), before);
    }

    // Each row's Mutator alters one table of the base spec before the file is built; an empty
    // message means the check must pass silently.
    void structure_data()
    {
        QTest::addColumn<Mutator>("mutate");
        QTest::addColumn<QString>("message"); // empty: the file passes

        // A table stored in another case counts as absent, so table names are matched by exact
        // case, unlike field names in a row below.
        QTest::newRow("table stored in other case")
            << Mutator([](TableSpec &t) { if (t.name == QLatin1String("Fac")) t.name = QStringLiteral("fac"); })
            << "Обнаружены ошибки в структуре файла базы данных! Отсутствует таблица: Fac. Продолжение работы с этим файлом невозможно.";
        QTest::newRow("table missing")
            << Mutator([](TableSpec &t) { if (t.name == QLatin1String("OC")) t.name.clear(); })
            << "Обнаружены ошибки в структуре файла базы данных! Отсутствует таблица: OC. Продолжение работы с этим файлом невозможно.";
        // The same change applied to a field passes, so fields are matched regardless of case.
        QTest::newRow("field stored in other case passes")
            << Mutator([](TableSpec &t) { if (t.name == QLatin1String("Fac")) setField(t, QStringLiteral("Naim"), [](FieldSpec &f) { f.name = QStringLiteral("naim"); }); })
            << "";
        QTest::newRow("field missing")
            << Mutator([](TableSpec &t) {
                   if (t.name == QLatin1String("Abit"))
                       std::erase_if(t.fields, [](const FieldSpec &f) { return f.name == QLatin1String("obr"); });
               })
            << "Обнаружены ошибки в структуре файла базы данных! В таблице: Abit отсутствует поле: obr. Продолжение работы с этим файлом невозможно.";
        // Only the declared size of Naim differs, and the size message is the one expected.
        QTest::newRow("text too long")
            << Mutator([](TableSpec &t) { if (t.name == QLatin1String("Fac")) setField(t, QStringLiteral("Naim"), [](FieldSpec &f) { f.size = 60; }); })
            << "Размер поля Naim таблицы Fac не соответствует формату. Продолжение работы невозможно.";
        // ID stored without auto-numbering is reported through its parameters, not its type or
        // size.
        QTest::newRow("key not auto-numbered")
            << Mutator([](TableSpec &t) { if (t.name == QLatin1String("Fac")) setField(t, QStringLiteral("ID"), [](FieldSpec &f) { f.attributes = AttrFixed; }); })
            << "Параметры поля ID таблицы Fac не соответствуют формату. Продолжение работы невозможно.";
        QTest::newRow("type wrong")
            << Mutator([](TableSpec &t) { if (t.name == QLatin1String("Exam")) setField(t, QStringLiteral("zpoint"), [](FieldSpec &f) { f.type = TypeLong; f.size = 4; }); })
            << "Тип данных поля zpoint таблицы Exam не соответствует формату. Продолжение работы невозможно.";
        // When type and size are both wrong, only the type is reported.
        QTest::newRow("type and size wrong: the type is reported")
            << Mutator([](TableSpec &t) { if (t.name == QLatin1String("Abit")) setField(t, QStringLiteral("Fam"), [](FieldSpec &f) { f.type = TypeMemo; f.size = 0; }); })
            << "Тип данных поля Fam таблицы Abit не соответствует формату. Продолжение работы невозможно.";
        // Sokr is altered first in the lambda, yet Code is the one reported, so the order of
        // reporting follows the table's fields, not the order of the changes.
        QTest::newRow("two fields wrong: the first is reported")
            << Mutator([](TableSpec &t) {
                   if (t.name == QLatin1String("Spec")) {
                       setField(t, QStringLiteral("Sokr"), [](FieldSpec &f) { f.size = 30; });
                       setField(t, QStringLiteral("Code"), [](FieldSpec &f) { f.size = 12; });
                   }
               })
            << "Размер поля Code таблицы Spec не соответствует формату. Продолжение работы невозможно.";
        // An added field in Doc, like the Unrelated table added in structure(), must not fail the
        // check.
        QTest::newRow("extra fields and tables pass")
            << Mutator([](TableSpec &t) { if (t.name == QLatin1String("Doc")) t.fields.push_back({QStringLiteral("Extra"), TypeLong, 4, AttrFixed}); })
            << "";
    }
    // Builds the file from the mutated base spec, adds a table the spec does not know, and runs
    // open mode once.
    void structure()
    {
        QFETCH(Mutator, mutate);
        QFETCH(QString, message);
        const QString path = freshPath();
        QVERIFY(makeBaseFile(path, mutate));
        QVERIFY(execOn(path, {QStringLiteral("CREATE TABLE Unrelated (x INTEGER)")}));
        ScriptedMessages msgs;
        const bool ok = DbCheck(path, false);
        if (message.isEmpty()) {
            // On an unexpected failure the captured message is printed, which names the difference
            // the check found.
            QVERIFY2(ok, qPrintable(msgs.last()));
            QCOMPARE(msgs.count(), 0);
        } else {
            QVERIFY(!ok);
            // Exactly one message, equal to the expected text and shown as a warning; the check
            // stops at the first fault.
            QCOMPARE(msgs.texts(), QStringList{message});
            QCOMPARE(msgs.shown().first().icon, MsgIcon::Warning);
        }
    }

    void missingFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("no file") << "absent.db";
        QTest::newRow("a folder") << "folder.db";
    }
    // A path with no file and a path that is a folder give the same refusal and message.
    void missingFile()
    {
        QFETCH(QString, name);
        // The folder is made for every row; on the second row mkdir just fails because it already
        // exists, which does no harm.
        QDir(m_dir.path()).mkdir(QStringLiteral("folder.db"));
        const QString path = m_dir.filePath(name);
        ScriptedMessages msgs;
        QVERIFY(!DbCheck(path, false));
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("Файл базы данных ") + path + QStringLiteral(" не найден!")});
    }

    // A file another program holds: at start the clerk starts the program again once it is
    // closed; by the command of the running program he opens the file again.
    void fileHeldElsewhereIsRefused_data()
    {
        QTest::addColumn<bool>("byCommand");
        QTest::addColumn<QString>("advice");
        QTest::newRow("at start") << false << "запустите программу \"Абиториум\" заново";
        QTest::newRow("by the command") << true << "откройте её снова";
    }
    // While the program's own working opening holds the file, the check refuses it and advises
    // according to how it was started; after DbClose the same file passes silently.
    void fileHeldElsewhereIsRefused()
    {
        QFETCH(bool, byCommand);
        QFETCH(QString, advice);
        const QString path = currentFile();
        DbError err;
        QVERIFY(DbOpenWorking(path, &err));
        {
            ScriptedMessages msgs;
            // The empty third argument gives no archive folder; only the fourth decides which
            // advice ends the message.
            QVERIFY(!DbCheck(path, false, QString(), byCommand ? DbOpening::ByCommand : DbOpening::AtStart));
            QCOMPARE(msgs.texts(),
                     QStringList{QStringLiteral("Для открытия базы данных: ") + path
                                 + QStringLiteral(" требуется монопольный доступ. Закройте все программы, использующие эту базу "
                                                  "данных, после чего ")
                                 + advice + QLatin1Char('.')});
        }
        DbClose();
        // A fresh capture, so the earlier refusal is not counted in the silent pass that follows.
        ScriptedMessages msgs;
        QVERIFY(DbCheck(path, false));
        QCOMPARE(msgs.count(), 0);
    }

    // A full disk at start-up is said to be one, not taken for a file held elsewhere.
    void fullDiskIsSaid()
    {
        // Runs on a small file system of its own; where one cannot be mounted the test is skipped
        // rather than failed.
        SmallDisk disk(1024);
        if (!disk.ok())
            QSKIP("a small disk of its own needs root (mount)");
        const QString path = disk.filePath(QStringLiteral("vuz.db"));
        {
            ScriptedMessages made;
            // The file is made while there is still room; any messages of that step are absorbed
            // in this block.
            QVERIFY(makeBaseFile(path));
        }
        QVERIFY(disk.fill());
        const QByteArray before = fileHash(path);
        ScriptedMessages msgs;
        // With the disk full the check names the lack of space and leaves the file as it was; once
        // space is freed the same file passes.
        QVERIFY(!DbCheck(path, false));
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("Базу данных ") + path
                                           + QStringLiteral(" не удалось открыть: на диске не хватает места.")});
        QCOMPARE(fileHash(path), before);
        disk.empty();
        QVERIFY(DbCheck(path, false));
    }

    // A file with a damaged page passes the structure but not the check of its pages, and a
    // file whose first page is lost still shows database pages after it: either is refused as
    // damaged, naming the newest dated copy of it in the archive that passes the check itself,
    // and nothing is written into it.
    void damagedFileIsRefused_data()
    {
        // Each row names what the archive folder holds and how the working file is spoilt; every
        // case must be refused with a warning that names the newest sound copy or says there is
        // none.
        QTest::addColumn<QString>("copies"); // none, sound (the newest by name cut short), damaged
        QTest::addColumn<QString>("damage");
        QTest::newRow("copies in the archive") << "sound" << "middle page";
        QTest::newRow("no copy") << "none" << "middle page";
        QTest::newRow("only damaged copies") << "damaged" << "middle page";
        QTest::newRow("header zeroed, copies") << "sound" << "header";
        QTest::newRow("header zeroed, no copy") << "none" << "header";
        // These two damage values are counts of zero bytes written at the start of the file.
        QTest::newRow("first 512 bytes zeroed") << "sound" << "512";
        QTest::newRow("first page zeroed") << "sound" << "4096";
        QTest::newRow("first page junk") << "sound" << "junk";
        QTest::newRow("first page junk, no copy") << "none" << "junk";
        QTest::newRow("empty file, copies") << "sound" << "empty";
        QTest::newRow("empty file, no copy") << "none" << "empty";
        // A text put where the working file should be is no database: said so, naming both.
        QTest::newRow("text file, copies") << "sound" << "text";
        QTest::newRow("text file, no copy") << "none" << "text";
        QTest::newRow("text file, only damaged copies") << "damaged" << "text";
    }
    // Builds a current file with enough rows that Abit spans several pages, prepares the archive
    // folder beside it and then spoils the file.
    void damagedFileIsRefused()
    {
        QFETCH(QString, copies);
        QFETCH(QString, damage);
        const QString path = currentFile();
        QVERIFY(execOn(path, {FiveHundredApplicants}));
        const QString base = QFileInfo(path).completeBaseName();
        // The archive folder is named from the database file's base name, the folder the message
        // is expected to name.
        const QDir archive(m_dir.filePath(QStringLiteral("Архив %1").arg(base)));
        QVERIFY(archive.mkpath(QStringLiteral(".")));
        const QString named = archive.filePath(base + QStringLiteral(" 2026-03-04 09-00-00.db"));
        if (copies != QLatin1String("none")) {
            const QString older = archive.filePath(base + QStringLiteral(" 2026-01-02 10-00-00.db"));
            // This copy sorts newest by name but is cut to half its size below, so it must fail
            // the check and lose to the copy called named.
            const QString cut = archive.filePath(base + QStringLiteral(" 2026-04-01 08-00-00.db"));
            for (const QString &copy : {named, older, cut})
                QVERIFY(QFile::copy(path, copy));
            // The newest by name was cut short on its way to the archive.
            QFile c(cut);
            QVERIFY(c.open(QIODevice::ReadWrite) && c.resize(c.size() / 2));
            // With damaged copies, named gets a spoilt Abit page and the older one is emptied, so
            // no dated copy in the folder can pass.
            if (copies == QLatin1String("damaged")) {
                QVERIFY(DamageTablePage(named, QStringLiteral("Abit")));
                QFile o(older);
                QVERIFY(o.open(QIODevice::WriteOnly)); // emptied
            }
            // A copy of another database and a half-written part file must both be ignored; the
            // expected message never names them.
            for (const QString &name : {QStringLiteral("другой 2027-01-01 00-00-00.db"), base + QStringLiteral(" 2026-05-01 00-00-00.db.part-0a1b2c3d")}) {
                QFile f(archive.filePath(name));
                QVERIFY(f.open(QIODevice::WriteOnly));
            }
        }
        // A middle page of Abit is spoilt while the file's structure still reads.
        if (damage == QLatin1String("middle page")) {
            QVERIFY(DamageTablePage(path, QStringLiteral("Abit")));
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            if (damage == QLatin1String("empty")) {
                // An empty file is refused as damaged, not as a file that is absent.
                QVERIFY(f.resize(0));
            } else if (damage == QLatin1String("text")) {
                // Rows of plain text replace the database entirely, which the check must call no
                // database at all.
                QVERIFY(f.resize(0));
                QByteArray text;
                for (int i = 1; i <= 200; ++i)
                    text += QStringLiteral("%1;Иванов;Иван;Иванович;2008-05-01\n").arg(i).toUtf8();
                QCOMPARE(f.write(text), qint64(text.size()));
            } else if (damage == QLatin1String("junk")) {
                // A page of deterministic pseudo-random bytes from a simple shift-and-xor
                // generator, so every run writes the same junk.
                QByteArray junk(4096, '\0');
                quint32 x = 2463534242u;
                for (char &c : junk) {
                    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
                    c = char(x);
                }
                QCOMPARE(f.write(junk), qint64(junk.size()));
            } else {
                // "header" writes 100 zero bytes over the SQLite file header; the numeric rows
                // write as many zero bytes as their value.
                const int bytes = damage == QLatin1String("header") ? 100 : damage.toInt();
                QCOMPARE(f.write(QByteArray(bytes, '\0')), qint64(bytes));
            }
        }
        // Taken after the damage, so an equal hash afterwards shows the check wrote nothing into
        // the refused file.
        const QByteArray before = fileHash(path);
        ScriptedMessages msgs;
        // The archive folder is passed explicitly, so the message is built from its copies.
        QVERIFY(!DbCheck(path, false, archive.path()));
        // A text file gets its own opening and its own replacement advice, and in the all-damaged
        // case it loses the word that says the copies are damaged too.
        const bool text = damage == QLatin1String("text");
        const QString start = QStringLiteral("Файл базы данных ") + path
                              + (text ? QStringLiteral(" не является базой данных!") : QStringLiteral(" повреждён!"))
                              + QStringLiteral(" Продолжение работы с этим файлом невозможно. ");
        QString tail;
        // The sound case names the copy called named and the date and time from its name, in
        // day.month.year form, as the point after which work will be lost.
        if (copies == QLatin1String("sound"))
            tail = QStringLiteral("Последняя архивная копия базы данных: «%1». %2 и запустите программу \"Абиториум\" заново; "
                                  "всё, что внесено в базу данных после 04.03.2026 09:00, при этом будет потеряно.")
                       .arg(named, text ? QStringLiteral("Поставьте эту копию на место этого файла")
                                        : QStringLiteral("Замените поврежденный файл этой копией"));
        else if (copies == QLatin1String("damaged"))
            tail = QStringLiteral("Ни одна из архивных копий этой базы данных в папке «%1» не прошла проверку: они %2"
                                  "повреждены.")
                       .arg(archive.path(), text ? QString() : QStringLiteral("тоже "));
        else
            tail = QStringLiteral("В папке «%1» нет архивных копий этой базы данных.").arg(archive.path());
        QCOMPARE(msgs.texts(), QStringList{start + tail});
        QCOMPARE(msgs.shown().first().icon, MsgIcon::Warning);
        QCOMPARE(fileHash(path), before);
    }

    // A leaf of an index of each kind damaged over sound rows (one bit of applicant 372's
    // entry: every page reads, the page check passes, and statements that find rows through the
    // index miss his): the start compares every index with its table, builds the damaged one
    // anew with a word, and opens the file with nothing lost; every row is found again.
    void damagedIndexIsBuiltAnew_data()
    {
        QTest::addColumn<QString>("index");
        QTest::addColumn<QByteArray>("needle");
        QTest::addColumn<QString>("found"); // a statement that finds applicant 372's row through the index
        QTest::addColumn<QStringList>("more"); // what the file holds besides
        QTest::newRow("a column's index") << "ix_SdDoc_idAb" << QByteArray::fromHex("01740174")
                                          << "SELECT count(*) FROM SdDoc INDEXED BY ix_SdDoc_idAb WHERE idAb = 372" << QStringList();
        // 372 read as 373 in the entry of row 372: the entries still lie in order.
        QTest::newRow("a column's index, in order") << "ix_SdDoc_idAb" << QByteArray::fromHex("740174")
                                                    << "SELECT count(*) FROM SdDoc INDEXED BY ix_SdDoc_idAb WHERE idAb = 372"
                                                    << QStringList();
        // Rows written before the column was added hold no value for it.
        QTest::newRow("an index of a column added later")
            << "ix_SdDoc_added" << QByteArray::fromHex("740174")
            << "SELECT count(*) FROM SdDoc INDEXED BY ix_SdDoc_added WHERE added = 372"
            << QStringList{QStringLiteral("ALTER TABLE SdDoc ADD COLUMN added INTEGER DEFAULT 0"),
                           QStringLiteral("UPDATE SdDoc SET added = idAb WHERE idAb BETWEEN 300 AND 400"),
                           QStringLiteral("CREATE INDEX ix_SdDoc_added ON SdDoc (added)")};
        // An index over an expression of RegN rather than a plain column.
        QTest::newRow("an index of expressions") << "ix_Abit_RegNKey" << QByteArray::fromHex("0174")
                                                 << "SELECT count(*) FROM Abit INDEXED BY ix_Abit_RegNKey WHERE CAST(trim(RegN) AS INTEGER) = 372"
                                                 << QStringList();
        // A partial index holding only rows whose Zach is not 0; rows 300 to 400 get Zach = 1, so
        // applicant 372 is in it.
        QTest::newRow("a partial index") << "ix_Abit_marked" << QByteArray::fromHex("0174")
                                         << "SELECT count(*) FROM Abit INDEXED BY ix_Abit_marked WHERE Zach IS NOT 0 AND ID = 372"
                                         << QStringList();
    }
    // DbCreate must spot the damaged index, rebuild it with one information message and lose no
    // row, and the next start must be silent.
    void damagedIndexIsBuiltAnew()
    {
        QFETCH(QString, index);
        QFETCH(QByteArray, needle);
        QFETCH(QString, found);
        QFETCH(QStringList, more);
        const QString path = freshPath();
        {
            ScriptedMessages quiet;
            QVERIFY(DbCreate(path));
            DbClose();
        }
        // Five hundred applicants, rows 300 to 400 marked, and one SdDoc row per applicant with
        // the same ID, so applicant 372 appears in each index under test.
        QVERIFY(execOn(path, {FiveHundredApplicants, QStringLiteral("UPDATE Abit SET Zach = 1 WHERE ID BETWEEN 300 AND 400"),
                              QStringLiteral("INSERT INTO SdDoc (ID, idAb, idDoc) SELECT ID, ID, 2 FROM Abit")}));
        QVERIFY(execOn(path, more));
        // Counts read with NOT INDEXED scan the tables themselves, so the damaged index cannot
        // change them and they show whether any row was lost.
        const auto rows = [&] {
            return valueOn(path, QStringLiteral("SELECT (SELECT count(*) FROM Abit NOT INDEXED) || '/' || "
                                                "(SELECT count(*) FROM SdDoc NOT INDEXED) || '/' || "
                                                "(SELECT sum(Zach) FROM Abit NOT INDEXED)"))
                .toString();
        };
        const QString before = rows();
        // Before the damage the statement finds his row once.
        QCOMPARE(valueOn(path, found).toInt(), 1);
        QVERIFY(FlipIndexLeafByte(path, index, needle));
        // The page-level check passes while the full check finds the index out of step with its
        // table, the case the start must catch beyond page checks.
        QCOMPARE(valueOn(path, QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
        QVERIFY(valueOn(path, QStringLiteral("PRAGMA integrity_check")).toString() != QLatin1String("ok"));
        if (!index.contains(QLatin1String("RegN"))) // an index of expressions is searched with the row read too
            QCOMPARE(valueOn(path, found).toInt(), 0); // the row is hidden from the index's statements

        ScriptedMessages msgs;
        // Run with an archive folder, yet the message offers no archive copy: the index is rebuilt
        // from the table's rows instead.
        QVERIFY(DbCreate(path, m_dir.filePath(QStringLiteral("Архив"))));
        DbClose();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("В файле базы данных %1 был повреждён служебный указатель (индекс "
                                                          "%2), по которому программа находит строки таблицы; сами строки "
                                                          "целы. Указатель построен заново по строкам таблицы, данные не "
                                                          "потеряны.")
                                               .arg(path, index)});
        QCOMPARE(msgs.shown().first().icon, MsgIcon::Information);
        QCOMPARE(valueOn(path, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        // The same counts and the same sum as before the damage, so nothing was lost in the
        // rebuild.
        QCOMPARE(rows(), before);
        QCOMPARE(valueOn(path, found).toInt(), 1);
        // The next start has nothing to say.
        msgs.clear();
        // A second start finds nothing more to do, so the rebuilt index was written into the file.
        QVERIFY(DbCreate(path));
        DbClose();
        QCOMPARE(msgs.count(), 0);
    }

    // Entries of an index that lie out of order (two cells of a leaf swapped): every entry is
    // there, but a search through the index misses rows; found and built anew as well.
    void indexOutOfOrderIsBuiltAnew()
    {
        // The same rebuild for an index whose entries are all present but out of order.
        const QString path = freshPath();
        {
            ScriptedMessages quiet;
            QVERIFY(DbCreate(path));
            DbClose();
        }
        QVERIFY(execOn(path, {FiveHundredApplicants, QStringLiteral("INSERT INTO SdDoc (ID, idAb, idDoc) SELECT ID, ID, 2 FROM Abit")}));
        // Swapping two leaf cells keeps every entry but breaks their order, which the page-level
        // check does not see.
        QVERIFY(SwapIndexLeafCells(path, QStringLiteral("ix_SdDoc_idAb")));
        QCOMPARE(valueOn(path, QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
        QVERIFY(valueOn(path, QStringLiteral("PRAGMA integrity_check")).toString() != QLatin1String("ok"));
        ScriptedMessages msgs;
        QVERIFY(DbCreate(path));
        DbClose();
        // One message naming the index, and afterwards the full check passes.
        QCOMPARE(msgs.count(), 1);
        QVERIFY2(msgs.last().contains(QStringLiteral("(индекс ix_SdDoc_idAb)")), qPrintable(msgs.last()));
        QCOMPARE(valueOn(path, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }

    // Damage met while the file is in use (a page spoilt under the running program) is said
    // naming the newest sound archive copy, and the file takes no more writes.
    void damageMetInUseNamesTheArchiveCopy()
    {
        // Damage found while the program holds the file open is told through DbReason, naming the
        // archive copy, and the file is then closed to writes.
        const QString path = currentFile();
        QVERIFY(execOn(path, {FiveHundredApplicants}));
        const QDir archive(m_dir.filePath(QStringLiteral("Архив в работе")));
        QVERIFY(archive.mkpath(QStringLiteral(".")));
        const QString copy = archive.filePath(QFileInfo(path).completeBaseName() + QStringLiteral(" 2026-03-04 09-00-00.db"));
        // The copy is made while the file is sound and before the program opens it.
        QVERIFY(QFile::copy(path, copy));
        ScriptedMessages msgs;
        QVERIFY(DbCreate(path, archive.path()));
        {
            // The applicants' first page spoilt on the disk, the file held by the program.
            QSqlQuery at(Db());
            // SQLite numbers pages from 1, so Abit's root page lies at (root - 1) * pageSize bytes
            // into the file; with a root of 2 and pages of 4096 bytes the write starts at byte
            // 4096.
            QVERIFY(at.exec(QStringLiteral("SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_schema "
                                           "WHERE name='Abit'"))
                    && at.next());
            const qint64 root = at.value(0).toLongLong(), pageSize = at.value(1).toLongLong();
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite) && f.seek((root - 1) * pageSize));
            QCOMPARE(f.write(QByteArray(int(pageSize), '\x5a')), pageSize);
        }
        QSqlQuery q(Db());
        // The full scan reaches the spoilt page and fails instead of returning counts.
        const bool read = q.exec(QStringLiteral("SELECT count(*), sum(length(Fam)) FROM Abit NOT INDEXED")) && q.next();
        QVERIFY(!read);
        const DbError met = ErrorOf(q);
        // The failure is classed as damage, and the reason names the file, the copy and the time
        // from the copy's name.
        QVERIFY(DbFailureIsDamage(met));
        QCOMPARE(DbReason(Db(), met),
                 QStringLiteral("файл «%1» повреждён; последняя исправная архивная копия базы данных: «%2» — замените "
                                "повреждённый файл этой копией и запустите программу заново (всё, что внесено в базу "
                                "данных после 04.03.2026 09:00, при этом будет потеряно)")
                     .arg(path, copy));
        // From here the failure is remembered for this opening.
        QVERIFY(DbFoundDamaged());
        // No write is taken from then on, and each refusal says the same.
        DbTransaction tx;
        // A transaction is not even begun and carries the same damage error.
        QVERIFY(!tx.isActive());
        QVERIFY(DbFailureIsDamage(tx.error()));
        DbError refused;
        QVERIFY(!Exec(Db(), QStringLiteral("INSERT INTO Fac (Naim) VALUES ('После повреждения')"), {}, &refused));
        // A plain write is refused too, and its reason again names the archive copy.
        QVERIFY2(DbReason(Db(), refused).contains(copy), qPrintable(DbReason(Db(), refused)));
        DbClose();
        // Nothing goes through the message boxes; the damage is only told through the reasons
        // above.
        QCOMPARE(msgs.texts(), QStringList());
    }

    // A page of plain characters with no archive folder given gets the short refusal, with no
    // sentence about archive copies.
    void notADatabase()
    {
        const QString path = freshPath();
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        f.close();
        ScriptedMessages msgs;
        QVERIFY(!DbCheck(path, false));
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("Файл базы данных ") + path
                                           + QStringLiteral(" не является базой данных! Продолжение работы с этим файлом "
                                                            "невозможно.")});
    }

    // Each row stores a version in Setting and says whether the check must call it newer and what
    // the row must read afterwards; a version not newer is stamped with 4.3.0, a newer one is left
    // as stored.
    void version_data()
    {
        QTest::addColumn<QString>("stored");   // appMajor, appMinor, appRevision as SQL values
        QTest::addColumn<bool>("newer");
        QTest::addColumn<QString>("after");

        QTest::newRow("equal") << "4,3,0" << false << "4.3.0";
        QTest::newRow("older") << "4,2,999" << false << "4.3.0";
        QTest::newRow("much older") << "3,7,10" << false << "4.3.0";
        QTest::newRow("newer revision") << "4,3,1" << true << "4.3.1";
        QTest::newRow("newer major") << "5,0,0" << true << "5.0.0";
        // A NULL minor counts as 0, so 4,NULL,5 compares as 4.0.5, below 4.3.0, and is stamped up
        // to 4.3.0.
        QTest::newRow("empty minor counts as 0") << "4,NULL,5" << false << "4.3.0";
        // Here 5,NULL,0 compares as 5.0.0, above 4.3.0, so it is left alone and reads back as
        // 5.-.0 through coalesce.
        QTest::newRow("empty minor, newer major") << "5,NULL,0" << true << "5.-.0";
    }
    void version()
    {
        QFETCH(QString, stored);
        QFETCH(bool, newer);
        QFETCH(QString, after);
        const QString path = currentFile();
        const QStringList v = stored.split(QLatin1Char(','));
        // The row's three values go into the statement as SQL text, so NULL arrives as a real
        // NULL.
        QVERIFY(execOn(path, {QStringLiteral("UPDATE Setting SET appMajor=%1, appMinor=%2, appRevision=%3").arg(v[0], v[1], v[2])}));
        ScriptedMessages msgs;
        QVERIFY(DbCheck(path, false));
        // Only a newer version brings a message, shown as information, and the check still
        // succeeds.
        if (newer) {
            QCOMPARE(msgs.texts(), QStringList{QStringLiteral("Версия базы данных новее, чем версия программы. Для работы с этой базой "
                                                              "рекомендуется обновить программу.")});
            QCOMPARE(msgs.shown().first().icon, MsgIcon::Information);
        } else {
            QCOMPARE(msgs.count(), 0);
        }
        QCOMPARE(valueOn(path, QStringLiteral("SELECT coalesce(appMajor,'-')||'.'||coalesce(appMinor,'-')||'.'||coalesce(appRevision,'-') FROM Setting")).toString(),
                 after);
    }

    // With no Setting row, open mode inserts exactly one, stamped with the current version.
    void versionStampOnAFileWithoutSettingRows()
    {
        const QString path = currentFile();
        QVERIFY(execOn(path, {QStringLiteral("DELETE FROM Setting")}));
        ScriptedMessages msgs;
        QVERIFY(DbCheck(path, false));
        QCOMPARE(msgs.count(), 0);
        // The count, then the three version parts joined with no separator: one row with 4, 3 and
        // 0 reads "1:430".
        QCOMPARE(valueOn(path, QStringLiteral("SELECT COUNT(*)||':'||appMajor||appMinor||appRevision FROM Setting")).toString(),
                 QStringLiteral("1:430"));
    }
};

// Runs the tests without a GUI application; the moc include below is needed because the Q_OBJECT
// class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestDbCheck)
#include "tst_dbcheck.moc"
