// The import window driven as a user drives it: file choice, check, selection, import.

#include "app/wiring.h"
#include "base/globals.h"
#include "base/sprkinds.h"
#include "common/blankkinds.h"
#include "common/scriptedmessages.h"
#include "common/tempsettings.h"
#include "common/testdb.h"
#include "common/testpictures.h"
#include "db/database.h"
#include "db/examlistnum.h"
#include "exchange/frmimport.h"
#include "lists/listseams.h"
#include "platform/status.h"
#include "platform/textreport.h"
#include "platform/workbook.h"
#include "shell/settings.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <QSqlQuery>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <QTreeView>

#include <optional>

// Lives for the whole process; init() empties it, so the folder and filter saved by the file
// choice do not leak into the next test.
static TempSettings settingsFolder;

namespace {

// Reads a key from the "User" group, where the window keeps the last folder and filter chosen.
QString setting(const QString &key) { return GetSetting(QStringLiteral("User"), key); }

// First column of the first row as an integer; -1 when the query fails or returns no row, so a
// failure cannot pass for a count of 0.
qint64 scalar(const QString &sql)
{
    QSqlQuery q(Db());
    return q.exec(sql) && q.next() ? q.value(0).toLongLong() : -1;
}

// An applicants workbook as an office keeps one: a title, an empty row, the captions in
// their own order, then the applicants.
QString applicantsBook(const QString &dir, int count = 4)
{
    // Row 1 holds a title, row 2 is empty and row 3 holds the captions, so the reader must find
    // the header row rather than assume row 1.
    Workbook book;
    book.AddBlank();
    Worksheet &ws = book.ActiveSheet();
    ws.SetText(1, 1, "Список поступающих 2026 года");
    const QStringList head{"Фамилия", "Имя", "Отчество", "Регистрационный номер", "№ экз.листа",
                           "Пол", "Дата рождения", "Льгота", "Телефон", "Примечание"};
    for (int c = 0; c < head.size(); ++c)
        ws.SetText(3, c + 1, head[c]);
    const QStringList fam{"Смирнова", "Кузнецов", "Попов", "Васильева", "Петров", "Соколова",
                          "Михайлов", "Новикова", "Фёдоров", "Морозова", "Волков", "Алексеева"};
    const QStringList name{"Анна", "Иван", "Сергей", "Мария", "Алексей", "Елена",
                           "Дмитрий", "Ольга", "Николай", "Татьяна", "Андрей", "Юлия"};
    for (int i = 0; i < count; ++i) {
        const int r = 4 + i;
        // The sex follows the surname's last letter, U+0430 (а); with i taken modulo 12, any count
        // reuses the twelve names in turn.
        const bool female = fam[i % 12].endsWith(QChar(0x0430));
        ws.SetText(r, 1, fam[i % 12]);
        ws.SetText(r, 2, name[i % 12]);
        ws.SetText(r, 3, female ? "Сергеевна" : "Петрович");
        // Row i = 2 has no registration number: with 4 or more rows that is the third applicant,
        // on sheet row 6, whom the check and the import leave out.
        ws.SetText(r, 4, i == 2 ? QString() : QStringLiteral("%1").arg(101 + i)); // one without a number
        ws.SetText(r, 5, QStringLiteral("Э-%1").arg(101 + i));
        ws.SetText(r, 6, female ? "Ж" : "М");
        // Row i gets month 1 + i % 12 and day 1 + i, so the first applicant's birth day is the
        // first of January 2008.
        ws.SetDate(r, 7, QDate(2008, 1 + i % 12, 1 + i));
        // Rows 0, 3, 6, … carry the benefit "Нет льгот"; the others leave the cell empty.
        ws.SetText(r, 8, i % 3 == 0 ? "Нет льгот" : "");
        ws.SetText(r, 9, QStringLiteral("+7 912 555-%1").arg(1000 + i));
        // Rows 1, 5, 9, … carry a note, so the column holds both empty and long texts.
        ws.SetText(r, 10, i % 4 == 1 ? "Копии документов, оригинал аттестата донесёт" : "");
    }
    const QString path = dir + "/абитуриенты.xlsx";
    // An empty path on a failed save makes the later Load fail instead of reading some other file.
    return book.SaveAs(path) ? path : QString();
}

// Applicants as an office lists them with their registration days, the benefit written as
// given ("" for none): every third without a day.
QString datedBook(const QString &dir, int count, const QString &benefit)
{
    // Captions are on row 1 and data starts on row 2, so row i of the data is sheet row i + 2.
    Workbook book;
    book.AddBlank();
    Worksheet &ws = book.ActiveSheet();
    const QStringList head{"Регистрационный номер", "Дата регистрации", "№ экз.листа", "Льгота", "Фамилия", "Имя", "Отчество"};
    for (int c = 0; c < head.size(); ++c)
        ws.SetText(1, c + 1, head[c]);
    const QStringList fam{"Смирнова", "Кузнецов", "Попова", "Васильев"};
    for (int i = 0; i < count; ++i) {
        const int r = 2 + i;
        // Even rows are women and odd rows men, independently of the four surnames taken in turn.
        const bool female = i % 2 == 0;
        ws.SetText(r, 1, QString::number(1000 + i));
        // Rows with i % 3 == 1 get no registration day: for 6 rows those are i = 1 and 4, sheet
        // rows 3 and 6.
        if (i % 3 != 1)
            ws.SetDate(r, 2, QDate(2026, 6, 20).addDays(i % 30));
        ws.SetText(r, 3, QString::number(5000 + i));
        // An empty benefit leaves the cell unwritten, so the rows have no benefit at all.
        if (!benefit.isEmpty())
            ws.SetText(r, 4, benefit);
        ws.SetText(r, 5, fam[i % 4]);
        ws.SetText(r, 6, female ? "Анна" : "Иван");
        ws.SetText(r, 7, female ? "Сергеевна" : "Петрович");
    }
    // The row count is in the file name, so books of different sizes do not overwrite each other.
    const QString path = dir + QStringLiteral("/с датами %1.xlsx").arg(count);
    return book.SaveAs(path) ? path : QString();
}

// A workbook of the captions given and rows of texts under them.
QString bookOf(const QString &path, const QStringList &head, const QList<QStringList> &rows)
{
    // Captions go on row 1 and row r of rows goes on sheet row r + 2, which is the row number the
    // window's messages quote.
    Workbook book;
    book.AddBlank();
    Worksheet &ws = book.ActiveSheet();
    for (int c = 0; c < head.size(); ++c)
        ws.SetText(1, c + 1, head[c]);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].isEmpty())
                ws.SetText(r + 2, c + 1, rows[r][c]);
    return book.SaveAs(path) ? path : QString();
}

