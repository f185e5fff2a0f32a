#include "enrolment/zachlist.h"

#include "db/database.h"
#include "db/dbaccess.h"
#include "enrolment/listbuild.h"
#include "enrolment/sqlwork.h"
#include "enrolment/keptplacement.h"
#include "enrolment/stalelists.h"
#include "enrolment/standing.h"
#include "enrolment/yearplacement.h"
#include "platform/messages.h"
#include "platform/progress.h"
#include "platform/status.h"
#include "base/globals.h"
#include "shell/listsource.h"

#include <QDate>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <span>
#include <unordered_map>
#include <unordered_set>

namespace {

const QString Done = QStringLiteral("Готово.");
const QString People = QStringLiteral(" человек(a)"); // a Latin a, as the office always saw it
const QString NoTestsBook = QStringLiteral(
    "Справочник \"Вступительные испытания\" на данное направление подготовки не заполнен. ");
const QString EmptyListWarning = QStringLiteral("Отсутствует список абитуриентов на зачисление! Проверка невозможна.");
const QString EmptyListEnrolWarning = QStringLiteral("Отсутствует список абитуриентов на зачисление! Зачисление невозможно.");
const QString BuildingText = QStringLiteral("Идет формирование списка абитуриентов, рекомендованных к зачислению...");
const QString ReadingListText = QStringLiteral("Идет чтение списка абитуриентов, рекомендованных к зачислению...");
const QString ChangedSince = QStringLiteral("Результаты вступительных испытаний изменились после формирования списка у ");

using IdSet = std::unordered_set<qint64>;

bool LoadKey(qint64 orderId, QSqlDatabase db, OrderKey *key)
{
    const auto k = ReadOrderKey(db, orderId);
    if (!k) {
        MsgWarning(QStringLiteral("Приказ о зачислении не найден. Сохраните документ и повторите команду."));
        return false;
    }
    *key = *k;
    ListGlobals().AdmYear = k->year; // the year the record editor lists an order's rows by
    return true;
}

// Where applications of the order's kind are chosen: the order's direction, qualification,
// form of study and profile, applicants registered in the order's year.
const QString KindOfOrder = QStringLiteral(
    "p.idSpec=? AND p.idStep=? AND p.idFO=? AND IFNULL(p.idProf,0)=? AND year(a.dReg)=?");
QVariantList KindParams(const OrderKey &k) { return {k.spec, k.step, k.fo, k.prof, k.year}; }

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
    bool removed = false;
};

struct Applicant
{
    bool zach = false;
    double srBall = 0;
    QDate dReg;
    qint64 idPriv = 0;
    QString fam, name, otch;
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

int PartsFor(ZachMode mode, int parts) { return mode == ZachMode::Exams ? parts | Points : parts; }

// Reads the order's list and what the checks and the ranking judge it by: one query per
// table, each bounded by the order.
bool LoadList(Work &w, const OrderKey &key, int parts, ListState *s)
{
    s->key = key;
    QSqlQuery q(w.db());
    w.read(QStringLiteral("SELECT ID, idAb, idBudget, Itogo, sort, Abzach FROM SpZach WHERE idPrz=? ORDER BY ID"), {key.orderId},
           [&](const SqlRows &row) {
               ProgressStep();
               ListRow r;
               r.id = row.integer(0);
               r.idAb = row.integer(1);
               r.budget = row.integer(2);
               r.itogo = row.real(3);
               r.sort = row.value(4).toLongLong();
               r.abzach = DbBool(row.value(5));
               s->rows.push_back(r);
           });
    // The list's applicants and rows bound the other reads.
    std::set<qint64> applicantIds;
    std::vector<qint64> rowIds;
    for (const ListRow &r : s->rows) {
        applicantIds.insert(r.idAb);
        rowIds.push_back(r.id);
    }
    const QString applicants = IdArray(applicantIds);
    w.read(QStringLiteral("SELECT ID, Zach, SrBall, dReg, idPriv, Fam, Name, Otch FROM Abit WHERE ID") + InIdArray(), {applicants},
           [&](const SqlRows &r) {
               ProgressStep();
               s->applicants[r.integer(0)] = {DbBool(r.value(1)), r.real(2), DateFromDb(r.value(3)), r.integer(4),
                                              r.text(5).trimmed(), r.text(6).trimmed(), r.text(7).trimmed()};
           });
    bool kindsOk = true;
    s->kinds = ReadKindOrder(w.db(), &kindsOk);
    if (!kindsOk)
        w.fail({-1, QStringLiteral("виды финансирования не прочитаны")});
    if (w.select(q, QStringLiteral("SELECT DISTINCT idAb FROM SpZach WHERE Abzach<>0 AND idPrz IS NOT ? AND idAb") + InIdArray(),
                 {key.orderId, applicants}))
        while (q.next()) {
            ProgressStep();
            s->enrolledElsewhere.insert(q.value(0).toLongLong());
        }
    s->pointsRead = (parts & Points) != 0;
    if (s->pointsRead)
        w.read(QStringLiteral("SELECT b.IdSpZach, b.ID, b.IDPredm, b.sort, b.zp FROM SPZACHBALLS b "
                              "WHERE b.IdSpZach") + InIdArray() + QStringLiteral(" ORDER BY b.ID"),
               {IdArray(rowIds)}, [&](const SqlRows &r) {
                   ProgressStep();
                   s->points[r.integer(0)].push_back({r.integer(1), r.integer(2), r.value(3).toLongLong(), !r.isNull(4),
                                                      r.value(4).toLongLong()});
               });
    if (!(parts & Checks))
        return w.ok();

    bool kindsRead = true;
    const QList<qint64> educationKinds = EducationDocumentKinds(w.db(), &kindsRead);
    if (!kindsRead)
        w.fail({-1, QStringLiteral("виды документов не прочитаны")});
    if (w.select(q, QStringLiteral("SELECT DISTINCT idAb FROM SdDoc WHERE IFNULL(Copy,0)=0 AND idDoc") + InIdArray()
                        + QStringLiteral(" AND idAb") + InIdArray(),
                 {IdArray(educationKinds), applicants}))
        while (q.next()) {
            ProgressStep();
            s->withOriginal.insert(q.value(0).toLongLong());
        }
    // The applications of the list's applicants of the order's kind judge the rows; all of
    // them give where the applicants stand.
    std::vector<PriorRow> priors;
    w.read(QStringLiteral("SELECT idAb, idSpec, idStep, idFO, IFNULL(idProf,0), IFNULL(idBudget,0), Sort, ID "
                          "FROM PriorSpec WHERE idAb") + InIdArray(),
           {applicants}, [&](const SqlRows &r) {
               ProgressStep();
               const PriorRow &p = priors.emplace_back(PriorRow{r.integer(0), r.integer(1), r.integer(2), r.integer(3),
                                                                r.integer(4), r.integer(5), r.isNull(6),
                                                                r.value(6).toLongLong(), r.integer(7)});
               const AppliedFor a{p.spec, p.step, p.fo, p.prof, p.budget, p.noSort ? NoPriority : p.sort};
               if (a.spec == key.spec && a.step == key.step && a.fo == key.fo && a.prof == key.prof && a.budget != 0) {
                   const auto [at, added] = s->applications.emplace(std::pair{p.idAb, a.budget}, a.priority);
                   if (!added)
                       at->second = std::min(at->second, a.priority);
               }
           });
    std::unordered_map<qint64, bool> groundWithoutExam;
    if (w.select(q, QStringLiteral("SELECT ID, withoutExam FROM ZachGr")))
        while (q.next()) {
            ProgressStep();
            groundWithoutExam[q.value(0).toLongLong()] = DbBool(q.value(1));
        }
    if (w.select(q, QStringLiteral("SELECT ID, idZachGr FROM Priv")))
        while (q.next()) {
            ProgressStep();
            const auto g = groundWithoutExam.find(q.value(1).toLongLong());
            s->exemptByPriv[q.value(0).toLongLong()] = g != groundWithoutExam.end() && g->second;
        }
    if (w.select(q, QStringLiteral("SELECT ID, Naim FROM Budget")))
        while (q.next()) {
            ProgressStep();
            s->budgetNames[q.value(0).toLongLong()] = q.value(1).toString().trimmed();
        }
    if (w.ok())
        ReadStanding(w, applicants, s->kinds, priors, &s->standing);
    bool planOk = true;
    s->plan = ReadPlan(w.db(), key, &planOk);
    if (!planOk)
        w.fail({-1, QStringLiteral("план приема не прочитан")});
    return w.ok();
}

// ---------------------------------------------------------------------------------------
// Ranking.

// The disciplines that give the list its test columns: those with points on the list
// (applicants enrolled by another order left out), in the order of their first points row.
std::vector<std::pair<qint64, bool>> TestColumns(QSqlDatabase db, const ListState &s)
{
    std::unordered_map<qint64, bool> passFail; // the disciplines there are
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (q.exec(QStringLiteral("SELECT ID, zachet FROM Predm")))
        while (q.next()) {
            ProgressStep();
            passFail[q.value(0).toLongLong()] = DbBool(q.value(1));
        }
    TestColumnOrder order;
    for (const ListRow &r : s.rows) {
        if (r.removed || s.enrolledElsewhere.count(r.idAb))
            continue;
        if (const auto p = s.points.find(r.id); p != s.points.end())
            for (const PointsRow &b : p->second)
                if (passFail.count(b.predm))
                    order.add(b.id, b.predm, b.sort);
    }
    std::vector<std::pair<qint64, bool>> cols;
    for (qint64 predm : order.disciplines())
        cols.push_back({predm, passFail[predm]});
    return cols;
}

std::vector<ListRow *> Ranked(QSqlDatabase db, ListState &s, ZachMode mode, ListOrder order)
{
    std::vector<ListRow *> rows;
    for (ListRow &r : s.rows)
        if (!r.removed && s.applicants.count(r.idAb))
            rows.push_back(&r);
    const auto cols = mode == ZachMode::Exams ? TestColumns(db, s) : std::vector<std::pair<qint64, bool>>{};
    RankInput in;
    in.tests = int(cols.size());
    in.rows.reserve(rows.size());
    in.testKeys.reserve(rows.size() * cols.size());
    for (const ListRow *r : rows) {
        const Applicant &a = s.applicants.at(r->idAb);
        in.rows.push_back({r->id, r->budget, r->abzach, r->sort, r->itogo, a.srBall,
                           a.dReg.isValid() ? a.dReg.toJulianDay() : RankRow::NoRegDay, s.kinds.of(r->budget)});
        const auto p = s.points.find(r->id);
        for (const auto &[predm, passFail] : cols) {
            const PointsRow *b = nullptr;
            if (p != s.points.end())
                for (const PointsRow &x : p->second)
                    if (x.predm == predm) {
                        b = &x;
                        break;
                    }
            in.testKeys.push_back(b ? TestRankKey(passFail, b->hasZp, b->zp) : 0);
        }
    }
    std::vector<ListRow *> ranked;
    ranked.reserve(rows.size());
    for (int i : Rank(in, mode, order))
        ranked.push_back(rows[size_t(i)]);
    return ranked;
}

// ---------------------------------------------------------------------------------------
// What the enrolment takes.

// The points rows of each applicant over all of his rows in the order (exam mode).
using PointsOfApplicants = std::unordered_map<qint64, std::vector<HeldPoints>>;

PointsOfApplicants PointsOf(const ListState &s, ZachMode mode)
{
    PointsOfApplicants pointsOf;
    if (mode == ZachMode::Exams)
        for (const ListRow &r : s.rows)
            if (!r.removed)
                if (const auto p = s.points.find(r.id); p != s.points.end())
                    for (const PointsRow &b : p->second)
                        pointsOf[r.idAb].push_back({b.predm, b.hasZp ? b.zp : 0});
    return pointsOf;
}

TestsVerdict Verdict(const ListState &s, qint64 idAb, const std::vector<EntranceTest> &tests,
                     const PointsOfApplicants &pointsOf, const EntranceTest **missing = nullptr)
{
    const auto p = pointsOf.find(idAb);
    return JudgeTests(tests, s.exempt(idAb), p == pointsOf.end() ? std::span<const HeldPoints>() : std::span(p->second),
                      missing);
}

// Why the enrolment passes the row over whatever places are left, first reason first; ""
// when it takes the row as long as its kind of financing has a place.
QString Refusal(const ListState &s, const ListRow &r, ZachMode mode, const std::vector<EntranceTest> &tests,
                const PointsOfApplicants &pointsOf)
{
    RowFacts f;
    f.noKind = r.budget == 0;
    f.enrolled = s.applicants.at(r.idAb).zach;
    f.application = s.applications.count({r.idAb, r.budget}) > 0;
    f.original = s.withOriginal.count(r.idAb) > 0;
    if (mode == ZachMode::Exams)
        f.tests = Verdict(s, r.idAb, tests, pointsOf, &f.missing);
    return RefusalOf(f);
}

// The one sentence of the check and of the enrolment's question on the lists the placement
// cannot see yet; empty when there are none.
QString WaitingLine(const WaitingLists &w)
{
    if (w.applicants == 0)
        return {};
    return QStringLiteral("Заявление с более высоким приоритетом у ") + QString::number(w.applicants) + People
        + QStringLiteral(" этого списка подано на направлени") + (w.directions.size() == 1 ? QStringLiteral("е ") : QStringLiteral("я "))
        + w.directions.join(QStringLiteral(", "))
        + QStringLiteral(", где есть места по плану приема, но еще нет приказа или списка рекомендуемых: распределение мест их пока "
                         "не учитывает. Сначала сформируйте списки по этим направлениям.");
}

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
Results ReadResults(Work &w, const std::vector<EntranceTest> &tests, const QString &applicants)
{
    Results r;
    QList<qint64> predms;
    for (const EntranceTest &t : tests)
        predms << t.idPredm;
    const QString predmJson = IdArray(predms);
    auto into = [](std::unordered_map<qint64, std::vector<TestResult>> &to) {
        return [&to](const SqlRows &q) {
            ProgressStep();
            to[q.integer(0)].push_back({q.integer(1), q.real(2), !q.isNull(2)});
        };
    };
    const bool everyone = applicants.isEmpty();
    QVariantList params{predmJson};
    if (!everyone)
        params << applicants;
    // Everyone's are read in the table's own order: through the disciplines' index each row
    // would be a look-up of its own.
    w.read(CountingExams + (everyone ? QStringLiteral(" AND +v.idPredm") : QStringLiteral(" AND v.idPredm")) + InIdArray()
               + (everyone ? QString() : QStringLiteral(" AND e.idAb") + InIdArray()),
           params, into(r.exams));
    w.read(QStringLiteral("SELECT idAb, idPredm, zpoint FROM Svid WHERE ") + (everyone ? QStringLiteral("+idPredm") : QStringLiteral("idPredm"))
               + InIdArray() + (everyone ? QString() : QStringLiteral(" AND idAb") + InIdArray()),
           params, into(r.certs));
    return r;
}

// A test's points as the list keeps them, in the clerk's words.
QString PointsText(const EntranceTest &t, const QVariant &zp)
{
    if (zp.isNull())
        return QStringLiteral("нет результата");
    if (t.zachet)
        return zp.toLongLong() != 0 ? QStringLiteral("зачтено") : QStringLiteral("не зачтено");
    return QString::number(zp.toLongLong());
}

// ---------------------------------------------------------------------------------------
// The check.

enum class CheckEnd { Finished, Stopped, Refused, Rebuild };

using Persons = std::unordered_map<qint64, Applicant>;

// The first few people of a question or a report by name, then how many more.
QString Named(const Persons &people, const std::vector<qint64> &applicants, const std::map<qint64, QString> &notes = {})
{
    constexpr size_t Shown = 5;
    QStringList names;
    for (size_t i = 0; i < applicants.size() && i < Shown; ++i) {
        const auto a = people.find(applicants[i]);
        QString name;
        if (a != people.end()) {
            name = a->second.fam;
            for (const QString &part : {a->second.name, a->second.otch})
                if (!part.isEmpty())
                    name += QLatin1Char(' ') + part.left(1) + QLatin1Char('.');
        }
        if (name.trimmed().isEmpty())
            name = QStringLiteral("№ ") + QString::number(applicants[i]);
        if (const auto n = notes.find(applicants[i]); n != notes.end())
            name += QStringLiteral(" — ") + n->second;
        names << name;
    }
    QString text = names.join(QStringLiteral(", "));
    if (applicants.size() > Shown)
        text += QStringLiteral(" и еще ") + QString::number(applicants.size() - Shown);
    return text;
}

// "N человек(a) (their names)".
QString Counted(const Persons &people, const std::vector<qint64> &applicants, const std::map<qint64, QString> &notes = {})
{
    return QString::number(applicants.size()) + People + QStringLiteral(" (") + Named(people, applicants, notes)
        + QLatin1Char(')');
}
QString Counted(const ListState &s, const std::vector<qint64> &applicants, const std::map<qint64, QString> &notes = {})
{
    return Counted(s.applicants, applicants, notes);
}

class ListCheck
{
public:
    ListCheck(Work &w, ListState &s, ZachMode mode, bool silent, bool askRebuild)
        : m_w(w)
        , m_s(s)
        , m_mode(mode)
        , m_silent(silent)
        , m_askRebuild(askRebuild)
    {}

