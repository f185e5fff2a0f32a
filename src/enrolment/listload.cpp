/*
 * Loads an order's list into a ListState and derives from it what the list's screens and checks
 * need. LoadKey comes first and fills the OrderKey that LoadList reads by. LoadList reads the rows
 * and then their applicants, bars and enrolments elsewhere. It adds the points when Points is
 * asked for and, with Checks, the originals, applications, exemptions, financing names, standing
 * and plan. TestColumns, Ranked, PointsOf, Verdict and Refusal work from that loaded state, and
 * ReadResults, Named and Counted are also used by the build.
 */
#include "enrolment/listwork.h"

#include "db/database.h"
#include "db/dbaccess.h"
#include "platform/messages.h"
#include "platform/progress.h"
#include "platform/status.h"
#include "base/globals.h"
#include "shell/listsource.h"

#include <QDate>
#include <QSqlQuery>

#include <set>

namespace listwork {

// For an unknown order, it warns the clerk and returns false with key untouched. Otherwise it
// copies the key.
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


// Fills s for one order. parts is a mask of Points and Checks. Returns w.ok() after the reads it
// made.
bool LoadList(Work &w, const OrderKey &key, int parts, ListState *s)
{
    s->key = key;
    QSqlQuery q(w.db());
    w.read(QStringLiteral("SELECT ID, idAb, idBudget, Itogo, sort, Abzach, Perevod FROM SpZach WHERE idPrz=? ORDER BY ID"),
           {key.orderId},
           [&](const SqlRows &row) {
               ProgressStep();
               ListRow r;
               r.id = row.integer(0);
               r.idAb = row.integer(1);
               r.budget = row.integer(2);
               r.itogo = row.real(3);
               r.sort = row.value(4).toLongLong();
               r.abzach = DbBool(row.value(5));
               r.perevod = row.integer(6);
               s->rows.push_back(r);
           });
    // The list's applicants and rows bound the other reads.
    std::set<qint64> applicantIds;
    std::vector<qint64> rowIds;
    for (const ListRow &r : s->rows) {
        applicantIds.insert(r.idAb);
        rowIds.push_back(r.id);
    }
    // One id array bounds every per-applicant read below.
    const QString applicants = IdArray(applicantIds);
    w.read(QStringLiteral("SELECT ID, Zach, SrBall, dReg, idPriv, Fam, Name, Otch FROM Abit WHERE ID") + InIdArray(), {applicants},
           [&](const SqlRows &r) {
               ProgressStep();
               s->applicants[r.integer(0)] = {DbBool(r.value(1)), r.real(2), DateFromDb(r.value(3)), r.integer(4),
                                              {r.text(5).trimmed(), r.text(6).trimmed(), r.text(7).trimmed()}};
           });
    // barred holds applicants with a Zapret mark for this order. Refusal treats them as taken off
    // unless their row is enrolled.
    w.read(QStringLiteral("SELECT DISTINCT idAb FROM OtmZach WHERE Zapret<>0 AND idPrz=?"), {key.orderId},
           [&](const SqlRows &r) { s->barred.insert(r.integer(0)); });
    bool kindsOk = true;
    s->kinds = ReadKindOrder(w.db(), &kindsOk);
    if (!kindsOk)
        w.fail({-1, QStringLiteral("виды финансирования не прочитаны")});
    // enrolledElsewhere: applicants with an enrolled row in another order, where IS NOT also
    // counts a null idPrz.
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
    // Without Checks, the load ends here, leaving originals, applications, standing and plan
    // unread.
    if (!(parts & Checks))
        return w.ok();

    bool kindsRead = true;
    const QList<qint64> educationKinds = EducationDocumentKinds(w.db(), &kindsRead);
    if (!kindsRead)
        w.fail({-1, QStringLiteral("виды документов не прочитаны")});
    // withOriginal: applicants with a document of an education kind that is neither a copy nor
    // marked Vidan.
    if (w.select(q, QStringLiteral("SELECT DISTINCT idAb FROM SdDoc WHERE IFNULL(Copy,0)=0 AND IFNULL(Vidan,0)=0 AND idDoc") + InIdArray()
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
               // Keeps only applications of the order's kind that have a financing kind. Several
               // for the same applicant and financing keep the smallest priority value: 3 and 1
               // keep 1.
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
            // A benefit is exempt only when its ground exists and is marked withoutExam.
            s->exemptByPriv[q.value(0).toLongLong()] = g != groundWithoutExam.end() && g->second;
        }
    if (w.select(q, QStringLiteral("SELECT ID, Naim FROM Budget")))
        while (q.next()) {
            ProgressStep();
            s->budgetNames[q.value(0).toLongLong()] = q.value(1).toString().trimmed();
        }
    // The standing is read only if every earlier read succeeded.
    if (w.ok())
        ReadStanding(w, applicants, s->kinds, priors, &s->standing);
    bool planOk = true;
    s->plan = ReadPlan(w.db(), key, &planOk);
    if (!planOk)
        w.fail({-1, QStringLiteral("план приема не прочитан")});
    return w.ok();
}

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
        // Removed rows, and those of applicants enrolled elsewhere, add no columns.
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

// Returns pointers into s.rows in ranked order, so s.rows must not be resized while they are in
// use. Removed rows and rows without a loaded applicant are left out. Each row adds one key per
// test column, row by row, so testKeys[i*tests+j] belongs to row i and column j. A missing points
// row gives key 0.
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
    // Rank returns indices into in.rows, which match rows one for one.
    for (int i : Rank(in, mode, order))
        ranked.push_back(rows[size_t(i)]);
    return ranked;
}

// Filled only in exam mode: each applicant's points over his rows that are not removed, with a
// missing zp counted as 0.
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
                     const PointsOfApplicants &pointsOf, const EntranceTest **missing)
{
    // An applicant with no points is judged on an empty span. missing is passed on to JudgeTests.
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
    // An enrolled row is never counted as taken off by a bar.
    f.takenOff = !r.abzach && s.barred.count(r.idAb) > 0;
    f.enrolled = s.applicants.at(r.idAb).zach;
    // An application counts only for the row's exact financing kind.
    f.application = s.applications.count({r.idAb, r.budget}) > 0;
    f.original = s.withOriginal.count(r.idAb) > 0;
    if (mode == ZachMode::Exams)
        f.tests = Verdict(s, r.idAb, tests, pointsOf, &f.missing);
    return RefusalOf(f);
}

