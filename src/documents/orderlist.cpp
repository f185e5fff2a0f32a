/*
 * Reads an enrolment order's list from the database and turns it into what the document window
 * shows. ReadOrderList fills an OrderList with the order's rows and applicant details, each
 * applicant's education-document state, whether a matching application still stands, and a
 * rows-by-tests matrix of points. RankOrder ranks those rows through Rank and returns row indices.
 * OrderOverPlan and KeptOrderOverPlan set the list against the year's placement and mark the rows
 * it does not take, with reasons. OrderGridMarked builds grid columns and a cell source that reads
 * the shared list lazily in ranked order; ExamSheetGrid and the side lists read an exam sheet
 * straight from queries.
 */
#include "documents/orderlist.h"

#include "db/database.h"
#include "base/textvalues.h"
#include "db/dbaccess.h"
#include "db/sqlfunctions.h"
#include "db/sqlrows.h"
#include "enrolment/ranking.h"
#include "enrolment/keptplacement.h"
#include "enrolment/yearplacement.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <charconv>
#include <tuple>
#include <cmath>

namespace {

// A null QVariant gives an empty string rather than "0", so a missing value shows as a blank cell.
QString numberText(double v) { return NumberText(v); }
QString numberText(const QVariant &v) { return v.isNull() ? QString() : numberText(v.toDouble()); }

} // namespace