// "(нет)" on a failed query or an empty result, so a missing row cannot compare equal to an empty
// field.
QString text(const QString &sql)
{
    QSqlQuery q(Db());
    return q.exec(sql) && q.next() ? q.value(0).toString() : QStringLiteral("(нет)");
}

// Builds an accepted choice, which is what the stubbed dialog returns when the clerk picks a file.
frmImport::FileChoice chose(const QString &file, int filter = 1)
{
    frmImport::FileChoice c;
    c.accepted = true;
    c.file = file;
    c.filterIndex = filter;
    return c;
}

void clickRow(QTreeView *list, int row, Qt::KeyboardModifiers mods = {})
{
    // Scrolling first makes the row visible, so visualRect gives a point inside the viewport.
    const QModelIndex cell = list->model()->index(row, 1); // column 0 is hidden
    list->scrollTo(cell);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, list->visualRect(cell).center());
}

void clickHeader(QTreeView *list, int section)
{
    QHeaderView *h = list->header();
    // The column is scrolled into view and the click lands 5 pixels inside its section, halfway
    // down the header.
    list->scrollTo(list->model()->index(0, section));
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(section) + 5, h->height() / 2));
}

QStringList columnTexts(QTreeView *list, int col)
{
    QStringList out;
    // The display texts of one column, in the model's current row order, so a test can read a sort
    // order.
    for (int i = 0; i < list->model()->rowCount(); ++i)
        out << list->model()->index(i, col).data().toString();
    return out;
}

// The header caption of a model column.
QString header(QTreeView *list, int col) { return list->model()->headerData(col, Qt::Horizontal).toString(); }

