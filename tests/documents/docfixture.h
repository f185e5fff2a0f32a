/*
 * Inserts rows straight into the test database with TestSql::run, one INSERT per helper, and hands
 * back the new row's ID through lastId so that callers can chain the helpers. The chain runs from
 * a Spec and its Profile, through a Colm plan row and Abit applicants with PriorSpec applications,
 * to PrZach orders with SpZach rows and SPZACHBALLS points, and to Vedom sheets with Exam results.
 * The default dates put everything in 2026, and every sheet runs from 10:00 to 14:00 on
 * 2026-07-10, which the window tests read back.
 */
#pragma once

#include "common/testdb.h"
#include "db/dbaccess.h"

#include <QDate>
#include <QString>

// Small campaigns for the document tests: a direction with a profile, its plan, applicants
// with applications, orders with recommended lists and points, exam sheets with results.
namespace DocFixture {

// Each helper below reads this right after its insert. It names the new row only as long as the
// table's IDs keep growing, since it is simply the highest ID stored.
inline qint64 lastId(const QString &table)
{
    return FieldVal(QStringLiteral("SELECT max(ID) AS m FROM ") + table, QStringLiteral("m")).toLongLong();
}

inline qint64 addSpec(const QString &name)
{
    TestSql::run(QStringLiteral("INSERT INTO Spec (Naim, Code, idFac) VALUES (?, '01.03.01', 0)"), {name});
    return lastId(QStringLiteral("Spec"));
}

inline qint64 addProfile(qint64 spec, const QString &name)
{
    TestSql::run(QStringLiteral("INSERT INTO Profile (idSpec, Naim) VALUES (?, ?)"), {spec, name});
    return lastId(QStringLiteral("Profile"));
}

// A prof of 0 stores NULL rather than 0. The date is a QVariant, so a caller may pass a string
// such as "2025-07-30" or any other value the column takes.
inline void addPlan(qint64 spec, qint64 prof, qint64 budget, int places, const QVariant &date = QStringLiteral("2026-07-30"),
                    qint64 step = 1, qint64 fo = 2)
{
    TestSql::run(QStringLiteral("INSERT INTO Colm (idSpec, idFO, idBudget, idStep, cmest, idProf, dateColm) VALUES (?,?,?,?,?,?,?)"),
                 {spec, fo, budget, step, places, prof == 0 ? QVariant() : QVariant(prof), date});
}

inline qint64 addApplicant(const QString &fam, double srball = 4.0, const QString &reg = QStringLiteral("2026-06-25"))
{
    // There is one counter for the whole test run, because a static local of an inline function
    // exists once per program. Registration numbers therefore keep growing across test functions
    // even though each test gets a fresh database. The tenth call, for example, stores "00010".
    static int regN = 0;
    TestSql::run(QStringLiteral("INSERT INTO Abit (RegN, dReg, Fam, Name, Otch, SrBall, Zach, idPriv) VALUES (?,?,?,?,?,?,0,12)"),
                 {QStringLiteral("%1").arg(++regN, 5, 10, QLatin1Char('0')), reg, fam, QStringLiteral("Иван"), QStringLiteral("Петрович"), srball});
    return lastId(QStringLiteral("Abit"));
}

// Unlike addPlan and addOrder, a prof of 0 is stored here as 0, not NULL. Every application gets
// Sort 1, so it is the applicant's first choice.
inline void addApplication(qint64 abit, qint64 spec, qint64 prof, qint64 budget = 1, qint64 step = 1, qint64 fo = 2)
{
    TestSql::run(QStringLiteral("INSERT INTO PriorSpec (Sort, idSpec, idAb, idBudget, idFO, idStep, idProf) VALUES (1,?,?,?,?,?,?)"),
                 {spec, abit, budget, fo, step, prof});
}

inline qint64 addOrder(const QString &number, qint64 spec, qint64 prof, const QString &date = QStringLiteral("2026-08-03"),
                       qint64 step = 1, qint64 fo = 2)
{
    TestSql::run(QStringLiteral("INSERT INTO PrZach (prikaz, dZach, idFO, idStep, idSpec, idProf) VALUES (?,?,?,?,?,?)"),
                 {number, date, fo, step, spec, prof == 0 ? QVariant() : QVariant(prof)});
    return lastId(QStringLiteral("PrZach"));
}

// The enrolled flag becomes Abzach 1 or 0. The sort defaults to 1 for callers that do not care
// about the list's order.
inline qint64 addListRow(qint64 order, qint64 abit, qint64 budget, double itogo, int sort = 1, bool enrolled = false)
{
    TestSql::run(QStringLiteral("INSERT INTO SpZach (idAb, idPrz, idBudget, Itogo, sort, Abzach) VALUES (?,?,?,?,?,?)"),
                 {abit, order, budget, itogo, sort, enrolled ? 1 : 0});
    return lastId(QStringLiteral("SpZach"));
}

// zp: Null for a points row without a score.
inline void addPoints(qint64 row, qint64 predm, const QVariant &zp, int sort)
{
    TestSql::run(QStringLiteral("INSERT INTO SPZACHBALLS (IDPredm, IdSpZach, zp, sort) VALUES (?,?,?,?)"), {predm, row, zp, sort});
}

inline qint64 addSheet(const QString &number, qint64 predm, qint64 oc = 2)
{
    TestSql::run(QStringLiteral("INSERT INTO Vedom (nVedom, dVedom, tBegin, tEnd, idPredm, idOC) VALUES (?, '2026-07-10',"
                                " '2026-07-10 10:00:00', '2026-07-10 14:00:00', ?, ?)"),
                 {number, predm, oc});
    return lastId(QStringLiteral("Vedom"));
}

inline qint64 addResult(qint64 sheet, qint64 abit, const QVariant &zpoint)
{
    // Ocenka takes the text form of zpoint, so a value of 70 stores "70" beside the number 70.
    TestSql::run(QStringLiteral("INSERT INTO Exam (Ocenka, zpoint, idVedom, idAb, Bilet) VALUES (?,?,?,?,7)"),
                 {zpoint.toString(), zpoint, sheet, abit});
    return lastId(QStringLiteral("Exam"));
}

// Reads the applicant's Zach flag as a bool, for the checks that an enrolment mark was kept or
// lost.
inline bool zach(qint64 abit)
{
    return FieldVal(QStringLiteral("SELECT Zach FROM Abit WHERE ID=?"), QStringLiteral("Zach"), {abit}).toBool();
}

} // namespace DocFixture
