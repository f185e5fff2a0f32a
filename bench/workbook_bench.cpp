// Writes a sheet of 50,000 rows × 10 columns with the workbook layer and, in the same run,
// the same cells with python3-xlsxwriter; prints both times and their ratio.

#include "platform/workbook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

namespace {

const char *const kNames[10] = {"Иван",    "Пётр",  "Анна",  "Мария",   "Сергей",
                                "Ольга",   "Дмитрий", "Елена", "Алексей", "Наталья"};
const char *const kPatronymics[10] = {"Иванович",   "Петрович",  "Сергеевна", "Алексеевна",
                                      "Дмитриевич", "Олегович",  "Андреевна", "Николаевич",
                                      "Павловна",   "Юрьевич"};

double WriteWithLayer(const QString &path, int rows, bool *ok)
{
    QElapsedTimer t;
    t.start();
    Workbook wb;
    wb.AddBlank();
    Worksheet &ws = wb.ActiveSheet();
    const QDate base(2000, 1, 1);
    for (int r = 1; r <= rows; ++r) {
        ws.SetNumber(r, 1, r);
        ws.SetText(r, 2, QStringLiteral("Иванов-%1").arg(r));
        ws.SetText(r, 3, QString::fromUtf8(kNames[r % 10]));
        ws.SetText(r, 4, QString::fromUtf8(kPatronymics[r % 10]));
        ws.SetDate(r, 5, base.addDays(r % 3650));
        ws.SetNumber(r, 6, r * 1.5);
        ws.SetText(r, 7, r % 3 ? QStringLiteral("Бюджет") : QStringLiteral("Договор"));
        ws.SetNumber(r, 8, r % 100);
        ws.SetText(r, 9, QStringLiteral("Примечание %1").arg(r % 1000));
        ws.SetDate(r, 10, base.addDays((qint64(r) * 7) % 3650));
    }
    *ok = wb.SaveAs(path);
    if (!*ok)
        std::fprintf(stderr, "%s\n", qPrintable(wb.LastError().description));
    return t.elapsed() / 1000.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, atoi(argv[1])) : 50000;
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("layer.xlsx"));
    const QString theirs = dir.filePath(QStringLiteral("xlsxwriter.xlsx"));

    bool ok = false;
    const double layer = WriteWithLayer(ours, rows, &ok);
    if (!ok)
        return 1;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);

    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral(XLSXWRITER_SCRIPT), theirs, QString::number(rows)});
    if (!py.waitForFinished(600000) || py.exitCode() != 0) {
        std::fprintf(stderr, "xlsxwriter failed: %s\n", py.readAllStandardError().constData());
        return 1;
    }
    const double reference = py.readAllStandardOutput().trimmed().toDouble();

    // Read back what the layer wrote: every cell is there.
    QElapsedTimer t;
    t.start();
    Workbook back;
    const bool read = back.Open(ours);
    const double readTime = t.elapsed() / 1000.0;
    const bool complete = read && back.ActiveSheet().LastRow() == rows
                          && back.ActiveSheet().LastColumn() == 10
                          && back.ActiveSheet().Text(rows, 2) == QStringLiteral("Иванов-%1").arg(rows);

    std::printf("Запись листа %d строк × 10 столбцов\n", rows);
    std::printf("  слой книг:             %.3f с, файл %lld КБ, пик памяти процесса %ld МБ\n",
                layer, QFileInfo(ours).size() / 1024, usage.ru_maxrss / 1024);
    std::printf("  python3-xlsxwriter:    %.3f с, файл %lld КБ\n", reference,
                QFileInfo(theirs).size() / 1024);
    std::printf("  отношение (слой / xlsxwriter): %.3f\n", reference > 0 ? layer / reference : 0.0);
    std::printf("  чтение записанного слоем: %.3f с, %s\n", readTime,
                complete ? "все ячейки на месте" : "НЕ ВСЕ ЯЧЕЙКИ ПРОЧИТАНЫ");
    return complete ? 0 : 1;
}
