#pragma once

#include "documents/docgrid.h"
#include "documents/docplan.h"
#include "enrolment/entrancetests.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <vector>

// The recommended list of an enrolment order with the points of its rows per entrance
// test, read by two parameterised queries and turned into one column per test here,
// keyed by the discipline's ID: a discipline's name is header text only.

struct OrderTest
{
    qint64 predm = 0;
    QString name;          // the discipline's name, " (зачетная система)" added for pass/fail
    bool passFail = false;
};

struct OrderRow
{
    qint64 id = 0;      // SpZach.ID
    qint64 abitId = 0;
    qint64 budget = 0;  // kind of financing, 0 for none
    qint64 kindPlace = 0; // the kind's place in the office's order of the kinds
    bool hasApplication = false; // an application of the order's direction with the row's kind
    bool abzach = false;
    bool applicantEnrolled = false; // his mark, by this order or another
    bool exempt = false;            // his ground of enrolment is without entrance tests
    qint64 sort = 0;
    double itogo = 0;   // an empty total or average reads 0 in the ranking
    double srball = 0;
    bool noItogo = false, noSrball = false; // and shows a blank cell
    QString dReg;       // ISO text, orders as a date
    QString fam, name, otch, regN, budgetName, groundName;
    QString original;   // "оригинал", "копия" or empty
};

struct OrderList
{
    qint64 orderId = 0;
    bool ok = false; // the rows could be read
    QList<OrderTest> tests;
    std::vector<OrderRow> rows; // in no particular order

    // The points of row r (an index into rows) in test t, one cell per row and test.
    enum Cell : quint8 { NoPoints, NoScore, Scored };
    std::vector<quint8> cells;
    std::vector<qint64> points;
    // Every points row of the list as enrolment judges the tests by: row (an index into
    // rows), discipline, points (an empty score as 0).
    struct Points
    {
        size_t row;
        qint64 predm, zp;
    };
    std::vector<Points> allPoints;
    Cell cell(size_t r, int t) const { return Cell(cells[r * size_t(tests.size()) + size_t(t)]); }
    qint64 point(size_t r, int t) const { return points[r * size_t(tests.size()) + size_t(t)]; }
};

inline const QString NoTestCaption = QStringLiteral("Вступительное испытание");

// The order's rows, tests and points (orderId 0: an empty list).
OrderList ReadOrderList(qint64 orderId);

// Display form: the order in which the window lists the rows. Enrolment form: the order in
// which enrolment fills the plan. A missing score counts as 0; a pass/fail test ranks
// passed above failed. Returns indexes into list.rows.
enum class OrderForm { Display, Enrolment };
std::vector<int> RankOrder(const OrderList &list, bool noExams, OrderForm form);

// The cell of a test: "Не сдано/нет данных!" (display) or "Не сдано!" (enrolment) without a
// score, "Зачет"/"Незачет" for pass/fail, else the points.
QString PointText(const OrderTest &test, bool scored, qint64 points, OrderForm form);

// The rows the enrolment will not take (indexes into list.rows): those the placement of the
// year leaves beyond the plan of their kind (enrolled rows take their places first, the
// others go by their applicants' priorities and the ranking) and those it skips (no
// application of its kind, no original, a test failed or without a result, its applicant
// enrolled or placed on a preferred application). plans and tests: the order's as the
// window shows them. why, when given: each grey row's reason in the recommended lists' words
// (ListMark), "" for the others.
std::vector<bool> OrderOverPlan(const OrderList &list, bool noExams, const QList<KindPlan> &plans,
                                const std::vector<EntranceTest> &tests = {}, std::vector<QString> *why = nullptr);

// The same marks from the placement the program keeps; nullopt when what it reads changed since
// and it must be worked out anew (OrderOverPlan does).
std::optional<std::vector<bool>> KeptOrderOverPlan(const OrderList &list, bool noExams, const QList<KindPlan> &plans,
                                                   const std::vector<EntranceTest> &tests = {},
                                                   std::vector<QString> *why = nullptr);

// The grid of an order: columns for the mode (one per test in exam mode, or the single
// "Вступительное испытание"), rows in display order, each row's kind of financing kept
// for the plan marking; rows beyond the plan are marked when markPlan is set.
// The cells are made from the list as they are shown.
GridData OrderGrid(std::shared_ptr<const OrderList> list, qint64 orderId, bool noExams, const QList<KindPlan> &plans,
                   bool markPlan, const std::vector<EntranceTest> &tests = {});
inline GridData OrderGrid(OrderList list, qint64 orderId, bool noExams, const QList<KindPlan> &plans, bool markPlan,
                          const std::vector<EntranceTest> &tests = {})
{
    return OrderGrid(std::make_shared<const OrderList>(std::move(list)), orderId, noExams, plans, markPlan, tests);
}

// The grid of an order with the marks and their reasons given by list row (none where over
// is shorter).
GridData OrderGridMarked(std::shared_ptr<const OrderList> list, qint64 orderId, bool noExams, const std::vector<bool> &over,
                         const std::vector<QString> &why = {});

// The grid of an exam sheet (0: no rows). zachetFlag 1 shows the score for enrolment as
// "Зачет"/"Незачет".
QList<GridColumn> ExamSheetColumns();
GridData ExamSheetGrid(qint64 vedomId, int zachetFlag);

// The side lists of an exam sheet: its examiners and its directions, as (ID, text).
QList<QPair<qint64, QString>> SheetExaminers(qint64 vedomId);
QList<QPair<qint64, QString>> SheetDirections(qint64 vedomId);
