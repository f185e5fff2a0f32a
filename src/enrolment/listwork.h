#pragma once

// What the commands on an order's recommended list share: the list read into memory, its
// ranking, the check and the words the commands use. Private to the enrolment.

#include "enrolment/entrancetests.h"
#include "enrolment/personlines.h"
#include "enrolment/ranking.h"
#include "enrolment/sqlwork.h"
#include "enrolment/standing.h"
#include "enrolment/yearplacement.h"
#include "enrolment/zachlist.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace listwork {

inline const QString People = PeopleWord;
inline const QString Done = QStringLiteral("Готово.");
inline const QString NoTestsBook = QStringLiteral(
    "Справочник \"Вступительные испытания\" на данное направление подготовки не заполнен. ");
inline const QString BuildingText = QStringLiteral("Идет формирование списка абитуриентов, рекомендованных к зачислению...");
inline const QString ReadingListText = QStringLiteral("Идет чтение списка абитуриентов, рекомендованных к зачислению...");
inline const QString MovesQuestionHead = QStringLiteral("Переходят по более высокому приоритету: ");
inline const QString EnrolNotDone = QStringLiteral("Зачисление не выполнено.");

using IdSet = std::unordered_set<qint64>;

// The order's key; the record editor lists its rows by its year. A missing order is said.
bool LoadKey(qint64 orderId, QSqlDatabase db, OrderKey *key);

// ---------------------------------------------------------------------------------------
// The list in memory.

struct ListRow
{
    qint64 id = 0;
    qint64 idAb = 0;
    qint64 budget = 0; // 0: no kind of financing
    double itogo = 0;  // empty as 0
    qint64 sort = 0;   // empty as 0
    bool abzach = false;
    qint64 perevod = 0; // MoveDeclined, MovedAway or 0
    bool removed = false;
};

struct Applicant
{
    bool zach = false;
    double srBall = 0;
    QDate dReg;
    qint64 idPriv = 0;
    PersonName person;
};

// An application of an applicant, of any direction.
struct AppliedFor
{
    qint64 spec = 0, step = 0, fo = 0, prof = 0, budget = 0;
    qint64 priority = 0; // PriorSpec.Sort: lower is preferred; an empty one comes last
};


constexpr qint64 NoPriority = std::numeric_limits<qint64>::max();

struct PointsRow
{
    qint64 id = 0;
    qint64 predm = 0;
    qint64 sort = 0;
    bool hasZp = false;
    qint64 zp = 0;
};

struct ListState
{
    OrderKey key;
    std::vector<ListRow> rows; // by ID
    std::unordered_map<qint64, Applicant> applicants;
    IdSet barred; // the office's cancellation of their enrolment by this order stands
    IdSet enrolledElsewhere;
    IdSet withOriginal;
    std::map<std::pair<qint64, qint64>, qint64> applications; // (applicant, kind) of the order -> its best priority
    KindOrder kinds;
    std::unordered_map<qint64, std::vector<PointsRow>> points; // by list row, by ID
    bool pointsRead = false;
    std::unordered_map<qint64, bool> exemptByPriv; // benefit -> its ground is without exams
    PlanFigures plan;
    std::map<qint64, QString> budgetNames;
    Standing standing; // the list's applicants (checks)

    // Enrolled by another order on this row's priority or a better one: the list is not his.
    bool enrolledAbove(const ListRow &r) const
    {
        const auto e = standing.enrolments.find(r.idAb);
        if (e == standing.enrolments.end())
            return false;
        const qint64 mine = standing.preference(r.idAb, key.spec, key.step, key.fo, key.prof, r.budget);
        return std::any_of(e->second.begin(), e->second.end(), [&](const Standing::Enrolment &x) {
            return x.order != key.orderId && (x.preference == Standing::NoPreference || x.preference <= mine);
        });
    }