    CheckEnd run(QString *report)
    {
        if (m_s.size() == 0)
            return stopEmpty();
        bool passed[4] = {false, false, false, m_mode == ZachMode::AverageScore};
        QString removedLine[4];

        // Exam mode: the tests first, and a list to be built anew is asked about before
        // anything is removed from it (the new list would make the removals moot).
        if (m_mode == ZachMode::Exams) {
            bool testsOk = true;
            m_tests = EntranceTests(m_w.db(), m_s.key, &testsOk);
            if (!testsOk)
                m_w.fail({-1, QStringLiteral("вступительные испытания не прочитаны")});
            if (!m_w.ok())
                return CheckEnd::Stopped;
            if (m_tests.empty()) {
                MsgWarning(NoTestsBook + (m_silent ? QStringLiteral("Зачисление невозможно.")
                                                   : QStringLiteral("Проверка списка невозможна.")));
                return m_silent ? CheckEnd::Refused : CheckEnd::Stopped;
            }
            std::set<qint64> applicants;
            for (const ListRow &r : m_s.rows)
                applicants.insert(r.idAb);
            {
                const WorkProgress progress(ReadingListText);
                m_results = ReadResults(m_w, m_tests, IdArray(applicants));
            }
            if (!m_w.ok())
                return CheckEnd::Stopped;
            if (m_askRebuild && rebuildAsked())
                return CheckEnd::Rebuild;
        }

        // 1. Enrolled by another order on this row's priority or a better one: those rows go,
        // their applicants keep their mark. A row of a priority he prefers stays: he may move up.
        std::vector<ListRow *> above;
        std::vector<qint64> people;
        for (ListRow &r : m_s.rows)
            if (!r.removed && !r.abzach && m_s.enrolledAbove(r)) {
                above.push_back(&r);
                if (std::find(people.begin(), people.end(), r.idAb) == people.end())
                    people.push_back(r.idAb);
            }
        m_movedAway = people;
        if (people.empty())
            passed[0] = true;
        else if (ask(Counted(m_s, people)
                     + QStringLiteral(" уже зачислен(ы) в других списках зачисленных. Удалить их из списка?"))) {
            if (!remove(above, false))
                return CheckEnd::Stopped;
            passed[0] = true;
            removedLine[0] = QStringLiteral("Удалены из списка уже зачисленные в других списках на зачисление: ")
                + Counted(m_s, people) + QLatin1Char('.');
            if (m_s.size() == 0)
                return stopEmpty();
        }

        // 2. Each row against the applications of its own kind of financing, direction and form.
        std::vector<ListRow *> rows;
        std::map<qint64, QString> kindsOf;
        people.clear();
        for (ListRow &r : m_s.rows)
            if (!r.removed && !r.abzach && (r.budget == 0 || !m_s.applications.count({r.idAb, r.budget}))) {
                rows.push_back(&r);
                QString &kinds = kindsOf[r.idAb];
                if (kinds.isEmpty())
                    people.push_back(r.idAb);
                const QString kind = r.budget == 0 ? QStringLiteral("вид финансирования не указан")
                                                   : QLatin1Char('"') + m_s.budgetNames[r.budget] + QLatin1Char('"');
                if (!kinds.contains(kind))
                    kinds += (kinds.isEmpty() ? QString() : QStringLiteral(", ")) + kind;
            }
        if (rows.empty())
            passed[1] = true;
        else if (ask(QStringLiteral("Выбранное направление подготовки с видом финансирования строки списка отсутствует "
                                    "в списке приоритетных специальностей у ")
                     + Counted(m_s, people, kindsOf) + QStringLiteral(". Удалить эти строки из списка?"))) {
            if (!remove(rows, true))
                return CheckEnd::Stopped;
            passed[1] = true;
            removedLine[1] = QStringLiteral("Удалены из списка строки без заявления на это направление подготовки "
                                            "с их видом финансирования: ")
                + Counted(m_s, people, kindsOf) + QLatin1Char('.');
            if (m_s.size() == 0)
                return stopEmpty();
        }

        // 3. The original education document.
        people = peopleOf([&](const ListRow &r) { return !r.abzach && !m_s.withOriginal.count(r.idAb); });
        if (people.empty())
            passed[2] = true;
        else if (ask(QStringLiteral("Оригинал документа об образовании не сдали ") + Counted(m_s, people)
                     + QStringLiteral(". Удалить их из списка?"))) {
            if (!remove(rowsOf(people), true))
                return CheckEnd::Stopped;
            passed[2] = true;
            removedLine[2] = QStringLiteral("Удалены из списка не сдавшие оригинал документа об образовании: ")
                + Counted(m_s, people) + QLatin1Char('.');
            if (m_s.size() == 0)
                return stopEmpty();
        }

        // 4. Entrance tests, by the points the list holds, as the enrolment judges them.
        if (m_mode == ZachMode::Exams) {
            const PointsOfApplicants pointsOf = PointsOf(m_s, m_mode);
            std::vector<qint64> failing; // in the order first met
            IdSet seen;
            for (const ListRow &r : m_s.rows)
                if (!r.removed && !r.abzach && seen.insert(r.idAb).second
                    && Verdict(m_s, r.idAb, m_tests, pointsOf) == TestsVerdict::Failed)
                    failing.push_back(r.idAb);
            if (failing.empty())
                passed[3] = true;
            else if (ask(QStringLiteral("Не прошли вступительные испытания ") + Counted(m_s, failing)
                         + QStringLiteral(". Удалить их из списка?"))) {
                if (!remove(rowsOf(failing), true))
                    return CheckEnd::Stopped;
                passed[3] = true;
                removedLine[3] = QStringLiteral("Удалены из списка не прошедшие вступительные испытания: ")
                    + Counted(m_s, failing) + QLatin1Char('.');
                if (m_s.size() == 0)
                    return stopEmpty();
            }
        }

        // What the placement of the year cannot see: preferred applications in directions
        // that have places but no list yet.
        {
            const WorkProgress progress(PlacingText);
            m_waiting = ReadWaitingLists(m_w.db(), m_s.key.orderId, m_mode, &m_placement);
        }
        if (!m_waiting.ok) {
            m_w.fail({-1, QStringLiteral("распределение мест не прочитано")});
            return CheckEnd::Stopped;
        }
        // The enrolment asks about them itself: said once.
        const QString priorityLine = m_silent ? QString() : WaitingLine(m_waiting);

        // 5. The plan of each kind of financing, only reported.
        std::map<qint64, int> enrolled;
        for (const ListRow &r : m_s.rows)
            if (!r.removed && r.budget != 0)
                enrolled[r.budget] += r.abzach ? 1 : 0;
        int over = 0;
        QString names;
        for (const auto &[kind, count] : enrolled)
            if (count > m_s.plan.of(kind)) {
                ++over;
                names = QLatin1Char('"') + m_s.budgetNames[kind] + QStringLiteral("\", ") + names;
            }

        // A check passed by a removal says whom it removed, not that everyone passed.
        QStringList lines;
        auto line = [&](int check, const QString &pass, const QString &fail) {
            lines << (!removedLine[check].isEmpty() ? removedLine[check] : passed[check] ? pass : fail);
        };
        line(0, QStringLiteral("Все абитуриенты из списка рекомендуемых еще не были зачислены в других списках на зачисление."),
             QStringLiteral("Один или несколько абитуриентов уже зачислены в других списках на зачисление."));
        line(1, QStringLiteral("Все абитуриенты из списка рекомендуемых добавлены согласно списку приоритетных специальностей."),
             QStringLiteral("У одного или нескольких абитуриентов выбранное направление подготовки не соответствует списку приоритетных специальностей."));
        if (!priorityLine.isEmpty())
            lines << priorityLine;
        line(2, QStringLiteral("Все абитуриенты из списка рекомендуемых сдали оригинал документа об образовании."),
             QStringLiteral("У одного или нескольких абитуриентов из списка рекомендуемых ") + NoOriginalReason()
                 + QLatin1Char('.'));
        if (m_mode == ZachMode::Exams) {
            // The rows the clerk did not have built anew, as the removals left them.
            std::map<qint64, QString> notes;
            const std::vector<qint64> missing = noResults(&notes);
            const std::vector<qint64> changed = changedResults(notes, &notes);
            if ((missing.empty() && changed.empty()) || !passed[3] || !removedLine[3].isEmpty())
                line(3, QStringLiteral("Все абитуриенты из списка рекомендуемых успешно прошли вступительные испытания."),
                     QStringLiteral("Один или несколько абитуриентов из списка рекомендуемых не прошли вступительные испытания."));
            if (!missing.empty())
                lines << QStringLiteral("В списке нет результата вступительного испытания у ") + Counted(m_s, missing)
                        + QStringLiteral(": их не зачислить, пока список не сформирован заново.");
            if (!changed.empty())
                lines << ChangedSince + Counted(m_s, changed)
                        + QStringLiteral(": в списке прежние баллы, пока он не сформирован заново.");
        }
        if (const QString held = heldLine(); !held.isEmpty())
            lines << held;
        if (const QString free = freeLine(); !free.isEmpty())
            lines << free;
        if (over == 0)
            lines << QStringLiteral("Число зачисленных абитуриентов в списке не превышает контрольные цифры.");
        else
            lines << QStringLiteral("Число зачисленных абитуриентов в списке по вид") + (over == 1 ? QStringLiteral("у ") : QStringLiteral("ам "))
                         + QStringLiteral("финансирования ") + names.left(names.size() - 2)
                         + QStringLiteral(" превышает контрольные цифры.");
        *report = lines.join(QLatin1Char('\n'));
        return CheckEnd::Finished;
    }

