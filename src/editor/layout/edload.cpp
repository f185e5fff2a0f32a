/*
 * Reads what the record editor needs from the database: a record by kind and ID, and single values
 * that set up its fields (the no-benefit entry, pass/fail flags, an applicant's financing, the
 * year for new tests). It also holds the rules that turn a document type's name, or a typed
 * number, into field settings.
 */
#include "editor/layout/edload.h"

#include "db/database.h"
#include "db/dbaccess.h"
#include "db/sqlfunctions.h"
#include "editor/layout/edfields.h"
#include "base/sprkinds.h"
#include "shell/valuehelpers.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>

std::optional<QSqlRecord> EdLoadRecord(int kind, qint64 id)
{
    const QString table = EdTable(kind);
    if (table.isEmpty() || id <= 0)
        return std::nullopt;
    QSqlQuery q(Db());
    // For SpZach the mark is read a second time as abitZach, the column the editor's field names,
    // so EdRecordValue finds it under either name. An ID of 0 or less, or a missing row, gives
    // nullopt.
    q.prepare(kind == KindSpZach ? QStringLiteral("SELECT SpZach.*, SpZach.Abzach AS abitZach FROM SpZach WHERE ID = ?")
                                 : QStringLiteral("SELECT * FROM %1 WHERE ID = ?").arg(table));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return q.record();
}

// Matches the record's field names ignoring case and returns the first match. When none matches it
// returns an empty QVariant.
QVariant EdRecordValue(const QSqlRecord &rec, const QString &column)
{
    for (int c = 0; c < rec.count(); ++c)
        if (rec.fieldName(c).compare(column, Qt::CaseInsensitive) == 0)
            return rec.value(c);
    return {};
}

qint64 EdNoBenefitId()
{
    // Takes the lowest ID among benefits whose lower-cased name contains "нет льгот".
    return FieldVal(QStringLiteral("SELECT ID FROM Priv WHERE lower(Naim) LIKE '%нет льгот%' ORDER BY ID"), QStringLiteral("ID"))
        .toLongLong();
}

bool EdPassFailOfPredm(qint64 predmId)
{
    return FieldVal(QStringLiteral("SELECT zachet FROM Predm WHERE ID = ?"), QStringLiteral("zachet"), {predmId}).toBool();
}

bool EdPassFailOfVedom(qint64 vedomId)
{
    return FieldVal(QStringLiteral("SELECT p.zachet AS z FROM Vedom AS v INNER JOIN Predm AS p ON v.idPredm = p.ID WHERE v.ID = ?"),
                    QStringLiteral("z"), {vedomId})
        .toBool();
}

qint64 EdFinancingOf(qint64 abId, qint64 specId)
{
    // When the applicant has several applications for one direction, the one with the lowest Sort,
    // then the lowest ID, gives the financing.
    return FieldVal(QStringLiteral("SELECT b.ID AS b FROM PriorSpec AS p INNER JOIN Budget AS b ON p.idBudget = b.ID"
                                   " WHERE p.idAb = ? AND p.idSpec = ? ORDER BY p.Sort, p.ID"),
                    QStringLiteral("b"), {abId, specId})
        .toLongLong();
}

DocTypeFields EdDocTypeFields(const QString &typeName)
{
    const QString t = typeName.toLower();
    DocTypeFields f; // no pattern: every governed field off
    // The checks run in order, and a later match replaces an earlier one. Example: a name
    // containing both "диплом" and "аттестат" gets the аттестат pattern.
    if (t.contains(QStringLiteral("военн")))
        f = {false, false, false, false, true, true};
    if (t.contains(QStringLiteral("паспорт")))
        f = {true, false, false, false, false, false};
    if (t.contains(QStringLiteral("диплом")))
        f = {false, true, true, true, false, false};
    if (t.contains(QStringLiteral("аттестат")) || t.contains(QStringLiteral("10 класс")) || t.contains(QStringLiteral("художественн")))
        f = {false, false, false, true, false, false};
    return f;
}

int EdWholeOrZero(const QString &text)
{
    if (!IsNum(text, 0))
        return 0;
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    const double v = std::nearbyint(t.toDouble()); // the default rounding mode: halves to even
    // Example: "2,5" becomes 2.5 and rounds to 2, while "3.5" rounds to 4. A value outside the
    // 16-bit range, such as 40000, yields 0, the same as text that is not a number.
    if (v < -32768 || v > 32767)
        return 0;
    return int(v);
}

int EdNewTestYear(qint64 specId, int thisYear)
{
    // Tests are entered for the coming intake: the latest year the direction's tests (any
    // test, without a direction) name, unless the calendar has passed it.
    const FieldResult latest = FieldVal(QStringLiteral("SELECT max(year) AS y FROM SpPr WHERE year > 0 AND (? <= 0 OR idSpec = ?)"),
                                        QStringLiteral("y"), {specId, specId});
    // The direction's ID is bound twice, so one of 0 or less matches every direction. A failed
    // query or no row counts as 0, which leaves the calendar year. Example: stored 2024 in 2023
    // gives 2024, and stored 2022 in 2023 gives 2023.
    const int stored = latest.failed() || latest.noRow() ? 0 : latest.value().toInt();
    return std::max(stored, thisYear);
}
