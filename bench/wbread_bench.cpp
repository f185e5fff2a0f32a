// Reads a sheet of 50,000 rows × 10 columns, every cell as text, with the workbook layer and,
// in the same run, with python3-openpyxl in read-only mode; each reader runs in a process of
// its own so that its peak memory is its own. Prints times, peaks and their ratios.

#include "common/peakmemory.h"
#include "platform/workbook.h"
#include "platform/memory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// Given names picked by r % 10 for column 3, so row 7 takes the eighth name and row 10 the first.
const char *const kNames[10] = {"Иван", "Пётр", "Анна", "Мария", "Сергей",
                                "Ольга", "Дмитрий", "Елена", "Алексей", "Наталья"};

// Builds one sheet of rows 1..rows by columns 1..10 with text, date and number cells mixed, then
// returns what SaveAs returns, so a failed save makes main exit with 1.
bool WriteSheet(const QString &path, int rows)
{
    Workbook wb;
    wb.AddBlank();
    Worksheet &ws = wb.ActiveSheet();
    const QDate base(2000, 1, 1);
    for (int r = 1; r <= rows; ++r) {
        // The id is stored as text, not a number: row 1 gives "100001".
        ws.SetText(r, 1, QString::number(100000 + r));
        ws.SetText(r, 2, QStringLiteral("Иванов-%1").arg(r));
        ws.SetText(r, 3, QString::fromUtf8(kNames[r % 10]));
        ws.SetText(r, 4, QStringLiteral("Петрович"));
        // Dates cycle every 3650 days from 2000-01-01, so row 3650 lands on the base date again.
        ws.SetDate(r, 5, base.addDays(r % 3650));
        ws.SetNumber(r, 6, r * 1.5);
        ws.SetText(r, 7, r % 3 ? QStringLiteral("Бюджет") : QStringLiteral("Договор"));
        ws.SetNumber(r, 8, r % 100);
        ws.SetText(r, 9, QStringLiteral("г. Пермь, ул. Ленина, д. %1").arg(r % 1000));
        ws.SetText(r, 10, QStringLiteral("+7 912 %1").arg(1000000 + r));
    }
    return wb.SaveAs(path);
}

// The child: reads the file and prints "seconds peak-KB cells chars".
int ReadChild(const QString &path)
{
    // The timer starts before Open, so the reported seconds cover loading the file as well as
    // reading every cell.
    QElapsedTimer t;
    t.start();
    Workbook wb;
    if (!wb.Open(path)) {
        std::fprintf(stderr, "%s\n", qPrintable(wb.LastError().description));
        return 1;
    }
    const Worksheet &ws = wb.ActiveSheet();
    qint64 cells = 0, chars = 0;
    QString text;
    // Every position up to LastRow × LastColumn is read as text, filled or not, and the one text
    // buffer is reused for each cell.
    for (int r = 1; r <= ws.LastRow(); ++r)
        for (int c = 1; c <= ws.LastColumn(); ++c) {
            ws.Text(r, c, &text);
            chars += text.size();
            ++cells;
        }
    const double s = t.nsecsElapsed() / 1e9;
    // One line of four space-separated fields; RunReader parses only the first three.
    std::printf("%f %ld %lld %lld\n", s, PeakKb(), cells, chars);
    return 0;
}

// One reader's result, as the parent parses it from a child's output.
struct Run
{
    double seconds = 0;
    long peakKb = 0;
    qint64 cells = 0;
};

bool RunReader(const QString &program, const QStringList &args, Run *out)
{
    QProcess p;
    p.start(program, args);
    // A child still running after ten minutes, or exiting nonzero, fails the whole benchmark once
    // its standard error has been echoed.
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        return false;
    }
    // Empty fields are dropped, so repeated spaces do no harm; fewer than three fields counts as
    // failure.
    const QStringList f = QString::fromLatin1(p.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
    if (f.size() < 3)
        return false;
    out->seconds = f[0].toDouble();
    out->peakKb = f[1].toLong();
    out->cells = f[2].toLongLong();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    KeepFreedMemory(); // as the program does from its start
    QCoreApplication app(argc, argv);
    // With "--read path" this executable is its own child reader: the parent starts it again, so
    // our reader's peak memory is measured apart from the writing done here.
    if (argc > 2 && QByteArray(argv[1]) == "--read")
        return ReadChild(QString::fromLocal8Bit(argv[2]));
    // "--write path [rows]" only writes the sheet and exits, 0 on success; without a count it
    // writes 50,000 rows.
    if (argc > 2 && QByteArray(argv[1]) == "--write") // the sheet, kept for a look
        return WriteSheet(QString::fromLocal8Bit(argv[2]), argc > 3 ? atoi(argv[3]) : 50000) ? 0 : 1;
    // A missing count gives 50,000; zero, a negative number or text that atoi cannot read gives 1.
    const int rows = argc > 1 ? std::max(1, atoi(argv[1])) : 50000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sheet.xlsx"));
    if (!WriteSheet(file, rows))
        return 1;

    Run ours, theirs;
    // Times start at 1e9 so that the first round's times always win the min; peaks start at 0 for
    // the max.
    ours.seconds = theirs.seconds = 1e9;
    for (int i = 0; i < 3; ++i) {
        Run a, b;
        // Each round runs our reader first, then openpyxl; if ours fails, the Python run is
        // skipped and the benchmark exits 1.
        if (!RunReader(QCoreApplication::applicationFilePath(), {QStringLiteral("--read"), file}, &a)
            || !RunReader(QStringLiteral("/usr/bin/python3"), {QStringLiteral(OPENPYXL_SCRIPT), file}, &b))
            return 1;
        // The best of three takes the shortest time but the highest peak; the cell counts come
        // from the last round.
        ours.seconds = std::min(ours.seconds, a.seconds);
        ours.peakKb = std::max(ours.peakKb, a.peakKb);
        ours.cells = a.cells;
        theirs.seconds = std::min(theirs.seconds, b.seconds);
        theirs.peakKb = std::max(theirs.peakKb, b.peakKb);
        theirs.cells = b.cells;
    }
    std::printf("Чтение листа %d строк × 10 столбцов, каждая ячейка текстом (лучшее из 3)\n", rows);
    std::printf("  слой книг:          %.3f с, пик памяти %ld МБ, ячеек %lld\n", ours.seconds,
                ours.peakKb / 1024, ours.cells);
    std::printf("  openpyxl read-only: %.3f с, пик памяти %ld МБ, ячеек %lld\n", theirs.seconds,
                theirs.peakKb / 1024, theirs.cells);
    std::printf("  память (слой / openpyxl): %.3f (цель <= 1)\n",
                theirs.peakKb > 0 ? double(ours.peakKb) / theirs.peakKb : 0.0);
    std::printf("ratio %.3f (goal <= 0.25)\n", theirs.seconds > 0 ? ours.seconds / theirs.seconds : 0.0);
    // The exit code is 0 only when both readers counted the same cells; the times and ratios never
    // change it.
    return ours.cells == theirs.cells ? 0 : 1;
}