    const std::vector<EntranceTest> &tests() const { return m_tests; }
    // The lists the placement cannot see yet, and the placement of the year as the check left the list.
    const WaitingLists &waiting() const { return m_waiting; }
    const YearPlacement &placement() const { return m_placement; }
    // Whether a removal took an applicant's mark of enrolment too.
    bool marksCleared() const { return m_marksCleared; }

private:
    bool ask(const QString &question)
    {
        return MsgQuestion(question, MsgButtons::OkCancel, MsgAnswer::Ok) == MsgAnswer::Ok;
    }

    // The enrolled rows the office may want to look at again: their enrolment stays until it
    // takes them off itself.
    QString heldLine()
    {
        std::vector<qint64> people;
        std::map<qint64, QString> notes;
        auto note = [&](qint64 idAb, const QString &why) {
            QString &n = notes[idAb];
            if (n.isEmpty())
                people.push_back(idAb);
            if (!n.contains(why))
                n += (n.isEmpty() ? QString() : QStringLiteral("; ")) + why;
        };
        for (const ListRow &r : m_s.rows) {
            if (r.removed || !r.abzach)
                continue;
            if (r.budget == 0 || !m_s.applications.count({r.idAb, r.budget}))
                note(r.idAb, QStringLiteral("нет заявления на этот вид финансирования"));
            if (!m_s.withOriginal.count(r.idAb))
                note(r.idAb, NoOriginalReason());
            if (m_mode == ZachMode::Exams && !m_s.exempt(r.idAb)) {
                const auto exams = m_results.examsOf(r.idAb), certs = m_results.certsOf(r.idAb);
                double total = 0;
                bool fails = false;
                for (const EntranceTest &t : m_tests) {
                    total += ScoreTest(exams, certs, t).points();
                    fails = fails || (!PassedBy(exams, t) && !PassedBy(certs, t));
                }
                if (fails)
                    note(r.idAb, QStringLiteral("результаты сейчас не проходят вступительные испытания"));
                else if (total < r.itogo - 1e-6)
                    note(r.idAb, QStringLiteral("сумма баллов снизилась после зачисления"));
            }
            if (const auto p = m_placement.rows.find(r.id); p != m_placement.rows.end()) {
                if (p->second.outranked)
                    note(r.idAb, QStringLiteral("по рейтингу ниже абитуриента, не получившего места"));
                if (p->second.placed == Placed::HeldBeyondPlan)
                    note(r.idAb, QStringLiteral("сверх контрольных цифр"));
                if (p->second.placed == Placed::Leaves)
                    note(r.idAb, p->second.why);
            }
        }
        if (people.empty())
            return {};
        return QStringLiteral("Зачисление остается в силе, пока его не отменят, у ") + Counted(m_s, people, notes)
            + QLatin1Char('.');
    }

