// The import's reading of a sheet and its rules, without the window.

#include "common/sexnames.h"
#include "common/testdb.h"
#include "db/database.h"
#include "exchange/importdefs.h"
#include "exchange/importread.h"
#include "exchange/importrows.h"
#include "platform/minimalxlsx.h"
#include "platform/workbook.h"
#include "base/sprkinds.h"

#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <optional>

#include <sqlite3.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using Cells = QHash<QString, QString>;

namespace {

// A sheet from rows of texts; "" leaves a cell empty.
void fill(Worksheet &ws, const QList<QStringList> &rows)
{
    // Worksheet cells are addressed from 1, so the list's row r and column c land in cell (r + 1,
    // c + 1). An empty text is skipped rather than written, so that cell stays unset. For example,
    // {{"Фамилия", "Имя"}} fills only cells (1, 1) and (1, 2).
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].isEmpty())
                ws.SetText(r + 1, c + 1, rows[r][c]);
}

// Lays the cells out in the order of def.columns, looking each one up by its caption. A caption
// missing from byCaption gives an empty QString, so a test names only the columns it cares about.
// sheetRow defaults to 2, the first row under a header in row 1.
ImportRow row(const ImportKindDef &def, const QHash<QString, QString> &byCaption, int sheetRow = 2)
{
    ImportRow r;
    r.sheetRow = sheetRow;
    for (const ImportColumn &c : def.columns)
        r.cells << byCaption.value(c.caption);
    return r;
}

// Cells for an applicant row with a fixed first name and patronymic, "Анна Петровна". Several
// tests rely on that pair to make the name tell a woman; for example, a blank or unread "Пол" is
// then stored as "1".
QHash<QString, QString> applicant(const QString &regN, const QString &exList, const QString &fam)
{
    return {{"Регистрационный номер", regN}, {"№ экз.листа", exList}, {"Фамилия", fam},
            {"Имя", "Анна"}, {"Отчество", "Петровна"}};
}

// Runs sql on Db() and returns the first column of every result row as text. A statement that
// fails to run gives an empty list, so the comparison that follows fails instead of reading
// garbage.
QStringList column(const QString &sql)
{
    QStringList out;
    QSqlQuery q(Db());
    if (q.exec(sql))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

// First value of column() as an integer. An empty result gives value(0) == QString(), and that
// converts to 0.
qint64 scalar(const QString &sql)
{
    return column(sql).value(0).toLongLong();
}

// A one-sheet package whose sheet part is exactly sheetXml, written by python's zipfile.
bool writePackage(const QString &path, const QByteArray &sheetXml)
{
    // The five parts of a minimal workbook package, each paired with its entry path inside the
    // zip. The fixed parts come from minimalxlsx.h; only the sheet part varies.
    const QList<QPair<QString, QByteArray>> files{{"[Content_Types].xml", ContentTypes}, {"_rels/.rels", RootRels},
                                                  {"xl/workbook.xml", WorkbookXml}, {"xl/_rels/workbook.xml.rels", WorkbookRels},
                                                  {"xl/worksheets/sheet1.xml", sheetXml}};
    // Each part's bytes are written to a file named by its index in this temporary directory. They
    // must stay there until the script has read them; the directory is removed when the function
    // returns.
    QTemporaryDir parts;
    // The script takes the package path first, then pairs of entry name and file holding that
    // entry's bytes.
    QStringList args{ZIPPARTS_SCRIPT, path};
    for (int i = 0; i < files.size(); ++i) {
        QFile f(parts.filePath(QString::number(i)));
        // A part that cannot be opened or fully written ends the function with false before the
        // script is run.
        if (!f.open(QIODevice::WriteOnly) || f.write(files[i].second) != files[i].second.size())
            return false;
        args << files[i].first << f.fileName();
    }
    // Success needs both things: the process finishes within 60 seconds and its exit code is 0.
    // Otherwise the caller's QVERIFY fails.
    QProcess py;
    py.start("/usr/bin/python3", args);
    return py.waitForFinished(60000) && py.exitCode() == 0;
}

} // namespace

// Qt Test calls init() before, and cleanup() after, every test function and every data row. Each
// case therefore runs against a new TestDb, and the m_db->dir() and m_db->path() it gives. Helpers
// that query Db() must run inside a slot, after init() has opened it.
class TestImport : public QObject
{
    Q_OBJECT

    std::optional<TestDb> m_db;
    // Looked up once, when the test object is constructed. Every test that reads applicant rows
    // dereferences it without a null check, so the kind must stay registered.
    const ImportKindDef *abit = ImportKindFor(KindAbitList);

    // Field infos for the def's columns, read from the currently open file. Entry i describes
    // def.columns[i], which is how the tests index them side by side.
    std::vector<ImportFieldInfo> fields(const ImportKindDef *def) { return ImportFieldInfos(Db(), *def); }

private slots:
    // emplace() builds the new TestDb in place, destroying any left over. Checking ok() makes a
    // failed setup fail the test instead of running it against no file.
    void init() { QVERIFY(m_db.emplace().ok()); }
    void cleanup() { m_db.reset(); }

