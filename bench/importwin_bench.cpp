// The import window with a workbook of 200,000 applicants listed (6 columns of the applicants'
// import) against the workbook layer reading the same sheet alone, every cell as text; each
// runs in a process of its own, so that its peak memory is its own. Prints both peaks, the
// times and, last, the window's peak against the reader's. "--write file rows" only writes
// the sheet, "--window file [check]" only loads it into the window, and checks every row
// when asked (for a run by hand under a memory limit).

#include "base/globals.h"
#include "base/sprkinds.h"
#include "common/offscreen.h"
#include "db/database.h"
#include "db/dbcreate.h"
#include "exchange/frmimport.h"
#include "platform/messages.h"
#include "common/peakmemory.h"
#include "platform/workbook.h"
#include "platform/memory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>

namespace {

const char *const kFam[8] = {"Иванов", "Смирнова", "Кузнецов", "Попова", "Васильев", "Петрова", "Соколов", "Михайлова"};
const char *const kName[8] = {"Иван", "Анна", "Сергей", "Мария", "Алексей", "Елена", "Дмитрий", "Ольга"};
const char *const kOtch[8] = {"Петрович", "Сергеевна", "Иванович", "Алексеевна", "Дмитриевич", "Олеговна", "Андреевич", "Николаевна"};

bool WriteSheet(const QString &path, int rows)
{
    Workbook wb;
    wb.AddBlank();
    Worksheet &ws = wb.ActiveSheet();
    const QStringList head{"Регистрационный номер", "№ экз.листа", "Фамилия", "Имя", "Отчество", "Дата рождения"};
    for (int c = 0; c < head.size(); ++c)
        ws.SetText(1, c + 1, head[c]);
    const QDate base(2007, 1, 1);
    for (int i = 0; i < rows; ++i) {
        const int r = i + 2, k = i % 8;
        ws.SetText(r, 1, QString::number(100000 + i));
        ws.SetText(r, 2, QStringLiteral("Э-%1").arg(100000 + i));
        ws.SetText(r, 3, QString::fromUtf8(kFam[k]) + QString::number(i % 1000));
        ws.SetText(r, 4, QString::fromUtf8(kName[(i / 8) % 8]));
        ws.SetText(r, 5, QString::fromUtf8(kOtch[(i / 64) % 8]));
        ws.SetDate(r, 6, base.addDays(i % 700));
    }
    return wb.SaveAs(path);
}

// The reader alone: the sheet opened and every used cell read as text.
int ReaderChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QElapsedTimer t;
    t.start();
    Workbook wb;
    if (!wb.Open(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "%s\n", qPrintable(wb.LastError().description));
        return 1;
    }
    const Worksheet &ws = wb.ActiveSheet();
    qint64 rows = 0, chars = 0;
    QString text;
    for (int r = ws.NextValueRow(0); r > 0; r = ws.NextValueRow(r), ++rows)
        for (int c : ws.ValueColumns(r)) {
            ws.Text(r, c, &text);
            chars += text.size();
        }
    std::printf("%f %ld %lld %lld\n", t.nsecsElapsed() / 1e9, PeakKb(), rows - 1, chars);
    return 0;
}

// The window: a working file of its own, the import window for applicants loading the sheet,
// shown and painted.
int WindowChild(int argc, char **argv)
{
    const OffscreenRun offscreen;
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("vuz.db"));
    if (!DbCreate(db))
        return 2;
    Hand().TipSpr = KindAbitList;
    QElapsedTimer t;
    t.start();
    frmImport w;
    if (!w.LoadFile(QString::fromLocal8Bit(argv[2])))
        return 3;
    w.show();
    w.list()->viewport()->repaint();
    QCoreApplication::processEvents();
    const double seconds = t.nsecsElapsed() / 1e9;
    // By hand: the check of every row after the list ("--window file check").
    if (argc > 3 && QByteArray(argv[3]) == "check") {
        w.CheckIt_Click();
        w.list()->viewport()->repaint();
        std::fprintf(stderr, "%s\n", qPrintable(w.countText()));
    }
    std::printf("%f %ld %d\n", seconds, PeakKb(), w.list()->model()->rowCount());
    DbClose();
    return 0;
}

struct Run
{
    double seconds = 1e9;
    long peakKb = 0;
    qint64 rows = 0;
};

bool RunChild(const QString &mode, const QString &file, Run *out)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {mode, file});
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed (%d): %s\n", qPrintable(mode), p.exitCode(), p.readAllStandardError().constData());
        return false;
    }
    const QStringList f = QString::fromLatin1(p.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
    if (f.size() < 3)
        return false;
    out->seconds = std::min(out->seconds, f[0].toDouble());
    out->peakKb = std::max(out->peakKb, f[1].toLong());
    out->rows = f[2].toLongLong();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    KeepFreedMemory(); // as the program does from its start
    if (argc > 2 && QByteArray(argv[1]) == "--reader")
        return ReaderChild(argc, argv);
    if (argc > 2 && QByteArray(argv[1]) == "--window")
        return WindowChild(argc, argv);
    QCoreApplication app(argc, argv);
    if (argc > 2 && QByteArray(argv[1]) == "--write") // the sheet alone, for a run by hand
        return WriteSheet(QString::fromLocal8Bit(argv[2]), argc > 3 ? std::max(1, atoi(argv[3])) : 200000) ? 0 : 1;
    const int rows = argc > 1 ? std::max(1, atoi(argv[1])) : 200000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("абитуриенты.xlsx"));
    if (!WriteSheet(file, rows))
        return 1;
    Run reader, window;
    for (int i = 0; i < 2; ++i)
        if (!RunChild(QStringLiteral("--reader"), file, &reader) || !RunChild(QStringLiteral("--window"), file, &window))
            return 1;
    std::printf("Окно импорта: лист %d строк × 6 столбцов (.xlsx %lld КБ), лучшее время и наибольший пик из 2\n", rows,
                QFileInfo(file).size() / 1024);
    std::printf("  слой книг, чтение листа текстом: %.3f с, пик памяти %ld МБ, строк %lld\n", reader.seconds,
                reader.peakKb / 1024, reader.rows);
    std::printf("  окно импорта со списком:         %.3f с, пик памяти %ld МБ, строк %lld\n", window.seconds,
                window.peakKb / 1024, window.rows);
    std::printf("ratio %.2f (goal <= 3)\n", reader.peakKb > 0 ? double(window.peakKb) / reader.peakKb : 0.0);
    return window.rows == reader.rows ? 0 : 1;
}
