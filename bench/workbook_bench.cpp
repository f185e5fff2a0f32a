// Writes a sheet of 50,000 rows × 10 columns with the workbook layer and, in the same run,
// the same cells with python3-xlsxwriter at the same compression level (deflate 1) and with
// the same fsync, the two in turns over several runs; checks every cell of both files read
// back; prints the times and, last, the ratio of the best runs.

#include "platform/workbook.h"
#include "platform/memory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

namespace {

// Names and patronymics are both chosen by r % 10, so the writer and the check agree row by row.
const char *const kNames[10] = {"Иван",    "Пётр",  "Анна",  "Мария",   "Сергей",
                                "Ольга",   "Дмитрий", "Елена", "Алексей", "Наталья"};
const char *const kPatronymics[10] = {"Иванович",   "Петрович",  "Сергеевна", "Алексеевна",
                                      "Дмитриевич", "Олегович",  "Андреевна", "Николаевич",
                                      "Павловна",   "Юрьевич"};

// Times building the sheet and saving it, returned in seconds at millisecond precision; the save's
// success goes out through ok, and on failure its description goes to standard error.
double WriteWithLayer(const QString &path, int rows, bool *ok)
{
    QElapsedTimer t;
    t.start();
    Workbook wb;
    wb.AddBlank();
    Worksheet &ws = wb.ActiveSheet();
    const QDate base(2000, 1, 1);
    for (int r = 1; r <= rows; ++r) {
        // Column 1 holds a number here, where the reading benchmark stores the id as text.
        ws.SetNumber(r, 1, r);
        ws.SetText(r, 2, QStringLiteral("Иванов-%1").arg(r));
        ws.SetText(r, 3, QString::fromUtf8(kNames[r % 10]));
        ws.SetText(r, 4, QString::fromUtf8(kPatronymics[r % 10]));
        ws.SetDate(r, 5, base.addDays(r % 3650));
        ws.SetNumber(r, 6, r * 1.5);
        ws.SetText(r, 7, r % 3 ? QStringLiteral("Бюджет") : QStringLiteral("Договор"));
        ws.SetNumber(r, 8, r % 100);
        ws.SetText(r, 9, QStringLiteral("Примечание %1").arg(r % 1000));
        // The product is taken in 64 bits so that very large row counts cannot overflow before the
        // modulo; row 600 gives 4200 % 3650 = 550 days after the base.
        ws.SetDate(r, 10, base.addDays((qint64(r) * 7) % 3650));
    }
    *ok = wb.SaveAs(path);
    if (!*ok)
        std::fprintf(stderr, "%s\n", qPrintable(wb.LastError().description));
    return t.elapsed() / 1000.0;
}

// Every cell of a written sheet as the writers wrote it; the first difference, or "".
QString CheckCells(const QString &path, int rows)
{
    // The saved file is reopened, so the check covers what reached the disk and not the sheet in
    // memory.
    Workbook back;
    if (!back.Open(path))
        return QStringLiteral("cannot open: ") + back.LastError().description;
    const Worksheet &ws = back.ActiveSheet();
    // The size is checked first, so a missing or extra row or column fails before any cell is
    // compared, and the message reports the counts actually found.
    if (ws.LastRow() != rows || ws.LastColumn() != 10)
        return QStringLiteral("%1 rows × %2 columns").arg(ws.LastRow()).arg(ws.LastColumn());
    const QDate base(2000, 1, 1);
    // Each lambda needs both the kind and the value to match, so a number stored as text fails;
    // numbers compare exactly, and row 3 must read back exactly 4.5.
    const auto number = [&](int r, int c, double v) {
        const CellValue cell = ws.Value(r, c);
        return cell.kind == CellKind::Number && cell.number == v;
    };
    const auto text = [&](int r, int c, const QString &v) {
        const CellValue cell = ws.Value(r, c);
        return cell.kind == CellKind::Text && cell.text == v;
    };
    const auto date = [&](int r, int c, const QDate &v) {
        const CellValue cell = ws.Value(r, c);
        // Only the date part is compared, so a time of day stored along with the date does not
        // fail the check.
        return cell.kind == CellKind::Date && cell.dateTime.date() == v;
    };
    for (int r = 1; r <= rows; ++r) {
        // The expected row is rebuilt with the same formulas WriteWithLayer uses, and the && chain
        // stops at the first cell that differs.
        const bool ok = number(r, 1, r) && text(r, 2, QStringLiteral("Иванов-%1").arg(r))
                        && text(r, 3, QString::fromUtf8(kNames[r % 10]))
                        && text(r, 4, QString::fromUtf8(kPatronymics[r % 10])) && date(r, 5, base.addDays(r % 3650))
                        && number(r, 6, r * 1.5)
                        && text(r, 7, r % 3 ? QStringLiteral("Бюджет") : QStringLiteral("Договор"))
                        && number(r, 8, r % 100) && text(r, 9, QStringLiteral("Примечание %1").arg(r % 1000))
                        && date(r, 10, base.addDays((qint64(r) * 7) % 3650));
        if (!ok)
            return QStringLiteral("row %1 differs").arg(r);
    }
    // The empty string is the success result, and main tests it with isEmpty.
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    KeepFreedMemory(); // as the program does from its start
    QCoreApplication app(argc, argv);
    // Below 1, or text that atoi cannot read, becomes 1 for both the row count and the number of
    // runs.
    const int rows = argc > 1 ? std::max(1, atoi(argv[1])) : 50000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("layer.xlsx"));
    const QString theirs = dir.filePath(QStringLiteral("xlsxwriter.xlsx"));