    // The places the enrolment of this order would fill now, by kind, with those kept for
    // applicants whose move up was not made.
    QString freeLine()
    {
        std::map<qint64, int> free;
        std::vector<qint64> waitingMoves;
        std::unordered_set<qint64> leaving;
        for (const auto &[id, r] : m_placement.rows)
            if (r.placed == Placed::Leaves)
                leaving.insert(r.applicant);
        for (const ListRow &r : m_s.rows) {
            if (r.removed || r.abzach)
                continue;
            const auto p = m_placement.rows.find(r.id);
            if (p == m_placement.rows.end() || p->second.placed != Placed::Placed)
                continue;
            ++free[r.budget];
            if (leaving.count(r.idAb))
                waitingMoves.push_back(r.idAb);
        }
        const bool enrolledBefore = std::any_of(m_s.rows.begin(), m_s.rows.end(), [](const ListRow &r) { return !r.removed && r.abzach; });
        if (free.empty() || (!enrolledBefore && waitingMoves.empty() && m_movedAway.empty()))
            return {};
        QStringList kinds;
        for (const auto &[kind, n] : free)
            kinds << QLatin1Char('"') + m_s.budgetNames[kind] + QStringLiteral("\" — ") + QString::number(n);
        QString text = QStringLiteral("Свободные места, которые займет зачисление: ") + kinds.join(QStringLiteral(", "))
            + QLatin1Char('.');
        if (!m_movedAway.empty())
            text += QStringLiteral(" Места освободили зачисленные по более высокому приоритету в других приказах: ")
                + Counted(m_s, m_movedAway) + QLatin1Char('.');
        if (!waitingMoves.empty())
            text += QStringLiteral(" Из них оставлены за переходящими сюда по более высокому приоритету из других приказов: ")
                + Counted(m_s, waitingMoves) + QLatin1Char('.');
        return text;
    }

    CheckEnd stopEmpty()
    {
        // The enrolment, too, has nobody to enrol: it says so rather than report every check passed.
        MsgWarning(m_silent ? EmptyListEnrolWarning : EmptyListWarning);
        return CheckEnd::Stopped;
    }

    // The applicants of the list without a points row for a test (one added after the
    // build), each with the first such test: nobody can be judged by it until the list is
    // built again.
    std::vector<qint64> noResults(std::map<qint64, QString> *notes)
    {
        const PointsOfApplicants pointsOf = PointsOf(m_s, m_mode);
        std::vector<qint64> out;
        IdSet seen;
        for (const ListRow &r : m_s.rows) {
            const EntranceTest *test = nullptr;
            if (!r.removed && !r.abzach && seen.insert(r.idAb).second
                && Verdict(m_s, r.idAb, m_tests, pointsOf, &test) == TestsVerdict::NoResult) {
                out.push_back(r.idAb);
                (*notes)[r.idAb] = QLatin1Char('"') + test->predmName.trimmed() + QLatin1Char('"');
            }
        }
        return out;
    }

    // The applicants whose rows not yet enrolled keep points other than their results give
    // now (a mark entered or changed after the build), each with the first difference;
    // those named in skip are left out.
    std::vector<qint64> changedResults(const std::map<qint64, QString> &skip, std::map<qint64, QString> *notes)
    {
        std::vector<qint64> out;
        std::map<qint64, QString> found;
        for (const ListRow &r : m_s.rows) {
            if (r.removed || r.abzach || m_s.enrolledElsewhere.count(r.idAb) || skip.count(r.idAb) || found.count(r.idAb))
                continue;
            const auto held = m_s.points.find(r.id);
            const auto exams = m_results.examsOf(r.idAb), certs = m_results.certsOf(r.idAb);
            double total = 0;
            bool everyTest = true;
            QString note;
            for (const EntranceTest &t : m_tests) {
                const TestScore now = ScoreTest(exams, certs, t);
                total += now.points();
                const PointsRow *b = nullptr;
                if (held != m_s.points.end())
                    for (const PointsRow &x : held->second)
                        if (x.predm == t.idPredm) {
                            b = &x;
                            break;
                        }
                if (!b) {
                    everyTest = false;
                    continue;
                }
                const QVariant was = b->hasZp ? QVariant(b->zp) : QVariant();
                if (note.isEmpty() && was != now.zp())
                    note = QLatin1Char('"') + t.predmName.trimmed() + QStringLiteral("\": в списке ") + PointsText(t, was)
                        + QStringLiteral(", сейчас ") + PointsText(t, now.zp());
            }
            if (note.isEmpty() && everyTest && std::abs(total - r.itogo) > 1e-6)
                note = QStringLiteral("сумма баллов: в списке ") + QString::number(r.itogo, 'g', 15) + QStringLiteral(", сейчас ")
                    + QString::number(total, 'g', 15);
            if (!note.isEmpty()) {
                found.emplace(r.idAb, note);
                out.push_back(r.idAb);
            }
        }
        notes->insert(found.begin(), found.end());
        return out;
    }

    // Whether the clerk has the list built anew: it lacks a test's results, or keeps points
    // the results entered since have changed.
    bool rebuildAsked()
    {
        std::map<qint64, QString> missingTest, changedNote;
        std::vector<qint64> missing = noResults(&missingTest);
        std::vector<qint64> changed = changedResults(missingTest, &changedNote);
        // Those without an original take no place whatever their points, and the check takes
        // them off: no reason to build the list anew, as it is none to judge it out of date.
        const auto noOriginal = [&](qint64 idAb) { return !m_s.withOriginal.count(idAb); };
        missing.erase(std::remove_if(missing.begin(), missing.end(), noOriginal), missing.end());
        changed.erase(std::remove_if(changed.begin(), changed.end(), noOriginal), changed.end());
        QStringList why;
        if (!missing.empty())
            why << QStringLiteral("В списке нет результата вступительного испытания у ") + Counted(m_s, missing, missingTest)
                    + QStringLiteral(". Список сформирован до изменения вступительных испытаний, и без результата их не "
                                     "зачислить.");
        if (!changed.empty())
            why << ChangedSince + Counted(m_s, changed, changedNote)
                    + QStringLiteral(": в списке остались прежние баллы, по ним и пойдет зачисление.");
        return !why.isEmpty() && ask(why.join(QLatin1Char(' ')) + QStringLiteral(" Сформировать список заново?"));
    }

    // The distinct applicants of the list none of whose rows passes, in the list's order.
    template <typename Fails>
    std::vector<qint64> peopleOf(Fails fails)
    {
        std::vector<qint64> out;
        IdSet seen;
        for (const ListRow &r : m_s.rows)
            if (!r.removed && fails(r) && seen.insert(r.idAb).second)
                out.push_back(r.idAb);
        return out;
    }

    std::vector<ListRow *> rowsOf(const std::vector<qint64> &applicants)
    {
        const IdSet set(applicants.begin(), applicants.end());
        std::vector<ListRow *> out;
        for (ListRow &r : m_s.rows)
            if (!r.removed && !r.abzach && set.count(r.idAb))
                out.push_back(&r);
        return out;
    }

    // Takes the rows and their points off the list; an applicant left without an enrolled
    // row loses his enrolment mark unless another order enrolled him (or clearMarks is off).
    bool remove(const std::vector<ListRow *> &rows, bool clearMarks)
    {
        std::vector<qint64> ids;
        IdSet applicants;
        for (ListRow *r : rows) {
            r->removed = true;
            ids.push_back(r->id);
            applicants.insert(r->idAb);
        }
        if (clearMarks) {
            for (const ListRow &r : m_s.rows)
                if (!r.removed && r.abzach)
                    applicants.erase(r.idAb);
            std::vector<qint64> unmark;
            for (qint64 a : applicants)
                if (!m_s.enrolledElsewhere.count(a)) {
                    unmark.push_back(a);
                    if (auto it = m_s.applicants.find(a); it != m_s.applicants.end()) {
                        m_marksCleared = m_marksCleared || it->second.zach;
                        it->second.zach = false;
                    } else {
                        m_marksCleared = true;
                    }
                }
            m_w.exec(QStringLiteral("UPDATE Abit SET Zach=0 WHERE Zach<>0 AND ID") + InIdArray(), {IdArray(unmark)});
        }
        // Points read with the list go by their own IDs; otherwise they are looked for.
        if (m_s.pointsRead) {
            std::vector<qint64> points;
            for (qint64 row : ids)
                if (const auto p = m_s.points.find(row); p != m_s.points.end())
                    for (const PointsRow &b : p->second)
                        points.push_back(b.id);
            if (!points.empty())
                m_w.exec(QStringLiteral("DELETE FROM SPZACHBALLS WHERE ID") + InIdArray(), {IdArray(points)});
        } else {
            m_w.exec(QStringLiteral("DELETE FROM SPZACHBALLS WHERE IdSpZach") + InIdArray(), {IdArray(ids)});
        }
        m_w.exec(QStringLiteral("DELETE FROM SpZach WHERE ID") + InIdArray(), {IdArray(ids)});
        return m_w.ok();
    }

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
};

// The check's part of a command: the list read and judged inside the command's own
// transaction, which the command commits or rolls back. A failure is already reported.
struct CheckedList
{
    CheckedList(QSqlDatabase db, const OrderKey &key, ZachMode mode, bool silent, bool askRebuild)
        : watched((WatchYearPlacement(db, key.year, mode), true))
        , tx(db)
        , w(db)
        , check(w, s, mode, silent, askRebuild)
    {
        if (!tx.isActive())
            w.fail(tx.error());
        {
            const WorkProgress progress(ReadingListText);
            LoadList(w, key, PartsFor(mode, Checks), &s);
        }
        if (w.ok())
            end = check.run(&report);
        if (!w.ok())
            tx.rollback();
    }

    bool watched; // the year's placement inputs, from before the transaction
    DbTransaction tx;
    Work w;
    ListState s;
    ListCheck check;
    QString report;
    CheckEnd end = CheckEnd::Stopped;
};

// ---------------------------------------------------------------------------------------
// The build.

// Why a test keeps an applicant out of the list, in the clerk's words.
QString FailedTest(const EntranceTest &t, bool marked)
{
    const QString name = QStringLiteral("«") + t.predmName.trimmed() + QStringLiteral("»");
    if (!marked)
        return QStringLiteral("нет результата вступительного испытания ") + name;
    if (t.zachet)
        return QStringLiteral("не зачтено вступительное испытание ") + name;
    return QStringLiteral("ниже минимального балла (") + QString::number(t.minScore) + QStringLiteral(") по ") + name;
}

// The applicants a build leaves out, by reason in the order first met, each once.
class LeftOut
{
public:
    void add(qint64 idAb, const QString &why)
    {
        if (!m_seen.insert(idAb).second)
            return;
        auto at = std::find_if(m_reasons.begin(), m_reasons.end(), [&](const auto &r) { return r.first == why; });
        if (at == m_reasons.end())
            at = m_reasons.insert(at, {why, {}});
        at->second.push_back(idAb);
    }
    bool empty() const { return m_seen.empty(); }

