// Reading workbooks: the last used cell as cells change, sheets read a batch of rows at a
// time, and packages or sizes that must be refused without harm.

#include "minimalxlsx.h"
#include "platform/workbook.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Parts = QList<QPair<QString, QByteArray>>;

// The package's five parts in a fixed order: content types at index 0, workbook relationships at 3
// and the sheet at 4, the indexes the shared-string test edits by.
Parts minimalParts(const QByteArray &sheet)
{
    return {{"[Content_Types].xml", ContentTypes}, {"_rels/.rels", RootRels},
            {"xl/workbook.xml", WorkbookXml}, {"xl/_rels/workbook.xml.rels", WorkbookRels},
            {"xl/worksheets/sheet1.xml", sheet}};
}

// A package of exactly these parts (names may repeat), written by python's zipfile.
bool makePackage(const QString &path, const Parts &parts)
{
    // Each part's bytes go to a file named by its index, so parts with repeated names never
    // overwrite each other; the folder is removed on return, after python has finished with it.
    QTemporaryDir tmp;
    // The script gets the package path, then pairs of part name and the file holding its bytes, in
    // the order of parts.
    QStringList args{QStringLiteral(ZIPPARTS_SCRIPT), path};
    for (int i = 0; i < parts.size(); ++i) {
        QFile f(tmp.filePath(QString::number(i)));
        // A part that cannot be written whole fails the package before python is started.
        if (!f.open(QIODevice::WriteOnly) || f.write(parts[i].second) != parts[i].second.size())
            return false;
        args << parts[i].first << f.fileName();
    }
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), args);
    // False when python cannot start, runs longer than 60 seconds or exits with a nonzero code.
    return py.waitForFinished(60000) && py.exitCode() == 0;
}

// The process's virtual size in kB from its VmSize line, e.g. "VmSize:   123456 kB" gives 123456;
// 0 when the file cannot be read or has no such line.
long vmSizeKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').value(0).toLong();
    return 0;
}

} // namespace