    // The first loop's 17 numbers match the reported kind count. QVERIFY2 prints the number of any
    // kind that fails to resolve.
    void kindsAndFields()
    {
        QCOMPARE(int(ImportKinds().size()), 17);
        for (int k : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 22, 29, 30})
            QVERIFY2(ImportKindFor(k), qPrintable(QString::number(k)));
        for (int k : {13, 15, 19, 21, 26, 28, 38})
            QVERIFY(k == 21 ? ImportKindFor(k) != nullptr : ImportKindFor(k) == nullptr);
        QCOMPARE(abit->table, QStringLiteral("Abit"));
        QCOMPARE(int(abit->columns.size()), 24);
        // Indices follow abit's column order: 0 is the registration number, 4 the surname, 7 "Пол"
        // and 23 the note, as the other tests use them.
        const auto f = fields(abit);
        QCOMPARE(f[0].size, 20);      // RegN text(20)
        QCOMPARE(f[4].size, 100);     // Fam
        QVERIFY(f[1].isDate());       // dReg
        QVERIFY(f[16].isNumber());    // SrBall
        QVERIFY(f[7].isBoolean());    // pol
        QCOMPARE(f[9].size, 0);       // mBirth memo
        // Every kind's fields exist in a fresh working file.
        for (const ImportKindDef &def : ImportKinds())
            for (const ImportFieldInfo &i : fields(&def))
                QVERIFY2(i.type != 0, qPrintable(def.table));
    }

    // Builds one row for every kind and appends it. The row must go in with no bad cells, so each
    // reference value in names has to exist in the file. The first three inserts add the faculty,
    // course and direction; the other references are looked up as a fresh file holds them.
    void everyKindAppends()
    {
        QVERIFY(TestSql::run("INSERT INTO Fac (Naim) VALUES ('Физический')"));
        QVERIFY(TestSql::run("INSERT INTO COURCE (CourNaim) VALUES ('1 курс')"));
        QVERIFY(TestSql::run("INSERT INTO Spec (Naim, idCource, idFac) VALUES ('Физика', 1, 1)"));
        const QHash<QString, QString> names{{"Priv", "Нет льгот"}, {"BZ", "Среднее профессиональное образование"},
                                            {"ZachGr", "Зачисление на конкурсной основе"}, {"Fac", "Физический"},
                                            {"COURCE", "1 курс"}, {"Spec", "Физика"}};
        for (const ImportKindDef &def : ImportKinds()) {
            const auto f = fields(&def);
            ImportRow r;
            // Reference columns are tested first, so a reference is always given a lookup name
            // even where the field behind it is a number. Other cells take a value their field
            // type accepts. A plain text column gets a text unique to its kind and column: kind 2,
            // column 3 gives "Н2-3".
            for (std::size_t i = 0; i < def.columns.size(); ++i) {
                const ImportColumn &c = def.columns[i];
                if (c.isReference())
                    r.cells << names.value(c.lookupTable);
                else if (f[i].isNumber())
                    r.cells << "40";
                else if (f[i].isDate())
                    r.cells << "01.02.2003";
                else if (f[i].isBoolean())
                    r.cells << "Ж";
                else
                    r.cells << QStringLiteral("Н%1-%2").arg(def.kind).arg(i);
            }
            // The table is counted before and after, so the test also holds for tables a fresh
            // file already fills. Exactly one new row must appear.
            const qint64 before = scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(def.table));
            const ImportResult res = ImportAppend(Db(), def, f, {r});
            QVERIFY2(res.count == 1 && res.badCells == 0, qPrintable(def.table));
            QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(def.table)), before + 1);
        }
    }

    void headerSearch_data()
    {
        // Cases where a sheet's layout decides which row is taken as the header and which rows are
        // listed under it.
        QTest::addColumn<QList<QStringList>>("sheet");
        QTest::addColumn<int>("headerRow");
        // firstRow is compared with cells 4, 5 and 23 of the first listed row. An empty list skips
        // that comparison.
        QTest::addColumn<QStringList>("firstRow"); // Фамилия, Имя, Примечание of the first list row
        QTest::addColumn<int>("rows");
        QTest::newRow("row 1") << QList<QStringList>{{"Фамилия", "Имя"}, {"Иванов", "Иван"}}
                               << 1 << QStringList{"Иванов", "Иван", ""} << 1;
        // The header is searched below the top. A title and an empty row come before it, and the
        // columns are matched by caption, not position, so "Имя" first still fills the name
        // column.
        QTest::newRow("lower row") << QList<QStringList>{{"Список абитуриентов"}, {}, {"Имя", "Фамилия"}, {"Пётр", "Петров"}}
                                   << 3 << QStringList{"Петров", "Пётр", ""} << 1;
        // Blanks around a caption are ignored. A caption in other letter case, or with a colon
        // after it, matches nothing, so the name column stays empty.
        QTest::newRow("padded caption") << QList<QStringList>{{"  Фамилия  ", "фамилия", "Имя:"}, {"А", "Б", "В"}}
                                        << 1 << QStringList{"А", "", ""} << 1;
        // A title that equals a column caption makes row 1 the header. The real header row is then
        // read as data, putting "Фамилия" into the note column, and two rows are listed.
        QTest::newRow("title equals a caption") << QList<QStringList>{{"Примечание"}, {"Фамилия", "Имя"}, {"Иванов", "Иван"}}
                                                << 1 << QStringList{"", "", "Фамилия"} << 2;
        QTest::newRow("no caption") << QList<QStringList>{{"a", "b"}, {"c", "d"}}
                                    << 0 << QStringList{} << 0; // no column found: nothing to list
        // Of two columns with the same caption the rightmost one is read.
        QTest::newRow("caption twice: the right one") << QList<QStringList>{{"Фамилия", "Имя", "Фамилия"}, {"Левый", "И", "Правый"}}
                                                      << 1 << QStringList{"Правый", "И", ""} << 1;
        // Data cells are not trimmed when read; trimming happens later, in conversion.
        QTest::newRow("blanks kept in data") << QList<QStringList>{{"Фамилия"}, {"  12  "}}
                                             << 1 << QStringList{"  12  ", "", ""} << 1;
        QTest::newRow("header only") << QList<QStringList>{{"Фамилия"}} << 1 << QStringList{} << 0;
        // An empty row between data rows is skipped, not taken as the end of the list.
        QTest::newRow("empty rows inside") << QList<QStringList>{{"Фамилия"}, {"А"}, {}, {"Б"}}
                                           << 1 << QStringList{"А", "", ""} << 2;
        // A row of only blanks, or one whose only value is in a column the import does not read,
        // is not listed.
        QTest::newRow("rows of blanks or other columns") << QList<QStringList>{{"Фамилия"}, {"А"}, {"   "}, {"", "мусор"}}
                                                         << 1 << QStringList{"А", "", ""} << 1;
    }
    // Puts the case's rows on a blank sheet and reads it as applicant rows. The first listed row
    // is expected directly under the header, at header row + 1, in every case that lists any.
    void headerSearch()
    {
        QFETCH(QList<QStringList>, sheet);
        QFETCH(int, headerRow);
        QFETCH(QStringList, firstRow);
        QFETCH(int, rows);
        Workbook book;
        book.AddBlank();
        fill(book.ActiveSheet(), sheet);
        ImportSheet out;
        WorkbookError error;
        QVERIFY(ImportReadSheet(book.ActiveSheet(), *abit, fields(abit), &out, &error));
        QCOMPARE(out.headerRow, headerRow);
        QCOMPARE(int(out.rows.size()), rows);
        if (!firstRow.isEmpty()) {
            const QStringList c = out.rows[0].cells;
            // Surname, first name and note, the columns the data table's firstRow refers to.
            QCOMPARE((QStringList{c[4], c[5], c[23]}), firstRow);
            QCOMPARE(out.rows[0].sheetRow, headerRow + 1);
        }
    }

    // A stray cell far down in a column the import does not read adds no rows, and the
    // sheet is read in about the time its few cells take.
    void strayCellFarDownListsNothing()
    {
        // Besides the header and one data row, a single cell is set in the sheet's last row, in
        // column 3. The applicant header here names only columns 1 and 2, so column 3 is not read.
        Workbook book;
        book.AddBlank();
        fill(book.ActiveSheet(), {{"Фамилия", "Имя"}, {"Иванов", "Иван"}});
        book.ActiveSheet().SetText(CellRange::MaxRows, 3, "x");
        ImportSheet out;
        QVERIFY(ImportReadSheet(book.ActiveSheet(), *abit, fields(abit), &out, nullptr));
        QCOMPARE(int(out.rows.size()), 1);
        QCOMPARE(out.rows[0].sheetRow, 2);
        // The stray row must produce no note containing "пуст" about an empty row.
        QCOMPARE(ImportSheetNotes(*abit, out).contains("пуст"), false);
    }

    // A saved sheet whose last row and column hold a stray value and a stray format is read
    // and listed by the rows that hold data, not refused for the area those cells span.
    void strayCellsAtTheSheetsEnd()
    {
        // The book is built and saved inside its own block, so it is destroyed before the file is
        // read back.
        const QString path = m_db->dir() + "/stray.xlsx";
        {
            Workbook book;
            book.AddBlank();
            fill(book.ActiveSheet(), {{"Фамилия", "Имя"}, {"Иванов", "Иван"}, {"Петрова", "Анна"}});
            // A value in the very last cell and a bold format at the start of the last row.
            // Together they stretch the saved sheet's used area over the whole grid.
            book.ActiveSheet().SetText(CellRange::MaxRows, CellRange::MaxColumns, "x");
            book.ActiveSheet().SetBold(CellRange(CellRange::MaxRows, 1));
            QVERIFY(book.SaveAs(path));
        }
        ImportSheet out;
        WorkbookError error;
        // Only the two data rows are listed. The second keeps its sheet row 3 and has "Анна" in
        // the name column.
        QVERIFY2(ImportReadWorkbook(path, *abit, fields(abit), &out, &error), qPrintable(error.description));
        QCOMPARE(int(out.rows.size()), 2);
        QCOMPARE(out.rows[1].sheetRow, 3);
        QCOMPARE(out.rows[1].cells[5], QStringLiteral("Анна"));

        // A sheet with more cells than a reading holds is refused as it is read, saying why.
        const WorkbookLimits saved = Workbook::Limits();
        WorkbookLimits small = saved;
        // Five cells is fewer than the header, the data and the stray cells hold, so the reading
        // has to be refused.
        small.maxCells = 5;
        Workbook::SetLimits(small);
        const bool read = ImportReadWorkbook(path, *abit, fields(abit), &out, &error);
        Workbook::SetLimits(saved);
        QVERIFY(!read);
        QVERIFY2(error.description.contains(QStringLiteral("слишком велик для чтения")),
                 qPrintable(error.description));
    }

    // Control characters in a cell (an escaped NUL of the file format) never reach a row: a
    // surname of nothing but them is empty, and the row is refused.
    void controlCharactersDropped()
    {
        const QString path = m_db->dir() + "/nul.xlsx";
        // Raw sheet XML with inline strings. A2 holds only an escaped NUL, and B2 has an escaped
        // BEL and ESC around and inside "Анна". The escapes reach the reader exactly as the file
        // format carries them.
        const QByteArray sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                                 "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Фамилия</t></is></c>"
                                 "<c r=\"B1\" t=\"inlineStr\"><is><t>Имя</t></is></c></row>"
                                 "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>_x0000_</t></is></c>"
                                 "<c r=\"B2\" t=\"inlineStr\"><is><t>Ан_x0007_на_x001B_</t></is></c></row></sheetData></worksheet>";
        QVERIFY(writePackage(path, sheet));
        ImportSheet out;
        WorkbookError error;
        QVERIFY(ImportReadWorkbook(path, *abit, fields(abit), &out, &error));
        QCOMPARE(int(out.rows.size()), 1);
        QCOMPARE(out.rows[0].cells[4], QString());
        QCOMPARE(out.rows[0].cells[5], QStringLiteral("Анна"));
        // The surname is a required field and is now empty, so the check keeps no row.
        QCOMPARE(ImportCheck(Db(), *abit, fields(abit), out.rows).count, 0);
    }

    // A text holding a NUL reads whole from an .xls as from its .xlsx twin (the .xls table
    // of strings going on in CONTINUE records), its control characters dropped alike.
    void textWithANulReadsWhole_data()
    {
        // The .xlsx case leaves the path empty. It is written at run time into the test's own
        // directory, which only exists once init() has run.
        QTest::addColumn<QString>("file");
        QTest::newRow(".xls") << QStringLiteral(FIXTURES_DIR "/nul.xls");
        QTest::newRow(".xlsx") << QString();
    }
    void textWithANulReadsWhole()
    {
        QFETCH(QString, file);
        if (file.isEmpty()) {
            file = m_db->dir() + "/nul.xlsx";
            // The same texts as the .xls fixture: a NUL inside the surname and one before the
            // first name.
            QVERIFY(writePackage(file, "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                                       "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Фамилия</t></is></c>"
                                       "<c r=\"B1\" t=\"inlineStr\"><is><t>Имя</t></is></c></row>"
                                       "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>Нуль_x0000_ев</t></is></c>"
                                       "<c r=\"B2\" t=\"inlineStr\"><is><t>_x0000_Анна</t></is></c></row></sheetData></worksheet>"));
        }
        ImportSheet out;
        WorkbookError error;
        QVERIFY2(ImportReadWorkbook(file, *abit, fields(abit), &out, &error), qPrintable(error.description));
        // The last listed row is the one compared.
        const ImportRow last = out.rows[out.rows.size() - 1];
        QCOMPARE(last.cells[4], QStringLiteral("Нульев"));
        QCOMPARE(last.cells[5], QStringLiteral("Анна"));
    }

    // The check keeps exactly the rows the import adds: two directions whose names differ
    // only in letter case are one direction.
    void checkAgreesWithImport()
    {
        // The direction kind needs an existing faculty and course to look up, so both are added
        // first.
        QVERIFY(TestSql::run("INSERT INTO Fac (Naim) VALUES ('Физический')"));
        QVERIFY(TestSql::run("INSERT INTO COURCE (CourNaim) VALUES ('1 курс')"));
        const ImportKindDef *spec = ImportKindFor(KindSpec);
        auto direction = [&](const QString &name) {
            return row(*spec, {{"Факультет", "Физический"}, {"Наименование", name}, {"Код", "03"},
                               {"Сокращение", "Ф"}, {"Курс", "1 курс"}});
        };
        // The first two names differ only in letter case. The check keeps the first and drops the
        // second; the third is distinct.
        const std::vector<ImportRow> rows{direction("Оптика"), direction("ОПТИКА"), direction("Акустика")};
        const ImportResult check = ImportCheck(Db(), *spec, fields(spec), rows);
        QCOMPARE(check.keep, (std::vector<bool>{true, false, true}));
        const ImportResult done = ImportAppend(Db(), *spec, fields(spec), rows);
        QCOMPARE(done.count, 2);
        // The check's count must equal what the append really adds, so the check shows the same
        // number as the import.
        QCOMPARE(check.count, done.count);
    }

    // The surname field holds 100 characters, so the 120-character name is cut. The note is a memo
    // field, size 0, and keeps all 500 characters.
    void readingCutsTextFieldsOnly()
    {
        Workbook book;
        book.AddBlank();
        const QString longName(120, QChar(0x0416)), longNote(500, QLatin1Char('x'));
        fill(book.ActiveSheet(), {{"Примечание", "Фамилия"}, {longNote, longName}});
        ImportSheet out;
        QVERIFY(ImportReadSheet(book.ActiveSheet(), *abit, fields(abit), &out, nullptr));
        QCOMPARE(out.rows[0].cells[4], longName.left(100));
        QCOMPARE(out.rows[0].cells[23], longNote);
        // cutCells has one bit per column index. Only bit 4, the surname, is set: the value 16.
        QCOMPARE(out.rows[0].cutCells, 1u << 4);
    }

    // Four files that cannot be read: a text file named .xlsx, a missing file, a truncated
    // package, and a sheet with an error value in a cell. Each must fail the reading with its own
    // message, and nothing reaches the Abit table.
    void badFilesWriteNothing()
    {
        const QString dir = m_db->dir();
        QFile text(dir + "/list.xlsx");
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("Фамилия;Имя\nИванов;Иван\n");
        text.close();
        ImportSheet out;
        WorkbookError error;
        QVERIFY(!ImportReadWorkbook(text.fileName(), *abit, fields(abit), &out, &error));
        // A file that is not a package at all reports number 1004.
        QCOMPARE(error.number, 1004);
        QVERIFY(error.description.contains("не является книгой"));
        QVERIFY(!ImportReadWorkbook(dir + "/нет.xlsx", *abit, fields(abit), &out, &error));
        QVERIFY(error.description.contains("не найден"));

        // A damaged workbook: the end of the file is missing.
        Workbook book;
        book.AddBlank();
        book.ActiveSheet().SetText(1, 1, "Фамилия");
        book.ActiveSheet().SetText(2, 1, "Иванов");
        QVERIFY(book.SaveAs(dir + "/cut.xlsx"));
        QFile cut(dir + "/cut.xlsx");
        QVERIFY(cut.open(QIODevice::ReadWrite));
        // Halving the file drops the end of the zip archive, where its central directory is
        // stored. The reader still reports 1004, now saying the file is damaged.
        QVERIFY(cut.resize(cut.size() / 2));
        cut.close();
        QVERIFY(!ImportReadWorkbook(cut.fileName(), *abit, fields(abit), &out, &error));
        QCOMPARE(error.number, 1004);
        QVERIFY2(error.description.contains("повреждён"), qPrintable(error.description));

        // An error value in a cell read: the whole reading fails, as the text cannot be had.
        const QByteArray sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                                 "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Фамилия</t></is></c></row>"
                                 "<row r=\"2\"><c r=\"A2\" t=\"e\"><v>#N/A</v></c></row></sheetData></worksheet>";
        // A2 has t="e", an error value. Its text cannot be had, so the whole reading fails with
        // number 13 and the description names the cell.
        QVERIFY(writePackage(dir + "/error.xlsx", sheet));
        QVERIFY(!ImportReadWorkbook(dir + "/error.xlsx", *abit, fields(abit), &out, &error));
        QCOMPARE(error.number, 13);
        QVERIFY2(error.description.contains("A2"), qPrintable(error.description));
        // None of the failed readings wrote anything to the table.
        QCOMPARE(scalar("SELECT COUNT(*) FROM Abit"), 0);
    }

    // A "Пол" the import does not know is taken as a blank one: from the name when it tells
    // (said so, not as a cell left empty), otherwise left empty and noted.
    void sexValues_data()
    {
        // The data feeds six columns. "stored" is the value saved in field 7, "-" when it is left
        // empty; "noted" means the cell is reported as bad. fromName is derived below, not listed
        // in the table.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("otch");
        QTest::addColumn<QString>("stored"); // "-": left empty
        QTest::addColumn<bool>("noted");
        QTest::addColumn<bool>("fromName");
        // "0" is stored for a man and "1" for a woman. The same name pair appears with several
        // spellings of each sex.
        const struct { const char *text, *name, *otch, *stored; bool noted; } rows[] = {
            {"мужской", "Анна", "Петровна", "0", false},
            {"М", "Анна", "Петровна", "0", false},
            {"м", "Анна", "Петровна", "0", false},
            {"муж", "Анна", "Петровна", "0", false},
            {"муж.", "Анна", "Петровна", "0", false},
            {"Ж", "Иван", "Петрович", "1", false},
            {"женский", "Иван", "Петрович", "1", false},
            {"жен", "Иван", "Петрович", "1", false},
            {"M", "Анна", "Петровна", "0", false},
            {"m", "Анна", "Петровна", "0", false},
            {"male", "Анна", "Петровна", "0", false},
            {"MALE", "Анна", "Петровна", "0", false},
            {"F", "Иван", "Петрович", "1", false},
            {"female", "Иван", "Петрович", "1", false},
            {"1", "Иван", "Петрович", "0", false},
            {"0", "Анна", "Петровна", "1", false},
            {"?", "Иван", "Петрович", "0", false},
            {"?", "Саша", "", "-", true},
            {"x", "Ким", "", "-", true},
            {"", "Анна", "Петровна", "1", false},
            {"", "Саша", "", "-", false},
        };
        // fromName holds only for a one-byte text among '1', '0' and '?' that is not noted. Byte
        // counting leaves out every Cyrillic letter, which takes two bytes in UTF-8. For example,
        // "1" with "Иван Петрович" is unread and taken from the name as a man, so it is true. An
        // empty text is stored from the name but gives false, since its size is 0.
        for (const auto &r : rows)
            QTest::addRow("%s, %s %s", r.text, r.name, r.otch)
                << QString::fromUtf8(r.text) << QString::fromUtf8(r.name) << QString::fromUtf8(r.otch)
                << QString::fromUtf8(r.stored) << r.noted
                << (!r.noted && QByteArray(r.text).size() == 1 && QByteArray("10?").contains(r.text[0]));
    }
    // Judges a single applicant row with the given "Пол", name and patronymic. Every case must be
    // accepted, since an unread sex never rejects a row.
    void sexValues()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QString, otch);
        QFETCH(QString, stored);
        QFETCH(bool, noted);
        QFETCH(bool, fromName);
        ImportDbLookups db(Db(), *abit);
        auto cells = applicant("1", "1", "Иванов");
        cells["Имя"] = name;
        cells["Отчество"] = otch;
        cells["Пол"] = text;
        const ImportVerdict v = ImportJudgeRow(*abit, fields(abit), row(*abit, cells).cells, db);
        QVERIFY(v.accepted);
        // A null value, the field left empty, is shown as "-" to compare with the data.
        QCOMPARE(v.values[7].isNull() ? QStringLiteral("-") : v.values[7].toString(), stored);
        // When the cell is noted, column 7 appears exactly once among the bad cells.
        QCOMPARE(std::count(v.badCells.begin(), v.badCells.end(), 7) == 1, noted);
        QCOMPARE(v.sexFromName, fromName);
    }

    // A "Пол" the patronymic contradicts is stored as the workbook says, as the card keeps
    // the clerk's answer, and the report names the row; one the name agrees with, or a name
    // that tells nothing, is not named.
    void sexAgainstTheNameIsNamed_data()
    {
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("otch");
        QTest::addColumn<bool>("named");
        // The patronymic tells a man while "Ж" is written, so the row must be named in the report.
        QTest::newRow("man by patronymic, woman written") << "Ж" << "Артём" << "Андреевич" << true;
        QTest::newRow("woman by patronymic, man written") << "мужской" << "Анна" << "Петровна" << true;
        QTest::newRow("Latin M for a woman") << "M" << "Анна" << "Петровна" << true;
        QTest::newRow("agrees") << "женский" << "Анна" << "Петровна" << false;
        // A name that tells no sex never contradicts the cell, so nothing is named.
        QTest::newRow("name tells nothing") << "Ж" << "Саша" << "" << false;
    }
    void sexAgainstTheNameIsNamed()
    {
        QFETCH(QString, sex);
        QFETCH(QString, name);
        QFETCH(QString, otch);
        QFETCH(bool, named);
        auto cells = applicant("1", "1", "Никитин");
        cells["Имя"] = name;
        cells["Отчество"] = otch;
        cells["Пол"] = sex;
        // Sheet row 4, so the expected report line says "строка 4".
        const std::vector<ImportRow> rows{row(*abit, cells, 4)};
        // The three-argument arg() replaces %1, %2 and %3 in one pass. %1 is replaced with "%1"
        // itself, keeping a slot that the check's and the append's wording fill in later.
        // trimmed() drops the space an empty patronymic leaves, so "Саша " becomes "Саша".
        const QString line = QStringLiteral("— «Пол» не соответствует отчеству или имени, %1: 1 (строка 4 — Никитин %2, «%3»).")
                                 .arg("%1", (name + ' ' + otch).trimmed(), sex);
        const QString checked = ImportReasonsText(*abit, ImportCheck(Db(), *abit, fields(abit), rows), false);
        QCOMPARE(checked.contains(line.arg("будет записан как в файле")), named);
        const ImportResult r = ImportAppend(Db(), *abit, fields(abit), rows);
        QCOMPARE(r.count, 1);
        const QString appended = ImportReasonsText(*abit, r, true);
        QVERIFY2(appended.contains(line.arg("записан как в файле")) == named, qPrintable(appended));
        // The cell wins over the name. A text starting with Cyrillic "ж" in either case, or "F",
        // is stored as "1"; anything else is "0". Latin "M" for "Анна Петровна" is therefore
        // stored as "0".
        QCOMPARE(column("SELECT pol FROM Abit WHERE Fam = 'Никитин'"),
                 QStringList{sex.startsWith(QChar(0x0436), Qt::CaseInsensitive) || sex == "F" ? "1" : "0"});
    }

    // A sex the name tells is not said to be left empty; one it does not tell is.
    void unknownSexIsNamedInTheNote()
    {
        // The row at sheet row 4 has the unread "1", but "Анна Петровна" tells the sex, so it is
        // named among the reasons and not as a bad cell.
        auto cells = applicant("1", "1", "Иванов");
        cells["Пол"] = "1";
        // The row at sheet row 5 has "?" and "Саша" with no patronymic, which tells nothing, so
        // "Пол" is left empty and reported as a bad cell of that row.
        auto unknown = applicant("2", "2", "Ким");
        unknown["Имя"] = "Саша";
        unknown["Отчество"] = "";
        unknown["Пол"] = "?";
        const ImportResult r = ImportAppend(Db(), *abit, fields(abit), {row(*abit, cells, 4), row(*abit, unknown, 5)});
        QCOMPARE(r.count, 2);
        const QString cellsText = ImportBadCellsText(*abit, r);
        QVERIFY2(cellsText.contains("1 (строка 5, «Пол»)"), qPrintable(cellsText));
        const QString reasons = ImportReasonsText(*abit, r, true);
        QVERIFY2(reasons.contains("— «Пол» не распознан, определён по имени: 1 (строка 4 — Иванов Анна Петровна, «1»)."), qPrintable(reasons));
        QCOMPARE(column("SELECT pol FROM Abit WHERE Fam = 'Иванов'"), QStringList{"1"}); // Анна Петровна
    }

    void conversions_data()
    {
        // Each case puts one text under one caption. An invalid expected value means the cell is
        // reported and left unwritten.
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("value"); // invalid: the cell is reported and not written
        QTest::newRow("date") << "Дата рождения" << "01.02.2003" << QVariant("2003-02-01");
        QTest::newRow("short date") << "Дата рождения" << "1.2.2003" << QVariant("2003-02-01");
        // A two-digit year 95 becomes 1995.
        QTest::newRow("two-digit year") << "Дата рождения" << "01.02.95" << QVariant("1995-02-01");
        // A date field keeps the day alone, whatever hour the cell carries.
        QTest::newRow("registration with hour") << "Дата регистрации" << "20.06.2026 10:30" << QVariant("2026-06-20");
        QTest::newRow("registration with seconds") << "Дата регистрации" << "20.06.2026 10:30:15" << QVariant("2026-06-20");
        QTest::newRow("ISO with hour") << "Дата рождения" << "2003-02-01 23:59:59" << QVariant("2003-02-01");
        QTest::newRow("ISO moment") << "Дата регистрации" << "2026-07-05T09:30:00" << QVariant("2026-07-05");
        QTest::newRow("ISO moment with a fraction") << "Дата регистрации" << "2026-07-05T09:30:00.250" << QVariant("2026-07-05");
        // A "T" must be followed by a time to count as a moment, so the whole cell is refused.
        QTest::newRow("T not a moment") << "Дата регистрации" << "2026-07-05Tутро" << QVariant();
        QTest::newRow("hour not a time") << "Дата регистрации" << "20.06.2026 25:30" << QVariant();
        QTest::newRow("no such day") << "Дата рождения" << "31.02.2003" << QVariant();
        QTest::newRow("not a date") << "Дата рождения" << "вчера" << QVariant();
        QTest::newRow("decimal comma") << "Средний балл" << "4,5" << QVariant(4.5);
        QTest::newRow("decimal point") << "Средний балл" << "4.25" << QVariant(4.25);
        QTest::newRow("not a number") << "Средний балл" << "пять" << QVariant();
        QTest::newRow("year") << "Год окончания" << "2010" << QVariant(2010);
        QTest::newRow("year with text") << "Год окончания" << "2010 г." << QVariant();
        QTest::newRow("memo") << "Примечание" << "a\tb" << QVariant("a\tb");
    }
    // Every text is padded with blanks on both sides, so each conversion is also checked to trim
    // before it parses.
    void conversions()
    {
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QFETCH(QVariant, value);
        ImportDbLookups db(Db(), *abit);
        auto cells = applicant("1", "1", "Иванова");
        cells[caption] = "  " + text + " ";
        const ImportVerdict v = ImportJudgeRow(*abit, fields(abit), row(*abit, cells).cells, db);
        QVERIFY(v.accepted); // a value the field cannot take never rejects the row
        // Finds the column of the case's caption. Every caption in the data must belong to abit,
        // since the loop has no end check.
        int col = 0;
        while (abit->columns[std::size_t(col)].caption != caption)
            ++col;
        QCOMPARE(v.values[std::size_t(col)].isValid(), value.isValid());
        // Exactly one bad cell is reported when the value cannot be taken, and none when it can.
        QCOMPARE(v.badCells.size() == 1, !value.isValid());
        if (value.isValid())
            QCOMPARE(v.values[std::size_t(col)].toString(), value.toString());
    }

    // Kind 0 is the applicant list. Kind 2 takes the faculty, name, code, short name and course
    // captions, as the direction rows do elsewhere.
    void requiredAndLookups_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<Cells>("cells");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("applicant") << 0 << applicant("1", "1", "Иванов") << true;
        QTest::newRow("no registration number") << 0 << applicant("", "1", "Иванов") << false;
        QTest::newRow("blank exam list number") << 0 << applicant("1", "   ", "Иванов") << false;
        QTest::newRow("no surname") << 0 << applicant("1", "1", "") << false;
        auto priv = applicant("1", "1", "Иванов");
        // The benefit lookup ignores letter case, so "нет льгот" is found.
        priv["Льгота"] = "нет льгот";
        QTest::newRow("benefit in small letters") << 0 << priv << true;
        // With a trailing "!" the benefit matches no lookup entry and the row is rejected.
        priv["Льгота"] = "Нет льгот!";
        QTest::newRow("unknown benefit") << 0 << priv << false;
        const QHash<QString, QString> spec{{"Факультет", "Физический"}, {"Наименование", "Физика"},
                                           {"Код", "03"}, {"Сокращение", "Ф"}, {"Курс", "1 курс"}};
        QTest::newRow("direction") << 2 << spec << true;
        auto small = spec;
        // Faculty and course lookups are expected to reject a name in other letter case.
        small["Факультет"] = "физический";
        QTest::newRow("faculty in small letters") << 2 << small << false;
        small = spec;
        small["Курс"] = "1 КУРС";
        QTest::newRow("course in capitals") << 2 << small << false;
        auto same = spec;
        // "Математика" already exists for course 1, and the lowercase name still clashes with it.
        // Under course 2 the same name is accepted.
        same["Наименование"] = "математика";
        QTest::newRow("direction exists with that course") << 2 << same << false;
        same["Курс"] = "2 курс";
        QTest::newRow("same name, other course") << 2 << same << true;
        // Kind 11 finds its enrollment basis in lowercase letters and is accepted.
        QTest::newRow("benefit kind") << 11 << QHash<QString, QString>{{"Основание зачисления", "зачисление на конкурсной основе"}, {"Наименование", "Новая"}} << true;
        // Kind 6 rejects "Паспорт", a name the fresh file already holds. The same name in
        // lowercase is accepted as new.
        QTest::newRow("document kind exists") << 6 << QHash<QString, QString>{{"Наименование", "Паспорт"}} << false;
        QTest::newRow("document kind in other case") << 6 << QHash<QString, QString>{{"Наименование", "паспорт"}} << true;
    }
    // Runs against a fresh file for each data row. It adds a faculty, two courses and a direction
    // "Математика" for the first course, which the duplicate cases clash with.
    void requiredAndLookups()
    {
        QFETCH(int, kind);
        QFETCH(Cells, cells);
        QFETCH(bool, accepted);
        QVERIFY(TestSql::run("INSERT INTO Fac (Naim) VALUES ('Физический')"));
        QVERIFY(TestSql::run("INSERT INTO COURCE (CourNaim) VALUES ('1 курс'), ('2 курс')"));
        QVERIFY(TestSql::run("INSERT INTO Spec (Naim, idCource) SELECT 'Математика', ID FROM COURCE WHERE CourNaim = '1 курс'"));
        const ImportKindDef *def = ImportKindFor(kind);
        ImportDbLookups db(Db(), *def);
        QCOMPARE(ImportJudgeRow(*def, fields(def), row(*def, cells).cells, db).accepted, accepted);
    }

    // The check says, per reason, how many rows it leaves out and names the first few by
    // their workbook row; of the rows that stay, those given a number anew, those without a
    // registration day and those whose sex was read from the name.
    void checkNamesTheReasons()
    {
        // An applicant already in the file whose exam-list number "00217" row 7 will clash with.
        QVERIFY(TestSql::run("INSERT INTO Abit (RegN, nExlist, Fam) VALUES ('7', '00217', 'Старый')"));
        // A benefit with a trailing "!" that the lookup does not know, so every such row is left
        // out.
        auto misspelt = [](const QString &reg, const QString &fam) {
            auto c = applicant(reg, reg, fam);
            c["Льгота"] = "Нет льгот!";
            return c;
        };
        auto noSheet = applicant("20", "", "Без листа");
        auto dated = applicant("21", "217", "Занятый");
        dated["Дата регистрации"] = "2026-07-05T09:30:00";
        dated["Пол"] = "1";
        // Sheet rows 2–5 carry the four unknown benefits. Row 6 has no exam-list number. Row 7 has
        // a taken exam-list number and an unread sex. Row 8 has no registration date. Row 9
        // repeats row 8's registration number. Only rows 7 and 8 stay.
        std::vector<ImportRow> rows{row(*abit, misspelt("10", "Первый"), 2), row(*abit, misspelt("11", "Второй"), 3),
                                    row(*abit, misspelt("12", "Третий"), 4), row(*abit, misspelt("13", "Четвёртый"), 5),
                                    row(*abit, noSheet, 6),                  row(*abit, dated, 7),
                                    row(*abit, applicant("22", "22", "Без даты"), 8),
                                    row(*abit, applicant("22", "23", "Повтор"), 9)};
        const ImportResult r = ImportCheck(Db(), *abit, fields(abit), rows);
        QCOMPARE(r.count, 2);
        // Each reason gives its count and names at most three rows, then "…": the four benefit
        // rows name rows 2–4 only. The taken number's line also names the applicant who holds it.
        QCOMPARE(ImportReasonsText(*abit, r, false),
                 QStringLiteral("Не будет добавлено строк: 6, из них:\n"
                                "— значения поля «Льгота» нет в справочнике: 4 (строка 2 — Первый Анна Петровна, «Нет льгот!»; "
                                "строка 3 — Второй Анна Петровна, «Нет льгот!»; строка 4 — Третий Анна Петровна, «Нет льгот!»; …).\n"
                                "— не заполнено поле «№ экз.листа»: 1 (строка 6 — Без листа Анна Петровна).\n"
                                "— значение поля «Регистрационный номер» повторяет строку выше: 1 (строка 9 — Повтор Анна Петровна, «22»).\n"
                                "Будут добавлены с замечаниями:\n"
                                "— номер в поле «№ экз.листа» уже занят, будет дан следующий свободный: 1 (строка 7 — Занятый Анна Петровна, «217», "
                                "занят: Старый (рег. № 7)).\n"
                                "— «Пол» не распознан, определён по имени: 1 (строка 7 — Занятый Анна Петровна, «1»).\n"
                                "— не заполнена «Дата регистрации», при импорте будет предложена дата импорта: 1 (строка 8 — Без даты Анна Петровна)."));
        // No bad cells are reported: row 7's "1" is taken from the name rather than left empty.
        QCOMPARE(ImportBadCellsText(*abit, r), QString());

        // The import of the rows the check kept gives those without a day the day it is asked to.
        std::vector<ImportRow> kept;
        // Passes on only the rows whose keep flag the check set.
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (r.keep[i])
                kept.push_back(rows[i]);
        // {} is the progress callback, left out. The date is the day given to rows with no
        // registration date.
        const ImportResult a = ImportAppend(Db(), *abit, fields(abit), kept, {}, QDate(2026, 7, 20));
        QCOMPARE(a.count, 2);
        // "WHERE ID > 1" leaves out the applicant inserted first. "217" became "00218": the next
        // number after the held "00217", in its five-digit width. The ISO moment kept its day,
        // 2026-07-05, and the undated row took the given day.
        QCOMPARE(column("SELECT Fam || ' ' || dReg || ' ' || nExlist FROM Abit WHERE ID > 1 ORDER BY ID"),
                 (QStringList{"Занятый 2026-07-05 00218", "Без даты 2026-07-20 22"}));
        // Once the day is given, the append's report no longer names a missing registration date.
        QVERIFY(!ImportReasonsText(*abit, a, true).contains("Дата регистрации"));
    }

    void checkRemovesRejectedAndDuplicates()
    {
        QVERIFY(TestSql::run("INSERT INTO Abit (RegN, nExlist, Fam) VALUES ('7', '70', 'Старый')"));
        // Existing registration number "7": the row stays and is given a new number when appended.
        std::vector<ImportRow> rows{row(*abit, applicant("7", "71", "Новый")),      // renumbered, stays
                                    row(*abit, applicant("8", "80", "Первый")),
                                    row(*abit, applicant("8 ", "81", "Повтор")),    // same number: removed
                                    row(*abit, applicant("", "82", "Без номера")),  // rejected
                                    row(*abit, applicant("9", "80", "Повтор листа"))}; // removed
        const ImportResult r = ImportCheck(Db(), *abit, fields(abit), rows);
        QCOMPARE(r.count, 2);
        QCOMPARE(r.keep, (std::vector<bool>{true, true, false, false, false}));
        // The check only judges rows; the table still holds just the one applicant inserted first.
        QCOMPARE(scalar("SELECT COUNT(*) FROM Abit"), 1);

        const ImportKindDef *docs = ImportKindFor(KindDoc);
        std::vector<ImportRow> d{row(*docs, {{"Наименование", "Справка"}}), row(*docs, {{"Наименование", "Справка"}})};
        // Two documents of the same name in one list: the check keeps one. An empty list keeps
        // none.
        QCOMPARE(ImportCheck(Db(), *docs, fields(docs), d).count, 1);
        QCOMPARE(ImportCheck(Db(), *docs, fields(docs), {}).count, 0);

        // A required column missing from the workbook: every row goes.
        std::vector<ImportRow> noSurname{row(*abit, applicant("1", "1", "")), row(*abit, applicant("2", "2", ""))};
        QCOMPARE(ImportCheck(Db(), *abit, fields(abit), noSurname).count, 0);
    }

    void appendRenumbersAgainstTableAndRun()
    {
        // The highest ID holds "5", but "6" is taken by an older row: the next free number is "7".
        QVERIFY(TestSql::run("INSERT INTO Abit (RegN, nExlist, Fam) VALUES ('6', '06', 'А'), ('5', '05', 'Б')"));
        std::vector<ImportRow> rows{row(*abit, applicant("5", "05", "Первый")),
                                    row(*abit, applicant("5", "05", "Второй")),
                                    row(*abit, applicant("8", "10", "Третий"))};
        // Both "05" exam lists and the two "5" registration numbers clash with rows in the file. A
        // number already carried by a workbook row is skipped when choosing a new one.
        const ImportResult r = ImportAppend(Db(), *abit, fields(abit), rows);
        QVERIFY(!r.failed);
        QCOMPARE(r.count, 3);
        const QStringList regs = column("SELECT RegN FROM Abit ORDER BY ID");
        const QStringList lists = column("SELECT nExlist FROM Abit ORDER BY ID");
        // "8" is the third row's own: the second is given "9", the third keeps its number.
        QCOMPARE(regs, (QStringList{"6", "5", "7", "9", "8"}));
        QCOMPARE(QSet<QString>(regs.begin(), regs.end()).size(), regs.size());
        QCOMPARE(QSet<QString>(lists.begin(), lists.end()).size(), lists.size());
        // "05" became "07" and then "08", keeping the two-digit width.
        QCOMPARE(lists.mid(2), (QStringList{"07", "08", "10"})); // "10" was free
        // Every applicant appended has its declension row, in the genitive too.
        QCOMPARE(scalar("SELECT COUNT(*) FROM PADEG p JOIN Abit a ON a.ID = p.idab"), 3);
        // The declension row holds the surname and the first name in the genitive: "Анна" becomes
        // "Анны".
        QCOMPARE(column("SELECT p.FamAIm || ' ' || p.ImARod FROM PADEG p JOIN Abit a ON a.ID = p.idab WHERE a.Fam = 'Первый'"),
                 QStringList{"Первый Анны"});
        // lastId is the ID of the last applicant the run inserted.
        QCOMPARE(r.lastId, scalar("SELECT MAX(ID) FROM Abit"));
    }

    // An exam-list number another applicant holds, written otherwise, is his all the same:
    // the row gets the next number, as for one written alike.
    void appendRenumbersExamListWrittenOtherwise_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("given");
        // A held "00217" makes a typed "217" taken, and the new number "00218" keeps the held
        // width. A held "5" makes "00005" taken, and it becomes "6".
        QTest::newRow("217 beside 00217") << "00217" << "217" << "00218";
        QTest::newRow("00005 beside 5") << "5" << "00005" << "6";
        // Letter case and a Latin "a" drawn like a Cyrillic one do not make numbers distinct.
        // These rows end up with "1".
        QTest::newRow("12а beside 12А") << "12А" << "12а" << "1";
        QTest::newRow("Latin 301a beside 301а") << "301а" << "301a" << "1";
        // "2170" is not "217" padded, so it is free and kept.
        QTest::newRow("2170 is another") << "217" << "2170" << "2170";
    }
    void appendRenumbersExamListWrittenOtherwise()
    {
        QFETCH(QString, held);
        QFETCH(QString, typed);
        QFETCH(QString, given);
        // The held number is inserted with arg(), so it must not contain a quote.
        QVERIFY(TestSql::run(QStringLiteral("INSERT INTO Abit (RegN, nExlist, Fam) VALUES ('1', '%1', 'Старый')").arg(held)));
        std::vector<ImportRow> rows{row(*abit, applicant("2", typed, "Новый"))};
        // The check keeps the row, since a taken exam-list number is renumbered, not refused.
        QCOMPARE(ImportCheck(Db(), *abit, fields(abit), rows).count, 1);
        QCOMPARE(ImportAppend(Db(), *abit, fields(abit), rows).count, 1);
        QCOMPARE(column("SELECT nExlist FROM Abit WHERE Fam = 'Новый'"), QStringList{given});
    }

    // A registration number is a number: another applicant's written with zeros in front,
    // blanks, letters of another case or Latin letters drawn as Cyrillic ones is his all the
    // same, in the file and among the workbook's rows.
    void regNumbersAsNumbers_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("same");
        QTest::newRow("1500 beside 01500") << "01500" << "1500" << true;
        QTest::newRow("0125 beside 125") << "125" << "0125" << true;
        QTest::newRow("blanks around") << "217" << " 217 " << true;
        QTest::newRow("blanks and zeros held") << " 00217" << "217" << true;
        QTest::newRow("letter case") << "12а" << "12А" << true;
        QTest::newRow("Latin for Cyrillic") << "А12" << "A12" << true;
        QTest::newRow("zeros at the end count") << "1500" << "15000" << false;
        QTest::newRow("another letter") << "12Б" << "12В" << false;
    }
    void regNumbersAsNumbers()
    {
        QFETCH(QString, held);
        QFETCH(QString, typed);
        QFETCH(bool, same);
        // The held number is bound as a parameter, so leading and trailing blanks are stored
        // exactly as written.
        QVERIFY(TestSql::run(QStringLiteral("INSERT INTO Abit (RegN, nExlist, Fam) VALUES (?, '1', 'Смирнова')"), {held}));
        const std::vector<ImportRow> rows{row(*abit, applicant(typed, "2", "Новый"), 2)};
        const ImportResult checked = ImportCheck(Db(), *abit, fields(abit), rows);
        QCOMPARE(checked.count, 1);
        // The check keeps the row in every case, and says the number is taken only when the two
        // are the same number.
        QCOMPARE(ImportReasonsText(*abit, checked, false).contains("номер в поле «Регистрационный номер» уже занят"), same);
        QCOMPARE(ImportAppend(Db(), *abit, fields(abit), rows).count, 1);
        const QString given = column("SELECT RegN FROM Abit WHERE Fam = 'Новый'").value(0);
        // The row keeps its typed number, trimmed, exactly when it is not the held applicant's.
        QCOMPARE(given == typed.trimmed(), !same);
        // The pair in one workbook: the check keeps the first, the import renumbers the second.
        QVERIFY(TestSql::run("DELETE FROM Abit"));
        const std::vector<ImportRow> pair{row(*abit, applicant(held, "3", "Первый"), 2), row(*abit, applicant(typed, "4", "Второй"), 3)};
        // In one workbook the check drops the second of two equal numbers. The append still adds
        // both, giving the second a new number.
        QCOMPARE(ImportCheck(Db(), *abit, fields(abit), pair).keep, (std::vector<bool>{true, !same}));
        QCOMPARE(ImportAppend(Db(), *abit, fields(abit), pair).count, 2);
        QCOMPARE(column("SELECT RegN FROM Abit WHERE Fam = 'Второй'").value(0) == typed.trimmed(), !same);
    }

    // A number a row of the workbook carries is that applicant's: a row whose number is taken
    // gets one that no row of the workbook carries, whichever rows are imported.
    void renumberingLeavesTheWorkbooksNumbers_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("picked"); // only the first and the third row imported
        QTest::newRow("registration number") << "Регистрационный номер" << false;
        QTest::newRow("exam-list number") << "№ экз.листа" << false;
        QTest::newRow("registration number, rows picked") << "Регистрационный номер" << true;
        QTest::newRow("exam-list number, rows picked") << "№ экз.листа" << true;
    }
    void renumberingLeavesTheWorkbooksNumbers()
    {
        QFETCH(QString, caption);
        QFETCH(bool, picked);
        const QString field = caption == "№ экз.листа" ? "nExlist" : "RegN";
        // Two applicants in the file. "00217" clashes with the first row's "217", and "20003" is
        // the highest number.
        QVERIFY(TestSql::run("INSERT INTO Abit (RegN, nExlist, Fam) VALUES ('00217', '00217', 'Старый'), ('20003', '20003', 'Последний')"));
        // The second row's "20004" is free in the file but carried by the workbook, and the
        // third's "А12" is free everywhere.
        const QStringList numbers{"217", "20004", "А12"}, names{"Первый", "Второй", "Третий"};
        std::vector<ImportRow> rows;
        for (int i = 0; i < 3; ++i) {
            Cells cells = applicant(QString::number(100 + i), QString::number(100 + i), names[i]);
            cells[caption] = numbers[i];
            rows.push_back(row(*abit, cells, i + 2));
        }
        const ImportResult checked = ImportCheck(Db(), *abit, fields(abit), rows);
        QCOMPARE(checked.count, 3);
        const QString said = ImportReasonsText(*abit, checked, false);
        // The check names row 2 and the applicant holding its number. It never mentions "20004",
        // which is free.
        QVERIFY2(said.contains(QStringLiteral("(строка 2 — Первый Анна Петровна, «217», занят: Старый (рег. № 00217))")), qPrintable(said));
        QVERIFY2(!said.contains(QStringLiteral("«20004»")), qPrintable(said));
        // One entry, 1, for every column. Each row is appended with its cells, its sheet row and
        // 0.
        ImportTable table(std::vector<int>(abit->columns.size(), 1));
        for (const ImportRow &r : rows)
            table.append(r.cells.constData(), r.sheetRow, 0);
        // With picking, only rows 0 and 2 are imported. Row 1's "20004" still counts as taken by
        // the workbook.
        const ImportRowSet chosen = picked ? ImportRowSet(table, {0, 2}) : ImportRowSet(table);
        const ImportResult r = ImportAppend(Db(), *abit, fields(abit), chosen);
        QVERIFY(!r.failed);
        QCOMPARE(r.count, picked ? 2 : 3);
        auto numberOf = [&](const QString &fam) { return column(QStringLiteral("SELECT %1 FROM Abit WHERE Fam = '%2'").arg(field, fam)); };
        // After "20003", "20004" is skipped as a workbook row's number, so "217" becomes "20005"
        // whether or not row 1 is imported.
        QCOMPARE(numberOf("Первый"), QStringList{"20005"});
        QCOMPARE(numberOf("Второй"), picked ? QStringList{} : QStringList{"20004"});
        QCOMPARE(numberOf("Третий"), QStringList{"А12"});
    }

    // A number without digits at its end ("12-А") cannot be counted on: a suffix is begun.
    void appendRenumbersNumbersWithoutDigits_data()
    {
        QTest::addColumn<QString>("number");
        QTest::newRow("12-А") << QStringLiteral("12-А");
        QTest::newRow("Л-А") << QStringLiteral("Л-А");
    }
    void appendRenumbersNumbersWithoutDigits()
    {
        QFETCH(QString, number);
        // The number is used as both registration and exam-list number of the existing applicant.
        QVERIFY(TestSql::run(QStringLiteral("INSERT INTO Abit (RegN, nExlist, Fam) VALUES ('%1', '%1', 'Старый')").arg(number)));
        std::vector<ImportRow> rows{row(*abit, applicant(number, number, "Первый")),
                                    row(*abit, applicant(number, number, "Второй")),
                                    row(*abit, applicant(number, number, "Третий"))};
        const ImportResult r = ImportAppend(Db(), *abit, fields(abit), rows);
        QVERIFY(!r.failed);
        QCOMPARE(r.count, 3);
        const QStringList regs = column("SELECT RegN FROM Abit ORDER BY ID");
        const QStringList lists = column("SELECT nExlist FROM Abit ORDER BY ID");
        // A number with no digits at its end gets a counting suffix. Three clashes give
        // number+"1", number+"2" and number+"3".
        QCOMPARE(regs, (QStringList{number, number + "1", number + "2", number + "3"}));
        // For exam lists the test only asks that no number repeats.
        QCOMPARE(QSet<QString>(lists.begin(), lists.end()).size(), lists.size());
    }

    // A disk that fills up during the run stops it with the reason, and the file keeps what it
    // had: whether SQLite fails one statement or has to give up the whole transaction (a
    // small cache that must spill).
    void appendStopsWhenTheDiskIsFull_data()
    {
        QTest::addColumn<int>("cachePages");
        // A large cache keeps the run's pages in memory until commit, so one statement fails for
        // lack of room. A cache of 10 pages must spill early, which ends the transaction as a
        // whole.
        QTest::newRow("statement fails") << 4000;
        QTest::newRow("transaction given up") << 10;
    }
    void appendStopsWhenTheDiskIsFull()
    {
        QFETCH(int, cachePages);
        const qint64 before = scalar("SELECT COUNT(*) FROM Abit");
        // The file may grow by only 40 pages beyond its size now. 3000 rows with long surnames and
        // patronymics need far more.
        const qint64 pages = scalar("PRAGMA page_count");
        QVERIFY(TestSql::run(QStringLiteral("PRAGMA cache_size=%1").arg(cachePages)));
        QVERIFY(TestSql::run(QStringLiteral("PRAGMA max_page_count=%1").arg(pages + 40)));
        std::vector<ImportRow> rows;
        const QString note = QString(200, QChar(0x0416));
        for (int i = 0; i < 3000; ++i) {
            auto cells = applicant(QString::number(1000 + i), QString::number(1000 + i), "Фамилия" + note.left(20));
            cells["Отчество"] = note.left(50);
            rows.push_back(row(*abit, cells, i + 2));
        }
        const ImportResult r = ImportAppend(Db(), *abit, fields(abit), rows);
        // The run fails and keeps nothing: the table count comes back to what it was, and no
        // declension row is left without its applicant.
        QVERIFY(r.failed);
        QCOMPARE(r.count, 0);
        // The error ends with the disk-full reason and the data file's path.
        QVERIFY2(r.error.endsWith(QStringLiteral("в файл данных: на диске не хватает места для файла «%1».").arg(m_db->path())),
                 qPrintable(r.error));
        QCOMPARE(scalar("SELECT COUNT(*) FROM Abit"), before);
        QCOMPARE(scalar("SELECT COUNT(*) FROM PADEG p LEFT JOIN Abit a ON a.ID = p.idab WHERE a.ID IS NULL"), 0);
        // With room again the same rows go in whole.
        QVERIFY(TestSql::run(QStringLiteral("PRAGMA max_page_count=1000000")));
        QCOMPARE(ImportAppend(Db(), *abit, fields(abit), rows).count, 3000);
    }

    // A run killed half-way leaves the file as it was before it.
    void appendKilledHalfWay()
    {
        // The rows and field infos are built while the file is open, since fields() reads Db().
        // The connection is then closed so the child opens its own, rather than carrying an open
        // SQLite connection across fork().
        const QString path = m_db->path();
        const qint64 before = scalar("SELECT COUNT(*) FROM Abit");
        std::vector<ImportRow> rows;
        for (int i = 0; i < 4000; ++i)
            rows.push_back(row(*abit, applicant(QString::number(5000 + i), QString::number(5000 + i), "Убитый"), i + 2));
        const auto defs = fields(abit);
        DbClose();
        int pipeFds[2];
        QVERIFY(::pipe(pipeFds) == 0);
        const pid_t pid = ::fork();
        QVERIFY(pid >= 0);
        // The child. It reopens the file, runs the import, and at 2000 rows sends one byte and
        // sleeps in pause() until killed. _exit() codes 2 and 3 mark an open or write failure, and
        // _exit() runs no destructors of the parent's copied state.
        if (pid == 0) {
            ::close(pipeFds[0]);
            DbError err;
            if (!DbOpenWorking(path, &err))
                ::_exit(2);
            ImportAppend(Db(), *abit, defs, rows, [&](int done) {
                if (done == 2000) { // half-way: the parent kills us while we wait
                    const char c = 'h';
                    if (::write(pipeFds[1], &c, 1) != 1)
                        ::_exit(3);
                    ::pause();
                }
                // Returning true lets the run go on; interruptedImportLeavesNothing shows false
                // stopping it.
                return true;
            });
            ::_exit(0);
        }
        ::close(pipeFds[1]);
        char c = 0;
        // The parent closes its write end first, so if the child dies before writing, read() sees
        // end of file and returns 0 instead of blocking.
        const bool halfWay = ::read(pipeFds[0], &c, 1) == 1;
        ::close(pipeFds[0]);
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        QVERIFY(halfWay);
        QVERIFY(WIFSIGNALED(status));
        DbError err;
        // Reopened in the parent: no row of the killed run is in the table, and SQLite's integrity
        // check reports "ok".
        QVERIFY(DbOpenWorking(path, &err));
        QCOMPARE(scalar("SELECT COUNT(*) FROM Abit"), before);
        QCOMPARE(column("PRAGMA integrity_check"), QStringList{"ok"});
    }

    void appendWithoutCheck()
    {
        const ImportKindDef *docs = ImportKindFor(KindDoc);
        std::vector<ImportRow> d{row(*docs, {{"Наименование", "Справка"}}), row(*docs, {{"Наименование", "Справка"}})};
        // Without a check first, the append itself drops the second "Справка" in the same run.
        QCOMPARE(ImportAppend(Db(), *docs, fields(docs), d).count, 1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM Doc WHERE Naim = 'Справка'"), 1);
    }

    void appendGivesSortPlaces()
    {
        const ImportKindDef *budget = ImportKindFor(KindBudget);
        // New rows take sort places after the highest existing one. Two rows get top + 1 and top +
        // 2, in insertion order.
        const qint64 top = scalar("SELECT MAX(sort) FROM Budget");
        std::vector<ImportRow> b{row(*budget, {{"Наименование", "Грант"}, {"Сокращение", "Г"}}),
                                 row(*budget, {{"Наименование", "Договор"}, {"Сокращение", "Д"}})};
        QCOMPARE(ImportAppend(Db(), *budget, fields(budget), b).count, 2);
        QCOMPARE(column("SELECT sort FROM Budget WHERE Naim IN ('Грант', 'Договор') ORDER BY ID"),
                 (QStringList{QString::number(top + 1), QString::number(top + 2)}));
        // Tables without the field are appended as they are.
        const ImportKindDef *fo = ImportKindFor(KindFO);
        // The FO kind's table has no sort field and is appended with no sort value.
        QCOMPARE(ImportAppend(Db(), *fo, fields(fo), {row(*fo, {{"Наименование", "Дистанционная"}})}).count, 1);
    }

    void appendReportsCellsLeftEmpty()
    {
        auto cells = applicant("1", "1", "Иванов");
        // An unreadable birth date is a bad cell. A blank "Пол" with "Анна Петровна" is taken from
        // the name and is not counted.
        cells["Дата рождения"] = "тридцатое";
        cells["Средний балл"] = "4,5";
        cells["Пол"] = "";
        ImportRow r1 = row(*abit, cells, 5);
        ImportRow r2 = row(*abit, applicant("2", "2", "Петров"), 6);
        // Marks the surname as cut when read. The append reports it as a bad cell of sheet row 6.
        r2.cutCells = 1u << 4; // the surname was cut when read
        const ImportResult r = ImportAppend(Db(), *abit, fields(abit), {r1, r2});
        QCOMPARE(r.count, 2);
        // Two bad cells: the birth date of row 5 and the cut surname of row 6.
        QCOMPARE(r.badCells, 2);
        QCOMPARE(r.bad[0].sheetRow, 5);
        QCOMPARE(abit->columns[std::size_t(r.bad[0].column)].caption, QStringLiteral("Дата рождения"));
        QCOMPARE(r.bad[1].sheetRow, 6);
        const QString text = ImportBadCellsText(*abit, r);
        QVERIFY(text.contains("2 (строка 5, «Дата рождения»; строка 6, «Фамилия»)"));
        // The bad date is stored as NULL, shown here as "пусто". The decimal comma is stored as
        // 4.5, and the blank sex as "1".
        QCOMPARE(column("SELECT COALESCE(dBirth, 'пусто') || '|' || SrBall || '|' || pol FROM Abit WHERE Fam = 'Иванов'"),
                 QStringList{"пусто|4.5|1"}); // Анна Петровна
    }

    // A blank "Пол" is taken from the name when the name tells it and is otherwise stored
    // blank, never as a man's.
    void blankSexFromTheName_data() { SexOfNameRows(); }
    // SexOfNameRows() supplies surname, name, patronymic and the stored value. coalesce() turns an
    // empty pol into "-".
    void blankSexFromTheName()
    {
        QFETCH(QString, fam);
        QFETCH(QString, name);
        QFETCH(QString, otch);
        QFETCH(QString, stored);
        auto cells = applicant("1", "1", fam);
        cells["Имя"] = name;
        cells["Отчество"] = otch;
        cells["Пол"] = "";
        QCOMPARE(ImportAppend(Db(), *abit, fields(abit), {row(*abit, cells)}).count, 1);
        QCOMPARE(column("SELECT coalesce(pol, '-') FROM Abit WHERE Fam = '" + fam + "'"), QStringList{stored});
    }

    void failingRowIsSkippedWhole()
    {
        // The trigger aborts the declension insert of the row with surname "Сбой".
        QVERIFY(TestSql::run("CREATE TRIGGER refuse AFTER INSERT ON PADEG WHEN NEW.FamAIm = 'Сбой' "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        std::vector<ImportRow> rows{row(*abit, applicant("1", "1", "Иванов")),
                                    row(*abit, applicant("2", "2", "Сбой")),
                                    row(*abit, applicant("3", "3", "Петров"))};
        const ImportResult r = ImportAppend(Db(), *abit, fields(abit), rows);
        // That applicant's own insert does not stay either, and the run goes on: two applicants
        // and two declension rows, with no gap in order.
        QCOMPARE(r.count, 2);
        QCOMPARE(column("SELECT Fam FROM Abit ORDER BY ID"), (QStringList{"Иванов", "Петров"}));
        QCOMPARE(scalar("SELECT COUNT(*) FROM PADEG"), 2);
    }

    // An applicant costs his insert and his declension row and nothing more: the numbers
    // taken are looked up once a run, and no savepoint per row (whose pages SQLite writes to
    // a file of its own once a row touches more than 64 KiB).
    void appendRunsTwoStatementsARow()
    {
        QVERIFY(TestSql::run("INSERT INTO Abit (RegN, nExlist, Fam) VALUES ('1', '1', 'Старый')"));
        std::vector<ImportRow> rows;
        // Both numbers clash with the existing applicant in all 300 rows ("01" is the held "1").
        // Every row is renumbered, so the test counts statements on the costliest path.
        for (int i = 0; i < 300; ++i)
            rows.push_back(row(*abit, applicant("1", "01", "Иванов"), i + 2)); // both numbers taken
        int statements = 0;
        // SQLITE_TRACE_STMT calls back with the SQL text as x. Statements run inside a trigger
        // arrive with text starting "--" and are not counted. The lambda captures nothing, so it
        // converts to the C function pointer the call needs.
        sqlite3_trace_v2(
            SqliteHandle(Db()), SQLITE_TRACE_STMT,
            [](unsigned, void *ctx, void *, void *x) {
                if (!QByteArray(static_cast<const char *>(x)).startsWith("--")) // not a trigger's
                    ++*static_cast<int *>(ctx);
                return 0;
            },
            &statements);
        const ImportResult r = ImportAppend(Db(), *abit, fields(abit), rows);
        // Tracing is switched off before statements goes out of scope and before any further
        // queries.
        sqlite3_trace_v2(SqliteHandle(Db()), 0, nullptr, nullptr);
        QCOMPARE(r.count, 300);
        // Two statements a row, plus a margin of 20 for the run's own setup.
        QVERIFY2(statements <= 2 * 300 + 20, qPrintable(QString::number(statements)));
        // The new exam-list numbers run from "2" to "301", so with the old "1" there are 301
        // distinct ones.
        QCOMPARE(scalar("SELECT COUNT(DISTINCT nExlist) FROM Abit"), 301);
        QCOMPARE(column("SELECT nExlist FROM Abit ORDER BY ID DESC LIMIT 1"), QStringList{"301"});
    }

    void interruptedImportLeavesNothing()
    {
        const qint64 before = scalar("SELECT COUNT(*) FROM PADEG");
        std::vector<ImportRow> rows;
        for (int i = 1; i <= 10; ++i)
            rows.push_back(row(*abit, applicant(QString::number(i), QString::number(i), "Иванов")));
        // The callback returns false once 6 rows are done, stopping the run. Nothing is kept: no
        // applicant, and the declension table is back at its count before.
        const ImportResult r = ImportAppend(Db(), *abit, fields(abit), rows, [](int done) { return done < 6; });
        QVERIFY(r.failed);
        QCOMPARE(r.count, 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM Abit"), 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM PADEG"), before);
        // A second run is not hindered by the first.
        QCOMPARE(ImportAppend(Db(), *abit, fields(abit), rows).count, 10);
        QCOMPARE(scalar("SELECT COUNT(DISTINCT RegN) FROM Abit"), 10);
    }
};

// Builds main() with a QCoreApplication rather than a GUI application. The moc include after it is
// needed because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestImport)
#include "tst_import.moc"