    // How many the list holds and whom it left out, the first few of each reason by name.
    QString report(Work &w, int rows) const
    {
        Persons people;
        QSqlQuery q(w.db());
        if (w.select(q, QStringLiteral("SELECT ID, Fam, Name, Otch FROM Abit WHERE ID") + InIdArray(),
                     {IdArray(std::vector<qint64>(m_seen.begin(), m_seen.end()))}))
            while (q.next()) {
                Applicant &a = people[q.value(0).toLongLong()];
                a.fam = q.value(1).toString().trimmed();
                a.name = q.value(2).toString().trimmed();
                a.otch = q.value(3).toString().trimmed();
            }
        QString text = QStringLiteral("Список абитуриентов, рекомендованных к зачислению, сформирован: строк в списке — ")
            + QString::number(rows) + QStringLiteral(".\nНе включены в список ") + QString::number(m_seen.size()) + People
            + QLatin1Char(':');
        for (const auto &[why, applicants] : m_reasons)
            text += QLatin1Char('\n') + why + QStringLiteral(" — ") + Counted(people, applicants) + QLatin1Char(';');
        text.chop(1);
        return text + QLatin1Char('.');
    }

private:
    IdSet m_seen;
    std::vector<std::pair<QString, std::vector<qint64>>> m_reasons;
};

bool WriteExamRows(Work &w, qint64 orderId, const std::vector<EntranceTest> &tests, const std::vector<BuildPlan::Row> &kept,
                   std::vector<BuiltRow> *built)
{
    QSqlQuery row(w.db()), points(w.db());
    if (!row.prepare(QStringLiteral("INSERT INTO SpZach (idAb, sort, Itogo, idBudget, idPrz, Abzach) VALUES (?,?,?,?,?,0)"))) {
        w.fail(ErrorOf(row));
        return false;
    }
    if (!points.prepare(QStringLiteral("INSERT INTO SPZACHBALLS (IDPredm, IdSpZach, zp) VALUES (?,?,?)"))) {
        w.fail(ErrorOf(points));
        return false;
    }
    QVariant firstPoints; // the new points rows are those from here on
    for (const BuildPlan::Row &k : kept) {
        ProgressStep();
        row.bindValue(0, k.idAb);
        row.bindValue(1, k.priority);
        row.bindValue(2, k.total);
        row.bindValue(3, k.budget);
        row.bindValue(4, orderId);
        if (!row.exec()) {
            w.fail(ErrorOf(row));
            return false;
        }
        const qint64 rowId = row.lastInsertId().toLongLong();
        built->push_back({rowId, k.idAb, k.budget.toLongLong(), k.priority, k.total, k.zp});
        for (size_t i = 0; i < tests.size(); ++i) {
            points.bindValue(0, tests[i].idPredm);
            points.bindValue(1, rowId);
            points.bindValue(2, k.zp[i]);
            if (!points.exec()) {
                w.fail(ErrorOf(points));
                return false;
            }
            if (firstPoints.isNull())
                firstPoints = points.lastInsertId();
        }
    }
    // A points row takes its own ID as its place.
    return firstPoints.isNull() || w.exec(QStringLiteral("UPDATE SPZACHBALLS SET sort=ID WHERE ID>=?"), {firstPoints});
}

} // namespace

ZachMode CurrentZachMode() { return Modes().NoExams ? ZachMode::AverageScore : ZachMode::Exams; }

QList<qint64> EducationDocumentKinds(QSqlDatabase db, bool *ok)
{
    QList<qint64> kinds;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const bool read = q.exec(QStringLiteral("SELECT ID, Naim FROM Doc"));
    while (read && q.next()) {
        const QString name = q.value(1).toString().toLower();
        if (name.contains(QStringLiteral("аттестат")) || name.contains(QStringLiteral("диплом")))
            kinds << q.value(0).toLongLong();
    }
    if (ok)
        *ok = read;
    return kinds;
}

QString NoOriginalReason() { return QStringLiteral("не сдан оригинал документа об образовании"); }

bool ZachListClear(QSqlDatabase db, qint64 orderId, DbError *error)
{
    Work w(db);
    QSqlQuery q(db);
    // Whoever loses his enrolment with the list is named first, and «Отмена» keeps it.
    Persons losing;
    std::vector<qint64> names;
    if (w.select(q, QStringLiteral("SELECT a.ID, a.Fam, a.Name, a.Otch FROM SpZach z JOIN Abit a ON a.ID = z.idAb "
                                   "WHERE z.idPrz=? AND z.Abzach<>0 ORDER BY z.ID"),
                 {orderId}))
        while (q.next())
            if (losing.emplace(q.value(0).toLongLong(), Applicant{true, 0, {}, 0, q.value(1).toString().trimmed(),
                                                                  q.value(2).toString().trimmed(), q.value(3).toString().trimmed()})
                    .second)
                names.push_back(q.value(0).toLongLong());
    if (!names.empty()
        && MsgQuestion(QStringLiteral("Список рекомендуемых к зачислению будет удален. Зачислены по этому приказу и потеряют "
                                      "зачисление ")
                           + Counted(losing, names) + QStringLiteral(". Удалить список?"),
                       MsgButtons::OkCancel, MsgAnswer::Cancel)
            != MsgAnswer::Ok)
        return false;
    DbTransaction tx(db);
    std::vector<qint64> rows;
    if (w.select(q, QStringLiteral("SELECT ID FROM SpZach WHERE idPrz=?"), {orderId}))
        while (q.next())
            rows.push_back(q.value(0).toLongLong());
    if (!rows.empty()) {
        const QString json = IdArray(rows);
        w.exec(QStringLiteral(
                   "UPDATE Abit SET Zach=0 WHERE ID IN (SELECT idAb FROM SpZach WHERE idPrz=? AND Abzach<>0) "
                   "AND NOT EXISTS (SELECT 1 FROM SpZach z WHERE z.idAb = Abit.ID AND z.Abzach<>0 AND z.idPrz IS NOT ?)"),
               {orderId, orderId});
        w.exec(QStringLiteral("DELETE FROM SPZACHBALLS WHERE IdSpZach") + InIdArray(), {json});
        w.exec(QStringLiteral("DELETE FROM SpZach WHERE ID") + InIdArray(), {json});
    }
    if (!tx.isActive())
        w.fail(tx.error());
    if (w.ok() && tx.commit())
        return true;
    if (error)
        *error = w.ok() ? tx.error() : w.error();
    return false;
}