// The one report in the reports folder, when the message ends by naming it: its text.
QString reportNamedIn(const QString &said)
{
    // There must be exactly one file in the reports folder, and the message must end with the
    // fixed phrase and its full path. Otherwise, or when the file cannot be opened, the result is
    // empty, which the callers treat as failure.
    const QStringList files = QDir(ReportFolder()).entryList(QDir::Files);
    const QString path = files.size() == 1 ? QDir(ReportFolder()).filePath(files.first()) : QString();
    QFile file(path);
    if (path.isEmpty() || !said.endsWith(QStringLiteral("Все строки с замечаниями перечислены в отчёте: ") + path)
        || !file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

class TestFrmImport : public QObject
{
    Q_OBJECT

    std::optional<TestDb> m_db;
    // The folder and filter the window passed to its file dialog; the tests check what the window
    // asks with.
    QString m_dialogFolder;
    int m_dialogFilter = 0;

    // Replaces the window's file dialog for every frmImport created afterwards: it records the
    // folder and filter it is called with and returns the given choice without showing anything.
    void stubDialog(const frmImport::FileChoice &choice)
    {
        frmImport::FileDialog() = [this, choice](QWidget *, const QString &folder, int filter) {
            m_dialogFolder = folder;
            m_dialogFilter = filter;
            return choice;
        };
    }
    // The window loaded with a workbook chosen in its dialog and shown, as the list window's
    // button opens it.
    bool shownWith(frmImport &w, const QString &book)
    {
        stubDialog(chose(book));
        // Load runs the file dialog and reads the workbook; on false the window is not shown.
        if (!w.Load())
            return false;
        w.show();
        // Waiting for exposure makes later clicks and geometry checks see a laid-out window.
        return QTest::qWaitForWindowExposed(&w);
    }

private slots:
    void init()
    {
        QVERIFY(m_db.emplace().ok());
        TempSettings::clear();
        ResetHandOver();
        // The window's columns and checks follow Hand().TipSpr, so each test starts on the
        // applicants list.
        Hand().TipSpr = KindAbitList;
        // Abit is emptied so applicant counts start at 0 and only the import adds rows.
        QVERIFY(TestSql::run("DELETE FROM Abit"));
    }
    void cleanup() { m_db.reset(); }

    void choiceKeepsFolderAndFilter()
    {
        ScriptedMessages messages;
        const QString file = applicantsBook(m_db->dir());
        stubDialog(chose(file, 2));
        frmImport w;
        QVERIFY(w.Load());
        // With nothing saved yet, the window asks with filter 1.
        QCOMPARE(m_dialogFilter, 1);
        QCOMPARE(setting("frmImpFile"), QFileInfo(file).absolutePath());
        // The filter chosen in the dialog, 2, is saved, not the one the window asked with.
        QCOMPARE(setting("frmImpFltr"), QStringLiteral("2"));
        // Loading alone does not check the data; the count line asks for the check.
        QCOMPARE(w.countText(), QStringLiteral("Строк: 4. Требуется проверка качества данных. Нажмите кнопку \"Проверка\"."));
        QCOMPARE(CurrentStatusText(), QStringLiteral("Данные загружены в окно диалога."));
        QCOMPARE(messages.count(), 0);
        // Columns in the table's order, whatever the workbook's.
        QCOMPARE(header(w.list(), 1), QStringLiteral("Регистрационный номер"));
        QCOMPARE(header(w.list(), 5), QStringLiteral("Фамилия"));
        QCOMPARE(columnTexts(w.list(), 5).first(), QStringLiteral("Смирнова"));
        QCOMPARE(columnTexts(w.list(), 9).first(), QStringLiteral("01.01.2008"));
        // Column 0 holds an internal value and is hidden; the visible columns start at 1.
        QVERIFY(w.list()->isColumnHidden(0));

        frmImport again;
        QVERIFY(again.Load());
        // The second Load asks in the folder and with the filter the first choice saved.
        QCOMPARE(m_dialogFolder, QFileInfo(file).absolutePath());
        QCOMPARE(m_dialogFilter, 2);
    }

    void cancelledOrEmptyChoice()
    {
        ScriptedMessages messages;
        stubDialog(frmImport::FileChoice());
        frmImport w;
        // A cancelled dialog makes Load fail silently and saves nothing.
        QVERIFY(!w.Load());
        QCOMPARE(messages.count(), 0);
        QVERIFY(setting("frmImpFile").isEmpty());
        stubDialog(chose("   "));
        frmImport w2;
        // A name of spaces only counts as no file name: Load fails with a message, and no filter
        // is saved.
        QVERIFY(!w2.Load());
        QCOMPARE(messages.last(), QStringLiteral("Не было выбрано имя файла."));
        QVERIFY(setting("frmImpFltr").isEmpty());
    }

    // A file the workbook reader refuses is refused for its cause, said plainly: no code, no
    // "unforeseen" failure.
    void notAWorkbook_data()
    {
        // Each row puts something other than a workbook behind a name ending in .xls.
        QTest::addColumn<QString>("kind");
        QTest::newRow("text") << "text";
        QTest::newRow("folder") << "folder";
        QTest::newRow("fifo") << "fifo";
    }
    void notAWorkbook()
    {
        QFETCH(QString, kind);
        ScriptedMessages messages;
        const QString path = m_db->dir() + "/list.xls";
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("fifo")) {
            // A named pipe: a read from it would wait for a writer, so the window must refuse it
            // before reading.
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a workbook at all");
        }
        // Whichever of the file, the pipe or the folder was made is removed, even when a check
        // fails; remove() does nothing to a folder and rmdir() nothing to a file.
        const auto removeIt = qScopeGuard([&] {
            QFile::remove(path);
            QDir().rmdir(path);
        });
        stubDialog(chose(path));
        frmImport w;
        QVERIFY(!w.Load());
        QCOMPARE(messages.count(), 1);
        // The message names the file in «» and contains neither "1004" nor "непредвиденная".
        QVERIFY2(messages.last().contains("«list.xls»") && !messages.last().contains("1004")
                     && !messages.last().contains("непредвиденная"),
                 qPrintable(messages.last()));
        QCOMPARE(messages.shown().last().icon, MsgIcon::Warning);
        // A refused file writes no applicants.
        QCOMPARE(scalar("SELECT COUNT(*) FROM Abit"), 0);
    }

    // A sheet whose rows would not fit in the memory left is said to be too large before
    // they are read, and nothing is listed.
    void sheetTooLargeForTheMemoryLeft()
    {
        ScriptedMessages messages;
        stubDialog(chose(applicantsBook(m_db->dir(), 4)));
        // The limit is set only around Load and reset with -1 straight after it, before any check
        // can return early and leave it for other tests.
        SetImportMemoryRoom(1000);
        frmImport w;
        const bool loaded = w.Load();
        SetImportMemoryRoom(-1);
        QVERIFY(!loaded);
        QCOMPARE(messages.count(), 1);
        // The message gives the sheet's name and its row count, 4, and is checked by its start and
        // end only.
        QVERIFY2(messages.last().startsWith(QStringLiteral("Лист «Лист1» слишком велик для окна импорта: его 4 строк займут около ")),
                 qPrintable(messages.last()));
        QVERIFY(messages.last().endsWith(QStringLiteral("Разделите книгу на несколько книг поменьше и загрузите их по очереди.")));
        QCOMPARE(messages.shown().last().icon, MsgIcon::Warning);
        // A refused sheet leaves the list empty.
        QCOMPARE(w.list()->model()->rowCount(), 0);
    }

    void sheetNotes_data()
    {
        // header is the row of captions written; note is the start expected of the window's notes
        // about the sheet, or empty for no notes.
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QString>("note");
        QTest::newRow("all there") << QStringList{"Регистрационный номер", "№ экз.листа", "Фамилия"} << "";
        QTest::newRow("required missing") << QStringList{"Регистрационный номер", "Фамилия", "Имя"}
                                          << "На листе нет обязательных столбцов: «№ экз.листа» — без них ни одна строка не будет добавлена.";
        // Captions that match none of the table's names count as no header at all.
        QTest::newRow("no caption") << QStringList{"Рег. номер", "ФИО"} << "На листе нет ни одного заголовка столбцов; ожидаются: «Регистрационный номер», «Дата регистрации»";
        QTest::newRow("empty sheet") << QStringList{} << "Лист книги пуст.";
    }
    void sheetNotes()
    {
        QFETCH(QStringList, header);
        QFETCH(QString, note);
        Workbook book;
        book.AddBlank();
        for (int c = 0; c < header.size(); ++c) {
            book.ActiveSheet().SetText(1, c + 1, header[c]);
            // One value row under the captions, so only the captions differ between rows.
            book.ActiveSheet().SetText(2, c + 1, QStringLiteral("1%1").arg(c));
        }
        const QString path = m_db->dir() + "/notes.xlsx";
        QVERIFY(book.SaveAs(path));
        ScriptedMessages messages;
        stubDialog(chose(path));
        frmImport w;
        QVERIFY(w.Load());
        // An empty note means cellsText must be empty.
        if (note.isEmpty())
            QVERIFY2(w.cellsText().isEmpty(), qPrintable(w.cellsText()));
        else
            QVERIFY2(w.cellsText().startsWith(note), qPrintable(w.cellsText()));
        // Sheet notes are shown in the window, never as a message box.
        QCOMPARE(messages.count(), 0);
    }

    void checkThenImportTheSelectedRows()
    {
        ScriptedMessages messages;
        stubDialog(chose(applicantsBook(m_db->dir(), 5)));
        frmImport w;
        QVERIFY(w.Load());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(w.findChild<QPushButton *>("CheckIt"), Qt::LeftButton);
        // Of 5 rows one has no registration number, so 4 remain after the check.
        QCOMPARE(w.countText(), QStringLiteral("Строк к добавлению: 4"));
        QCOMPARE(CurrentStatusText(), QStringLiteral("Проверка завершена."));
        QCOMPARE(w.list()->model()->rowCount(), 4);
        QVERIFY(!columnTexts(w.list(), 5).contains("Попов")); // no registration number
        QVERIFY(w.isVisible());
        // The check writes nothing.
        QCOMPARE(scalar("SELECT COUNT(*) FROM Abit"), 0);

        clickRow(w.list(), 0);
        // With the row without a number gone, the rows are those of books rows 0, 1, 3 and 4; list
        // rows 0 and 2 are the two women checked after the import.
        clickRow(w.list(), 2, Qt::ControlModifier);
        QCOMPARE(w.list()->selectionModel()->selectedRows().size(), 2);
        QTest::mouseClick(w.findChild<QPushButton *>("OKButton"), Qt::LeftButton);
        // With more than one row selected, only the selected rows are imported.
        QCOMPARE(messages.last(), QStringLiteral("Импортировано строк: 2."));
        QCOMPARE(messages.shown().last().icon, MsgIcon::Information);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(CurrentStatusText(), QStringLiteral("Импорт завершен."));
        QCOMPARE(scalar("SELECT COUNT(*) FROM Abit WHERE Fam IN ('Смирнова', 'Васильева')"), 2);
        QCOMPARE(scalar("SELECT COUNT(*) FROM Abit"), 2);
        // CurId is left on the last applicant written, the largest ID.
        QCOMPARE(Hand().CurId, scalar("SELECT MAX(ID) FROM Abit"));
        // One PADEG row per imported applicant.
        QCOMPARE(scalar("SELECT COUNT(*) FROM PADEG p JOIN Abit a ON a.ID = p.idab"), 2);
        // "Ж" in the sheet is stored as pol 1.
        QCOMPARE(scalar("SELECT pol FROM Abit WHERE Fam = 'Смирнова'"), 1);
        // Only the first row has both the birth day and the benefit.
        QCOMPARE(scalar("SELECT COUNT(*) FROM Abit WHERE dBirth = '2008-01-01' AND idPriv > 0"), 1);
    }

    void oneSelectedRowImportsEveryRow()
    {
        ScriptedMessages messages;
        stubDialog(chose(applicantsBook(m_db->dir(), 4)));
        frmImport w;
        QVERIFY(w.Load());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // A single selected row does not limit the import: all rows are offered.
        clickRow(w.list(), 1);
        QTest::keyClick(w.list(), Qt::Key_Return); // Enter is "OK"
        // Without a check the import itself drops the row without a number and names it by sheet
        // row 6 and full name.
        QCOMPARE(messages.last(), QStringLiteral("Импортировано строк: 3.\nНе добавлено строк: 1, из них:\n"
                                                 "— не заполнено поле «Регистрационный номер»: 1 (строка 6 — Попов Сергей Петрович)."));
        QCOMPARE(scalar("SELECT COUNT(*) FROM Abit"), 3);
    }

    void cancelWritesNothing()
    {
        stubDialog(chose(applicantsBook(m_db->dir(), 4)));
        frmImport w;
        QVERIFY(w.Load());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Esc rejects the window and writes nothing.
        QTest::keyClick(&w, Qt::Key_Escape);
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QCOMPARE(scalar("SELECT COUNT(*) FROM Abit"), 0);
    }

    void headerClicksSort()
    {
        stubDialog(chose(applicantsBook(m_db->dir(), 6)));
        frmImport w;
        QVERIFY(w.Load());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTreeView *list = w.list();
        clickHeader(list, 5); // Фамилия
        // The first click sorts ascending: of the six surnames the first in order comes first.
        QCOMPARE(columnTexts(list, 5).first(), QStringLiteral("Васильева"));
        clickHeader(list, 5);
        // A second click on the same column sorts descending.
        QCOMPARE(columnTexts(list, 5).first(), QStringLiteral("Соколова"));
        clickHeader(list, 6); // Имя: still descending
        // Another column keeps the descending order: of the six first names, "Сергей" is the last
        // alphabetically.
        QCOMPARE(columnTexts(list, 6).first(), QStringLiteral("Сергей"));
    }

    void listButtonOpensTheWindow()
    {
        int asked = 0;
        // The stub only counts the calls and cancels, so opening the window ends at the file
        // choice.
        frmImport::FileDialog() = [&asked](QWidget *, const QString &, int) {
            ++asked;
            return frmImport::FileChoice();
        };
        WireListWindow();
        ListSeams().openImport();
        // For the applicants list the seam opens the import and asks for a file.
        QCOMPARE(asked, 1);
        Hand().TipSpr = KindCource; // no import for this kind: nothing is asked
        ListSeams().openImport();
        QCOMPARE(asked, 1);
    }

    // A benefit spelt otherwise than in the reference book leaves every row out: the check
    // says so, with the first rows by their workbook row, on a workbook of 20,000 rows.
    void checkSaysWhyEveryRowGoes()
    {
        ScriptedMessages messages;
        // 20,000 rows, all with a benefit the reference book lacks.
        stubDialog(chose(datedBook(m_db->dir(), 20000, QStringLiteral("Нет льготы"))));
        frmImport w;
        QVERIFY(w.Load());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(w.findChild<QPushButton *>("CheckIt"), Qt::LeftButton);
        QVERIFY(w.grab().save(TestPicture(QStringLiteral("frmImport-reasons.png"))));
        QCOMPARE(w.countText(), QStringLiteral("Строк к добавлению: 0"));
        // The reason gives the full count but names only the first three rows, by sheet row, then
        // "…".
        QCOMPARE(w.reasonsText(),
                 QStringLiteral("Не будет добавлено строк: 20000, из них:\n"
                                "— значения поля «Льгота» нет в справочнике: 20000 (строка 2 — Смирнова Анна Сергеевна, «Нет льготы»; "
                                "строка 3 — Кузнецов Иван Петрович, «Нет льготы»; строка 4 — Попова Анна Сергеевна, «Нет льготы»; …)."));
        // The reasons are shown in the window, not as a message box.
        QCOMPARE(messages.count(), 0);
        // Every reason's line lies inside the window.
        auto *reasons = w.findChild<QLabel *>(QStringLiteral("Причины"));
        QVERIFY(reasons && reasons->isVisible());
        QVERIFY(w.rect().contains(QRect(reasons->mapTo(&w, QPoint(0, 0)), reasons->size())));
        // Wrapped, the reasons label needs no more height than it has, so no line is cut.
        QVERIFY(reasons->heightForWidth(reasons->width()) <= reasons->height());
    }

    // Rows without a registration day are named before the import, which offers its own day:
    // "Да" writes it, "Нет" leaves the day empty, "Отмена" writes nothing.
    void undatedRowsAreOfferedTheImportsDay_data()
    {
        QTest::addColumn<int>("answer");
        // -1 marks the cancel row, in which nothing may be written.
        QTest::addColumn<int>("undated"); // rows left without a day
        QTest::newRow("Да") << int(MsgAnswer::Yes) << 0;
        QTest::newRow("Нет") << int(MsgAnswer::No) << 2;
        QTest::newRow("Отмена") << int(MsgAnswer::Cancel) << -1;
    }
    void undatedRowsAreOfferedTheImportsDay()
    {
        QFETCH(int, answer);
        QFETCH(int, undated);
        ScriptedMessages messages;
        stubDialog(chose(datedBook(m_db->dir(), 6, QString())));
        frmImport w;
        QVERIFY(w.Load());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(w.findChild<QPushButton *>("CheckIt"), Qt::LeftButton);
        // The check already names the two undated rows, sheet rows 3 and 6, and says the import's
        // day will be offered.
        QVERIFY2(w.reasonsText().contains(QStringLiteral("— не заполнена «Дата регистрации», при импорте будет предложена дата импорта: 2 "
                                                         "(строка 3 — Кузнецов Иван Петрович; строка 6 — Смирнова Анна Сергеевна).")),
                 qPrintable(w.reasonsText()));
        // Queued before OK, so it answers the question the import asks first.
        messages.answer(MsgAnswer(answer));
        QTest::mouseClick(w.findChild<QPushButton *>("OKButton"), Qt::LeftButton);
        // The question gives today's date as dd.MM.yyyy.
        QCOMPARE(messages.shown().first().text,
                 QStringLiteral("Строк без даты регистрации: 2 (строка 3 — Кузнецов Иван Петрович; строка 6 — Смирнова Анна Сергеевна). "
                                "Без неё абитуриент не войдёт ни в один год приёма и ни в один отчёт года. Поставить им дату импорта, "
                                "%1? \"Да\" - поставить, \"Нет\" - оставить дату пустой, \"Отмена\" - вернуться к списку.")
                     .arg(QDate::currentDate().toString("dd.MM.yyyy")));
        if (undated < 0) {
            QCOMPARE(scalar("SELECT COUNT(*) FROM Abit"), 0);
            // After a cancel the window stays open with its list.
            QVERIFY(w.isVisible());
            return;
        }
        QCOMPARE(scalar("SELECT COUNT(*) FROM Abit"), 6);
        QCOMPARE(scalar("SELECT COUNT(*) FROM Abit WHERE dReg IS NULL"), undated);
        // Rows given the import's day are stored in ISO form; their count is 2 minus the rows left
        // undated.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Abit WHERE dReg = '%1'").arg(QDate::currentDate().toString(Qt::ISODate))),
                 2 - undated);
    }

    // Numbers and names pasted into a workbook with a blank of any kind around or inside
    // them: a number held in the file with the ordinary space is that number (and one held
    // with such a blank is the number written plainly), two in the workbook are one, and a
    // reference name with one is the name of the book.
    void numbersAndNamesWithEveryBlank_data() { BlankKindRows(); }
    // BlankKindRows gives a kind of blank and where to put it; odd() puts that blank into a text.
    void numbersAndNamesWithEveryBlank()
    {
        QFETCH(QString, blank);
        QFETCH(QString, where);
        ScriptedMessages messages;
        const auto odd = [&](const char *text) { return WithBlank(QString::fromUtf8(text), blank, where); };
        // One existing applicant holds plain numbers; the other holds numbers written with the odd
        // blank.
        QVERIFY(TestSql::run("INSERT INTO Abit (RegN, nExlist, Fam) VALUES ('12 А', 'Э 7', 'Старый'), (?, ?, 'Другой')",
                             {odd("31 Б"), odd("Э 8")}));
        // The benefit in the reference book is written with the blank.
        QVERIFY(TestSql::run("INSERT INTO Priv (Naim) VALUES (?)", {odd("Особая квота")}));
        const QStringList head{"Регистрационный номер", "№ экз.листа", "Фамилия", "Льгота"};
        // The first two rows reuse the existing numbers written the other way; the last row
        // repeats the third row's numbers with the blank, so one number is two cells in the
        // workbook.
        const QString book = bookOf(m_db->dir() + "/с пробелами.xlsx", head,
                                    {{odd("12 А"), odd("Э 7"), "Альфа", odd("Нет льгот")},
                                     {"31 Б", "Э 8", "Бета", "Особая квота"},
                                     {"40 В", "Э 9", "Гамма", ""},
                                     {odd("40 В"), odd("Э 9"), "Дельта", ""}});
        frmImport w;
        QVERIFY(shownWith(w, book));
        QTest::mouseClick(w.findChild<QPushButton *>("CheckIt"), Qt::LeftButton);
        // Of 4 rows the one repeating the row above is left out, so 3 remain.
        QCOMPARE(w.countText(), QStringLiteral("Строк к добавлению: 3"));
        const QString said = w.reasonsText();
        for (const QString &column : {QStringLiteral("Регистрационный номер"), QStringLiteral("№ экз.листа")})
            QVERIFY2(said.contains(QStringLiteral("— номер в поле «%1» уже занят, будет дан следующий свободный: 2 (строка 2 — Альфа").arg(column)),
                     qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("— значение поля «Регистрационный номер» повторяет строку выше: 1 (строка 5 — Дельта")),
                 qPrintable(said));
        // The book has no registration days, so the question about days is asked and answered No.
        messages.answer(MsgAnswer::No); // no registration days: left empty
        QTest::mouseClick(w.findChild<QPushButton *>("OKButton"), Qt::LeftButton);
        // 2 existing + 3 imported = 5 applicants.
        QCOMPARE(scalar("SELECT COUNT(*) FROM Abit"), 5);
        // Four numbers, each once, whichever way it was written.
        QSet<QString> regN, exList;
        QSqlQuery q(Db());
        QVERIFY(q.exec("SELECT RegN, nExlist FROM Abit"));
        while (q.next()) {
            regN.insert(ExamListKey(q.value(0).toString()));
            exList.insert(ExamListKey(q.value(1).toString()));
        }
        // Compared after ExamListKey, the 5 registration numbers are all different, and so are the
        // 5 exam-list numbers.
        QCOMPARE(regN.size(), 5);
        QCOMPARE(exList.size(), 5);
        // The benefit written with the blank resolves to the reference name "Нет льгот".
        QCOMPARE(text("SELECT p.Naim FROM Abit a JOIN Priv p ON p.ID = a.idPriv WHERE a.Fam = 'Альфа'"), QStringLiteral("Нет льгот"));
        // The plain "Особая квота" resolves to the reference entry written with the blank, the
        // last Priv row added.
        QCOMPARE(scalar("SELECT idPriv FROM Abit WHERE Fam = 'Бета'"), scalar("SELECT max(ID) FROM Priv"));

        // A document kind held with the blank, and two in the workbook of one name.
        QVERIFY(TestSql::run("INSERT INTO Doc (Naim) VALUES (?)", {odd("Справка с места работы")}));
        const qint64 kinds = scalar("SELECT COUNT(*) FROM Doc");
        // Switching TipSpr makes the next window import document kinds.
        Hand().TipSpr = KindDoc;
        frmImport docs;
        // One name already held with the blank, and one name twice in the workbook, once with the
        // blank.
        QVERIFY(shownWith(docs, bookOf(m_db->dir() + "/виды.xlsx", {"Наименование"},
                                {{"Справка с места работы"}, {"Справка об обучении"}, {odd("Справка об обучении")}})));
        QTest::mouseClick(docs.findChild<QPushButton *>("CheckIt"), Qt::LeftButton);
        // Only "Справка об обучении" is new, once.
        QCOMPARE(docs.countText(), QStringLiteral("Строк к добавлению: 1"));
        QTest::mouseClick(docs.findChild<QPushButton *>("OKButton"), Qt::LeftButton);
        QCOMPARE(scalar("SELECT COUNT(*) FROM Doc"), kinds + 1);
    }

    // «Проверка», then OK, as the window asks: a row the check takes out (no surname) still
    // carries its numbers on its papers, and the row renumbered is given neither of them.
    // The message says who holds the number taken and which number was given.
    void checkThenOkKeepsTheNumbersOfRowsTakenOut()
    {
        ScriptedMessages messages;
        // The holders keep numbers with leading zeros: "00217", "0217", "03000" and "5000".
        QVERIFY(TestSql::run("INSERT INTO Abit (RegN, nExlist, Fam, Name, Otch) VALUES ('00217', '0217', 'Бета', 'Пётр', 'Сергеевич'), "
                             "('03000', '5000', 'Последний', 'Иван', 'Иванович')"));
        const QStringList head{"Регистрационный номер", "№ экз.листа", "Фамилия", "Имя", "Отчество"};
        // The row without a surname is taken out by the check but keeps its numbers 3001 and 5001;
        // the row with 217 collides with "00217" and "0217".
        stubDialog(chose(bookOf(m_db->dir() + "/после проверки.xlsx", head,
                                {{"3001", "5001", "", "Анна", "Сергеевна"}, // no surname: taken out, fixed and imported later
                                 {"217", "217", "Альфа", "Иван", "Петрович"},
                                 {"3005", "5005", "Гамма", "Олег", "Олегович"}})));
        frmImport w;
        QVERIFY(w.Load());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(w.findChild<QPushButton *>("CheckIt"), Qt::LeftButton);
        // 3 rows minus the one without a surname.
        QCOMPARE(w.countText(), QStringLiteral("Строк к добавлению: 2"));
        QVERIFY(w.grab().save(TestPicture(QStringLiteral("frmImport-renumbered.png"))));
        // The reason names the holder of the number taken by full name and registration number.
        QVERIFY2(w.reasonsText().contains(QStringLiteral("строка 3 — Альфа Иван Петрович, «217», занят: Бета Пётр Сергеевич (рег. № 00217)")),
                 qPrintable(w.reasonsText()));
        messages.answer(MsgAnswer::No); // no registration days: left empty
        QTest::mouseClick(w.findChild<QPushButton *>("OKButton"), Qt::LeftButton);
        // 2 existing + 2 imported.
        QCOMPARE(scalar("SELECT COUNT(*) FROM Abit"), 4);
        // The renumbered row skips 3001 and 5001, held by the row taken out, and gets 03002 and
        // 5002.
        QCOMPARE(text("SELECT RegN FROM Abit WHERE Fam = 'Альфа'"), QStringLiteral("03002"));
        QCOMPARE(text("SELECT nExlist FROM Abit WHERE Fam = 'Альфа'"), QStringLiteral("5002"));
        // A number nobody holds is kept as written.
        QCOMPARE(text("SELECT RegN FROM Abit WHERE Fam = 'Гамма'"), QStringLiteral("3005"));
        const QString said = messages.last();
        QVERIFY2(said.contains(QStringLiteral("— номер в поле «Регистрационный номер» уже был занят, дан следующий свободный: 1 "
                                              "(строка 3 — Альфа Иван Петрович, «217», занят: Бета Пётр Сергеевич (рег. № 00217), "
                                              "дан «03002»).")),
                 qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("«217», занят: Бета Пётр Сергеевич (рег. № 00217), дан «5002»")), qPrintable(said));
    }

    // Many rows renumbered: the message names the first few, and a report beside it every
    // one, with the holder of the number taken and the number given.
    void everyRenumberedRowInTheReport()
    {
        ScriptedMessages messages;
        QTemporaryDir reports;
        // A folder with a non-ASCII name inside a temporary directory; the guard resets the
        // reports folder to an empty string whatever the outcome.
        SetReportFolder(reports.path() + "/отчёты");
        const auto restore = qScopeGuard([] { SetReportFolder(QString()); });
        QString values;
        for (int i = 0; i < 50; ++i)
            values += QStringLiteral("%1('%2', 'Д-%2', 'Держатель%2')").arg(i ? "," : "").arg(100 + i);
        QVERIFY(TestSql::run("INSERT INTO Abit (RegN, nExlist, Fam) VALUES " + values));
        QList<QStringList> rows;
        for (int i = 0; i < 60; ++i)
            rows << QStringList{QString::number(i < 50 ? 100 + i : 500 + i), QStringLiteral("Э-%1").arg(i), QStringLiteral("Новый%1").arg(i)};
        stubDialog(chose(bookOf(m_db->dir() + "/много.xlsx", {"Регистрационный номер", "№ экз.листа", "Фамилия"}, rows)));
        frmImport w;
        QVERIFY(w.Load());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // No check is run before OK; the only queued answer, No, goes to the question about days.
        messages.answer(MsgAnswer::No);
        QTest::mouseClick(w.findChild<QPushButton *>("OKButton"), Qt::LeftButton);
        // 50 holders + 60 rows imported = 110.
        QCOMPARE(scalar("SELECT COUNT(*) FROM Abit"), 110);
        const QString said = messages.last();
        // The first renumbered row, sheet row 2, is given 150, the first number above the holders'
        // 100 to 149.
        QVERIFY2(said.contains(QStringLiteral("уже был занят, дан следующий свободный: 50 (строка 2 — Новый0, «100», занят: Держатель100 "
                                              "(рег. № 100), дан «150»; строка 3")),
                 qPrintable(said));
        const QString report = reportNamedIn(said);
        QVERIFY2(!report.isEmpty(), qPrintable(said));
        QVERIFY2(report.startsWith(QStringLiteral("Импорт данных из файла «%1/много.xlsx»").arg(m_db->dir())), qPrintable(report));
        QVERIFY(report.contains(QStringLiteral("Импортировано строк: 60.")));
        for (int i = 0; i < 50; ++i) {
            const QString regN = text(QStringLiteral("SELECT RegN FROM Abit WHERE Fam = 'Новый%1'").arg(i));
            // The report names every renumbered row, indented four spaces, with the number it was
            // actually given, read back from the table.
            QVERIFY2(report.contains(QStringLiteral("    строка %1 — Новый%2, «%3», занят: Держатель%3 (рег. № %3), дан «%4»")
                                         .arg(i + 2).arg(i).arg(100 + i).arg(regN)),
                     qPrintable(QStringLiteral("%1: %2").arg(i).arg(report)));
        }
    }

    // A registration day the workbook wrote unreadably (31.06.2026, a bare number) is named as
    // such in the question, apart from the days not written, and in the final message row by
    // row with its text: given the import's day on «Да», left empty on «Нет». A day not written
    // and given the import's day, as the clerk chose, is not spoken of again.
    void theFinalMessageSaysWhatBecameOfTheDays_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("Да") << int(MsgAnswer::Yes);
        QTest::newRow("Нет") << int(MsgAnswer::No);
    }
    void theFinalMessageSaysWhatBecameOfTheDays()
    {
        QFETCH(int, answer);
        ScriptedMessages messages;
        frmImport w;
        // Rows: a readable day, an impossible day, an empty day and a bare number, on sheet rows 2
        // to 5.
        QVERIFY(shownWith(w, bookOf(m_db->dir() + "/дни.xlsx", {"Регистрационный номер", "Дата регистрации", "№ экз.листа", "Фамилия"},
                                {{"1", "20.06.2026", "1", "Первый"}, {"2", "31.06.2026", "2", "Второй"}, {"3", "", "3", "Третий"},
                                 {"4", "46000", "4", "Четвёртый"}})));
        messages.answer(MsgAnswer(answer));
        QTest::mouseClick(w.findChild<QPushButton *>("OKButton"), Qt::LeftButton);
        const QString today = QDate::currentDate().toString("dd.MM.yyyy");
        // The question lists the empty day (sheet row 4) apart from the two unreadable ones, which
        // are quoted as written.
        QCOMPARE(messages.shown().first().text,
                 QStringLiteral("Строк без даты регистрации: 1 (строка 4 — Третий); строк, в которых не распознана дата регистрации: 2 "
                                "(строка 3 — Второй, «31.06.2026»; строка 5 — Четвёртый, «46000»). Без неё абитуриент не войдёт ни "
                                "в один год приёма и ни в один отчёт года. Поставить им дату импорта, %1? \"Да\" - поставить, "
                                "\"Нет\" - оставить дату пустой, \"Отмена\" - вернуться к списку.")
                     .arg(today));
        // All four rows are imported, whatever the answer.
        QCOMPARE(scalar("SELECT COUNT(*) FROM Abit"), 4);
        const QString said = messages.last();
        if (MsgAnswer(answer) == MsgAnswer::Yes) {
            // On Yes the row with no day is not named again; only the unreadable days are named,
            // as given today's date.
            QCOMPARE(said, QStringLiteral("Импортировано строк: 4.\nДобавлены с замечаниями:\n— не распознана дата в поле «Дата регистрации», "
                                          "поставлена дата импорта %1: 2 (строка 3 — Второй, «31.06.2026»; строка 5 — Четвёртый, «46000»).")
                               .arg(today));
            QCOMPARE(scalar("SELECT COUNT(*) FROM Abit WHERE dReg IS NULL"), 0);
        } else {
            // On No both the unreadable days and the empty one are named, as left empty.
            QCOMPARE(said, QStringLiteral("Импортировано строк: 4.\nДобавлены с замечаниями:\n— не распознана дата в поле «Дата регистрации», "
                                          "поле оставлено пустым: абитуриент не войдёт ни в один год приёма: 2 (строка 3 — Второй, "
                                          "«31.06.2026»; строка 5 — Четвёртый, «46000»).\n— не заполнена «Дата регистрации», абитуриент "
                                          "не войдёт ни в один год приёма: 1 (строка 4 — Третий)."));
            QCOMPARE(scalar("SELECT COUNT(*) FROM Abit WHERE dReg IS NULL"), 3);
        }
    }

    // More rows remarked than the message names, for every reason: the report beside it names
    // every one of them, with the text each cell held where the file keeps none of it.
    void theReportHoldsEveryRemarkedRow()
    {
        ScriptedMessages messages;
        QTemporaryDir reports;
        SetReportFolder(reports.path() + "/отчёты");
        const auto restore = qScopeGuard([] { SetReportFolder(QString()); });
        QVERIFY(TestSql::run("INSERT INTO Abit (RegN, nExlist, Fam) VALUES ('7', 'Э-7', 'Держатель')"));
        QList<QStringList> rows;
        for (int i = 0; i < 30; ++i) {
            // i % 6 gives the kind: 0 no registration number, 1 an unreadable day, 2 a taken
            // exam-list number, 3 an unknown benefit, 4 an unreadable birth day, 5 nothing
            // remarkable, so each kind covers 5 rows.
            const int kind = i % 6;
            rows << QStringList{kind == 0 ? QString() : QString::number(100 + i),         // no registration number
                                kind == 1 ? QStringLiteral("31.02.2027") : QString(),      // an unread day
                                kind == 2 ? QStringLiteral("Э-7") : QStringLiteral("Э-%1").arg(100 + i), // a number taken
                                QStringLiteral("Фамилия%1").arg(i),
                                kind == 3 ? QStringLiteral("Льгота%1").arg(i) : QString(), // not in the book
                                kind == 4 ? QStringLiteral("%1.13.2008").arg(i % 28 + 1) : QString()}; // a birth day unread
        }
        frmImport w;
        QVERIFY(shownWith(w, bookOf(m_db->dir() + "/замечания.xlsx",
                                {"Регистрационный номер", "Дата регистрации", "№ экз.листа", "Фамилия", "Льгота", "Дата рождения"}, rows)));
        messages.answer(MsgAnswer::No); // the days left empty
        QTest::mouseClick(w.findChild<QPushButton *>("OKButton"), Qt::LeftButton);
        // The rows without a number and those with an unknown benefit are left out: 30 − 5 − 5 =
        // 20 imported, plus the holder.
        QCOMPARE(scalar("SELECT COUNT(*) FROM Abit"), 1 + 20);
        const QString said = messages.last();
        // The message names only the first rows of a reason, then "…".
        QVERIFY2(said.contains(QStringLiteral("…")), qPrintable(said));
        const QString report = reportNamedIn(said);
        QVERIFY2(!report.isEmpty(), qPrintable(said));
        // The report names every row, so it never uses "…".
        QVERIFY2(!report.contains(QStringLiteral("…")), qPrintable(report));
        const QString opening[] = {
            QStringLiteral("— не заполнено поле «Регистрационный номер»: 5:"),
            QStringLiteral("— не распознана дата в поле «Дата регистрации», поле оставлено пустым: абитуриент не войдёт ни в один год приёма: 5:"),
            QStringLiteral("— номер в поле «№ экз.листа» уже был занят, дан следующий свободный: 5:"),
            QStringLiteral("— значения поля «Льгота» нет в справочнике: 5:"),
            QStringLiteral("— не заполнена «Дата регистрации», абитуриент не войдёт ни в один год приёма: 15:"),
            QStringLiteral("Ячеек, значения которых не подходят для полей (поле оставлено пустым или текст обрезан): 5:"),
        };
        for (const QString &line : opening)
            QVERIFY2(report.contains(line), qPrintable(line + "\n" + report));
        for (int i = 0; i < 30; ++i) {
            // Captions are on row 1, so data row i is sheet row i + 2.
            const int sheetRow = i + 2;
            const QString who = QStringLiteral("    строка %1 — Фамилия%2").arg(sheetRow).arg(i);
            switch (i % 6) {
            // Rows without a number have no cell text to quote, so the line ends with ";" or ".".
            case 0: QVERIFY2(report.contains(who + ";") || report.contains(who + "."), qPrintable(who)); break;
            case 1: QVERIFY2(report.contains(who + ", «31.02.2027»"), qPrintable(who)); break;
            case 2: QVERIFY2(report.contains(who + ", «Э-7», занят: Держатель (рег. № 7), дан «"), qPrintable(who)); break;
            case 3: QVERIFY2(report.contains(who + QStringLiteral(", «Льгота%1»").arg(i)), qPrintable(who)); break;
            case 4:
                // A cell that does not suit its field is named by row and caption, with the text
                // it held.
                QVERIFY2(report.contains(QStringLiteral("    строка %1, «Дата рождения»: «%2.13.2008»").arg(sheetRow).arg(i % 28 + 1)),
                         qPrintable(who));
                break;
            default: break;
            }
        }
    }

    void rendersWithALoadedWorkbook()
    {
        ScriptedMessages messages;
        // 12 rows, checked before the picture is taken, so the picture shows the window after a
        // check.
        stubDialog(chose(applicantsBook(m_db->dir(), 12)));
        frmImport w;
        QVERIFY(w.Load());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(w.findChild<QPushButton *>("CheckIt"), Qt::LeftButton);
        // The picture goes beside the test executable rather than into the test pictures.
        const QString out = QDir(QCoreApplication::applicationDirPath()).filePath("frmImport.png");
        QVERIFY(w.grab().save(out));
    }

    // The window opens as large as it was made, never larger than its screen, and the clerk
    // makes it larger for a wide workbook: the list takes the room, the buttons stay below it.
    // The next opening starts as the first, whatever size the last one was left at.
    void theWindowIsResizable()
    {
        ScriptedMessages messages;
        frmImport w;
        QVERIFY(shownWith(w, applicantsBook(m_db->dir(), 12)));
        const QSize screen = w.screen()->availableGeometry().size();
        // The window opens at 900 by 560 unless the screen's available area is smaller.
        QCOMPARE(w.size(), QSize(900, 560).boundedTo(screen));
        QVERIFY(w.windowFlags() & Qt::WindowMaximizeButtonHint);
        const int listWidth = w.list()->width(), listHeight = w.list()->height();
        // Resized through the window handle, as a drag would do; the change arrives
        // asynchronously, hence the QTRY checks below.
        w.windowHandle()->resize(w.width() + 300, w.height() + 150);
        QTRY_COMPARE(w.size(), (QSize(900, 560).boundedTo(screen) + QSize(300, 150)));
        QTRY_COMPARE(w.list()->width(), listWidth + 300);
        // The list takes all of the added width and height.
        QCOMPARE(w.list()->height(), listHeight + 150);
        auto *ok = w.findChild<QPushButton *>("OKButton");
        // The OK button's bottom edge is still inside the window.
        QVERIFY(ok->mapTo(&w, QPoint(0, ok->height())).y() <= w.height());
        w.close();
        frmImport again;
        QVERIFY(shownWith(again, applicantsBook(m_db->dir(), 12)));
        // A new window opens at its first size, not at the size the last one was left at.
        QCOMPARE(again.size(), QSize(900, 560).boundedTo(screen));
    }
};

// QTEST_MAIN supplies main() with a QApplication, which these widget tests need.
QTEST_MAIN(TestFrmImport)
#include "tst_frmimport.moc"