QString WaitingLine(const WaitingLists &w, const ListState &s)
{
    // Empty when no applicant of the list has a higher-priority application waiting. Otherwise the
    // ending of the word for direction is chosen by the number of directions.
    if (w.applicants == 0)
        return {};
    return QStringLiteral("Заявление с более высоким приоритетом у ") + Counted(s, w.people)
        + QStringLiteral(" этого списка подано на направлени") + (w.directions.size() == 1 ? QStringLiteral("е ") : QStringLiteral("я "))
        + w.directions.join(QStringLiteral(", "))
        + QStringLiteral(", где есть места по плану приема. Пока там не сформированы списки рекомендуемых, распределение мест "
                         "этих людей не учитывает: места в этом списке рассчитаны без них и могут измениться. Сначала "
                         "сформируйте списки по этим направлениям.");
}

// Reads the exam and certificate results for the given tests, for every applicant when applicants
// is empty. They are grouped by applicant, and each holds the discipline, the score and whether a
// score was recorded.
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
    // params serves both reads: the disciplines first, then the applicants when the reads are
    // narrowed.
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

QString Named(const Persons &people, const std::vector<qint64> &applicants, const std::map<qint64, QString> &notes)
{
    return NamedPeople(
        [&](qint64 id) {
            // An id not in people is passed to NamedPeople as null.
            const auto a = people.find(id);
            return a == people.end() ? nullptr : &a->second.person;
        },
        applicants, notes);
}

QString Counted(const Persons &people, const std::vector<qint64> &applicants, const std::map<qint64, QString> &notes)
{
    // For example, three ids give "3", People, and their names in parentheses.
    return QString::number(applicants.size()) + People + QStringLiteral(" (") + Named(people, applicants, notes)
        + QLatin1Char(')');
}

QString Counted(const ListState &s, const std::vector<qint64> &applicants, const std::map<qint64, QString> &notes)
{
    return Counted(s.applicants, applicants, notes);
}

} // namespace listwork
