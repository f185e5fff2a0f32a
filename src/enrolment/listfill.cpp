/*
 * Builds and clears the list of applicants recommended for enrolment under one order. ZachListFill
 * loads the order's key and, in exam mode, its entrance tests. Then, in one transaction, it keeps
 * the enrolled rows, deletes the rest with their points, plans new rows through PlanBuild and
 * writes them, re-marks declined moves and stamps the list date. After the commit it reports what
 * was built to the stale-list tracker. PlanBuilds chooses rows for one or many orders from
 * applications, standing, benefits and results, and gives a reason for each applicant it leaves
 * out. LeftOut turns those reasons into the clerk's report, and ZachListClear deletes a list after
 * asking whoever would lose an enrolment.
 */
#include "enrolment/listwork.h"

#include "db/database.h"
#include "db/dbaccess.h"
#include "db/enrolloss.h"
#include "platform/messages.h"
#include "platform/progress.h"
#include "platform/status.h"
#include "base/globals.h"
#include "shell/listsource.h"

#include <QDate>
#include <QSqlQuery>
#include "enrolment/listbuild.h"
#include "enrolment/stalelists.h"

#include <optional>
#include <set>

using namespace listwork;

namespace {

// Where applications of the order's kind are chosen: the order's direction, qualification,
// form of study and profile, applicants registered in the order's year.
const QString KindOfOrder = QStringLiteral(
    "p.idSpec=? AND p.idStep=? AND p.idFO=? AND IFNULL(p.idProf,0)=? AND year(a.dReg)=?");
// Gives the values for KindOfOrder's placeholders in the same order: spec, step, fo, prof, year.
QVariantList KindParams(const OrderKey &k) { return {k.spec, k.step, k.fo, k.prof, k.year}; }

// Why a test keeps an applicant out of the list, in the clerk's words.
QString FailedTest(const EntranceTest &t, bool marked)
{
    const QString name = QStringLiteral("«") + t.predmName.trimmed() + QStringLiteral("»");
    // The cases are checked in turn. With no result at all the test is reported as missing, and a
    // pass/fail test as not passed. Otherwise a scored test fell below its minimum, and the
    // minimum is quoted, e.g. minScore 40 gives "(40)" in the text.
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
    // An applicant counts under the first reason added for him, and later reasons for the same
    // idAb are dropped. Reasons keep the order they were first met and are found by a linear
    // search. For example, add(A,1), add(B,2), add(A,3), add(B,1) gives A:[1,3] and B:[2].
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
                a.person.fam = q.value(1).toString().trimmed();
                a.person.name = q.value(2).toString().trimmed();
                a.person.otch = q.value(3).toString().trimmed();
            }
        QString text = QStringLiteral("Список абитуриентов, рекомендованных к зачислению, сформирован: строк в списке — ")
            + QString::number(rows) + QStringLiteral(".\nНе включены в список ") + QString::number(m_seen.size()) + People
            + QLatin1Char(':');
        // Each reason gets its own line ending in ';', with the count and names of its applicants.
        for (const auto &[why, applicants] : m_reasons)
            text += QLatin1Char('\n') + why + QStringLiteral(" — ") + Counted(people, applicants) + QLatin1Char(';');
        // Drops the last ';' so that the final reason ends with the full stop added below. Callers
        // build a report only when something was left out.
        text.chop(1);
        return text + QLatin1Char('.');
    }

private:
    // Every applicant left out, and the ids whose names report reads.
    IdSet m_seen;
    // Each reason's text with its applicants, in the order the reasons were first added.
    std::vector<std::pair<QString, std::vector<qint64>>> m_reasons;
};

// Writes one SpZach row for each kept row and one SPZACHBALLS row for each test of it, with zp[i]
// stored for tests[i]. Each written row is also appended to built. A failed prepare or insert
// records the error on w and returns false at once, leaving the rollback to the caller.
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
        // The new row's ID links its points rows and identifies it in built.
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
            // Only the first points ID is kept: the update below marks every row from that ID
            // upward.
            if (firstPoints.isNull())
                firstPoints = points.lastInsertId();
        }
    }
    // A points row takes its own ID as its place.
    return firstPoints.isNull() || w.exec(QStringLiteral("UPDATE SPZACHBALLS SET sort=ID WHERE ID>=?"), {firstPoints});
}

} // namespace