    double layer = 1e18;
    double reference = 1e18;
    // Each run writes our file and then the reference, so the two writers take turns; only the
    // best time of each is kept.
    for (int run = 0; run < runs; ++run) {
        // Both files are removed first, so each writer creates its file anew instead of
        // overwriting the previous run's.
        QFile::remove(ours);
        QFile::remove(theirs);
        bool ok = false;
        layer = std::min(layer, WriteWithLayer(ours, rows, &ok));
        if (!ok)
            return 1;
        QProcess py;
        // The script gets the output path and the row count and prints its own elapsed seconds on
        // standard output, which are parsed below.
        py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(XLSXWRITER_SCRIPT), theirs, QString::number(rows)});
        if (!py.waitForFinished(600000) || py.exitCode() != 0) {
            std::fprintf(stderr, "xlsxwriter failed: %s\n", py.readAllStandardError().constData());
            return 1;
        }
        reference = std::min(reference, py.readAllStandardOutput().trimmed().toDouble());
    }
    // The peak is taken after every write and before any check, so reading back does not count in
    // it; the Python children are other processes and are left out. On Linux ru_maxrss is in
    // kilobytes, hence the division by 1024 for megabytes.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);

    QElapsedTimer t;
    t.start();
    // Only the check of our file is timed, and its time includes opening the file.
    const QString oursWrong = CheckCells(ours, rows);
    const double readTime = t.elapsed() / 1000.0;
    const QString theirsWrong = CheckCells(theirs, rows);

    std::printf("Запись листа %d строк × 10 столбцов, лучшая из %d попеременных попыток\n", rows, runs);
    std::printf("  слой книг:             %.3f с, файл %lld КБ, пик памяти процесса %ld МБ\n",
                layer, QFileInfo(ours).size() / 1024, usage.ru_maxrss / 1024);
    std::printf("  python3-xlsxwriter:    %.3f с, файл %lld КБ (deflate 1, fsync)\n", reference,
                QFileInfo(theirs).size() / 1024);
    std::printf("  чтение и сверка всех ячеек записанного слоем: %.3f с, %s\n", readTime,
                oursWrong.isEmpty() ? "все ячейки на месте" : qPrintable(QStringLiteral("ОШИБКА: ") + oursWrong));
    std::printf("  сверка всех ячеек записанного xlsxwriter: %s\n",
                theirsWrong.isEmpty() ? "все ячейки на месте" : qPrintable(QStringLiteral("ОШИБКА: ") + theirsWrong));
    // The ratio of the best times; a zero reference prints 0 rather than dividing by it.
    std::printf("ratio %.2f (goal <= 0.3)\n", reference > 0 ? layer / reference : 0.0);
    // The run succeeds only when both files read back cell for cell; the times never change the
    // exit code.
    return oursWrong.isEmpty() && theirsWrong.isEmpty() ? 0 : 1;
}
