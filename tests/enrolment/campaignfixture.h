#pragma once

#include "common/testdb.h"
#include "db/database.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

// A small campaign on a seeded file. The seed gives: kinds of financing 1 "Бюджет субъектов
// РФ", 2 "Оплата стоимости обучения", 3 "Целевое направление" (in the office's order 1, 3, 2:
// their sort is 1, 3, 2); document kinds 1 "Диплом
// СПО", 2 "Аттестат об образовании", 3 "Справка формы № 086/у"; benefit 12 "Нет льгот"
// (ground 2 "По конкурсу", sort 12), benefit 1 (ground 1, sort 2), benefit 9 (ground 3
// "Без испытаний", without exams); disciplines 1 "Математика" (min 55), 2 "Русский язык"
// (min 45), 4 "Иностранный язык" (pass/fail); kinds of test 1 (not counted), 2 (counted).
// The order 1 enrols direction 1, form 2, qualification 1, no profile, in 2026.
namespace Campaign {

using TestSql::run;

inline bool order(qint64 id = 1, qint64 spec = 1, qint64 prof = 0, const char *date = "2026-08-01")
{
    return run(QStringLiteral("INSERT INTO PrZach (ID, prikaz, dZach, idFO, idStep, idSpec, idProf) VALUES (?,?,?,2,1,?,?)"),
               {id, QString::number(id), QString::fromLatin1(date), spec, prof ? QVariant(prof) : QVariant()});
}

// An applicant registered in 2026.
inline bool abit(qint64 id, double srBall = 4.0, qint64 priv = 12, const char *reg = "2026-07-01", bool zach = false)
{
    return run(QStringLiteral("INSERT INTO Abit (ID, RegN, dReg, Fam, Name, SrBall, idPriv, Zach) VALUES (?,?,?,?,?,?,?,?)"),
               {id, QString::number(id), QString::fromLatin1(reg), QStringLiteral("Фамилия%1").arg(id),
                QStringLiteral("Имя"), srBall, priv ? QVariant(priv) : QVariant(), zach ? 1 : 0});
}

// An application of the order's kind (direction 1 unless told), of the applicant's priority.
inline bool app(qint64 idAb, qint64 budget = 1, qint64 spec = 1, qint64 prof = 0, int priority = 1)
{
    return run(QStringLiteral("INSERT INTO PriorSpec (Sort, idSpec, idAb, idBudget, idFO, idStep, idProf) VALUES (?,?,?,?,2,1,?)"),
               {priority, spec, idAb, budget ? QVariant(budget) : QVariant(), prof ? QVariant(prof) : QVariant()});
}

inline bool doc(qint64 idAb, qint64 kind = 2, bool copy = false)
{
    return run(QStringLiteral("INSERT INTO SdDoc (idAb, idDoc, Copy) VALUES (?,?,?)"), {idAb, kind, copy ? 1 : 0});
}

inline bool plan(qint64 budget, int places, qint64 spec = 1, qint64 prof = 0, const char *date = "2026-07-30")
{
    return run(QStringLiteral("INSERT INTO Colm (idSpec, idFO, idBudget, idStep, cmest, idProf, dateColm) VALUES (?,2,?,1,?,?,?)"),
               {spec, budget, places, prof ? QVariant(prof) : QVariant(), date ? QVariant(QString::fromLatin1(date)) : QVariant()});
}

// An entrance test of direction 1 without a profile; minb empty unless given.
inline bool test(qint64 predm, int sort, QVariant minb = {}, QVariant year = 2026, qint64 spec = 1, qint64 prof = 0)
{
    return run(QStringLiteral("INSERT INTO SpPr (idSpec, idPredm, idprof, idstep, year, minb, sort) VALUES (?,?,?,1,?,?,?)"),
               {spec, predm, prof ? QVariant(prof) : QVariant(), year, minb, sort});
}

// An exam result in a sheet of the discipline; kind of test 2 counts for enrolment, 1 does not.
inline bool exam(qint64 idAb, qint64 predm, QVariant zpoint, qint64 status = 2)
{
    if (!run(QStringLiteral("INSERT INTO Vedom (nVedom, idStatus, idPredm) VALUES ('1',?,?)"), {status, predm}))
        return false;
    return run(QStringLiteral("INSERT INTO Exam (zpoint, idVedom, idAb) VALUES (?,(SELECT MAX(ID) FROM Vedom),?)"),
               {zpoint, idAb});
}

inline bool cert(qint64 idAb, qint64 predm, QVariant zpoint)
{
    return run(QStringLiteral("INSERT INTO Svid (zpoint, idPredm, idAb, idTip) VALUES (?,?,?,1)"), {zpoint, predm, idAb});
}

// A list row of an order, with its points per discipline ("predm:zp", zp "-" for empty).
inline qint64 row(qint64 idAb, qint64 budget = 1, qint64 order = 1, QVariant sort = {}, QVariant itogo = {},
                  bool abzach = false, const QStringList &points = {})
{
    if (!run(QStringLiteral("INSERT INTO SpZach (idAb, idPrz, idBudget, Itogo, sort, Abzach) VALUES (?,?,?,?,?,?)"),
             {idAb, order, budget ? QVariant(budget) : QVariant(), itogo, sort, abzach ? 1 : 0}))
        return 0;
    QSqlQuery q(Db());
    q.exec(QStringLiteral("SELECT MAX(ID) FROM SpZach"));
    q.next();
    const qint64 id = q.value(0).toLongLong();
    for (const QString &p : points) {
        const QStringList parts = p.split(QLatin1Char(':'));
        run(QStringLiteral("INSERT INTO SPZACHBALLS (IDPredm, IdSpZach, zp) VALUES (?,?,?)"),
            {parts[0].toLongLong(), id, parts[1] == QLatin1String("-") ? QVariant() : QVariant(parts[1].toLongLong())});
    }
    run(QStringLiteral("UPDATE SPZACHBALLS SET sort=ID WHERE sort IS NULL"));
    return id;
}

// A list row as a build makes it from the applicant's results: each of its points
// ("predm:zp", zp "-" for none) is backed by a certificate of a graded discipline or by a
// counting exam of a pass/fail one (-1 passed, 0 failed), and its total is the sum of the
// graded points. The check finds nothing changed since such a build.
inline qint64 builtRow(qint64 idAb, const QStringList &points, qint64 budget = 1, qint64 order = 1, QVariant sort = {},
                       bool abzach = false)
{
    double total = 0;
    for (const QString &p : points) {
        const QStringList parts = p.split(QLatin1Char(':'));
        if (parts[1] == QLatin1String("-"))
            continue;
        const qint64 predm = parts[0].toLongLong(), zp = parts[1].toLongLong();
        QSqlQuery q(Db());
        q.prepare(QStringLiteral("SELECT zachet FROM Predm WHERE ID=?"));
        q.addBindValue(predm);
        if (q.exec() && q.next() && q.value(0).toLongLong() != 0) {
            if (!exam(idAb, predm, zp == -1 ? 1 : 0))
                return 0;
        } else {
            if (!cert(idAb, predm, zp))
                return 0;
            total += double(zp);
        }
    }
    return row(idAb, budget, order, sort, total, abzach, points);
}

// Rows of a query joined into one text: columns by ':', rows by ' ', empty as '-'.
inline QString rows(const QString &sql, const QVariantList &params = {})
{
    QSqlQuery q(Db());
    q.prepare(sql);
    for (const QVariant &p : params)
        q.addBindValue(p);
    q.exec();
    QStringList out;
    while (q.next()) {
        QStringList cols;
        for (int i = 0; i < q.record().count(); ++i)
            cols << (q.value(i).isNull() ? QStringLiteral("-") : q.value(i).toString());
        out << cols.join(QLatin1Char(':'));
    }
    return out.join(QLatin1Char(' '));
}

inline QString enrolledApplicants() { return rows(QStringLiteral("SELECT ID FROM Abit WHERE Zach<>0 ORDER BY ID")); }
inline QString marked(qint64 order = 1)
{
    return rows(QStringLiteral("SELECT idAb FROM SpZach WHERE idPrz=? AND Abzach<>0 ORDER BY idAb"), {order});
}

} // namespace Campaign