// ok stays false when the main row query does not run to its end; the rows read until then are
// still returned. An order with no rows is ok and returns before any of the lookups below.
OrderList ReadOrderList(qint64 orderId)
{
    OrderList out;
    out.orderId = orderId;
    QSqlDatabase db = Db();
    QSqlQuery q(db);
    // The few names of the kinds of financing and of the grounds are looked up here, not
    // read again for every row.
    auto names = [&q](const QString &table) {
        QHash<qint64, QString> out;
        if (RunQuery(q, QStringLiteral("SELECT ID, Naim FROM ") + table, {}))
            while (q.next())
                out.insert(q.value(0).toLongLong(), q.value(1).toString());
        return out;
    };
    // A failed lookup leaves its map empty, so the rows' names come out blank instead of failing
    // the whole read.
    const QHash<qint64, QString> budgets = names(QStringLiteral("Budget"));
    const KindOrder kinds = ReadKindOrder(db);
    const QHash<qint64, QString> grounds = names(QStringLiteral("ZachGr"));
    // Only a capacity hint: the loop below still grows the vector if the count differs from the
    // rows actually read.
    out.rows.reserve(size_t(FieldVal(QStringLiteral("SELECT count(*) AS n FROM SpZach WHERE idPrz=?"), QStringLiteral("n"), {orderId})
                                .toLongLong()));
    SqlRows rows(db, QStringLiteral("SELECT sz.ID, sz.idAb, sz.idBudget, sz.Abzach, sz.sort, sz.Itogo, a.Fam, a.Name, a.Otch, a.RegN,"
                                    " a.SrBall, a.dReg, pv.idZachGr, a.Zach, zg.withoutExam FROM SpZach sz JOIN Abit a ON a.ID=sz.idAb"
                                    " LEFT JOIN Priv pv ON pv.ID=a.idPriv LEFT JOIN ZachGr zg ON zg.ID=pv.idZachGr"
                                    " WHERE sz.idPrz=?"),
                 {orderId});
    // rowOf maps a list row id to its index in out.rows; rowsOfApplicant maps an applicant to
    // every index of his rows, since the multi-hash lets one applicant hold several rows.
    QHash<qint64, int> rowOf;
    QMultiHash<qint64, int> rowsOfApplicant;
    rowOf.reserve(qsizetype(out.rows.capacity()));
    rowsOfApplicant.reserve(qsizetype(out.rows.capacity()));
    while (rows.next()) {
        OrderRow r;
        r.id = rows.integer(0);
        r.abitId = rows.integer(1);
        r.budget = rows.integer(2);
        r.abzach = rows.integer(3) != 0;
        r.sort = rows.integer(4);
        r.itogo = rows.real(5);
        // Kept apart from itogo so a null total can show blank instead of 0; noSrball does the
        // same for the average.
        r.noItogo = rows.isNull(5);
        r.fam = rows.text(6);
        r.name = rows.text(7);
        r.otch = rows.text(8);
        r.regN = rows.text(9);
        r.srball = rows.real(10);
        r.noSrball = rows.isNull(10);
        r.dReg = rows.text(11);
        r.budgetName = budgets.value(r.budget);
        r.kindPlace = kinds.of(r.budget);
        r.groundName = grounds.value(rows.integer(12));
        r.applicantEnrolled = rows.integer(13) != 0;
        r.exempt = rows.integer(14) != 0;
        // Taken before push_back, so the size is exactly the index the new row will have.
        rowOf.insert(r.id, int(out.rows.size()));
        rowsOfApplicant.insert(r.abitId, int(out.rows.size()));
        out.rows.push_back(std::move(r));
    }
    if (!rows.done())
        return out;
    out.ok = true;
    if (out.rows.empty())
        return out;

    // The state of each applicant's education document: an original wins over a copy.
    QSet<qint64> educationDocs;
    // A document kind counts as an education document when its lowercased name contains either
    // word.
    if (RunQuery(q, QStringLiteral("SELECT ID, Naim FROM Doc"), {}))
        while (q.next()) {
            const QString naim = q.value(1).toString().toLower();
            if (naim.contains(QStringLiteral("аттестат")) || naim.contains(QStringLiteral("диплом")))
                educationDocs.insert(q.value(0).toLongLong());
        }
    // The order id fills the subquery's placeholder; each education kind then fills one "?" of the
    // IN list, which is built from the same set's size.
    QVariantList docParams{orderId};
    for (qint64 d : std::as_const(educationDocs))
        docParams << d;
    // With no education kinds the query is skipped, and every row's original stays empty.
    if (!educationDocs.isEmpty()
        && RunQuery(q, QStringLiteral("SELECT idAb, IFNULL(Copy,0)<>0 OR IFNULL(Vidan,0)<>0 FROM SdDoc WHERE idAb IN (SELECT idAb FROM SpZach WHERE idPrz=?)"
                                  " AND +idDoc IN (%1)")
                       .arg(QStringList(educationDocs.size(), QStringLiteral("?")).join(u',')),
                docParams))
        while (q.next()) {
            // An original handed back counts as a copy: the office no longer holds it.
            const bool copy = q.value(1).toLongLong() != 0;
            const qint64 abit = q.value(0).toLongLong();
            // Walks every row of this applicant, so a state found once is written into each of his
            // rows.
            for (auto it = rowsOfApplicant.constFind(abit); it != rowsOfApplicant.cend() && it.key() == abit; ++it) {
                QString &o = out.rows[size_t(*it)].original;
                // Example: an applicant with a copy record followed by an original gets "копия"
                // first, then "оригинал" overwrites it; in the reverse order "оригинал" is set
                // first and the copy does not replace it, because the text is no longer empty.
                if (!copy)
                    o = QStringLiteral("оригинал");
                else if (o.isEmpty())
                    o = QStringLiteral("копия");
            }
        }

    // Which rows still have an application of their own kind behind them.
    // Led by the list's applicants: a direction's applications are many more.
    if (RunQuery(q, QStringLiteral("SELECT DISTINCT p.idAb, p.idBudget FROM PrZach z JOIN SpZach s ON s.idPrz=z.ID"
                                   " JOIN PriorSpec p ON p.idAb=s.idAb WHERE z.ID=? AND +p.idSpec=z.idSpec"
                                   " AND +p.idStep=z.idStep AND +p.idFO=z.idFO AND IFNULL(p.idProf,0)=IFNULL(z.idProf,0)"
                                   " AND +p.idBudget IS NOT NULL"),
                 {orderId}))
        while (q.next()) {
            // Each distinct applicant and financing pair from applications matching the order's
            // direction, level, form and profile; only the applicant's rows with that same
            // financing are flagged.
            const qint64 abit = q.value(0).toLongLong(), budget = q.value(1).toLongLong();
            for (auto it = rowsOfApplicant.constFind(abit); it != rowsOfApplicant.cend() && it.key() == abit; ++it)
                if (OrderRow &r = out.rows[size_t(*it)]; r.budget == budget)
                    r.hasApplication = true;
        }

    // A discipline's name and whether it is graded pass/fail, taken from Predm.zachet being
    // nonzero.
    struct Discipline
    {
        QString naim;
        bool passFail = false;
    };
    QHash<qint64, Discipline> disciplines;
    if (RunQuery(q, QStringLiteral("SELECT ID, Naim, zachet FROM Predm"), {}))
        while (q.next())
            disciplines.insert(q.value(0).toLongLong(), {q.value(1).toString(), q.value(2).toLongLong() != 0});

    struct Point
    {
        // One points row: its own id, the discipline, the list row it belongs to, its points and
        // its sort; scored is false when the points are null.
        qint64 id, predm, row, zp, sort;
        bool scored;
    };
    std::vector<Point> points;
    points.reserve(out.rows.size() * 4);
    SqlRows pointRows(db, QStringLiteral("SELECT b.ID, b.IDPredm, b.IdSpZach, b.zp, b.sort FROM SPZACHBALLS b"
                                         " JOIN SpZach sz ON sz.ID=b.IdSpZach WHERE sz.idPrz=?"),
                      {orderId});
    while (pointRows.next())
        points.push_back({pointRows.integer(0), pointRows.integer(1), pointRows.integer(2), pointRows.integer(3),
                          pointRows.integer(4), !pointRows.isNull(3)});
    // Sorted by id, so "first" in the loops below means the points row with the lowest id.
    std::sort(points.begin(), points.end(), [](const Point &a, const Point &b) { return a.id < b.id; });
    out.allPoints.reserve(points.size());
    // allPoints keeps every points row of this list's rows in id order, including duplicates, with
    // unscored points stored as 0.
    for (const Point &p : points)
        if (const auto it = rowOf.constFind(p.row); it != rowOf.cend())
            out.allPoints.push_back({size_t(*it), p.predm, p.scored ? p.zp : 0});

    // Each discipline is represented by its first points row; the tests follow their order.
    // Every row of the list lends its tests: the rows of applicants enrolled elsewhere, when
    // they are all that is left, show the points they were built with.
    struct Rep
    {
        qint64 predm, sort, id;
    };
    std::vector<Rep> reps;
    QSet<qint64> seen;
    // Each discipline known to Predm gets one representative: its lowest-id points row among this
    // list's rows. That row's sort decides where the discipline's column goes.
    for (const Point &p : points) {
        if (seen.contains(p.predm) || !disciplines.contains(p.predm))
            continue;
        if (!rowOf.contains(p.row))
            continue;
        seen.insert(p.predm);
        reps.push_back({p.predm, p.sort, p.id});
    }
    // The stable sort keeps id order among equal sorts. Example: A (sort 2, id 5), B (sort 1, id
    // 9), C (sort 2, id 7) give the columns B, A, C.
    std::stable_sort(reps.begin(), reps.end(), [](const Rep &a, const Rep &b) { return a.sort < b.sort; });
    QHash<qint64, int> testOf;
    for (const Rep &r : reps) {
        const Discipline d = disciplines.value(r.predm);
        testOf.insert(r.predm, int(out.tests.size()));
        // Pass/fail tests get a suffix on their caption, so they can be told apart from scored
        // tests.
        out.tests.append({r.predm, d.passFail ? d.naim + QStringLiteral(" (зачетная система)") : d.naim, d.passFail});
    }
    const size_t n = size_t(out.tests.size());
    // Both arrays are row-major with n entries per row: row r, test t sits at r*n+t. Example: with
    // n = 3, row 2 and test 1 are at index 7.
    out.cells.assign(out.rows.size() * n, OrderList::NoPoints);
    out.points.assign(out.rows.size() * n, 0);
    for (const Point &p : points) {
        const auto t = testOf.constFind(p.predm);
        const auto row = rowOf.constFind(p.row);
        if (t == testOf.cend() || row == rowOf.cend())
            continue;
        const size_t at = size_t(*row) * n + size_t(*t);
        // When a row has several points rows for one test, only the lowest-id one is kept, because
        // points are in id order.
        if (out.cells[at] != OrderList::NoPoints) // the first points row of a test counts
            continue;
        // NoScore means a points row exists but its points are null, which differs from NoPoints,
        // where there is no points row at all.
        out.cells[at] = p.scored ? OrderList::Scored : OrderList::NoScore;
        out.points[at] = p.zp;
    }
    return out;
}