    int size() const
    {
        return int(std::count_if(rows.begin(), rows.end(), [](const ListRow &r) { return !r.removed; }));
    }
    bool exempt(qint64 idAb) const
    {
        const auto a = applicants.find(idAb);
        if (a == applicants.end())
            return false;
        const auto e = exemptByPriv.find(a->second.idPriv);
        return e != exemptByPriv.end() && e->second;
    }
};

// What a command needs besides the rows and their applicants: the points per test (exam
// mode), and what the checks judge.
enum LoadPart { Basic = 0, Points = 1, Checks = 2 };

inline int PartsFor(ZachMode mode, int parts) { return mode == ZachMode::Exams ? parts | Points : parts; }

// Reads the order's list and what the checks and the ranking judge it by: one query per
// table, each bounded by the order.
bool LoadList(Work &w, const OrderKey &key, int parts, ListState *s);

// The disciplines that give the list its test columns: those with points on the list
// (applicants enrolled by another order left out), in the order of their first points row.
std::vector<std::pair<qint64, bool>> TestColumns(QSqlDatabase db, const ListState &s);
std::vector<ListRow *> Ranked(QSqlDatabase db, ListState &s, ZachMode mode, ListOrder order);

// The points rows of each applicant over all of his rows in the order (exam mode).
using PointsOfApplicants = std::unordered_map<qint64, std::vector<HeldPoints>>;
PointsOfApplicants PointsOf(const ListState &s, ZachMode mode);
TestsVerdict Verdict(const ListState &s, qint64 idAb, const std::vector<EntranceTest> &tests,
                     const PointsOfApplicants &pointsOf, const EntranceTest **missing = nullptr);

// Why the enrolment passes the row over whatever places are left, first reason first; ""
// when it takes the row as long as its kind of financing has a place.
QString Refusal(const ListState &s, const ListRow &r, ZachMode mode, const std::vector<EntranceTest> &tests,
                const PointsOfApplicants &pointsOf);

// The one sentence of the check and of the enrolment's question on the lists the placement
// cannot see yet; empty when there are none.
QString WaitingLine(const WaitingLists &w, const ListState &s);

// ---------------------------------------------------------------------------------------
// The results the tests are judged by, as they stand now.

struct Results
{
    std::unordered_map<qint64, std::vector<TestResult>> exams, certs;

    static std::span<const TestResult> of(const std::unordered_map<qint64, std::vector<TestResult>> &map, qint64 idAb)
    {
        const auto it = map.find(idAb);
        return it == map.end() ? std::span<const TestResult>() : std::span<const TestResult>(it->second);
    }
    std::span<const TestResult> examsOf(qint64 idAb) const { return of(exams, idAb); }
    std::span<const TestResult> certsOf(qint64 idAb) const { return of(certs, idAb); }
    // Whether a score is entered for him in the discipline, by an exam or a certificate.
    bool marked(qint64 idAb, qint64 predm) const
    {
        for (const auto *results : {&exams, &certs})
            for (const TestResult &t : of(*results, idAb))
                if (t.predm == predm && t.scored)
                    return true;
        return false;
    }
};

// The exams in sheets whose kind of test counts for enrolment and the certificates of any
// kind of the applicants (an id array; empty: everyone's) in the disciplines of the tests.
Results ReadResults(Work &w, const std::vector<EntranceTest> &tests, const QString &applicants);

// The people of the list by name, the first few, then how many more; "N человек(a) (names)".
using Persons = std::unordered_map<qint64, Applicant>;
QString Named(const Persons &people, const std::vector<qint64> &applicants, const std::map<qint64, QString> &notes = {});
QString Counted(const Persons &people, const std::vector<qint64> &applicants, const std::map<qint64, QString> &notes = {});
QString Counted(const ListState &s, const std::vector<qint64> &applicants, const std::map<qint64, QString> &notes = {});

enum class CheckEnd { Finished, Stopped, Refused, Rebuild };

// The five checks of a list and its report; the enrolment runs them silently.
class ListCheck
{
public:
    ListCheck(Work &w, ListState &s, ZachMode mode, bool silent, bool askRebuild);

