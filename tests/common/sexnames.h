#pragma once

#include <QString>
#include <QTest>

// Names and the sex a card or an import stores for them when nobody gave one: "1" a
// woman's, "0" a man's, "-" none, where the name does not tell (the surname never does).
inline void SexOfNameRows()
{
    QTest::addColumn<QString>("fam");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("otch");
    QTest::addColumn<QString>("stored");
    const struct { const char *fam, *name, *otch, *stored; } rows[] = {
        {"Мюллер", "Анна", "", "1"},
        {"Ким", "Ю", "", "-"},
        {"Иванов", "Иван", "Петрович", "0"},
        {"Алиева", "Айгуль", "Рашидовна кызы", "1"},
        {"Мамедов", "Эльдар", "оглы", "0"},
        {"Петрова", "Мария", "", "1"},
        {"Смит", "Джон", "", "0"},
        {"Петрова", "Саша", "", "-"},
        {"Ли", "Мин", "", "-"},
        // Borne by men as well as by women.
        {"Белова", "Ника", "", "-"},
        {"Хасанов", "Адель", "", "-"},
        {"Белов", "Ника", "Андреевич", "0"},
    };
    for (const auto &r : rows)
        QTest::addRow("%s %s %s", r.fam, r.name, r.otch)
            << QString::fromUtf8(r.fam) << QString::fromUtf8(r.name) << QString::fromUtf8(r.otch) << QString::fromUtf8(r.stored);
}