bool PlanBuilds(Work &w, const std::vector<OrderKey> &keys, ZachMode mode, const std::vector<std::vector<EntranceTest>> &tests,
                std::vector<BuildPlan> *plans, const std::set<qint64> &alsoStanding, Standing *standingOut, const QString &only)
{
    plans->assign(keys.size(), {});
    if (keys.empty() && !standingOut)
        return true;
    struct Application
    {
        qint64 idAb = 0;
        QVariant budget;
        qint64 idPriv = 0;
    };
    // The applications of each order's kind, read for one order by its kind, for many by the year.
    using Kind = std::tuple<qint64, qint64, qint64, qint64, int>;
    std::map<Kind, std::vector<Application>> apps;
    std::set<qint64> applicants;
    QSqlQuery q(w.db());
    const bool one = keys.size() == 1 && only.isEmpty();
    const QVariantList onlyParams = only.isEmpty() ? QVariantList() : QVariantList{only};
    std::vector<PriorRow> priors;
    std::set<Kind> wanted;
    for (const OrderKey &k : keys)
        wanted.insert({k.spec, k.step, k.fo, k.prof, k.year});
    auto take = [&](const Kind &kind, qint64 idAb, const QVariant &budget, qint64 idPriv) {
        if (!wanted.count(kind))
            return;
        apps[kind].push_back({idAb, budget, idPriv});
        if (one)
            applicants.insert(idAb);
    };
    if (one) {
        if (w.select(q, QStringLiteral("SELECT p.ID, p.idAb, p.idBudget, a.idPriv, p.idSpec, p.idStep, p.idFO, IFNULL(p.idProf,0), "
                                       "year(a.dReg) FROM PriorSpec p JOIN Abit a ON a.ID = p.idAb WHERE ")
                            + KindOfOrder + QStringLiteral(" ORDER BY p.ID"),
                        KindParams(keys.front())))
            while (q.next()) {
                ProgressStep();
                take({q.value(4).toLongLong(), q.value(5).toLongLong(), q.value(6).toLongLong(), q.value(7).toLongLong(),
                      q.value(8).toInt()},
                     q.value(1).toLongLong(), q.value(2), q.value(3).toLongLong());
            }
    } else {
        // Every application: where the applicants stand comes from them too. The applicants'
        // own fields are read once each, not once per application.
        struct Registered
        {
            qint64 idPriv = 0;
            int year = 0;
        };
        std::unordered_map<qint64, Registered> registered;
        w.read(QStringLiteral("SELECT ID, idPriv, year(dReg) FROM Abit")
                   + (only.isEmpty() ? QString() : QStringLiteral(" WHERE ID") + InIdArray()),
               onlyParams, [&](const SqlRows &r) {
                   ProgressStep();
                   registered[r.integer(0)] = {r.integer(1), r.value(2).toInt()};
               });
        w.read(QStringLiteral("SELECT ID, idAb, idBudget, idSpec, idStep, idFO, IFNULL(idProf,0), Sort FROM PriorSpec")
                   + (only.isEmpty() ? QString() : QStringLiteral(" WHERE idAb") + InIdArray())
                   + QStringLiteral(" ORDER BY ID"),
               onlyParams, [&](const SqlRows &q) {
                   ProgressStep();
                   const qint64 idAb = q.integer(1);
                   const PriorRow &p = priors.emplace_back(PriorRow{idAb, q.integer(3), q.integer(4), q.integer(5), q.integer(6),
                                                                    q.integer(2), q.isNull(7), q.value(7).toLongLong(),
                                                                    q.integer(0)});
                   const auto r = registered.find(idAb);
                   const Registered a = r == registered.end() ? Registered() : r->second;
                   take({p.spec, p.step, p.fo, p.prof, a.year}, idAb, q.value(2), a.idPriv);
               });
    }
    bool kindsOk = true;
    const KindOrder kinds = ReadKindOrder(w.db(), &kindsOk);
    if (!kindsOk)
        w.fail({-1, QStringLiteral("виды финансирования не прочитаны")});
    Standing own;
    Standing &standing = standingOut ? *standingOut : own;
    if (one) {
        std::set<qint64> whose = applicants;
        whose.insert(alsoStanding.begin(), alsoStanding.end());
        ReadStanding(w, IdArray(whose), kinds, &standing);
    } else { // most applicants of the year: everyone's (or those asked for), with their applications read above
        ReadStanding(w, only, kinds, priors, &standing);
    }
    // Benefits with their ground: an applicant without both is no candidate.
    struct Benefit
    {
        bool withoutExam;
        int priority;
    };
    std::unordered_map<qint64, Benefit> benefits;
    if (mode == ZachMode::Exams
        && w.select(q, QStringLiteral("SELECT v.ID, g.withoutExam, g.sort, v.sort FROM Priv v JOIN ZachGr g ON g.ID = v.idZachGr")))
        while (q.next()) {
            ProgressStep();
            benefits[q.value(0).toLongLong()] = {DbBool(q.value(1)), EnrolPriority(q.value(2), q.value(3))};
        }
    // The results that count for the tests of every order.
    std::vector<EntranceTest> allTests;
    std::set<qint64> disciplines;
    for (const auto &list : tests)
        for (const EntranceTest &t : list)
            if (disciplines.insert(t.idPredm).second)
                allTests.push_back(t);
    // The lists of a year take most applicants: their results are read whole, not looked up
    // one by one.
    const Results results = mode != ZachMode::Exams ? Results()
                            : one                   ? ReadResults(w, allTests, IdArray(applicants))
                                                    : ReadResults(w, allTests, only);
    if (!w.ok())
        return false;

    for (size_t o = 0; o < keys.size(); ++o) {
        const OrderKey &key = keys[o];
        BuildPlan *plan = &(*plans)[o];
        const std::vector<Application> &mine = apps[{key.spec, key.step, key.fo, key.prof, key.year}];
        plan->noApplications = mine.empty();
        // Enrolled on this priority or a better one: his enrolment stands, the list does not take him.
        auto enrolled = [&](const Application &a) {
            return standing.enrolledAtOrAbove(
                a.idAb, standing.preference(a.idAb, key.spec, key.step, key.fo, key.prof, a.budget.toLongLong()));
        };
        if (mode == ZachMode::AverageScore) {
            for (const Application &a : mine) {
                ProgressStep();
                if (!enrolled(a))
                    plan->rows.push_back({a.idAb, 0, a.budget, 0, {}});
            }
            continue;
        }
        IdSet seen;
        auto leaveOut = [&](qint64 idAb, const QString &why) {
            if (seen.insert(idAb).second)
                plan->leftOut.push_back({idAb, why});
        };
        for (const Application &a : mine) {
            ProgressStep();
            if (enrolled(a))
                continue;
            const auto benefit = benefits.find(a.idPriv);
            if (benefit == benefits.end()) {
                leaveOut(a.idAb, a.idPriv == 0 ? QStringLiteral("в карточке не указана льгота")
                                               : QStringLiteral("у льготы не указано основание зачисления"));
                continue;
            }
            const auto e = results.examsOf(a.idAb);
            const auto c = results.certsOf(a.idAb);
            const std::vector<EntranceTest> &orderTests = tests[o];
            const auto failing = std::find_if(orderTests.begin(), orderTests.end(), [&](const EntranceTest &t) {
                return !benefit->second.withoutExam && !PassedBy(e, t) && !PassedBy(c, t);
            });
            if (failing != orderTests.end()) {
                if (!seen.count(a.idAb)) // the reason is worked out for the first of his applications alone
                    leaveOut(a.idAb, FailedTest(*failing, results.marked(a.idAb, failing->idPredm)));
                continue;
            }
            BuildPlan::Row k{a.idAb, benefit->second.priority, a.budget, 0, {}};
            for (const EntranceTest &t : orderTests) {
                const TestScore score = ScoreTest(e, c, t);
                k.zp.push_back(score.zp());
                k.total += score.points();
            }
            plan->rows.push_back(std::move(k));
        }
    }
    return true;
}

bool PlanBuild(Work &w, const OrderKey &key, ZachMode mode, const std::vector<EntranceTest> &tests, BuildPlan *plan)
{
    std::vector<BuildPlan> plans;
    if (!PlanBuilds(w, {key}, mode, {tests}, &plans))
        return false;
    *plan = std::move(plans.front());
    return true;
}

FillResult ZachListFill(QSqlDatabase db, qint64 orderId, ZachMode mode, bool tell)
{
    FillResult result;
    SetStatusText(BuildingText);
    Hand().ParentId = orderId;
    OrderKey key;
    if (!LoadKey(orderId, db, &key))
        return result;
    Work w(db);
    std::vector<EntranceTest> tests;
    if (mode == ZachMode::Exams) {
        bool ok = true;
        tests = EntranceTests(db, key, &ok);
        if (!ok)
            w.fail({-1, QStringLiteral("вступительные испытания не прочитаны")});
        else if (tests.empty()) {
            MsgWarning(NoTestsBook + QStringLiteral("Формирование списка невозможно."));
            result.outcome = FillResult::Refused;
            return result;
        }
    }

    // Closed before anything is said: a question never stands behind it.
    std::optional<WorkProgress> progress(std::in_place, BuildingText);
    const DbChangeStamp before = DbChanges(db);
    std::vector<BuiltRow> built; // the rows written, for the judgement of the year's lists
    DbTransaction tx(db);
    if (!tx.isActive())
        w.fail(tx.error());
    // The enrolled rows stay as they are, with their points: a build never undoes an enrolment.
    w.exec(QStringLiteral("DELETE FROM SPZACHBALLS WHERE IdSpZach IN (SELECT ID FROM SpZach WHERE idPrz=? AND IFNULL(Abzach,0)=0)"),
           {orderId});
    w.exec(QStringLiteral("DELETE FROM SpZach WHERE idPrz=? AND IFNULL(Abzach,0)=0"), {orderId});
    BuildPlan plan;
    if (w.ok())
        PlanBuild(w, key, mode, tests, &plan);

    auto refuse = [&](const QString &text) {
        tx.rollback();
        progress.reset();
        MsgWarning(text);
        result.outcome = FillResult::Refused;
        return result;
    };
    auto failed = [&]() {
        tx.rollback();
        progress.reset();
        w.report();
        return result;
    };
    if (!w.ok())
        return failed();

    if (mode == ZachMode::AverageScore) {
        if (plan.noApplications)
            return refuse(QStringLiteral("На данное направление подготовки ни одно заявление ни подано. Формирование списка невозможно."));
        QSqlQuery ins(db);
        if (!ins.prepare(QStringLiteral("INSERT INTO SpZach (idAb, idBudget, idPrz, Abzach) VALUES (?,?,?,0)")))
            w.fail(ErrorOf(ins));
        QVariant first; // the new rows are those from here on
        for (const BuildPlan::Row &a : plan.rows) {
            ProgressStep();
            if (!w.ok())
                break;
            ins.bindValue(0, a.idAb);
            ins.bindValue(1, a.budget);
            ins.bindValue(2, orderId);
            if (!ins.exec()) {
                w.fail(ErrorOf(ins));
            } else {
                const QVariant id = ins.lastInsertId();
                if (first.isNull())
                    first = id;
                built.push_back({id.toLongLong(), a.idAb, a.budget.toLongLong(), id.toLongLong(), 0, {}});
            }
            ++result.rows;
        }
        // A row takes its own ID as its place.
        if (!first.isNull())
            w.exec(QStringLiteral("UPDATE SpZach SET sort=ID WHERE idPrz=? AND ID>=?"), {orderId, first});
    } else {
        if (plan.noApplications)
            return refuse(QStringLiteral("На данное направление подготовки ни одно заявление не подано. Формирование списка невозможно."));
        WriteExamRows(w, orderId, tests, plan.rows, &built);
        result.rows = int(plan.rows.size());
        if (!plan.leftOut.empty()) {
            LeftOut leftOut;
            for (const auto &[idAb, why] : plan.leftOut)
                leftOut.add(idAb, why);
            result.leftOut = leftOut.report(w, result.rows);
        }
    }
    // The list's points are of this day: its printouts and its check say so.
    w.exec(QStringLiteral("UPDATE PrZach SET dSpis=? WHERE ID=?"), {DbDateValue(QDate::currentDate()), orderId});
    if (w.ok() && !tx.commit())
        w.fail(tx.error());
    if (!w.ok())
        return failed();
    progress.reset();
    StaleListsListBuilt(db, before, orderId, mode, built);
    result.outcome = FillResult::Built;
    SetStatusText(Done);
    if (tell && !result.leftOut.isEmpty())
        MsgInfo(result.leftOut);
    return result;
}

