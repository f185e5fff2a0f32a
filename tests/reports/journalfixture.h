#pragma once

#include "common/testdb.h"

#include <QStringList>

// A small campaign whose journals were counted by hand:
//  applicants 1-3 registered in 2012, 4 in 2011, 5 (2012) without documents or applications;
//  applications in "Очная": 1 (Экономика, Бюджет; Юриспруденция, Оплата), 2 (Экономика,
//  a second kind also named "Бюджет субъектов РФ"), 4 (Экономика, Бюджет); 3 studies "Заочная";
//  documents: 1 two passports (the lower ID 10 "45 01 123456") and a certificate copy
//  without number; 2 a passport copy "777" and a photograph; 3 a certificate "A 1"; 4 a passport;
//  state exams of 1: Математика 61 and 74, Русский язык 72.5; 2 has only a kind-2 certificate.
namespace JournalFixture {

inline QString fo(const char *name) { return QStringLiteral("(SELECT ID FROM FO WHERE Naim = '%1')").arg(QString::fromUtf8(name)); }
inline QString doc(const char *name) { return QStringLiteral("(SELECT ID FROM Doc WHERE Naim = '%1')").arg(QString::fromUtf8(name)); }
inline QString predm(const char *name)
{
    return QStringLiteral("(SELECT MIN(ID) FROM Predm WHERE Naim = '%1')").arg(QString::fromUtf8(name));
}

inline bool load()
{
    const QStringList sql{
        "UPDATE Setting SET Name = 'ГОУ ВПО' || char(13) || char(10) || '\"Университет\"'",
        "INSERT INTO Setting (Name) SELECT 'ГОУ ВПО' || char(13) || char(10) || '\"Университет\"' WHERE NOT EXISTS (SELECT 1 FROM Setting)",
        "INSERT INTO Budget (ID, Naim, Sokr, sort) VALUES (10, 'Бюджет субъектов РФ', 'ГБ2', 4)",
        "INSERT INTO Spec (ID, Naim, Code) VALUES (1, 'Экономика', '080100'), (2, 'Юриспруденция', '030501')",
        "INSERT INTO Abit (ID, RegN, dReg, Fam, Name, Otch, Zach, pol, AdrReg, Adr, Tel, SrBall, dBirth) VALUES "
        "(1, '1', '2012-06-20', 'Иванов', 'Иван', 'Иванович', 1, 0, 'г. Орёл', NULL, '123', 4.5, '1994-03-05'),"
        "(2, '2', '2012-06-20', 'Петрова', 'Анна', 'Сергеевна', 0, 1, NULL, 'ул. Мира', '5', NULL, NULL),"
        "(3, '3', '2012-06-21', 'Сидоров', 'Пётр', NULL, 0, 0, NULL, NULL, NULL, NULL, NULL),"
        "(4, '4', '2011-07-01', 'Орлов', 'Олег', 'Олегович', 0, 0, NULL, NULL, NULL, NULL, NULL),"
        "(5, '5', '2012-06-21', 'Пустов', 'Павел', 'Павлович', 0, 0, NULL, NULL, NULL, NULL, NULL)",
        "INSERT INTO PriorSpec (idAb, idSpec, idBudget, idFO) VALUES "
        "(1, 1, 1, " + fo("Очная") + "), (1, 2, 2, " + fo("Очная") + "), (2, 1, 10, " + fo("Очная") + "),"
        "(3, 1, 1, " + fo("Заочная") + "), (4, 1, 1, " + fo("Очная") + ")",
        "INSERT INTO SdDoc (ID, idAb, idDoc, sDoc, nDoc, Copy) VALUES "
        "(20, 1, " + doc("Паспорт") + ", '99', '999', 0), (10, 1, " + doc("Паспорт") + ", '45 01', '123456', 0),"
        "(11, 1, " + doc("Аттестат об образовании") + ", '', NULL, 1), (12, 2, " + doc("Паспорт") + ", NULL, '777', 1),"
        "(13, 2, " + doc("Фотография 3х4") + ", NULL, NULL, 0), (14, 3, " + doc("Аттестат об образовании") + ", 'A', '1', 0),"
        "(15, 4, " + doc("Паспорт") + ", '12', '34', 0)",
        "INSERT INTO Svid (idAb, idPredm, idTip, point) VALUES "
        "(1, " + predm("Математика") + ", 1, 61), (1, " + predm("Математика") + ", 1, 74),"
        "(1, " + predm("Русский язык") + ", 1, 72.5), (2, " + predm("Физика") + ", 2, 80)",
    };
    for (const QString &s : sql)
        if (!TestSql::run(s))
            return false;
    return true;
}

} // namespace JournalFixture