// With noExams no test keys are built and rows rank by average score. Otherwise testKeys is
// row-major, in.tests keys per row, in the list's test order.
std::vector<int> RankOrder(const OrderList &list, bool noExams, OrderForm form)
{
    RankInput in;
    in.tests = noExams ? 0 : int(list.tests.size());
    in.rows.reserve(list.rows.size());
    in.testKeys.reserve(list.rows.size() * size_t(in.tests));
    for (size_t r = 0; r < list.rows.size(); ++r) {
        const OrderRow &o = list.rows[r];
        // Only the first ten characters are parsed, the date part of an ISO date-time text; text
        // that does not parse ranks as NoRegDay.
        const QDate reg = QDate::fromString(o.dReg.left(10), Qt::ISODate);
        in.rows.push_back({o.id, o.budget, o.abzach, o.sort, o.itogo, o.srball,
                           reg.isValid() ? reg.toJulianDay() : RankRow::NoRegDay, o.kindPlace});
        for (int t = 0; t < in.tests; ++t)
            in.testKeys.push_back(TestRankKey(list.tests[t].passFail, list.cell(r, t) == OrderList::Scored, list.point(r, t)));
    }
    // Display order serves the grid; Enrolment order serves the order's other forms.
    return Rank(in, noExams ? ZachMode::AverageScore : ZachMode::Exams,
                form == OrderForm::Display ? ListOrder::Display : ListOrder::Enrolment);
}