namespace {

enum class Stale { None, Built, Kept };

// The lists out of date that can change this order's placement, built anew when the clerk
// agrees (a build keeps the enrolled rows, so nothing is lost by it).
Stale OfferStaleLists(QSqlDatabase db, const OrderKey &key, ZachMode mode, const std::function<void()> &reload)
{
    const StaleLists stale = ReadStaleLists(db, key.orderId, mode);
    if (!stale.ok || stale.lists.empty())
        return Stale::None;
    if (MsgQuestion(StaleQuestion(stale), MsgButtons::OkCancel, MsgAnswer::Ok) != MsgAnswer::Ok)
        return Stale::Kept;
    bool mine = false;
    for (const StaleList &l : stale.lists) {
        ZachListFill(db, l.order, mode, false);
        mine = mine || l.order == key.orderId;
    }
    Hand().ParentId = key.orderId;
    ListGlobals().AdmYear = key.year;
    if (mine && reload)
        reload();
    return Stale::Built;
}

} // namespace

CheckResult ZachListCheck(QSqlDatabase db, qint64 orderId, ZachMode mode, bool silent, const std::function<void()> &reload)
{
    CheckResult result;
    Hand().ParentId = orderId;
    OrderKey key;
    if (!LoadKey(orderId, db, &key))
        return result;
    const Stale stale = OfferStaleLists(db, key, mode, reload);
    const DbChangeStamp before = DbChanges(db);
    CheckedList c(db, key, mode, silent, stale == Stale::None);
    if (!c.w.ok()) {
        c.w.report();
        return result;
    }
    if (c.end == CheckEnd::Refused) { // silent only: nothing the check asked for stays
        c.tx.rollback();
        result.outcome = CheckResult::Refused;
        return result;
    }
    // The removals the user confirmed stay, also when the check stopped after them.
    if (!c.tx.commit()) {
        c.w.fail(c.tx.error());
        c.w.report();
        return result;
    }
    // The enrolment that follows meets the lists as judged, less the rows taken off.
    if (!c.check.marksCleared()) {
        std::vector<qint64> removed;
        for (const ListRow &r : c.s.rows)
            if (r.removed)
                removed.push_back(r.id);
        StaleListsRowsRemoved(db, before, removed);
    }
    if (c.end == CheckEnd::Stopped) {
        result.outcome = CheckResult::Stopped;
        return result;
    }
    if (c.end == CheckEnd::Rebuild) {
        result.outcome = CheckResult::Rebuilt;
        if (const FillResult built = ZachListFill(db, orderId, mode, false); built.outcome == FillResult::Built) {
            if (reload)
                reload();
            MsgInfo(QStringLiteral("Список рекомендуемых к зачислению сформирован заново. Проведите проверку еще раз.")
                    + (built.leftOut.isEmpty() ? QString() : QLatin1Char('\n') + built.leftOut));
        }
        return result;
    }
    result.outcome = CheckResult::Reported;
    result.report = c.report;
    // The report speaks of the list the window shows, without the rows it removed.
    if (!silent && reload)
        reload();
    if (!silent)
        MsgInfo(result.report);
    return result;
}