// Average-score mode when the NoExams flag is set, exam mode otherwise.
ZachMode CurrentZachMode() { return Modes().NoExams ? ZachMode::AverageScore : ZachMode::Exams; }

QString NoOriginalReason() { return QStringLiteral("не сдан оригинал документа об образовании"); }

// Deletes the order's whole list, enrolled rows included. Before that, the clerk must agree if
// anyone enrolled by this order would lose that enrolment. Returns false when the clerk cancels or
// any step fails, and fills error when it is given. An empty list deletes nothing but still
// commits.
bool ZachListClear(QSqlDatabase db, qint64 orderId, DbError *error)
{
    Work w(db);
    QSqlQuery q(db);
    // Whoever loses his enrolment with the list is named first, and «Отмена» keeps it.
    Persons losing;
    std::vector<qint64> names;
    // Each enrolled applicant is named once, in the order of his first row: emplace's second
    // filters out repeats.
    if (w.select(q, QStringLiteral("SELECT a.ID, a.Fam, a.Name, a.Otch FROM SpZach z JOIN Abit a ON a.ID = z.idAb "
                                   "WHERE z.idPrz=? AND z.Abzach<>0 ORDER BY z.ID"),
                 {orderId}))
        while (q.next())
            if (losing.emplace(q.value(0).toLongLong(), Applicant{true, 0, {}, 0, {q.value(1).toString().trimmed(),
                                                                  q.value(2).toString().trimmed(), q.value(3).toString().trimmed()}})
                    .second)
                names.push_back(q.value(0).toLongLong());
    // With nobody enrolled, the question is skipped. Any answer but Ok, including the default
    // Cancel, returns false and leaves error untouched.
    if (!names.empty()
        && MsgQuestion(QStringLiteral("Список рекомендуемых к зачислению будет удален. ")
                           + Sentence(names.size() == 1 ? QStringLiteral("Зачислен(а) по этому приказу и потеряет зачисление: ")
                                                              + Named(losing, names)
                                                        : QStringLiteral("Зачислены по этому приказу и потеряют зачисление ")
                                                              + Counted(losing, names))
                           + QStringLiteral(" Удалить список?"),
                       MsgButtons::OkCancel, MsgAnswer::Cancel)
            != MsgAnswer::Ok)
        return false;
    // Everything from here is committed only if every step succeeds.
    DbTransaction tx(db);
    std::vector<qint64> rows;
    // The row IDs are read inside the transaction and passed as one id array to the steps below.
    if (w.select(q, QStringLiteral("SELECT ID FROM SpZach WHERE idPrz=?"), {orderId}))
        while (q.next())
            rows.push_back(q.value(0).toLongLong());
    if (!rows.empty()) {
        const QString json = IdArray(rows);
        DbError noted;
        // Records the cancellation of these rows' enrolments before the rows go. A failure is kept
        // on w, which stops the commit.
        if (!NoteEnrolmentsCancelled(db, QList<qint64>(rows.begin(), rows.end()), false, &noted))
            w.fail(noted);
        // Clears Zach only for applicants enrolled by this order who have no enrolled row in
        // another order. IS NOT also counts a row with a null idPrz as another order.
        w.exec(QStringLiteral(
                   "UPDATE Abit SET Zach=0 WHERE ID IN (SELECT idAb FROM SpZach WHERE idPrz=? AND Abzach<>0) "
                   "AND NOT EXISTS (SELECT 1 FROM SpZach z WHERE z.idAb = Abit.ID AND z.Abzach<>0 AND z.idPrz IS NOT ?)"),
               {orderId, orderId});
        // Points are deleted by their rows' IDs, before the rows themselves.
        w.exec(QStringLiteral("DELETE FROM SPZACHBALLS WHERE IdSpZach") + InIdArray(), {json});
        w.exec(QStringLiteral("DELETE FROM SpZach WHERE ID") + InIdArray(), {json});
    }
    // A transaction that never opened counts as a failure too.
    if (!tx.isActive())
        w.fail(tx.error());
    if (w.ok() && tx.commit())
        return true;
    // A step's error takes precedence. When every step was ok, the failure was the commit itself.
    if (error)
        *error = w.ok() ? tx.error() : w.error();
    return false;
}