// An unscored cell reads as not passed, and the display form adds "no data". A pass/fail test
// fails on 0 and passes on any other value; a scored test shows its number.
QString PointText(const OrderTest &test, bool scored, qint64 points, OrderForm form)
{
    if (!scored)
        return form == OrderForm::Display ? QStringLiteral("Не сдано/нет данных!") : QStringLiteral("Не сдано!");
    if (test.passFail)
        return points == 0 ? QStringLiteral("Незачет") : QStringLiteral("Зачет");
    return QString::number(points);
}

namespace {

// The placement of the year as the window shows this order's plan and tests.
struct ShownOrder
{
    // The plan of places per kind of financing, keyed by the financing id.
    std::map<qint64, qint64> places;
    OrderAsShown shown;
    int year = 0;
    ZachMode mode = ZachMode::Exams;
};

// Returns nullopt when the order's key cannot be read. Only kinds with a positive financing id
// carry a plan. In average-score mode no tests are passed on, and the tests pointer refers to the
// caller's vector, which must outlive the placement call.
std::optional<ShownOrder> shownOrder(const OrderList &list, bool noExams, const QList<KindPlan> &plans,
                                     const std::vector<EntranceTest> &tests)
{
    const auto key = ReadOrderKey(Db(), list.orderId);
    if (!key)
        return std::nullopt;
    ShownOrder o;
    for (const KindPlan &k : plans)
        if (k.budget > 0)
            o.places.emplace(k.budget, k.plan);
    o.year = key->year;
    o.mode = noExams ? ZachMode::AverageScore : ZachMode::Exams;
    o.shown = OrderAsShown{list.orderId, nullptr, noExams ? nullptr : &tests};
    return o;
}

// A grey row's reason is its mark on the recommended lists, in their words.
std::vector<bool> marksOf(const OrderList &list, const YearPlacement &placement, std::vector<QString> *why)
{
    // Rows the placement does not know stay unmarked, with an empty reason; a reason is written
    // only for a marked row.
    std::vector<bool> marks(list.rows.size(), false);
    if (why)
        why->assign(list.rows.size(), QString());
    for (size_t i = 0; i < list.rows.size(); ++i)
        if (const auto p = placement.rows.find(list.rows[i].id); p != placement.rows.end()) {
            marks[i] = NotTaken(p->second.placed);
            if (why && marks[i])
                (*why)[i] = ListMark(p->second.placed, p->second.why, p->second.places);
        }
    return marks;
}

} // namespace

