// Imports 20,000 applicants from an .xlsx read once (the check, then the append with their
// declension rows) and, in the same run on the same working file, inserts the same rows raw
// in one transaction; prints both times and their ratio.

#include "db/database.h"
#include "db/dbcreate.h"
#include "exchange/importdefs.h"
#include "exchange/importread.h"
#include "exchange/importrows.h"
#include "platform/workbook.h"
#include "base/sprkinds.h"
#include "platform/memory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Index k picks a surname, a name and a patronymic from the same slot, so the three agree in sex:
// odd slots are female (Смирнова, Анна, Сергеевна), which is why the sex cell below tests k % 2.
const char *const kFam[8] = {"Иванов", "Смирнова", "Кузнецов", "Попова", "Васильев", "Петрова", "Соколов", "Михайлова"};
const char *const kName[8] = {"Иван", "Анна", "Сергей", "Мария", "Алексей", "Елена", "Дмитрий", "Ольга"};
const char *const kOtch[8] = {"Петрович", "Сергеевна", "Иванович", "Алексеевна", "Дмитриевич", "Олеговна", "Андреевич", "Николаевна"};

// Row 1 holds the captions of def.columns in their order, and applicant i goes to row i + 2. Entry
// c of the cell list lands in column c + 1, so the list must keep the order of def.columns.
bool WriteApplicants(const QString &path, const ImportKindDef &def, int n)
{
    Workbook wb;
    wb.AddBlank();
    Worksheet &ws = wb.ActiveSheet();
    for (int c = 0; c < int(def.columns.size()); ++c)
        ws.SetText(1, c + 1, def.columns[std::size_t(c)].caption);
    const QDate base(2007, 1, 1);
    for (int i = 0; i < n; ++i) {
        // For example, i = 9 gives row 11 and k = 1, a female applicant.
        const int r = i + 2, k = i % 8;
        const bool female = k % 2 == 1;
        // Every fifth applicant (i % 5 == 0) gets «Нет льгот» and every seventh gets the
        // late-original note. The addresses repeat after 200 houses and 90 flats, and the phone is
        // unique per applicant.
        const QStringList cells{
            QString::number(1000 + i), "", QStringLiteral("Э-%1").arg(1000 + i), i % 5 ? "" : "Нет льгот",
            QString::fromUtf8(kFam[k]), QString::fromUtf8(kName[k]), QString::fromUtf8(kOtch[k]),
            female ? "Ж" : "М", "", QStringLiteral("г. Пермь"), QStringLiteral("Россия"),
            QStringLiteral("г. Пермь, ул. Ленина, д. %1, кв. %2").arg(i % 200).arg(i % 90),
            QStringLiteral("г. Пермь, ул. Ленина, д. %1, кв. %2").arg(i % 200).arg(i % 90),
            QStringLiteral("+7 912 %1").arg(1000000 + i), "Среднее профессиональное образование",
            QString::number(2020 + i % 6), QStringLiteral("4,%1").arg(i % 10), "", "", "", "", "", "",
            i % 7 ? "" : "Оригинал аттестата донесёт позже"};
        // Empty strings are skipped so that those cells stay blank, and columns 2 and 9 are filled
        // with dates just below.
        for (int c = 0; c < cells.size(); ++c)
            if (!cells[c].isEmpty())
                ws.SetText(r, c + 1, cells[c]);
        // Column 2 is a date from 20 June 2026 through 40 days on, and column 9 is a birth date
        // from 1 January 2007 through 700 days on.
        ws.SetDate(r, 2, QDate(2026, 6, 20).addDays(i % 40));
        ws.SetDate(r, 9, base.addDays(i % 700));
    }
    return wb.SaveAs(path);
}

} // namespace

