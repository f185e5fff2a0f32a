#pragma once

#include "journalfixture.h"

// The journals' campaign with a plan, enrolment orders, exam sheets and more certificates:
//  plan of 2012 for "Очная": Экономика (faculty "Экономический", Бакалавр) Бюджет 10 and 5
//  (two kinds of one name), Оплата 20, profile "Финансы" Оплата 4; Юриспруденция (no
//  faculty, Бакалавр) Бюджет 7; Экономика without a qualification Оплата 3; a 2010 row of
//  100 places that no report counts;
//  an order of 2012 enrolling 1 (Бюджет) and 2 (the other "Бюджет"), 4 listed but not enrolled;
//  exam sheets: Математика 70, no result, 40 (below 55); Русский язык 90;
//  a 2011 state exam of 4 in Математика, 50 points;
//  an entrance test История for Юриспруденция in 2012;
//  certificate averages 4.5, 4.125, 5, 3.5; births making 1 18, 2 17, 3 32, 4 unknown.
namespace ReportFixture {

inline bool load()
{
    using JournalFixture::predm;
    if (!JournalFixture::load())
        return false;
    const QStringList sql{
        "INSERT INTO Fac (ID, Naim) VALUES (1, 'Экономический')",
        "UPDATE Spec SET idFac = 1 WHERE ID = 1",
        "INSERT INTO Profile (ID, idSpec, Naim) VALUES (1, 1, 'Финансы')",
        "INSERT INTO Colm (idFO, idSpec, idStep, idBudget, idProf, cmest, dateColm) VALUES "
        "(2, 1, 1, 1, NULL, 10, '2012-03-01'), (2, 1, 1, 10, NULL, 5, '2012-03-01'), (2, 1, 1, 2, NULL, 20, '2012-03-01'),"
        "(2, 1, 1, 2, 1, 4, '2012-03-01'), (2, 2, 1, 1, NULL, 7, '2012-03-01'), (2, 1, NULL, 2, NULL, 3, '2012-03-01'),"
        "(2, 1, 1, 1, NULL, 100, '2010-01-01')",
        "INSERT INTO PrZach (ID, prikaz, dZach, idFO, idSpec, idStep) VALUES (1, '15-к', '2012-08-01', 2, 1, 1)",
        "INSERT INTO SpZach (idAb, idPrz, idBudget, Abzach) VALUES (1, 1, 1, 1), (2, 1, 10, 1), (4, 1, 2, 0)",
        "INSERT INTO Vedom (ID, nVedom, idPredm) VALUES (1, '1', " + predm("Математика") + "), (2, '2', " + predm("Математика")
            + "), (3, '3', " + predm("Русский язык") + ")",
        "INSERT INTO Exam (idVedom, idAb, zpoint) VALUES (1, 1, 70), (1, 2, NULL), (2, 3, 40), (3, 1, 90)",
        "INSERT INTO Svid (idAb, idPredm, idTip, point) VALUES (4, " + predm("Математика") + ", 1, 50)",
        "UPDATE Abit SET SrBall = 4.125, dBirth = '1994-06-21' WHERE ID = 2",
        "UPDATE Abit SET SrBall = 5, dBirth = '1980-01-01' WHERE ID = 3",
        "UPDATE Abit SET SrBall = 3.5 WHERE ID = 4",
        "INSERT INTO SpPr (idSpec, idPredm, idstep, year, sort) VALUES (2, " + predm("История") + ", 1, 2012, 1)",
    };
    for (const QString &s : sql)
        if (!TestSql::run(s))
            return false;
    return true;
}

} // namespace ReportFixture