// An empty list gives an empty vector, not one sized to the rows. A missing order key marks no
// row.
std::vector<bool> OrderOverPlan(const OrderList &list, bool noExams, const QList<KindPlan> &plans,
                                const std::vector<EntranceTest> &tests, std::vector<QString> *why)
{
    if (why)
        why->assign(list.rows.size(), QString());
    if (list.rows.empty())
        return {};
    std::optional<ShownOrder> o = shownOrder(list, noExams, plans, tests);
    if (!o)
        return std::vector<bool>(list.rows.size(), false);
    // The pointer is set only here, after the ShownOrder sits in the optional. A pointer taken
    // inside shownOrder would point into the local that was moved from.
    o->shown.places = &o->places;
    return marksOf(list, *YearPlacementKept(Db(), o->year, o->mode, o->shown), why);
}

// Behaves like OrderOverPlan except that it returns nullopt when KeptYearPlacement gives no
// placement. This lets the caller tell that case apart from a list with no marks.
std::optional<std::vector<bool>> KeptOrderOverPlan(const OrderList &list, bool noExams, const QList<KindPlan> &plans,
                                                   const std::vector<EntranceTest> &tests, std::vector<QString> *why)
{
    if (why)
        why->assign(list.rows.size(), QString());
    if (list.rows.empty())
        return std::vector<bool>();
    std::optional<ShownOrder> o = shownOrder(list, noExams, plans, tests);
    if (!o)
        return std::vector<bool>(list.rows.size(), false);
    o->shown.places = &o->places;
    const auto placement = KeptYearPlacement(Db(), o->year, o->mode, o->shown);
    if (!placement)
        return std::nullopt;
    return marksOf(list, *placement, why);
}

namespace {

// The text of one cell of an order's grid: row idx of the list, column col of the grid.
QString orderCell(const OrderList &l, size_t idx, int col, bool noExams, qint64 orderId)
{
    // Columns 1 to 6 are fixed. Test columns start at 7, followed by ground, financing and
    // document, then the id columns; the order must match OrderGridMarked's column list.
    const OrderRow &r = l.rows[idx];
    switch (col) {
    case 1:
        return r.abzach ? QStringLiteral("Да") : QStringLiteral("Нет");
    case 2:
        return GridCellText(r.regN);
    case 3:
        return GridCellText(r.fam);
    case 4:
        return GridCellText(r.name);
    case 5:
        return GridCellText(r.otch);
    case 6:
        if (noExams ? r.noSrball : r.noItogo)
            return GridCellText(QString());
        return numberText(noExams ? r.srball : r.itogo);
    default:
        break;
    }
    // In exam mode there is at least one test column, the placeholder shown when the order has no
    // tests. Example: with 3 tests, the tests fill columns 7 to 9, ground is 10, financing 11,
    // document 12, then order id 13, applicant 14 and row id 15.
    const int tests = noExams ? 0 : std::max<int>(1, int(l.tests.size()));
    const int t = col - 7;
    if (t < tests) {
        if (l.tests.isEmpty())
            return QStringLiteral(" Не сдано/нет данных!");
        const OrderList::Cell c = l.cell(idx, t);
        if (c == OrderList::NoPoints)
            return QStringLiteral(" ");
        return QLatin1Char(' ') + PointText(l.tests[t], c == OrderList::Scored, l.point(idx, t), OrderForm::Display);
    }
    switch (col - 7 - tests) {
    case 0:
        return GridCellText(r.groundName);
    case 1:
        return GridCellText(r.budgetName);
    case 2:
        return GridCellText(r.original);
    default:
        break;
    }
    // In average-score mode ground is 7, financing 8 and document 9. Column 10 gives ids = -1,
    // which is the hidden financing id; 11, 12 and 13 give the order, the applicant and the row.
    const int ids = col - 10 - tests - (noExams ? 1 : 0);
    if (ids < 0)
        return QString::number(r.budget); // average-score mode's hidden kind of financing
    switch (ids) {
    case 0:
        return QString::number(orderId);
    case 1:
        return QString::number(r.abitId);
    default:
        return QString::number(r.id);
    }
}

} // namespace