// All tests write into the one temporary folder, each under names of its own or of its data tag.
class TestWorkbookRead : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void lastCellFollowsChanges()
    {
        Workbook wb;
        wb.AddBlank();
        Worksheet &ws = wb.ActiveSheet();
        auto last = [&ws] { return QPair<int, int>(ws.LastRow(), ws.LastColumn()); };
        // An empty sheet reports row 0 and column 0.
        QCOMPARE(last(), qMakePair(0, 0));
        ws.SetText(3, 2, "a");
        QCOMPARE(last(), qMakePair(3, 2));
        ws.SetText(10, 1, "b");
        ws.SetNumber(2, 7, 1);
        // Row and column are maxima taken apart: row 10 comes from one cell, column 7 from
        // another.
        QCOMPARE(last(), qMakePair(10, 7));
        ws.ClearContents(CellRange(10, 1));
        // Clearing the cell of row 10 drops it from the count, leaving row 3 and the column 7 of
        // cell (2,7).
        QCOMPARE(last(), qMakePair(3, 7));
        ws.DeleteRow(2);
        // Deleting row 2 removes (2,7), and (3,2) moves up to (2,2).
        QCOMPARE(last(), qMakePair(2, 2));
        ws.InsertColumn(1);
        // Inserting column 1 shifts (2,2) right to (2,3).
        QCOMPARE(last(), qMakePair(2, 3));
        ws.SetBold(CellRange(20, 5, 21, 6));
        // Formatting alone makes cells count as used, with no value in them.
        QCOMPARE(last(), qMakePair(21, 6));
        ws.CopyInsertRow(1);
        // The copied row shifts every row below by one, so 21 becomes 22.
        QCOMPARE(last(), qMakePair(22, 6));
        ws.SetText(30, 8, "x");
        QCOMPARE(last(), qMakePair(30, 8));
        ws.ClearContents(CellRange(30, 8));
        // Clearing the only cell beyond the bold range falls back to that range's corner.
        QCOMPARE(last(), qMakePair(22, 6));
        QVERIFY(wb.SaveAs(m_dir.filePath("last.xlsx")));
        Workbook back;
        QVERIFY(back.Open(m_dir.filePath("last.xlsx")));
        // The formatted-only cells survive saving and reading back.
        QCOMPARE(back.ActiveSheet().LastRow(), 22);
        QCOMPARE(back.ActiveSheet().LastColumn(), 6);
    }

    // Column 3 + r % 3 cycles through 3, 4 and 5, so the last column is 5, e.g. r = 1 puts its
    // text in column 4.
    void longSheetReadWhole()
    {
        // Several megabytes of sheet: the rows arrive in many batches, split anywhere.
        const int rows = 40000;
        Workbook wb;
        wb.AddBlank();
        Worksheet &ws = wb.ActiveSheet();
        for (int r = 1; r <= rows; ++r) {
            ws.SetText(r, 1, QStringLiteral("Строка %1 с текстом, который делает её длиннее").arg(r));
            ws.SetNumber(r, 2, r);
            ws.SetText(r, 3 + r % 3, QStringLiteral("x%1").arg(r));
        }
        const QString path = m_dir.filePath("long.xlsx");
        QVERIFY(wb.SaveAs(path));
        Workbook back;
        QVERIFY(back.Open(path));
        const Worksheet &b = back.ActiveSheet();
        QCOMPARE(b.LastRow(), rows);
        QCOMPARE(b.LastColumn(), 5);
        for (int r = 1; r <= rows; ++r) {
            if (b.Text(r, 1) != QStringLiteral("Строка %1 с текстом, который делает её длиннее").arg(r)
                || b.Text(r, 2) != QString::number(r) || b.Text(r, 3 + r % 3) != QStringLiteral("x%1").arg(r)
                || !b.Text(r, 3 + (r + 1) % 3).isEmpty())
                QFAIL(qPrintable(QStringLiteral("row %1 differs").arg(r)));
        }
    }

    void unusualSheetParts_data()
    {
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<int>("lastRow");
        QTest::addColumn<QString>("a1");
        QTest::addColumn<QString>("a2");
        QTest::newRow("prefixed elements")
            << QByteArray(PrefixedSheet)
            << 2 << "Фамилия" << "12";
        QTest::newRow("empty sheetData")
            << QByteArray(EmptySheet)
            << 0 << "" << "";
        QTest::newRow("rows without cells and a comment")
            << QByteArray(RowsSheet)
            << 3 << "" << "";
        QByteArray utf16;
        const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                            "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Имя</t></is></c></row></sheetData></worksheet>");
        // A byte-order mark, then the code units as they lie in memory; each QChar takes two
        // bytes, hence size() * 2.
        utf16.append("\xFF\xFE", 2);
        utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        QTest::newRow("UTF-16 part") << utf16 << 1 << "Имя" << "";
    }
    void unusualSheetParts()
    {
        QFETCH(QByteArray, sheet);
        QFETCH(int, lastRow);
        QFETCH(QString, a1);
        QFETCH(QString, a2);
        // The data tag in the file name gives each row its own package.
        const QString path = m_dir.filePath(QStringLiteral("odd-%1.xlsx").arg(QTest::currentDataTag()));
        QVERIFY(makePackage(path, minimalParts(sheet)));
        Workbook wb;
        QVERIFY2(wb.Open(path), qPrintable(wb.LastError().description));
        QCOMPARE(wb.ActiveSheet().LastRow(), lastRow);
        QCOMPARE(wb.ActiveSheet().Text(1, 1), a1);
        QCOMPARE(wb.ActiveSheet().Text(2, 1), a2);
        // Only the row without cells is expected to hold a third-row text, a merge at (3,2) and a
        // row height of 20.
        if (QByteArray(QTest::currentDataTag()).startsWith("rows without")) {
            QCOMPARE(wb.ActiveSheet().Text(3, 1), QStringLiteral("а<б"));
            QVERIFY(wb.ActiveSheet().MergeCells(3, 2));
            QCOMPARE(wb.ActiveSheet().RowHeight(2), 20.0);
        }
        // What was read is written back whole.
        QVERIFY(wb.SaveAs(path + ".copy.xlsx"));
        Workbook back;
        QVERIFY(back.Open(path + ".copy.xlsx"));
        QCOMPARE(back.ActiveSheet().Text(1, 1), a1);
    }

    // A cell naming a text that the table of strings does not hold: the workbook is damaged,
    // and is said to be so rather than read with that cell (and so its row) empty.
    void sharedStringOutOfRange_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("beyond the table") << QByteArray("5");
        QTest::newRow("not a number") << QByteArray("x");
        QTest::newRow("negative") << QByteArray("-1");
    }
    void sharedStringOutOfRange()
    {
        QFETCH(QByteArray, value);
        // The cell's value lies between the two halves of the sheet, and parts[4] is that sheet.
        Parts parts = minimalParts(QByteArray(SharedStringsSheetStart) + value + SharedStringsSheetEnd);
        // Content types and workbook relationships must both name the shared-strings part for it
        // to be found.
        parts[0].second.replace("</Types>", QByteArray(SharedStringsType) + "</Types>");
        parts[3].second.replace("</Relationships>", QByteArray(SharedStringsRel) + "</Relationships>");
        parts.append({QStringLiteral("xl/sharedStrings.xml"), QByteArray(SharedStringsPart)});
        const QString path = m_dir.filePath(QStringLiteral("sst-%1.xlsx").arg(QTest::currentDataTag()));
        QVERIFY(makePackage(path, parts));
        Workbook wb;
        // Each value, past the table's end, not a number or negative, must fail the open with
        // error 1004 naming cell A2.
        QVERIFY(!wb.Open(path));
        QCOMPARE(wb.LastError().number, 1004);
        QVERIFY2(wb.LastError().description.contains(QStringLiteral("повреждён")) && wb.LastError().description.contains(QStringLiteral("A2")),
                 qPrintable(wb.LastError().description));
        // The same cell naming the text that is there reads it.
        parts[4].second.replace("<v>" + value + "</v>", "<v>0</v>");
        QVERIFY(makePackage(path, parts));
        QVERIFY2(wb.Open(path), qPrintable(wb.LastError().description));
        QCOMPARE(wb.ActiveSheet().Text(2, 1), QStringLiteral("Фамилия"));
    }

    void badPartNamesRefused_data()
    {
        QTest::addColumn<QString>("extraName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("repeated part") << "xl/worksheets/sheet1.xml" << "повторяется";
        // Differs from xl/workbook.xml only in case, and is expected to count as a repeat.
        QTest::newRow("repeated in other case") << "XL/Workbook.xml" << "повторяется";
        QTest::newRow("parent folder") << "../x.xml" << "названа недопустимо";
        QTest::newRow("inner parent folder") << "xl/../../x.xml" << "названа недопустимо";
        QTest::newRow("absolute") << "/abs.xml" << "названа недопустимо";
    }
    void badPartNamesRefused()
    {
        QFETCH(QString, extraName);
        QFETCH(QString, expected);
        Parts parts = minimalParts(EmptySheet);
        parts.append({extraName, QByteArray("<x/>")});
        const QString path = m_dir.filePath(QStringLiteral("bad-%1.xltx").arg(QTest::currentDataTag()));
        QVERIFY(makePackage(path, parts));
        Workbook wb;
        QVERIFY(!wb.Open(path));
        QCOMPARE(wb.LastError().number, 1004);
        QVERIFY2(wb.LastError().description.contains(expected), qPrintable(wb.LastError().description));
        QVERIFY(!wb.IsOpen());
        Workbook fromTemplate;
        // Making a workbook from the refused file fails with the same reason, but the object can
        // still save.
        QVERIFY(!fromTemplate.Add(path)); // a blank workbook instead, which saves
        QVERIFY(fromTemplate.LastError().description.contains(expected));
        QVERIFY(fromTemplate.SaveAs(m_dir.filePath("blank.xlsx")));
    }

    // A named pipe or a device is refused at once, not waited on or read without end.
    void specialFilesRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("named pipe") << "fifo";
        QTest::newRow("link to a device") << "device";
    }
    void specialFilesRefused()
    {
        QFETCH(QString, kind);
        const QString path = m_dir.filePath(kind + ".xlsx");
        const QByteArray native = QFile::encodeName(path);
        // mkfifo and link both fail on an existing path, so the file of an earlier run goes first.
        QFile::remove(path);
        if (kind == "fifo")
            QVERIFY(::mkfifo(native.constData(), 0600) == 0);
        else
            QVERIFY(QFile::link(QStringLiteral("/dev/null"), path));
        // A writer that lets a reader that waits on the pipe go after a while, so that a
        // reader that waits fails this test instead of hanging it.
        std::atomic<bool> done{false};
        // For the pipe, a nonblocking open for writing fails until a reader has opened it; the
        // thread retries every 10 ms, at most 300 times, then writes two bytes and closes, letting
        // a blocked reader go. For the device link it never opens anything and only waits for
        // done.
        std::thread writer([&] {
            // The reader may close the pipe between our open and write: a refused write, not
            // a signal that ends the test.
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            // SIGPIPE is blocked in this thread only, so a write to a closed pipe returns an
            // error.
            pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
            for (int i = 0; i < 300 && !done; ++i) {
                const int fd = kind == "fifo" ? ::open(native.constData(), O_WRONLY | O_NONBLOCK) : -1;
                if (fd >= 0) {
                    (void)!::write(fd, "PK", 2);
                    ::close(fd);
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        Workbook wb;
        const bool opened = wb.Open(path);
        // Stops the writer's loop; joining before the checks keeps the thread from outliving kind
        // and native, which it holds by reference.
        done = true;
        writer.join();
        QVERIFY(!opened);
        QCOMPARE(wb.LastError().description,
                 QStringLiteral("«%1.xlsx» — не обычный файл, а устройство, канал или другой особый "
                                "файл: книгой он быть не может.")
                     .arg(kind));
    }

    void tooLargeForMemoryIsRefused()
    {
        // Many distinct texts: what the reader must hold is tens of megabytes.
        const QString path = m_dir.filePath("big.xlsx");
        {
            Workbook wb;
            wb.AddBlank();
            Worksheet &ws = wb.ActiveSheet();
            // 150000 rows of 4 distinct texts, 600000 in all.
            for (int r = 1; r <= 150000; ++r)
                for (int c = 1; c <= 4; ++c)
                    ws.SetText(r, c, QStringLiteral("Текст ячейки %1-%2").arg(r).arg(c));
            QVERIFY(wb.SaveAs(path));
        }
        // A program of its own, so that no memory freed by earlier tests is there to reuse.
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The variable makes the child take main's limited path instead of running the tests.
        env.insert(QStringLiteral("READ_UNDER_LIMIT"), path);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(120000));
        // A crash or abort of the child from a failed allocation shows as an abnormal exit or a
        // nonzero code.
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 "the reader ended the program");
        const QByteArray got = child.readAllStandardOutput();
        // The exact refusal text is required, so a child that managed to open the file prints
        // "opened" and fails.
        QCOMPARE(QString::fromUtf8(got), QStringLiteral("Файл «big.xlsx» слишком велик для чтения: не хватает памяти."));
    }
};

// With READ_UNDER_LIMIT set, the program opens that workbook with 24 MB of address space to
// spare and prints what came of it.
int main(int argc, char **argv)
{
    const QByteArray path = qgetenv("READ_UNDER_LIMIT");
    if (!path.isEmpty()) {
        QCoreApplication app(argc, argv);
        rlimit lim{};
        // Address space of the current size plus 24 MB, in bytes, e.g. 200000 kB gives (200000 +
        // 24576) × 1024 = 229965824; if the size cannot be read, the limit is 24 MB in all.
        lim.rlim_cur = lim.rlim_max = rlim_t(vmSizeKb() + 24 * 1024) * 1024;
        // With RLIMIT_AS set, any allocation past the limit fails instead of growing the process.
        setrlimit(RLIMIT_AS, &lim);
        QByteArray answer;
        {
            Workbook wb;
            answer = wb.Open(QString::fromLocal8Bit(path)) ? QByteArray("opened")
                                                           : wb.LastError().description.toUtf8();
        }
        // No newline is added, so the parent compares the text exactly.
        std::fwrite(answer.constData(), 1, size_t(answer.size()), stdout);
        // Exits with 0 whether or not the file opened; the parent judges by the printed text.
        return 0;
    }
    // Without the variable, an ordinary run of every test slot.
    QCoreApplication app(argc, argv);
    TestWorkbookRead t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_workbook_read.moc"
