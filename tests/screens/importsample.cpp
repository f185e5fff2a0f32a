/*
 * Builds a sample workbook of sixteen applicants for the import window and saves it into the given
 * folder. Row 1 holds a caption, row 3 the column headings, and rows 4 to 19 hold one applicant
 * each; the function returns the saved file's path.
 */
#include "importsample.h"

#include "platform/workbook.h"

#include <QDir>

QString ImportSampleWorkbook(const QString &folder)
{
    const char *const fam[] = {"Смирнова", "Кузнецов", "Попов", "Васильева", "Петров", "Соколова",
                               "Михайлов", "Новикова", "Фёдоров", "Морозова", "Волков", "Алексеева",
                               "Лебедев", "Семёнова", "Егоров", "Павлова"};
    const char *const name[] = {"Анна", "Иван", "Сергей", "Мария", "Алексей", "Елена", "Дмитрий", "Ольга",
                                "Николай", "Татьяна", "Андрей", "Юлия", "Максим", "Дарья", "Артём", "Полина"};
    Workbook book;
    book.AddBlank();
    Worksheet &ws = book.ActiveSheet();
    ws.SetText(1, 1, QStringLiteral("Поступающие, июль 2026 года"));
    const QStringList head{"Регистрационный номер", "№ экз.листа", "Фамилия", "Имя", "Отчество", "Пол",
                           "Дата рождения", "Льгота", "Телефон", "Примечание"};
    for (int c = 0; c < head.size(); ++c)
        ws.SetText(3, c + 1, head[c]);
    for (int i = 0; i < 16; ++i) {
        const int r = 4 + i;
        // Sex follows the surname: one ending in the Cyrillic а counts as female, so "Смирнова"
        // gets Ж and "Сергеевна", while "Кузнецов" gets М and "Петрович".
        const bool female = QString::fromUtf8(fam[i]).endsWith(QChar(0x0430));
        // Zero-padded to four digits, so i = 0 gives "2026-0101".
        ws.SetText(r, 1, QStringLiteral("2026-%1").arg(101 + i, 4, 10, QLatin1Char('0')));
        ws.SetText(r, 2, QStringLiteral("Э-%1").arg(101 + i));
        ws.SetText(r, 3, QString::fromUtf8(fam[i]));
        ws.SetText(r, 4, QString::fromUtf8(name[i]));
        ws.SetText(r, 5, female ? QStringLiteral("Сергеевна") : QStringLiteral("Петрович"));
        ws.SetText(r, 6, female ? QStringLiteral("Ж") : QStringLiteral("М"));
        // Month cycles through 1–12 and the day is 1 + i, so i = 15 gives 2008-04-16; the day
        // never passes 16, so every date is valid.
        ws.SetDate(r, 7, QDate(2008, 1 + i % 12, 1 + i));
        ws.SetText(r, 8, i % 3 == 0 ? QStringLiteral("Нет льгот") : QString());
        ws.SetText(r, 9, QStringLiteral("+7 912 555-%1").arg(1000 + i * 37));
        ws.SetText(r, 10, i % 4 == 1 ? QStringLiteral("Оригинал аттестата донесёт позже") : QString());
    }
    const QString path = QDir(folder).filePath(QStringLiteral("поступающие.xlsx"));
    // An empty string tells the caller the save failed.
    return book.SaveAs(path) ? path : QString();
}