// Rows are marked only when markPlan is set; otherwise the empty vectors leave every row unmarked.
GridData OrderGrid(std::shared_ptr<const OrderList> list, qint64 orderId, bool noExams, const QList<KindPlan> &plans,
                   bool markPlan, const std::vector<EntranceTest> &tests)
{
    std::vector<QString> why;
    const std::vector<bool> over = markPlan ? OrderOverPlan(*list, noExams, plans, tests, &why) : std::vector<bool>();
    return OrderGridMarked(list, orderId, noExams, over, why);
}

// The grid holds row ids and marks; cell texts come later from the cell source. The source
// captures the shared list and the ranked order, so both live as long as the grid keeps the
// source.
GridData OrderGridMarked(std::shared_ptr<const OrderList> list, qint64 orderId, bool noExams, const std::vector<bool> &over,
                         const std::vector<QString> &why)
{
    GridData g;
    QList<GridColumn> cols;
    if (noExams) {
        cols = {{QString(), 0, 0, 0},
                {QStringLiteral("Зачислен"), 14, 0, 0},
                {QStringLiteral("Регистр.номер"), 12, 20, 1},
                {QStringLiteral("Фамилия"), 8, 100, 0},
                {QStringLiteral("Имя"), 10, 100, 0},
                {QStringLiteral("Отчество"), 8, 100, 0},
                {QStringLiteral("Средний балл аттестата"), 11, 20, 1},
                {QStringLiteral("Основание зачисления"), 7, 50, 0},
                {QStringLiteral("Вид финансирования"), 8, 100, 0},
                {QStringLiteral("Документ об образовании"), 8, 20, 0},
                {QStringLiteral("idbudget"), 0, 0, 0}};
    } else {
        cols = {{QString(), 0, 0, 0},
                {QStringLiteral("Зачислен"), 15, 0, 0},
                {QStringLiteral("Регистр.номер"), 13, 20, 1},
                {QStringLiteral("Фамилия"), 8, 100, 0},
                {QStringLiteral("Имя"), 10, 100, 0},
                {QStringLiteral("Отчество"), 10, 100, 0},
                {QStringLiteral("Общий балл"), 10, 20, 1}};
        if (list->tests.isEmpty())
            cols.append({NoTestCaption, 20, 300, 2});
        for (const OrderTest &t : list->tests)
            cols.append({t.name, 15, 300, 2});
        cols.append({QStringLiteral("Основание зачисления"), 7, 50, 0});
        cols.append({QStringLiteral("Вид финансирования"), 9, 100, 0});
        cols.append({QStringLiteral("Документ об образовании"), 9, 20, 0});
    }
    cols.append({QStringLiteral("id"), 0, 0, 0});
    cols.append({QStringLiteral("id"), 0, 0, 0});
    cols.append({QStringLiteral("id"), 0, 0, 0});
    g.setColumns(cols);

    auto shown = std::make_shared<std::vector<int>>(RankOrder(*list, noExams, OrderForm::Display));
    // Grid row n shows list row shown[n], so the displayed order is the ranked one.
    g.setCellSource([list, shown, noExams, orderId](int row, int col) {
        return orderCell(*list, size_t((*shown)[size_t(row)]), col, noExams, orderId);
    });
    for (int i : *shown) {
        const OrderRow &r = list->rows[size_t(i)];
        g.beginRow(r.id, r.budget);
        // Marks are set only for indices that over covers; a shorter or empty vector leaves the
        // remaining rows unmarked.
        if (size_t(i) < over.size())
            g.setMarked(g.rows() - 1, over[size_t(i)], size_t(i) < why.size() ? why[size_t(i)] : QString());
    }
    return g;
}

QList<GridColumn> ExamSheetColumns()
{
    // Three hidden id columns close the grid: the sheet, the applicant and the exam row, in the
    // order ExamSheetGrid adds them.
    return {{QString(), 0, 0, 0},
            {QStringLiteral("Фамилия"), 8, 100, 0},
            {QStringLiteral("Имя"), 11, 100, 0},
            {QStringLiteral("Отчество"), 11, 100, 0},
            {QStringLiteral("№ экз.листа"), 10, 20, 1},
            {QStringLiteral("№ билета"), 13, 20, 1},
            {QStringLiteral("Оценка"), 13, 20, 1},
            {QStringLiteral("Балл апелляции"), 10, 20, 1},
            {QStringLiteral("№ протокола апелляции"), 10, 20, 1},
            {QStringLiteral("Балл для зачисления"), 10, 20, 1},
            {QStringLiteral("Примечание"), 8, 50, 0},
            {QStringLiteral("id"), 0, 0, 0},
            {QStringLiteral("id"), 0, 0, 0},
            {QStringLiteral("id"), 0, 0, 0}};
}

