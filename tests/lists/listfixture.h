/*
 * Seeds the list tests' database with one small campaign by running fixed SQL statements one at a
 * time through TestSql::run. Some rows refer to id 999, which nothing here inserts, and others
 * leave their master keys NULL, so lists meet rows with missing masters.
 */
#pragma once

#include "common/testdb.h"

#include <QString>
#include <QTest>
#include <QVariantList>

// A small campaign on top of the seeded reference books (and the five courses), with the rows that show the
// lists' edges: a direction without a faculty, course or code, rows whose master row is
// missing, an applicant with two applications to one direction, pass/fail results.
namespace ListFixture {

using TestSql::run;

// Applicants: 1 "9" Иванов (male, two directions, documents, languages, certificates, a result),
// 2 "10" иванова (female, direction 1 twice), 3 "11" Петрова (female, direction 2),
// 4 "12" Сидоров (sex not stored, no application).
inline bool fill()
{
    // Statements run in this order, master tables before the rows that point at them; char(13,10)
    // puts a CR LF line break inside applicant 1's note, and Prepod mixes lower-case and ё-initial
    // surnames.
    const char *statements[] = {
        "INSERT INTO Fac (ID, Naim, Code, Sokr) VALUES (1, 'Экономический', '01', 'ЭФ'), (2, 'Юридический', '02', 'ЮФ')",
        "INSERT INTO Spec (ID, Naim, Code, Sokr, idFac, idCource) VALUES"
        " (1, 'Экономика', '080100', 'Эк', 1, 1), (2, 'Юриспруденция', '', 'Юр', 2, 1),"
        " (3, 'Менеджмент', '080200', 'Мен', NULL, NULL)",
        "INSERT INTO Profile (ID, idSpec, Naim, Sokr) VALUES (1, 1, 'Финансы', 'Фин'), (2, NULL, 'Без направления', 'БН')",
        "INSERT INTO Prepod (ID, Fam, Name, Otch) VALUES (1, 'Яковлев', 'Яков', 'Яковлевич'),"
        " (2, 'ёлкин', 'Егор', 'Ильич'), (3, 'Елисеев', 'Олег', 'Петрович'), (4, 'алексеев', 'Пётр', 'Ильич')",
        "INSERT INTO SpPr (ID, idSpec, idPredm, sort, year, minb) VALUES (1, 1, 1, 1, 2024, 40),"
        " (2, 1, 4, 2, NULL, NULL), (3, 2, 2, 1, 2024, 36), (4, 1, 999, 3, 2024, 30)",
        "INSERT INTO Colm (ID, idSpec, idFO, idBudget, idStep, cmest, dateColm, idProf) VALUES"
        " (1, 1, 2, 1, 1, 10, '2024-07-01', 1), (2, 999, 2, 1, 1, 5, NULL, NULL), (3, 2, 2, 1, 1, 9, NULL, NULL)",
        "INSERT INTO Vedom (ID, nVedom, dVedom, tBegin, tEnd, idBZ, idStatus, idPredm, idTip, Prim, idOC) VALUES"
        " (1, '10', '2024-06-01', '1899-12-30 09:00:00', '1899-12-30 12:30:00', 1, 2, 1, 4, NULL, 2),"
        " (2, '9', '2023-06-02', NULL, NULL, NULL, NULL, 2, NULL, 'примечание', NULL),"
        " (3, '11', '2024-06-03', NULL, NULL, NULL, NULL, 999, NULL, NULL, NULL)",
        "INSERT INTO PrZach (ID, prikaz, dZach, idFO, idStep, idSpec, Prim, idProf) VALUES"
        " (1, '5', '2024-08-01', 2, 1, 1, NULL, 1), (2, '6', '2024-08-02', 2, 1, 999, NULL, NULL),"
        " (3, '7', '2024-08-03', 1, 1, 2, NULL, NULL)",
        "INSERT INTO Abit (ID, RegN, dReg, Fam, Name, Otch, dBirth, pol, Prim, SrBall, idBZ, idPriv, Zach) VALUES"
        " (1, '9', '2024-06-20', 'Иванов', 'Иван', 'Иванович', '2006-02-01', 0, 'строка1' || char(13,10) || 'строка2', 4.5, 1, 12, 0),"
        " (2, '10', '2024-06-21', 'иванова', 'Анна', 'Ивановна', '2005-01-15', 1, NULL, 4, NULL, NULL, 0),"
        " (3, '11', '2024-06-22', 'Петрова', 'Мария', 'Петровна', '2006-03-03', 1, NULL, NULL, NULL, NULL, 0),"
        " (4, '12', '2024-06-23', 'Сидоров', 'Семён', NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0)",
        "INSERT INTO PriorSpec (ID, Sort, idSpec, idAb, idBudget, idFO, idStep, idProf) VALUES"
        " (1, 1, 1, 1, 1, 2, 1, 1), (2, 2, 2, 1, 2, 2, 1, NULL), (3, 1, 1, 2, 1, 2, 1, NULL),"
        " (4, 2, 1, 2, 1, 1, 1, NULL), (5, 1, 2, 3, 1, 2, 1, NULL)",
        "INSERT INTO SdDoc (ID, idAb, idDoc, sDoc, nDoc, cDoc, dDoc, Copy, Vidan, lgota) VALUES"
        " (1, 1, 5, '4510', '123456', 1, '2020-02-10', 1, 0, 0), (2, 1, 2, '77', '99', 1, NULL, 0, 0, 0)",
        "INSERT INTO YazAb (ID, idAb, idInYaz) VALUES (1, 1, 3), (2, 1, 1)",
        "INSERT INTO Svid (ID, num, seria, date, copy, vidan, point, zpoint, idPredm, idAb, idTip) VALUES"
        " (1, '111', '22', '2024-05-05', 0, 0, 80, 80, 1, 1, 1), (2, '112', '23', NULL, 1, 0, NULL, 0, 4, 1, 1)",
        "INSERT INTO Exam (ID, Ocenka, zpoint, Bilet, idVedom, idAb) VALUES (1, '70', 70, 3, 1, 1)",
        "INSERT INTO PADEG (ID, idab, FamAIm, FamARod, FamADat) VALUES (1, 1, 'Иванов', 'Иванова', 'Иванову'),"
        " (2, 2, 'иванова', 'ивановой', 'ивановой'), (3, 999, 'Нет', 'Нет', 'Нет')",
    };
    // Stops at the first failing statement and returns false, leaving earlier inserts in place;
    // returns true only when all succeed.
    for (const char *s : statements)
        if (!run(QString::fromUtf8(s)))
            return false;
    return true;
}

} // namespace ListFixture