namespace {

const QString EnrolNotDone = QStringLiteral("Зачисление не выполнено.");

// Whatever stopped the enrolment, it was taken back whole: the clerk is told so, and that
// the removals he confirmed in the check (removed applicants) were taken back with it.
void enrolFailed(const DbError &e, int removed = 0)
{
    QString reason = DbReason(Db(), e).trimmed(); // a full disk names the file
    while (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    QString text = EnrolNotDone + QStringLiteral("\nПричина: ") + reason
        + QStringLiteral(".\nНикто из абитуриентов списка не зачислен, отметки о зачислении не изменились.");
    if (removed > 0)
        text += QStringLiteral("\nУдаление из списка ") + QString::number(removed) + People
            + QStringLiteral(", подтвержденное при проверке, отменено: список остался прежним.");
    MsgError(text);
    SetStatusText(EnrolNotDone);
}

// The applicants the check took off the list.
int removedApplicants(const ListState &s)
{
    IdSet removed;
    for (const ListRow &r : s.rows)
        if (r.removed)
            removed.insert(r.idAb);
    return int(removed.size());
}

} // namespace

EnrolResult ZachListEnrol(QSqlDatabase db, qint64 orderId, ZachMode mode, const std::function<void()> &reload)
{
    EnrolResult result;
    Hand().ParentId = orderId;
    SetStatusText(QStringLiteral("Идет процедура проверки списка абитуриентов, рекомендованных к зачислению..."));
    OrderKey key;
    if (!LoadKey(orderId, db, &key)) {
        SetStatusText(EnrolNotDone);
        return result;
    }

    const Stale stale = OfferStaleLists(db, key, mode, reload);
    // One transaction from the check to the last mark: "Нет" leaves the list as it was.
    CheckedList c(db, key, mode, true, stale == Stale::None);
    const int removed = removedApplicants(c.s);
    if (!c.w.ok()) {
        enrolFailed(c.w.error(), removed);
        return result;
    }
    DbTransaction &tx = c.tx;
    Work &w = c.w;
    ListState &s = c.s;
    // The window shows the list as the question finds it, without the rows the check took
    // off; once they come back with a rollback, it shows them again.
    bool shownWithoutRemoved = false;
    auto takeBack = [&] {
        tx.rollback();
        if (shownWithoutRemoved && reload)
            reload();
    };
    if (c.end == CheckEnd::Refused) {
        takeBack();
        SetStatusText(EnrolNotDone);
        result.outcome = EnrolResult::Refused;
        return result;
    }
    if (c.end == CheckEnd::Rebuild) { // the list goes anyway: what the check removed is moot
        takeBack();
        SetStatusText(EnrolNotDone);
        result.outcome = EnrolResult::Cancelled;
        if (const FillResult built = ZachListFill(db, orderId, mode, false); built.outcome == FillResult::Built) {
            if (reload)
                reload();
            MsgInfo(QStringLiteral("Зачисление не выполнено: список рекомендуемых к зачислению сформирован заново. "
                                   "Проверьте его и проведите зачисление еще раз.")
                    + (built.leftOut.isEmpty() ? QString() : QLatin1Char('\n') + built.leftOut));
            SetStatusText(EnrolNotDone);
        }
        return result;
    }
    if (c.end == CheckEnd::Stopped) { // the list is empty, or the removals the clerk confirmed left it so
        if (!tx.commit()) {
            w.fail(tx.error());
            takeBack();
            enrolFailed(w.error(), removed);
            return result;
        }
        if (removed > 0 && reload)
            reload();
        SetStatusText(EnrolNotDone);
        result.outcome = EnrolResult::Refused;
        return result;
    }
    if (removed > 0 && reload) {
        reload();
        shownWithoutRemoved = true;
    }
    // Lists the placement cannot see yet: the clerk builds them first unless he insists.
    if (const QString waiting = WaitingLine(c.check.waiting());
        !waiting.isEmpty()
        && MsgQuestion(waiting + QStringLiteral("\nВсе равно выполнить зачисление по этому списку?"), MsgButtons::OkCancel,
                       MsgAnswer::Cancel)
            != MsgAnswer::Ok) {
        takeBack();
        SetStatusText(QStringLiteral("Зачисление отменено."));
        result.outcome = EnrolResult::Cancelled;
        return result;
    }
    const std::vector<EntranceTest> &tests = c.check.tests();

    // The rows the placement of the year puts in this order take their places: an applicant
    // placed on a priority of his in another order is left for it, whichever is enrolled first.
    // One enrolled elsewhere on a priority he likes less moves up here: that enrolment goes.
    const YearPlacement &placement = c.check.placement();
    std::unordered_map<qint64, std::vector<qint64>> leaves; // applicant -> the enrolled rows he leaves
    for (const auto &[id, r] : placement.rows)
        if (r.placed == Placed::Leaves)
            leaves[r.applicant].push_back(id);
    const std::vector<ListRow *> ranked = Ranked(db, s, mode, ListOrder::Enrolment);
    std::vector<ListRow *> taken, moving;
    std::map<qint64, int> ofKind;
    for (ListRow *r : ranked) {
        const auto p = placement.rows.find(r->id);
        if (p == placement.rows.end() || p->second.placed != Placed::Placed)
            continue;
        (leaves.count(r->idAb) ? moving : taken).push_back(r);
        ++ofKind[r->budget];
    }
    if (!moving.empty()) {
        // Each move by name, from where: "Фамилия И. О.: из приказа № 2, Оплата стоимости обучения".
        std::vector<qint64> left;
        for (const ListRow *r : moving)
            left.insert(left.end(), leaves[r->idAb].begin(), leaves[r->idAb].end());
        std::unordered_map<qint64, QString> from;
        QSqlQuery q(db);
        if (w.select(q, QStringLiteral("SELECT z.ID, p.prikaz, b.Naim FROM SpZach z JOIN PrZach p ON p.ID = z.idPrz "
                                       "LEFT JOIN Budget b ON b.ID = z.idBudget WHERE z.ID") + InIdArray(),
                     {IdArray(left)}))
            while (q.next())
                from[q.value(0).toLongLong()] = QStringLiteral("из приказа № ") + q.value(1).toString().trimmed()
                    + QStringLiteral(", ") + q.value(2).toString().trimmed();
        QStringList moves;
        for (const ListRow *r : moving)
            for (qint64 row : leaves[r->idAb])
                moves << Named(s.applicants, {r->idAb}) + QStringLiteral(": ") + from[row];
        if (!w.ok()) {
            takeBack();
            enrolFailed(w.error(), removed);
            return result;
        }
        if (MsgQuestion(QStringLiteral("Переходят в этот приказ по более высокому приоритету, их прежнее зачисление будет "
                                       "отменено:\n")
                            + moves.join(QLatin1Char('\n')) + QStringLiteral("\nПеревести их?"),
                        MsgButtons::YesNo, MsgAnswer::Yes)
            != MsgAnswer::Yes) {
            // Declined: their places here stay free, and the check says for whom.
            for (const ListRow *r : moving)
                --ofKind[r->budget];
            moving.clear();
        }
    }
    QStringList kinds;
    for (const auto &[kind, n] : ofKind)
        if (n > 0)
            kinds << QLatin1Char('"') + s.budgetNames[kind] + QStringLiteral("\" — ") + QString::number(n);
    // Nobody to enrol: nothing is asked; the removals the clerk confirmed stay, as in the check.
    if (kinds.isEmpty()) {
        if (!tx.commit()) {
            w.fail(tx.error());
            takeBack();
            enrolFailed(w.error(), removed);
            return result;
        }
        result.total = int(std::count_if(s.rows.begin(), s.rows.end(), [](const ListRow &r) { return !r.removed && r.abzach; }));
        if (removed > 0 && reload)
            reload();
        MsgInfo(c.report + QStringLiteral("\nЗачислять некого. Всего зачислено абитуриентов: ") + QString::number(result.total)
                + QLatin1Char('.'));
        SetStatusText(EnrolNotDone);
        result.outcome = EnrolResult::Refused;
        return result;
    }
    if (MsgQuestion(c.report + QStringLiteral("\nБудут зачислены: ") + kinds.join(QStringLiteral(", "))
                        + QStringLiteral(".\nВыполнить зачисление списка абитуриентов, рекомендованных к зачислению?"),
                    MsgButtons::YesNo, MsgAnswer::Yes)
        != MsgAnswer::Yes) {
        takeBack();
        SetStatusText(QStringLiteral("Зачисление отменено."));
        result.outcome = EnrolResult::Cancelled;
        return result;
    }
    SetStatusText(QStringLiteral("Идет процедура зачисления списка абитуриентов, рекомендованных к зачислению..."));

    std::vector<qint64> rows, applicants, cancelled;
    for (ListRow *r : ranked) {
        if (std::find(taken.begin(), taken.end(), r) == taken.end() && std::find(moving.begin(), moving.end(), r) == moving.end())
            continue;
        r->abzach = true;
        s.applicants.at(r->idAb).zach = true;
        rows.push_back(r->id);
        applicants.push_back(r->idAb);
    }
    for (const ListRow *r : moving)
        cancelled.insert(cancelled.end(), leaves[r->idAb].begin(), leaves[r->idAb].end());
    for (ListRow &r : s.rows) // a move within this order
        if (std::find(cancelled.begin(), cancelled.end(), r.id) != cancelled.end())
            r.abzach = false;
    w.exec(QStringLiteral("UPDATE SpZach SET Abzach=0 WHERE ID") + InIdArray(), {IdArray(cancelled)});
    w.exec(QStringLiteral("UPDATE SpZach SET Abzach=1 WHERE ID") + InIdArray(), {IdArray(rows)});
    w.exec(QStringLiteral("UPDATE Abit SET Zach=1 WHERE IFNULL(Zach,0)=0 AND ID") + InIdArray(), {IdArray(applicants)});
    if (!w.ok() || !tx.commit()) {
        if (w.ok())
            w.fail(tx.error());
        takeBack();
        enrolFailed(w.error(), removed);
        return result;
    }
    YearPlacementMarked(db, key.year, mode, rows, cancelled, applicants);
    result.outcome = EnrolResult::Enrolled;
    result.enrolled = int(rows.size());
    result.total = int(std::count_if(s.rows.begin(), s.rows.end(), [](const ListRow &r) { return !r.removed && r.abzach; }));
    // The rows show the marks before the report of them.
    if (reload)
        reload();
    QString text = QStringLiteral("Процесс зачисления данного списка абитуриентов закончен.\nЗачислено абитуриентов: %1.\n"
                                  "Всего зачислено абитуриентов: %2.")
                       .arg(result.enrolled)
                       .arg(result.total);
    if (!moving.empty())
        text += QStringLiteral("\nИз них переведены из других приказов по более высокому приоритету: ")
            + QString::number(moving.size()) + QLatin1Char('.');
    // Nobody is left out without being told why when the list lacks a result.
    if (mode == ZachMode::Exams) {
        const PointsOfApplicants pointsOf = PointsOf(s, mode);
        std::vector<qint64> noResult;
        for (const ListRow *r : ranked) {
            const EntranceTest *missing = nullptr;
            if (!r->abzach && !s.applicants.at(r->idAb).zach
                && Verdict(s, r->idAb, tests, pointsOf, &missing) == TestsVerdict::NoResult
                && Refusal(s, *r, mode, tests, pointsOf) == NoResultReason(*missing)
                && std::find(noResult.begin(), noResult.end(), r->idAb) == noResult.end())
                noResult.push_back(r->idAb);
        }
        if (!noResult.empty())
            text += QStringLiteral("\nНе зачислены, так как в списке нет результата вступительного испытания: ")
                + Counted(s, noResult) + QStringLiteral(". Сформируйте список заново.");
    }
    MsgInfo(text);
    SetStatusText(Done);
    return result;
}

std::vector<qint64> ZachListOrder(QSqlDatabase db, qint64 orderId, ZachMode mode, ListOrder order)
{
    std::vector<qint64> ids;
    const auto key = ReadOrderKey(db, orderId);
    if (!key)
        return ids;
    Work w(db);
    ListState s;
    if (!LoadList(w, *key, PartsFor(mode, Basic), &s))
        return ids;
    for (const ListRow *r : Ranked(db, s, mode, order))
        ids.push_back(r->id);
    return ids;
}

std::unordered_map<qint64, QString> ZachListRefusals(QSqlDatabase db, qint64 orderId, ZachMode mode, bool *ok)
{
    std::unordered_map<qint64, QString> reasons;
    const YearPlacement placement = ReadOrderPlacement(db, orderId, mode);
    if (ok)
        *ok = placement.ok;
    for (const auto &[id, r] : placement.rowsOf(orderId))
        if (!r->why.isEmpty() && r->placed != Placed::Held && r->placed != Placed::HeldBeyondPlan)
            reasons.emplace(id, r->why);
    return reasons;
}

namespace {

// Why the ranking tells two rows of the list apart, in the status line's words; "" when it
// cannot and only the clerk's move orders them.
QString RankTellsApart(QSqlDatabase db, const ListState &s, const ListRow &a, const ListRow &b, ZachMode mode)
{
    if (a.budget != b.budget)
        return QStringLiteral("у строк разные виды финансирования");
    if (a.abzach != b.abzach)
        return QStringLiteral("одна из строк уже зачислена");
    if (mode == ZachMode::AverageScore) {
        const Applicant &x = s.applicants.at(a.idAb), &y = s.applicants.at(b.idAb);
        if (x.srBall != y.srBall)
            return QStringLiteral("у абитуриентов разные средние баллы аттестата");
        if (x.dReg != y.dReg)
            return QStringLiteral("у абитуриентов разные даты регистрации");
        return {};
    }
    if (a.sort != b.sort)
        return QStringLiteral("у абитуриентов разные основания зачисления");
    if (std::llround(a.itogo) != std::llround(b.itogo))
        return QStringLiteral("у абитуриентов разные суммы баллов");
    auto keyOf = [&](const ListRow &r, qint64 predm, bool passFail) {
        if (const auto p = s.points.find(r.id); p != s.points.end())
            for (const PointsRow &x : p->second)
                if (x.predm == predm)
                    return TestRankKey(passFail, x.hasZp, x.zp);
        return qint64(0);
    };
    for (const auto &[predm, passFail] : TestColumns(db, s))
        if (keyOf(a, predm, passFail) != keyOf(b, predm, passFail))
            return QStringLiteral("у абитуриентов разные баллы по вступительным испытаниям");
    return {};
}

} // namespace

qint64 ZachRowMove(QSqlDatabase db, qint64 orderId, qint64 rowId, int step, ZachMode mode)
{
    Hand().ParentId = orderId;
    const auto key = ReadOrderKey(db, orderId);
    if (!key || (step != -1 && step != 1))
        return 0;
    Work w(db);
    ListState s;
    if (!LoadList(w, *key, PartsFor(mode, Basic), &s)) {
        w.report();
        return 0;
    }
    const std::vector<ListRow *> shown = Ranked(db, s, mode, ListOrder::Display);
    const auto at = std::find_if(shown.begin(), shown.end(), [&](const ListRow *r) { return r->id == rowId; });
    if (at == shown.end())
        return 0;
    const qint64 i = at - shown.begin(), j = i + step;
    if (j < 0 || j >= qint64(shown.size()))
        return 0;
    const ListRow &mine = **at, &next = *shown[size_t(j)];
    // The place of a row is its ground's rank (exam mode): handing it to the neighbour would
    // change who is enrolled, not the order of equals. Only rows the ranking cannot tell
    // apart change places.
    if (const QString why = RankTellsApart(db, s, mine, next, mode); !why.isEmpty()) {
        SetStatusText(QStringLiteral("Строка не перемещена: ") + why
                      + QStringLiteral(". Переставить можно только строки, которые рейтинг не различает."));
        return 0;
    }
    const qint64 other = next.id;
    // Equal places: the rows' own IDs order them, and the two rows exchange them with their
    // points; otherwise the places are exchanged. Together or not at all.
    DbTransaction tx(db);
    if (mine.sort == next.sort) {
        QSqlQuery q(db);
        qint64 spare = 0;
        if (w.select(q, QStringLiteral("SELECT MAX(ID) + 1 FROM SpZach")) && q.next())
            spare = q.value(0).toLongLong();
        w.exec(QStringLiteral("UPDATE SpZach SET ID=? WHERE ID=?"), {spare, rowId});
        w.exec(QStringLiteral("UPDATE SpZach SET ID=? WHERE ID=?"), {rowId, other});
        w.exec(QStringLiteral("UPDATE SpZach SET ID=? WHERE ID=?"), {other, spare});
        w.exec(QStringLiteral("UPDATE SPZACHBALLS SET IdSpZach = CASE IdSpZach WHEN ? THEN ? ELSE ? END WHERE IdSpZach IN (?,?)"),
               {rowId, other, rowId, rowId, other});
    } else {
        w.exec(QStringLiteral("UPDATE SpZach SET sort=? WHERE ID=?"), {next.sort, rowId});
        w.exec(QStringLiteral("UPDATE SpZach SET sort=? WHERE ID=?"), {mine.sort, other});
    }
    if (w.ok() && !tx.commit())
        w.fail(tx.error());
    if (!w.ok()) {
        w.report();
        return 0;
    }
    return other;
}