    CheckEnd run(QString *report);

    const std::vector<EntranceTest> &tests() const { return m_tests; }
    // The lists the placement cannot see yet, and the placement of the year as the check left the list.
    const WaitingLists &waiting() const { return m_waiting; }
    const YearPlacement &placement() const { return m_placement; }
    // The report again, its lines on places from the placement an answer left.
    QString reportFor(YearPlacement placement);
    // Whether a removal took an applicant's mark of enrolment too.
    bool marksCleared() const { return m_marksCleared; }

private:
    bool ask(const QString &question);

    // The enrolled rows the office may want to look at again: their enrolment stays until it
    // takes them off itself.
    QString heldLine();

    // The places the enrolment of this order would fill now, by kind, with those kept for
    // applicants who move up.
    QString freeLine();

    // The enrolled of the list who move up, and the moves declined that still stand.
    QString movesLine();
    QString declinedLine();
    // Those of the list whose cancellation by this order stands: kept, never enrolled here.
    QString cancelledLine();

    // The lines before and after those on places.
    QString report();

    // Those turned away whose places are held by earlier enrolments, with whose.
    QString claimsLine();

    // Each enrolled row of the list that holds a place one the competition turned away would
    // take, ranked above it now as the placement ranks (the results, benefits and kinds as
    // they stand, never a build's points): that row, by the enrolled row.
    std::map<qint64, const ListRow *> pairs() const;
    // Whether his results as they stand pass the order's tests (or he needs none).
    bool passesNow(qint64 idAb) const;

    CheckEnd stopEmpty();

    // The applicants of the list without a points row for a test (one added after the
    // build), each with the first such test: nobody can be judged by it until the list is
    // built again.
    std::vector<qint64> noResults(std::map<qint64, QString> *notes);

    // The applicants whose rows not yet enrolled keep points other than their results give
    // now (a mark entered or changed after the build), each with the first difference;
    // those named in skip are left out.
    std::vector<qint64> changedResults(const std::map<qint64, QString> &skip, std::map<qint64, QString> *notes);

    // Whether the clerk has the list built anew: it lacks a test's results, or keeps points
    // the results entered since have changed.
    bool rebuildAsked();

    // The distinct applicants of the list none of whose rows passes, in the list's order.
    template <typename Fails>
    std::vector<qint64> peopleOf(Fails fails);

    std::vector<ListRow *> rowsOf(const std::vector<qint64> &applicants);

    // Takes the rows and their points off the list; an applicant left without an enrolled
    // row loses his enrolment mark unless another order enrolled him (or clearMarks is off).
    bool remove(const std::vector<ListRow *> &rows, bool clearMarks);

    Work &m_w;
    ListState &m_s;
    ZachMode m_mode;
    bool m_silent;
    bool m_askRebuild; // the lists out of date were asked about already
    bool m_marksCleared = false;
    std::vector<EntranceTest> m_tests;
    Results m_results;
    WaitingLists m_waiting;
    YearPlacement m_placement;
    std::vector<qint64> m_movedAway; // enrolled by another order on a priority they prefer
    QStringList m_head;
    QString m_tail;
};

// The check's part of a command: the list read and judged inside the command's own
// transaction, which the command commits or rolls back. A failure is already reported.
struct CheckedList
{
    CheckedList(QSqlDatabase db, const OrderKey &key, ZachMode mode, bool silent, bool askRebuild);

    bool watched; // the year's placement inputs, from before the transaction
    DbTransaction tx;
    Work w;
    ListState s;
    ListCheck check;
    QString report;
    CheckEnd end = CheckEnd::Stopped;
};

enum class Stale { None, Built, Kept };

// The lists out of date that can change this order's placement, built anew when the clerk
// agrees (a build keeps the enrolled rows, so nothing is lost by it).
Stale OfferStaleLists(QSqlDatabase db, const OrderKey &key, ZachMode mode, const std::function<void()> &reload);

} // namespace listwork