// Plans the rows of each order in keys, plans[i] for keys[i], and writes nothing. With one key and
// no only filter, it reads just that order's applications. Otherwise it reads every application,
// or those of the applicants in only, and works out the standing of all of them, which standingOut
// receives when given. Returns false when a read failed.
bool PlanBuilds(Work &w, const std::vector<OrderKey> &keys, ZachMode mode, const std::vector<std::vector<EntranceTest>> &tests,
                std::vector<BuildPlan> *plans, const std::set<qint64> &alsoStanding, Standing *standingOut, const QString &only)
{
    plans->assign(keys.size(), {});
    // No orders, and no caller wanting the standing: there is nothing to read.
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
    // one selects the narrow reads. only, an id array as IdArray builds, narrows the wide reads to
    // those applicants.
    const bool one = keys.size() == 1 && only.isEmpty();
    const QVariantList onlyParams = only.isEmpty() ? QVariantList() : QVariantList{only};
    std::vector<PriorRow> priors;
    std::set<Kind> wanted;
    for (const OrderKey &k : keys)
        wanted.insert({k.spec, k.step, k.fo, k.prof, k.year});
    // Keeps an application only if its kind is one of the orders'. In the one-order case, it also
    // collects the applicant for the standing and results reads.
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
                   // Every application is kept in priors, whatever its kind, because the standing
                   // is worked out from all of them.
                   const PriorRow &p = priors.emplace_back(PriorRow{idAb, q.integer(3), q.integer(4), q.integer(5), q.integer(6),
                                                                    q.integer(2), q.isNull(7), q.value(7).toLongLong(),
                                                                    q.integer(0)});
                   const auto r = registered.find(idAb);
                   // An application whose applicant has no Abit row is taken with year 0 and
                   // idPriv 0.
                   const Registered a = r == registered.end() ? Registered() : r->second;
                   take({p.spec, p.step, p.fo, p.prof, a.year}, idAb, q.value(2), a.idPriv);
               });
    }
    bool kindsOk = true;
    const KindOrder kinds = ReadKindOrder(w.db(), &kindsOk);
    // The failure is recorded and reading goes on. The check before planning stops the build.
    if (!kindsOk)
        w.fail({-1, QStringLiteral("виды финансирования не прочитаны")});
    Standing own;
    // The standing lives in the caller's object when one is given, otherwise in own for this call
    // only.
    Standing &standing = standingOut ? *standingOut : own;
    if (one) {
        // alsoStanding adds applicants whose standing the caller needs besides those who applied
        // for this order.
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
    // Benefits are read only in exam mode, because average-score rows take no priority from them.
    if (mode == ZachMode::Exams
        && w.select(q, QStringLiteral("SELECT v.ID, g.withoutExam, g.sort, v.sort FROM Priv v JOIN ZachGr g ON g.ID = v.idZachGr")))
        while (q.next()) {
            ProgressStep();
            // The row's priority comes from EnrolPriority of the ground's sort and the benefit's
            // sort.
            benefits[q.value(0).toLongLong()] = {DbBool(q.value(1)), EnrolPriority(q.value(2), q.value(3))};
        }
    // The results that count for the tests of every order.
    std::vector<EntranceTest> allTests;
    std::set<qint64> disciplines;
    // A discipline shared by several orders is read once, using the first order's test for it.
    for (const auto &list : tests)
        for (const EntranceTest &t : list)
            if (disciplines.insert(t.idPredm).second)
                allTests.push_back(t);
    // The lists of a year take most applicants: their results are read whole, not looked up
    // one by one.
    const Results results = mode != ZachMode::Exams ? Results()
                            : one                   ? ReadResults(w, allTests, IdArray(applicants))
                                                    : ReadResults(w, allTests, only);
    // Any failed read above stops the planning before any row is chosen.
    if (!w.ok())
        return false;

    for (size_t o = 0; o < keys.size(); ++o) {
        const OrderKey &key = keys[o];
        BuildPlan *plan = &(*plans)[o];
        // operator[] gives an empty list for an order whose kind had no applications, which then
        // sets noApplications.
        const std::vector<Application> &mine = apps[{key.spec, key.step, key.fo, key.prof, key.year}];
        plan->noApplications = mine.empty();
        // Enrolled on this priority or a better one: his enrolment stands, the list does not take him.
        auto enrolled = [&](const Application &a) {
            return standing.enrolledAtOrAbove(
                a.idAb, standing.preference(a.idAb, key.spec, key.step, key.fo, key.prof, a.budget.toLongLong()));
        };
        // seen keeps one reason per applicant in each order, and the first reason wins.
        IdSet seen;
        auto leaveOut = [&](qint64 idAb, const QString &why) {
            if (seen.insert(idAb).second)
                plan->leftOut.push_back({idAb, why});
        };
        // Those enrolled above are named once it is known that no other application of theirs,
        // and no enrolled row of this order, lists them.
        std::vector<qint64> enrolledAbove;
        // Runs after all of the order's applications, once plan->rows is complete. An applicant
        // with a row here, or one already enrolled by this very order, is not reported.
        auto leaveOutEnrolled = [&] {
            if (enrolledAbove.empty())
                return;
            IdSet listed;
            for (const BuildPlan::Row &r : plan->rows)
                listed.insert(r.idAb);
            for (qint64 idAb : enrolledAbove) {
                const auto e = standing.enrolments.find(idAb);
                const bool here = e != standing.enrolments.end()
                    && std::any_of(e->second.begin(), e->second.end(),
                                   [&](const Standing::Enrolment &x) { return x.order == key.orderId; });
                if (!listed.count(idAb) && !here)
                    leaveOut(idAb, QStringLiteral("уже зачислен(а) по заявлению того же или более высокого приоритета"));
            }
        };
        if (mode == ZachMode::AverageScore) {
            // Average-score rows carry no priority, total or points: their place is set from the
            // row ID when they are written.
            for (const Application &a : mine) {
                ProgressStep();
                if (enrolled(a))
                    enrolledAbove.push_back(a.idAb);
                else
                    plan->rows.push_back({a.idAb, 0, a.budget, 0, {}});
            }
            leaveOutEnrolled();
            // Skips the benefit and test checks, which apply to exam mode only.
            continue;
        }
        for (const Application &a : mine) {
            ProgressStep();
            if (enrolled(a)) {
                enrolledAbove.push_back(a.idAb);
                continue;
            }
            const auto benefit = benefits.find(a.idPriv);
            // No entry means either no benefit on the card (idPriv 0) or a benefit whose ground is
            // missing from the join.
            if (benefit == benefits.end()) {
                leaveOut(a.idAb, a.idPriv == 0 ? QStringLiteral("в карточке не указана льгота")
                                               : QStringLiteral("у льготы не указано основание зачисления"));
                continue;
            }
            const auto e = results.examsOf(a.idAb);
            const auto c = results.certsOf(a.idAb);
            const std::vector<EntranceTest> &orderTests = tests[o];
            // An exempt benefit passes every test. Otherwise a test fails when neither an exam nor
            // a certificate result passes it. The first failing test in the order's list is the
            // one reported.
            const auto failing = std::find_if(orderTests.begin(), orderTests.end(), [&](const EntranceTest &t) {
                return !benefit->second.withoutExam && !PassedBy(e, t) && !PassedBy(c, t);
            });
            if (failing != orderTests.end()) {
                if (!seen.count(a.idAb)) // the reason is worked out for the first of his applications alone
                    leaveOut(a.idAb, FailedTest(*failing, results.marked(a.idAb, failing->idPredm)));
                continue;
            }
            // Priority comes from the benefit. total and zp are filled in the order's test order,
            // so zp[i] matches tests[i] as WriteExamRows expects. For example, points of 70 and 85
            // give a total of 155.
            BuildPlan::Row k{a.idAb, benefit->second.priority, a.budget, 0, {}};
            for (const EntranceTest &t : orderTests) {
                const TestScore score = ScoreTest(e, c, t);
                k.zp.push_back(score.zp());
                k.total += score.points();
            }
            plan->rows.push_back(std::move(k));
        }
        leaveOutEnrolled();
    }
    return true;
}

