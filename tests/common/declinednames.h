#pragma once

#include "common/testdb.h"
#include "db/dbaccess.h"

#include <QString>
#include <QStringList>
#include <QTest>

// Applicants as the questions name them, with their surnames in the genitive and the
// dative: women, double given names of both sexes (an initial for each part) and double
// surnames, a given name of two words (an initial for each), names Russian leaves
// undeclined, a name of either sex by the sex stored. Columns: surname, name and patronymic, the sex stored,
// and "Фамилия И. О. (77)" in either case (AddNamedApplicant gives the number 77).
inline void DeclinedNameRows()
{
    QTest::addColumn<QStringList>("fio");
    QTest::addColumn<int>("pol");
    QTest::addColumn<QString>("rod");
    QTest::addColumn<QString>("dat");
    const struct { const char *fam, *name, *otch; int pol; const char *rod, *dat; } rows[] = {
        {"Белова", "Ксения", "Игоревна", 1, "Беловой К. И.", "Беловой К. И."},
        {"Соловьёва", "Наталья", "Викторовна", 1, "Соловьёвой Н. В.", "Соловьёвой Н. В."},
        {"Алексеев", "Сергей", "Петрович", 0, "Алексеева С. П.", "Алексееву С. П."},
        {"Кох", "Анна-Мария", "", 1, "Кох А.-М.", "Кох А.-М."},
        {"Смирнова-Лебедева", "Анна-Мария", "Петровна", 1, "Смирновой-Лебедевой А.-М. П.", "Смирновой-Лебедевой А.-М. П."},
        {"Лефевр", "Жан-Поль", "", 0, "Лефевра Ж.-П.", "Лефевру Ж.-П."},
        {"Нгуен", "Тхи Лан", "", 1, "Нгуен Т. Л.", "Нгуен Т. Л."},
        {"Дюма", "Александр", "Александрович", 0, "Дюма А. А.", "Дюма А. А."},
        {"Золя", "Эмиль", "", 0, "Золя Э.", "Золя Э."},
        {"Леруа", "Николя", "", 0, "Леруа Н.", "Леруа Н."},
        {"Ким", "Саша", "", 1, "Ким С.", "Ким С."},
        {"Гоголь", "Саша", "", 0, "Гоголя С.", "Гоголю С."},
    };
    for (const auto &r : rows)
        QTest::addRow("%s %s", r.fam, r.name) << QStringList{QString::fromUtf8(r.fam), QString::fromUtf8(r.name), QString::fromUtf8(r.otch)}
                                              << r.pol << QString::fromUtf8(r.rod) + QStringLiteral(" (77)")
                                              << QString::fromUtf8(r.dat) + QStringLiteral(" (77)");
}

// The applicant of a row, with the number 77; his ID.
inline qint64 AddNamedApplicant(const QStringList &fio, int pol)
{
    if (!TestSql::run(QStringLiteral("INSERT INTO Abit (Fam, Name, Otch, pol, RegN, Zach) VALUES (?, ?, ?, ?, '77', 0)"),
                      {fio[0], fio[1], fio[2].isEmpty() ? QVariant() : QVariant(fio[2]), pol}))
        return 0;
    return FieldVal(QStringLiteral("SELECT max(ID) AS m FROM Abit"), QStringLiteral("m")).toLongLong();
}