// A sheet id below 1 or a failed query gives the columns with no rows.
GridData ExamSheetGrid(qint64 vedomId, int zachetFlag)
{
    GridData g;
    g.setColumns(ExamSheetColumns());
    if (vedomId < 1)
        return g;
    QSqlQuery q(Db());
    if (!RunQuery(q, QStringLiteral("SELECT e.ID, e.idAb, a.Fam, a.Name, a.Otch, a.nExlist, e.Bilet, e.Ocenka, e.OcenkaAp,"
                                " e.ProtocolAp, e.zpoint, e.Prim FROM Exam e JOIN Abit a ON a.ID=e.idAb"
                                " JOIN Vedom v ON v.ID=e.idVedom WHERE e.idVedom=?"
                                " ORDER BY a.Fam COLLATE %1, a.Name COLLATE %1, e.ID")
                      .arg(QLatin1String(RuCollation)),
              {vedomId}))
        return g;
    const QString sheet = QString::number(vedomId);
    while (q.next()) {
        g.beginRow(q.value(0).toLongLong());
        // Query columns 2 to 9 run from surname to appeal protocol; doubles go through numberText,
        // and everything else is shown as text.
        for (int c = 2; c <= 9; ++c)
            g.addCell(GridCellText(q.value(c).typeId() == QMetaType::Double ? numberText(q.value(c)) : q.value(c).toString()));
        const QVariant score = q.value(10);
        // On a pass/fail sheet, a null, "0" or numerically zero score reads as a fail, and any
        // other score as a pass.
        if (zachetFlag == 1)
            g.addCell(score.isNull() || score.toString() == u"0" || score.toDouble() == 0 ? u"Незачет" : u"Зачет");
        else
            g.addCell(GridCellText(numberText(score)));
        g.addCell(GridCellText(q.value(11).toString()));
        g.addCell(sheet);
        g.addCell(q.value(1).toString());
        g.addCell(q.value(0).toString());
    }
    return g;
}

namespace {

// Reads id and text pairs for one sheet; a sheet id below 1 or a failed query gives an empty list.
QList<QPair<qint64, QString>> sideList(const QString &sql, qint64 vedomId)
{
    QList<QPair<qint64, QString>> out;
    QSqlQuery q(Db());
    if (vedomId < 1 || !RunQuery(q, sql, {vedomId}))
        return out;
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString()});
    return out;
}

} // namespace

QList<QPair<qint64, QString>> SheetExaminers(qint64 vedomId)
{
    // The name parts are joined with coalesce so a missing part does not null the whole name, and
    // trim removes the edge spaces. The list is sorted by surname, then by id.
    return sideList(QStringLiteral("SELECT DISTINCT p.ID, trim(coalesce(p.Fam,'')||' '||coalesce(p.Name,'')||' '||"
                                   "coalesce(p.Otch,'')) FROM Prepod p JOIN PrV ON PrV.idPrepod=p.ID WHERE PrV.idVedom=?"
                                   " ORDER BY p.Fam COLLATE %1, p.ID")
                        .arg(QLatin1String(RuCollation)),
                    vedomId);
}

QList<QPair<qint64, QString>> SheetDirections(qint64 vedomId)
{
    // DISTINCT keeps one entry for a direction linked to the sheet more than once; the list is
    // sorted by name, then by id.
    return sideList(QStringLiteral("SELECT DISTINCT s.ID, s.Naim FROM Spec s JOIN PRNAPR n ON n.idSpec=s.ID"
                                   " WHERE n.idVedom=? ORDER BY s.Naim COLLATE %1, s.ID")
                        .arg(QLatin1String(RuCollation)),
                    vedomId);
}
