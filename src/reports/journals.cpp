/*
 * Builds the rows and columns of two journals for a list view. The registration journal counts
 * applications by registration date and kind of financing. The document journal lists applicants
 * with their documents pivoted by kind and, when detailed, personal fields and each state-exam
 * subject's highest point. BuildJournal picks one by filter.kind. Each fills out.set with the
 * column entries and the pivot columns placed at set.pivotPos, then pushes one id and one cell
 * list per row. A failing main query sets ok to false and returns what was built so far.
 */
#include "reports/journals.h"

#include "db/database.h"
#include "db/dbaccess.h"
#include "reports/xlhelpers.h"

#include <QHash>
#include <QSqlQuery>

#include <cmath>

namespace {

// Arguments follow LvEntry's field order: caption, field, divisor, minimum width, alignment, sort
// kind.
LvEntry entry(const char *caption, const char *field, double divisor, int minWidth, int align, SortKind sort)
{
    return LvEntry{QString::fromUtf8(caption), QString::fromUtf8(field), divisor, minWidth, align, sort};
}

// The blank entry stands first in both journals' entries, and again at the index given as
// set.pivotPos (2 and 5).
const LvEntry KeyEntry = entry("", "", 0, 0, 0, SortKind::Text);

// The applicant's conditions of the document journal, with their bound values.
QString applicantConditions(const JournalFilter &f, QVariantList *params)
{
    QString where;
    // enrolled 0 adds no condition. 1 keeps applicants whose Zach is nonzero; any other value
    // keeps the rest. Each condition begins with " AND", so callers append it after an existing
    // WHERE, and params gets the values in placeholder order.
    if (f.enrolled != 0) {
        where += QStringLiteral(" AND (COALESCE(a.Zach, 0) <> 0) = ?");
        *params << (f.enrolled == 1 ? 1 : 0);
    }
    if (f.year != 0) {
        where += QStringLiteral(" AND year(a.dReg) = ?");
        *params << f.year;
    }
    return where;
}

QString cellText(const QVariant &v, bool asDate = false)
{
    const QString t = PrintText(v, asDate);
    // Empty or whitespace-only text becomes a single space rather than an empty cell.
    return t.trimmed().isEmpty() ? QStringLiteral(" ") : t;
}

JournalData registrationJournal(const JournalFilter &f)
{
    JournalData out;
    // The date is both an entry and the first pivot column, which is why each row begins with the
    // date text twice.
    out.set.entries << KeyEntry << entry("Дата", "Дата", 0, 0, 1, SortKind::Date) << KeyEntry;
    out.set.pivotPos = 2;
    out.set.pivot << entry("Дата", "Дата", 8, 300, 2, SortKind::Date);

    // Kinds of financing are counted by name, as the journal shows them.
    QString sql = QStringLiteral(
        "SELECT a.dReg, b.Naim, COUNT(ps.idAb) FROM PriorSpec AS ps "
        "INNER JOIN Abit AS a ON ps.idAb = a.ID INNER JOIN Budget AS b ON ps.idBudget = b.ID "
        "WHERE ps.idFO = ?");
    QVariantList params{f.foId};
    if (f.year != 0) {
        sql += QStringLiteral(" AND year(a.dReg) = ?");
        params << f.year;
    }
    sql += QStringLiteral(" GROUP BY a.dReg, b.Naim ORDER BY a.dReg");
    QSqlQuery q(Db());
    if (!RunQuery(q, sql, params)) {
        out.ok = false;
        return out;
    }
    Crosstab t;
    // Grouping by date and financing name makes each pair unique, so every cell gets one count as
    // text.
    while (q.next())
        t.add(q.value(0), q.value(1).toString(), 0, q.value(2).toString());
    t.finish();
    for (const QString &kind : t.columns())
        out.set.pivot << LvEntry{kind, kind, 8, 300, 2, SortKind::Number};

    out.ids.reserve(size_t(t.rowCount()));
    out.rows.reserve(size_t(t.rowCount()));
    for (int r = 0; r < t.rowCount(); ++r) {
        const QVariant date = t.rowKey(r);
        // The row id is the date's Julian day number, or 0 when the stored date is not valid.
        out.ids.push_back(DateFromDb(date).isValid() ? DateFromDb(date).toJulianDay() : 0);
        const QString dateText = cellText(date, true);
        QStringList cells{dateText, dateText};
        for (int c = 0; c < t.columns().size(); ++c) {
            const QString v = t.value(r, c);
            // A date with no applications of a financing kind gets a single space there.
            cells << (v.isNull() ? QStringLiteral(" ") : v);
        }
        out.rows.push_back(std::move(cells));
    }
    return out;
}

JournalData documentJournal(const JournalFilter &f)
{
    JournalData out;
    out.set.entries << KeyEntry << entry("Регистрационный номер", "RegN", 18, 300, 1, SortKind::Number)
                    << entry("Фамилия", "Fam", 12, 800, 0, SortKind::Text) << entry("Имя", "Name", 12, 300, 0, SortKind::Text)
                    << entry("Отчество", "Otch", 12, 300, 0, SortKind::Text) << KeyEntry
                    << entry("Зачислен", "OtlT", 16, 300, 0, SortKind::Text);
    if (f.detailed) {
        out.set.entries << entry("Дата приёма", "dReg", 12, 300, 1, SortKind::Date)
                        << entry("Дата рождения", "dBirth", 12, 500, 1, SortKind::Date)
                        << entry("Пол", "pol", 12, 500, 0, SortKind::Text)
                        << entry("Гражданство", "Gr", 12, 300, 0, SortKind::Text)
                        << entry("Национальность", "national", 16, 300, 0, SortKind::Text)
                        << entry("Регистрация по месту жительства. Телефон", "AdrReg", 4, 800, 0, SortKind::Text)
                        << entry("Фактический адрес проживания. Телефон", "Adr", 4, 800, 0, SortKind::Text)
                        << entry("Дополнительные документы на льготы", "idPriv", 12, 300, 0, SortKind::Text)
                        << entry("Средний балл по аттестату", "SrBall", 16, 300, 0, SortKind::Text)
                        << entry("№ экз. листа", "nExlist", 16, 300, 0, SortKind::Text)
                        << entry("Дата возврата документов", "", 12, 300, 0, SortKind::Text)
                        << entry("Примечание", "Prim", 12, 300, 0, SortKind::Text);
    }
    // The pivot of document kinds sits after the key entry and the four name entries.
    out.set.pivotPos = 5;

    QVariantList params;
    // The same conditions and bound values serve both the document query and the applicant query.
    const QString where = applicantConditions(f, &params);
    QSqlQuery q(Db());

    // The documents, pivoted by kind; of several of one kind the lowest ID stands.
    Crosstab docs;
    // "WHERE 1 = 1" lets the conditions, each starting with " AND", be appended unchanged.
    if (!RunQuery(q, QStringLiteral("SELECT sd.idAb, sd.ID, d.Naim, sd.sDoc, sd.nDoc, sd.Copy FROM SdDoc AS sd "
                               "INNER JOIN Abit AS a ON sd.idAb = a.ID INNER JOIN Doc AS d ON sd.idDoc = d.ID WHERE 1 = 1")
                    + where,
             params)) {
        out.ok = false;
        return out;
    }
    while (q.next())
        docs.add(q.value(0).toLongLong(), q.value(2).toString(), q.value(1).toLongLong(),
                 DocumentCellText(q.value(3).toString(), q.value(4).toString(), DbBool(q.value(5))));
    docs.finish();
    for (const QString &kind : docs.columns())
        out.set.pivot << LvEntry{kind, kind, 8, 300, 2, SortKind::Text};

    // State-exam subjects (certificates of kind 1) and each applicant's highest point.
    QStringList subjects;
    QHash<QString, int> subjectIndex;
    // Points by applicant: a run of one value per subject (NaN for none) in one array.
    QHash<qint64, qsizetype> pointRun;
    std::vector<double> points;
    if (f.detailed) {
        // If this query fails, subjects stays empty, so no subject columns appear and the points
        // query below skips every row.
        if (RunQuery(q, QStringLiteral("SELECT DISTINCT p.Naim FROM Predm AS p INNER JOIN Svid AS s ON p.ID = s.idPredm "
                                  "WHERE s.idTip = 1 ORDER BY p.Naim"),
                {})) {
            while (q.next()) {
                subjectIndex.insert(q.value(0).toString(), int(subjects.size()));
                subjects << q.value(0).toString();
                out.set.entries << LvEntry{q.value(0).toString(), QString(), 12, 300, 0, SortKind::Text};
            }
        }
        if (RunQuery(q, QStringLiteral("SELECT s.idAb, p.Naim, MAX(s.point) FROM Svid AS s INNER JOIN Predm AS p ON p.ID = s.idPredm "
                                  "WHERE s.idTip = 1 AND s.point IS NOT NULL GROUP BY s.idAb, p.Naim"),
                {})) {
            // Each applicant owns `width` consecutive slots. With 3 subjects, the first applicant
            // seen gets slots 0–2 and the second gets 3–5. The second applicant's point for
            // subject 1 lands at 3 + 1 = 4.
            const qsizetype width = subjects.size();
            while (q.next()) {
                const int subject = subjectIndex.value(q.value(1).toString(), -1);
                if (subject < 0)
                    continue;
                const qint64 id = q.value(0).toLongLong();
                auto run = pointRun.constFind(id);
                if (run == pointRun.constEnd()) {
                    // A new run is appended and filled with NaN, so subjects without a point stay
                    // distinguishable from a real 0.
                    run = pointRun.insert(id, qsizetype(points.size()));
                    points.resize(points.size() + size_t(width), std::nan(""));
                }
                // The query groups by applicant and subject, so each slot is written at most once,
                // with the highest point.
                points[size_t(*run + subject)] = q.value(2).toDouble();
            }
        }
    }

    // The detailed list selects 18 columns and the short one 6. Column 16 is a NULL placeholder
    // for the return date.
    const QString fields = f.detailed
        ? QStringLiteral("a.ID, a.RegN, a.Fam, a.Name, a.Otch, CASE WHEN COALESCE(a.Zach, 0) <> 0 THEN 'Да' ELSE 'Нет' END, "
                         "a.dReg, a.dBirth, CASE WHEN COALESCE(a.pol, 0) <> 0 THEN 'Женский' ELSE 'Мужской' END, a.Gr, a.national, "
                         "a.AdrReg || ', т. ' || a.Tel, a.Adr || ', т. ' || a.Tel, pv.Naim, a.SrBall, a.nExlist, NULL, a.Prim")
        : QStringLiteral("a.ID, a.RegN, a.Fam, a.Name, a.Otch, CASE WHEN COALESCE(a.Zach, 0) <> 0 THEN 'Да' ELSE 'Нет' END");
    const QString sql = QStringLiteral("SELECT ") + fields
        + QStringLiteral(" FROM Abit AS a LEFT JOIN Priv AS pv ON a.idPriv = pv.ID "
                         "WHERE EXISTS (SELECT 1 FROM SdDoc AS sd INNER JOIN Doc AS d ON sd.idDoc = d.ID WHERE sd.idAb = a.ID)")
        + where + QStringLiteral(" ORDER BY a.RegN, a.ID");
    if (!RunQuery(q, sql, params)) {
        out.ok = false;
        return out;
    }
    const int fieldCount = f.detailed ? 18 : 6;
    const int kinds = int(docs.columns().size());
    out.ids.reserve(size_t(docs.rowCount()));
    out.rows.reserve(size_t(docs.rowCount()));
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        const int docRow = docs.rowOf(id);
        QStringList cells;
        cells.reserve(fieldCount + kinds + subjects.size());
        // Cells go: registration number and the three name parts, then one cell per document kind,
        // then the enrolled flag and detailed fields, then subject points. This matches the
        // entries with the leading key entry left out.
        for (int i = 1; i <= 4; ++i)
            cells << cellText(q.value(i));
        for (int k = 0; k < kinds; ++k) {
            const QString v = docs.value(docRow, k);
            cells << (v.isNull() ? QStringLiteral(" ") : v);
        }
        for (int i = 5; i < fieldCount; ++i) {
            if (i == 16)
                cells << QString(); // the date of return is written by hand
            else
                cells << cellText(q.value(i), i == 6 || i == 7);
        }
        if (f.detailed) {
            const auto run = pointRun.constFind(id);
            for (int s = 0; s < subjects.size(); ++s) {
                const double p = run == pointRun.constEnd() ? std::nan("") : points[size_t(*run + s)];
                // A subject without a point is left as an empty string, unlike the single space
                // used for blank field and document cells.
                cells << (std::isnan(p) ? QString() : ExamPointText(p));
            }
        }
        // Row ids here are applicant IDs, unlike the registration journal's day numbers.
        out.ids.push_back(id);
        out.rows.push_back(std::move(cells));
    }
    return out;
}

} // namespace

QString DocumentCellText(const QString &series, const QString &number, bool copy)
{
    // Series "12 34", number "567890" and a copy give "12 34 567890, копия". Series alone is
    // trimmed, so only the number "5" gives "5".
    if (!series.trimmed().isEmpty() || !number.trimmed().isEmpty())
        return (series + QLatin1Char(' ') + number).trimmed() + (copy ? QStringLiteral(", копия") : QString());
    // Without series or number, the cell still marks that the document was handed in: "+", or
    // "+копия" for a copy.
    return copy ? QStringLiteral("+копия") : QStringLiteral("+");
}

QString ExamPointText(double point)
{
    // Uses the current rounding mode, by default to nearest with ties to even: 63.5 becomes 64,
    // 70.5 becomes 70.
    return QString::number(qint64(std::nearbyint(point)));
}

QString JournalCaption(int kind)
{
    // Any kind other than DocumentJournal gets the registration caption, matching the choice made
    // in BuildJournal.
    return kind == DocumentJournal ? QStringLiteral("Журнал учета документов") : QStringLiteral("Журнал регистрации");
}

JournalData BuildJournal(const JournalFilter &filter)
{
    return filter.kind == DocumentJournal ? documentJournal(filter) : registrationJournal(filter);
}