int main(int argc, char **argv)
{
    KeepFreedMemory(); // as the program does from its start
    QCoreApplication app(argc, argv);
    // atoi gives 0 on a bad argument, and std::max keeps the count at 1 or more.
    const int n = argc > 1 ? std::max(1, atoi(argv[1])) : 20000;
    QTemporaryDir dir;
    if (!DbCreate(dir.filePath(QStringLiteral("vuz.db"))))
        return 1;
    QSqlDatabase db = Db();
    const ImportKindDef &def = *ImportKindFor(KindAbitList);
    const std::vector<ImportFieldInfo> fields = ImportFieldInfos(db, def);
    const QString book = dir.filePath(QStringLiteral("абитуриенты.xlsx"));
    if (!WriteApplicants(book, def, n))
        return 1;
    ImportSheet sheet;
    WorkbookError error;
    QElapsedTimer t;
    t.start();
    // Only the read of the workbook is timed here. It is read once, and the same sheet.rows feed
    // every round below.
    if (!ImportReadWorkbook(book, def, fields, &sheet, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error.description));
        return 1;
    }
    const double readSeconds = t.nsecsElapsed() / 1e9;

    // The same rows as values, ready to insert.
    std::vector<QVariantList> values;
    {
        // The judged values are built before and outside every timed round, so the raw insert pays
        // no conversion.
        ImportDbLookups lookups(db, def);
        ImportRow row;
        for (std::size_t i = 0; i < sheet.rows.size(); ++i) {
            sheet.rows.rowInto(i, row);
            const ImportVerdict v = ImportJudgeRow(def, fields, row.cells, lookups);
            QVariantList p;
            for (const QVariant &x : v.values)
                p << (x.isValid() ? x : QVariant());
            values.push_back(p);
        }
    }
    QStringList names, marks;
    for (const ImportColumn &c : def.columns) {
        names << c.field;
        marks << QStringLiteral("?");
    }

    // Both start at 1e9, so the first round's time always replaces them; each keeps the best of
    // three.
    double raw = 1e9, import = 1e9;
    int appended = 0;
    for (int round = 0; round < 3; ++round) {
        // Raw: one prepared insert per row in one transaction, rolled back afterwards.
        Exec(db, QStringLiteral("BEGIN"));
        t.restart();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO Abit (%1) VALUES (%2)").arg(names.join(','), marks.join(',')));
        for (const QVariantList &p : values) {
            for (int i = 0; i < p.size(); ++i)
                q.bindValue(i, p[i]);
            q.exec();
        }
        raw = std::min(raw, t.nsecsElapsed() / 1e9);
        q.finish();
        // Rolling back empties Abit again, so the import that follows and the next round start
        // from the same table.
        Exec(db, QStringLiteral("ROLLBACK"));

        // The import: the check, then the append with the declension rows.
        Exec(db, QStringLiteral("BEGIN"));
        t.restart();
        // The check and the append are timed together, inside their own transaction.
        const ImportResult check = ImportCheck(db, def, fields, sheet.rows);
        const ImportResult r = ImportAppend(db, def, fields, sheet.rows);
        import = std::min(import, t.nsecsElapsed() / 1e9);
        appended = r.count;
        // A shortfall is reported but the rounds go on; the exit code below still fails the run.
        if (check.count != n || r.count != n)
            std::fprintf(stderr, "check %d, appended %d of %d\n", check.count, r.count, n);
        Exec(db, QStringLiteral("ROLLBACK"));
    }
    std::printf("Импорт %d абитуриентов из книги .xlsx (лучшее из 3)\n", n);
    std::printf("  чтение книги:                 %.3f с\n", readSeconds);
    std::printf("  проверка и добавление:        %.3f с, добавлено %d, со склонением ФИО\n", import, appended);
    std::printf("  простая вставка тех же строк: %.3f с (одна транзакция)\n", raw);
    // The ratio is guarded against a raw time of zero.
    std::printf("ratio %.3f (goal <= 4)\n", raw > 0 ? import / raw : 0.0);
    return appended == n ? 0 : 1;
}