// The one-order form of PlanBuilds, with no standing output and no filter, so the narrow reads
// apply. plan is set only on success.
bool PlanBuild(Work &w, const OrderKey &key, ZachMode mode, const std::vector<EntranceTest> &tests, BuildPlan *plan)
{
    std::vector<BuildPlan> plans;
    if (!PlanBuilds(w, {key}, mode, {tests}, &plans))
        return false;
    *plan = std::move(plans.front());
    return true;
}

// Rebuilds the order's list in one transaction. outcome is Refused when the build is impossible
// and Built once the build is committed. It is not set when the key cannot be loaded or a step
// fails. result.rows counts the rows written, and leftOut holds the report, which is shown only
// when tell is true.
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
        // The failure is kept on w, and failed() below rolls back and reports it.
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
    // Stamp of the database before the build, handed to StaleListsListBuilt after the commit.
    const DbChangeStamp before = DbChanges(db);
    std::vector<BuiltRow> built; // the rows written, for the judgement of the year's lists
    DbTransaction tx(db);
    if (!tx.isActive())
        w.fail(tx.error());
    // A move the clerk declined stays declined on the row built anew for the same application.
    // (The office's cancellations are the applicant's and the order's: no row carries them.)
    std::vector<std::tuple<qint64, qint64, qint64>> declined;
    // Only unenrolled rows marked MoveDeclined are remembered, with a null budget read as 0, so
    // that they can be re-marked after the build.
    w.read(QStringLiteral("SELECT idAb, IFNULL(idBudget,0), Perevod FROM SpZach WHERE idPrz=? AND IFNULL(Abzach,0)=0 AND Perevod=?"),
           {orderId, MoveDeclined},
           [&](const SqlRows &r) { declined.push_back({r.integer(0), r.integer(1), r.integer(2)}); });
    // The enrolled rows stay as they are, with their points: a build never undoes an enrolment.
    w.exec(QStringLiteral("DELETE FROM SPZACHBALLS WHERE IdSpZach IN (SELECT ID FROM SpZach WHERE idPrz=? AND IFNULL(Abzach,0)=0)"),
           {orderId});
    w.exec(QStringLiteral("DELETE FROM SpZach WHERE idPrz=? AND IFNULL(Abzach,0)=0"), {orderId});
    BuildPlan plan;
    // Planning is skipped once a step has failed.
    if (w.ok())
        PlanBuild(w, key, mode, tests, &plan);

    // Both exits roll back every change above and close the progress before any message or report.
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

    // Average-score rows are written here, with no points rows.
    if (mode == ZachMode::AverageScore) {
        if (plan.noApplications)
            return refuse(QStringLiteral("На данное направление подготовки ни одно заявление ни подано. Формирование списка невозможно."));
        QSqlQuery ins(db);
        if (!ins.prepare(QStringLiteral("INSERT INTO SpZach (idAb, idBudget, idPrz, Abzach) VALUES (?,?,?,0)")))
            w.fail(ErrorOf(ins));
        QVariant first; // the new rows are those from here on
        for (const BuildPlan::Row &a : plan.rows) {
            ProgressStep();
            // After a failed insert the loop stops, and failed() rolls back the rows already
            // written.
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
                // The row's ID also fills the place field, matching the sort=ID update below.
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
        // A failure is left on w and caught before the commit.
        WriteExamRows(w, orderId, tests, plan.rows, &built);
        result.rows = int(plan.rows.size());
    }
    if (!plan.leftOut.empty()) {
        LeftOut leftOut;
        for (const auto &[idAb, why] : plan.leftOut)
            leftOut.add(idAb, why);
        // The rows the list holds: those written and the enrolled ones it kept.
        QSqlQuery count(db);
        // Falls back to the rows written if the count cannot be read. For example, 12 rows written
        // and 3 enrolled rows kept give 15.
        int held = result.rows;
        if (w.select(count, QStringLiteral("SELECT COUNT(*) FROM SpZach WHERE idPrz=?"), {orderId}) && count.next())
            held = count.value(0).toInt();
        result.leftOut = leftOut.report(w, held);
    }
    // Re-marks declined moves on the new rows of the same applicant and financing. A pair that got
    // no new row updates nothing.
    for (const auto &[idAb, budget, mark] : declined)
        w.exec(QStringLiteral("UPDATE SpZach SET Perevod=? WHERE idPrz=? AND IFNULL(Abzach,0)=0 AND idAb=? AND IFNULL(idBudget,0)=?"),
               {mark, orderId, idAb, budget});
    // The list's points are of this day: its printouts and its check say so.
    w.exec(QStringLiteral("UPDATE PrZach SET dSpis=? WHERE ID=?"), {DbDateValue(QDate::currentDate()), orderId});
    // The commit is tried only when every step succeeded. A failed commit also ends in failed().
    if (w.ok() && !tx.commit())
        w.fail(tx.error());
    if (!w.ok())
        return failed();
    // The progress closes before the tracker runs and before any message is shown.
    progress.reset();
    StaleListsListBuilt(db, before, orderId, mode, built);
    result.outcome = FillResult::Built;
    SetStatusText(Done);
    if (tell && !result.leftOut.isEmpty())
        MsgInfo(result.leftOut);
    return result;
}
