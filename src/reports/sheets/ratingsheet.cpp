#include "reports/sheets/ratingsheet.h"

#include "db/dbaccess.h"
#include "db/sqlrows.h"
#include "enrolment/ranking.h"
#include "enrolment/zachlist.h"
#include "platform/workbook.h"
#include "reports/common/formsheet.h"
#include "reports/common/pagebreaks.h"
#include "shell/sortkeys.h"

#include <QHash>
#include <QSet>

#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <map>
#include <span>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace {

struct Applicant
{
    qint64 id = 0;
    QString regN, name;
    int year = 0;
    qint64 priv = 0;
    bool zach = false;
    bool original = false; // handed in an original education document
    bool inOrders = false; // enrolled by some order: only then are his competitions looked up
    quint32 nameRank = 0;  // 0: no row apart; else his place by name (marked 1 until placed)
    std::span<const TestResult> exams, certificates;
};

// Results of every applicant in one array, each applicant's together.
struct ResultBook
{
    std::vector<std::pair<quint32, TestResult>> all; // applicant's index, result
    std::vector<TestResult> sorted;
    std::vector<quint32> start; // per applicant index, and one past the last

    void arrange(size_t applicants)
    {
        std::stable_sort(all.begin(), all.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        start.assign(applicants + 1, 0);
        for (const auto &r : all)
            ++start[r.first + 1];
        for (size_t i = 1; i < start.size(); ++i)
            start[i] += start[i - 1];
        sorted.reserve(all.size());
        for (const auto &r : all)
            sorted.push_back(r.second);
        all = {};
    }
    std::span<const TestResult> of(size_t i) const
    {
        return std::span<const TestResult>(sorted.data() + start[i], start[i + 1] - start[i]);
    }
};

// Applicants' places in the reader's table by their IDs, looked up for every application and
// result: a table as long as the IDs run while they lie close together, else a sorted list.
class IdIndex
{
public:
    static constexpr quint32 None = ~quint32(0);

    void add(qint64 id, quint32 place) { m_sorted.push_back({id, place}); }
    void build()
    {
        std::sort(m_sorted.begin(), m_sorted.end());
        if (m_sorted.empty())
            return;
        m_first = m_sorted.front().first;
        const quint64 span = quint64(m_sorted.back().first - m_first) + 1;
        if (span > quint64(m_sorted.size()) * 4 + 4096)
            return;
        m_dense.assign(span, None);
        for (const auto &[id, place] : m_sorted)
            m_dense[size_t(id - m_first)] = place;
        m_sorted = {};
    }
    quint32 at(qint64 id) const
    {
        if (!m_dense.empty())
            return id >= m_first && quint64(id - m_first) < m_dense.size() ? m_dense[size_t(id - m_first)] : None;
        const auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), std::pair<qint64, quint32>(id, 0));
        return it != m_sorted.end() && it->first == id ? it->second : None;
    }

private:
    qint64 m_first = 0;
    std::vector<quint32> m_dense;
    std::vector<std::pair<qint64, quint32>> m_sorted;
};

struct Benefit
{
    bool withoutExam = false;
    int priority = 999;
    QString ground;
};

using CompetitionKey = std::tuple<qint64, qint64, qint64, qint64, qint64>; // spec, prof, step, fo, budget

struct KeyHash
{
    size_t operator()(const std::pair<qint64, CompetitionKey> &k) const
    {
        const auto &[a, b, c, d, e] = k.second;
        size_t h = std::hash<qint64>()(k.first);
        for (qint64 v : {a, b, c, d, e})
            h = h * 1000003u ^ std::hash<qint64>()(v);
        return h;
    }
};

bool select(QSqlQuery &q, const QString &sql, bool *ok)
{
    if (RunQuery(q, sql))
        return true;
    *ok = false;
    return false;
}

QHash<qint64, QString> names(QSqlQuery &q, const QString &sql, bool *ok)
{
    QHash<qint64, QString> out;
    if (select(q, sql, ok))
        while (q.next())
            out.insert(q.value(0).toLongLong(), q.value(1).toString().trimmed());
    return out;
}

QString numberText(double v) { return QString::number(v, 'g', 15).replace(u'.', u','); }

// Why a row that passes nothing else cannot be enrolled: each test it fails, by name.
QString testFailures(const Applicant &a, const std::vector<EntranceTest> &tests, const std::vector<TestScore> &scores)
{
    // Written straight into one text: most rows of a large campaign that stand apart stand
    // apart for their tests.
    QString out;
    for (size_t i = 0; i < tests.size(); ++i) {
        const EntranceTest &t = tests[i];
        if (PassedBy(a.exams, t) || PassedBy(a.certificates, t))
            continue;
        const TestScore &s = scores[i];
        if (!out.isEmpty())
            out += u"; ";
        out += QStringView(t.predmName).trimmed();
        if (s.kind == TestScore::None)
            out += u": нет результата";
        else if (t.zachet)
            out += u": незачет";
        else {
            out += u": ";
            out += numberText(s.value);
            out += u" ниже минимума ";
            out += QString::number(t.minScore);
        }
    }
    return out;
}

} // namespace

std::vector<RatingGroup> ReadRating(QSqlDatabase db, bool *ok, RatingLeftOff *leftOff)
{
    bool good = true;
    QSqlQuery q(db);

    // The applications of directions with tests, and so the applicants the sheet names.
    EntranceTestBook testBook(db);
    good = good && testBook.ok();
    struct Application
    {
        qint64 id, idAb, spec, prof, step, fo, budget;
    };
    std::vector<Application> apps;
    std::vector<qint64> named;
    {
        // Only applications whose direction's parts all occur among the tests' can have
        // tests: the statement leaves the rest out (a campaign with profiles whose tests are
        // set only without one would otherwise read every application to show a few); the
        // test book then judges each one that remains. An application without a profile is
        // read where the tests are set by profile too: the sheet lists it apart.
        SqlRows r(db, QStringLiteral("SELECT ID, idAb, idSpec, IFNULL(idProf,0), idStep, idFO, IFNULL(idBudget,0) FROM PriorSpec "
                                     "WHERE (IFNULL(idProf,0) = 0 OR IFNULL(idProf,0) IN (SELECT IFNULL(idprof,0) FROM SpPr)) "
                                     "AND IFNULL(idStep,0) IN (SELECT IFNULL(idstep,0) FROM SpPr) "
                                     "AND IFNULL(idSpec,0) IN (SELECT IFNULL(idSpec,0) FROM SpPr) ORDER BY ID"));
        while (r.next()) {
            const Application a{r.integer(0), r.integer(1), r.integer(2), r.integer(3), r.integer(4), r.integer(5), r.integer(6)};
            if (testBook.hasTests(a.spec, a.prof, a.step) || (a.prof == 0 && testBook.hasProfileTests(a.spec, a.step))) {
                apps.push_back(a);
                named.push_back(a.idAb);
            }
        }
        good = good && r.ok();
    }

    std::sort(named.begin(), named.end());
    named.erase(std::unique(named.begin(), named.end()), named.end());
    // The applicants named, and their results, are sought by their IDs while they are few
    // among all; when most are named, reading the tables through is cheaper.
    QString whose;
    QVariantList namedIds;
    if (select(q, QStringLiteral("SELECT IFNULL(MAX(ID),0) FROM Abit"), &good) && q.next()
        && qint64(named.size()) * 3 < q.value(0).toLongLong()) {
        whose = InIdArray();
        namedIds << IdArray(named);
    }
    std::vector<Applicant> applicants;
    IdIndex applicantAt;
    applicants.reserve(named.size());
    {
        SqlRows r(db, QStringLiteral("SELECT ID, RegN, Fam, Name, Otch, year(dReg), idPriv, Zach FROM Abit")
                          + (whose.isEmpty() ? QString() : QStringLiteral(" WHERE ID") + whose),
                  namedIds);
        QString spare[4];
        while (r.next()) {
            if (!std::binary_search(named.begin(), named.end(), r.integer(0)))
                continue;
            applicantAt.add(r.integer(0), quint32(applicants.size()));
            Applicant &a = applicants.emplace_back();
            a.id = r.integer(0);
            a.regN = r.text(1, spare[0]).trimmed().toString();
            a.name = FullName(r.text(2, spare[1]), r.text(3, spare[2]), r.text(4, spare[3]));
            a.year = int(r.integer(5));
            a.priv = r.integer(6);
            a.zach = r.integer(7) != 0;
        }
        good = good && r.ok();
        applicantAt.build();
    }
    // `column` continues the statement with the applicant's column, when they are sought.
    auto results = [&](const QString &sql, const QString &column, ResultBook &book) {
        SqlRows r(db, whose.isEmpty() ? sql : sql + column + whose, namedIds);
        while (r.next())
            if (const quint32 a = applicantAt.at(r.integer(0)); a != IdIndex::None)
                book.all.push_back({a, {r.integer(1), r.real(2)}});
        good = good && r.ok();
        book.arrange(applicants.size());
    };
    // Who handed in an original education document, as enrolment's check asks.
    bool kindsRead = true;
    const QList<qint64> educationKinds = EducationDocumentKinds(db, &kindsRead);
    good = good && kindsRead;
    {
        SqlRows r(db, QStringLiteral("SELECT DISTINCT idAb FROM SdDoc WHERE IFNULL(Copy,0)=0 AND IFNULL(Vidan,0)=0 AND idDoc") + InIdArray(),
                  {IdArray(educationKinds)});
        while (r.next())
            if (const quint32 a = applicantAt.at(r.integer(0)); a != IdIndex::None)
                applicants[a].original = true;
        good = good && r.ok();
    }
    ResultBook exams, certificates;
    results(CountingExams, QStringLiteral(" AND e.idAb"), exams);
    results(QStringLiteral("SELECT idAb, idPredm, zpoint FROM Svid"), QStringLiteral(" WHERE idAb"), certificates);
    for (size_t i = 0; i < applicants.size(); ++i) {
        applicants[i].exams = exams.of(i);
        applicants[i].certificates = certificates.of(i);
    }

    std::unordered_map<qint64, Benefit> benefits;
    if (select(q, QStringLiteral("SELECT v.ID, g.withoutExam, g.sort, v.sort, g.Naim FROM Priv v JOIN ZachGr g ON g.ID = v.idZachGr"),
               &good))
        while (q.next())
            benefits[q.value(0).toLongLong()] = {DbBool(q.value(1)), EnrolPriority(q.value(2), q.value(3)),
                                                 q.value(4).toString().trimmed()};

    // Who is enrolled in which competition.
    std::unordered_set<std::pair<qint64, CompetitionKey>, KeyHash> enrolledIn;
    if (select(q, QStringLiteral("SELECT z.idAb, o.idSpec, IFNULL(o.idProf,0), o.idStep, o.idFO, IFNULL(z.idBudget,0) "
                                 "FROM SpZach z JOIN PrZach o ON o.ID = z.idPrz WHERE z.Abzach<>0"),
               &good))
        while (q.next()) {
            const qint64 idAb = q.value(0).toLongLong();
            if (const quint32 a = applicantAt.at(idAb); a != IdIndex::None)
                applicants[a].inOrders = true;
            enrolledIn.insert({idAb,
                               {q.value(1).toLongLong(), q.value(2).toLongLong(), q.value(3).toLongLong(),
                                q.value(4).toLongLong(), q.value(5).toLongLong()}});
        }

    const QHash<qint64, QString> profiles = names(q, QStringLiteral("SELECT ID, Naim FROM Profile"), &good);
    const QHash<qint64, QString> steps = names(q, QStringLiteral("SELECT ID, Naim FROM Step"), &good);
    const QHash<qint64, QString> forms = names(q, QStringLiteral("SELECT ID, Naim FROM FO"), &good);
    const QHash<qint64, QString> kinds = names(q, QStringLiteral("SELECT ID, Naim FROM Budget"), &good);
    QHash<qint64, qint64> kindOrder;
    if (select(q, QStringLiteral("SELECT ID FROM Budget ORDER BY sort, ID"), &good))
        while (q.next())
            kindOrder.insert(q.value(0).toLongLong(), kindOrder.size());
    struct Direction
    {
        QString text;
        QString key;
    };
    QHash<qint64, Direction> directions;
    if (select(q, QStringLiteral("SELECT ID, Code, Naim FROM Spec"), &good))
        while (q.next()) {
            const QString code = q.value(1).toString().trimmed(), name = q.value(2).toString().trimmed();
            // Directions by code, those without one last, then by name.
            directions.insert(q.value(0).toLongLong(),
                              {(code + QLatin1Char(' ') + name).trimmed(),
                               (code.isEmpty() ? QStringLiteral("1") : QStringLiteral("0") + RuSortKey(code))
                                   + QChar(1) + RuSortKey(name)});
        }

    std::vector<RatingGroup> groups;
    // Competitions by their key: a year and the parts of a competition.
    std::unordered_map<std::pair<qint64, CompetitionKey>, size_t, KeyHash> groupOf;
    const QString noOriginal = NoOriginalReason();
    QHash<qint64, qint64> shownOf; // a direction's applications on the sheet, or of no applicant
    for (const Application &app : apps) {
        const quint32 a = applicantAt.at(app.idAb);
        if (a == IdIndex::None) {
            ++shownOf[app.spec];
            continue;
        }
        Applicant &ab = applicants[a];
        const qint64 spec = app.spec, prof = app.prof, step = app.step, fo = app.fo, budget = app.budget;
        const std::vector<EntranceTest> &tests = testBook.tests(spec, prof, step, ab.year);
        // Without a profile where only the profiles have tests, the application has none to
        // be ranked by; it is shown apart all the same, not lost.
        const bool noProfile = tests.empty() && prof == 0 && !testBook.hasTests(spec, prof, step)
                               && testBook.hasProfileTests(spec, step, ab.year);
        if (tests.empty() && !noProfile)
            continue;
        ++shownOf[spec];
        const std::pair<qint64, CompetitionKey> gk{ab.year, {spec, prof, step, fo, budget}};
        auto g = groupOf.find(gk);
        if (g == groupOf.end()) {
            g = groupOf.emplace(gk, groups.size()).first;
            RatingGroup n;
            n.spec = spec;
            n.prof = prof;
            n.step = step;
            n.fo = fo;
            n.budget = budget;
            n.year = ab.year;
            n.tests = tests;
            n.noProfile = noProfile;
            groups.push_back(std::move(n));
        }
        RatingGroup &group = groups[g->second];
        RatingRow row;
        row.applicationId = app.id;
        row.abitId = ab.id;
        row.applicant = a;
        row.regN = ab.regN;
        row.name = ab.name;
        row.enrolled = ab.inOrders && enrolledIn.count({row.abitId, {spec, prof, step, fo, budget}}) > 0;
        row.scores.reserve(tests.size());
        for (const EntranceTest &t : tests) {
            row.scores.push_back(ScoreTest(ab.exams, ab.certificates, t));
            row.total += row.scores.back().points();
        }
        // The reasons enrolment would pass the row over, first one first.
        const auto benefit = benefits.find(ab.priv);
        if (noProfile)
            row.reason = QStringLiteral("не указан профиль");
        else if (budget == 0)
            row.reason = QStringLiteral("не указан вид финансирования");
        else if (ab.zach && !row.enrolled)
            row.reason = QStringLiteral("зачислен(а) в другом конкурсе");
        else if (benefit == benefits.end())
            row.reason = QStringLiteral("не указана льгота (основание зачисления)");
        else if (!benefit->second.withoutExam)
            row.reason = testFailures(ab, tests, row.scores);
        if (benefit != benefits.end())
            row.ground = benefit->second.ground;
        if (row.reason.isEmpty() && !row.enrolled && !ab.original)
            row.refusal = noOriginal;
        if (!row.reason.isEmpty())
            ab.nameRank = 1;
        (row.reason.isEmpty() ? group.ranked : group.apart).push_back(std::move(row));
    }

    // Rows apart go by name: each applicant's name is keyed and placed once, however many
    // competitions he stands apart in.
    {
        std::vector<std::pair<QString, quint32>> byName;
        for (size_t i = 0; i < applicants.size(); ++i)
            if (applicants[i].nameRank)
                byName.push_back({RuSortKey(applicants[i].name), quint32(i)});
        std::sort(byName.begin(), byName.end());
        quint32 place = 0;
        for (size_t i = 0; i < byName.size(); ++i) {
            if (i == 0 || byName[i].first != byName[i - 1].first)
                ++place; // namesakes share a place and keep their rows' order
            applicants[byName[i].second].nameRank = place;
        }
    }

    for (RatingGroup &g : groups) {
        const Direction d = directions.value(g.spec);
        g.direction = d.text;
        if (g.prof)
            g.direction += QStringLiteral(", профиль «") + profiles.value(g.prof) + QStringLiteral("»");
        else if (g.noProfile)
            g.direction += QStringLiteral(", профиль не указан");
        QStringList kind;
        for (const QString &part : {steps.value(g.step), forms.value(g.fo).isEmpty()
                                                            ? QString()
                                                            : forms.value(g.fo).toLower() + QStringLiteral(" форма обучения"),
                                    g.budget ? kinds.value(g.budget) : QStringLiteral("вид финансирования не указан")})
            if (!part.isEmpty())
                kind << part;
        g.kind = kind.join(QStringLiteral(", "));

        RankInput in;
        in.tests = int(g.tests.size());
        in.rows.reserve(g.ranked.size());
        in.testKeys.reserve(g.ranked.size() * g.tests.size());
        for (const RatingRow &r : g.ranked) {
            const Applicant &a = applicants[r.applicant];
            in.rows.push_back({r.applicationId, g.budget, r.enrolled, benefits.at(a.priv).priority, r.total});
            for (size_t t = 0; t < g.tests.size(); ++t) {
                const TestScore &s = r.scores[t];
                in.testKeys.push_back(TestRankKey(g.tests[t].zachet, s.kind != TestScore::None, s.storedPoints()));
            }
        }
        std::vector<RatingRow> ranked;
        ranked.reserve(g.ranked.size());
        for (int i : Rank(in, ZachMode::Exams, ListOrder::Rank))
            ranked.push_back(std::move(g.ranked[size_t(i)]));
        g.ranked = std::move(ranked);

        std::vector<std::pair<quint32, quint32>> byName; // the name's place, the row
        byName.reserve(g.apart.size());
        for (size_t i = 0; i < g.apart.size(); ++i)
            byName.push_back({applicants[g.apart[i].applicant].nameRank, quint32(i)});
        std::sort(byName.begin(), byName.end());
        std::vector<RatingRow> apart;
        apart.reserve(g.apart.size());
        for (const auto &[place, i] : byName)
            apart.push_back(std::move(g.apart[i]));
        g.apart = std::move(apart);
    }
    std::vector<std::tuple<QString, bool, QString, qint64, qint64, qint64, qint64, int, size_t>> order;
    for (size_t i = 0; i < groups.size(); ++i) {
        const RatingGroup &g = groups[i];
        order.push_back({directions.value(g.spec).key, g.noProfile, g.prof ? RuSortKey(profiles.value(g.prof)) : QString(),
                         g.spec, g.step, g.fo, kindOrder.value(g.budget, kindOrder.size()), g.year, i});
    }
    std::sort(order.begin(), order.end());
    std::vector<RatingGroup> sorted;
    sorted.reserve(groups.size());
    for (const auto &o : order)
        sorted.push_back(std::move(groups[std::get<8>(o)]));
    // What the statement above left unread are a direction's other applications: counted
    // through the index on the direction, not read.
    if (leftOff && select(q, QStringLiteral("SELECT IFNULL(idSpec,0), COUNT(*) FROM PriorSpec GROUP BY IFNULL(idSpec,0)"), &good)) {
        std::vector<std::pair<QString, QString>> off; // the direction's order, its text
        *leftOff = {};
        while (q.next())
            if (const qint64 spec = q.value(0).toLongLong(), n = q.value(1).toLongLong() - shownOf.value(spec); n > 0) {
                leftOff->applications += int(n);
                const Direction d = directions.value(spec, {QStringLiteral("направление не указано"), QStringLiteral("2")});
                off.push_back({d.key, d.text});
            }
        std::sort(off.begin(), off.end());
        for (const auto &d : off)
            leftOff->directions << d.second;
    }
    if (ok)
        *ok = good;
    return sorted;
}

namespace {

const QString EnrolledMark = QStringLiteral(", зачислен(а)");

// The ground of a ranked row as the sheet says it: enrolled, or what enrolment would refuse.
QString groundText(const RatingRow &row)
{
    QString text = row.enrolled ? row.ground + EnrolledMark : row.ground;
    if (!row.refusal.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("; ")) + row.refusal;
    return text;
}

constexpr int NumberCol = 1, RegCol = 2, NameCol = 3, GroundCol = 4, TotalCol = 5, FirstTestCol = 6;

QString testHeading(const EntranceTest &t)
{
    return t.predmName.trimmed()
        + (t.zachet ? QStringLiteral(" (зачет)") : QStringLiteral(" (мин. ") + QString::number(t.minScore) + QLatin1Char(')'));
}

// One framed table of a group: the heading row, then a row per applicant.
int writeTable(Worksheet &sheet, FormSheet &f, const RatingGroup &g, const std::vector<RatingRow> &rows, bool apart)
{
    const int head = f.row() + 1;
    const int lastCol = FirstTestCol + int(g.tests.size()) - 1;
    sheet.SetText(head, NumberCol, QStringLiteral("№"));
    sheet.SetText(head, RegCol, QStringLiteral("Рег. №"));
    sheet.SetText(head, NameCol, QStringLiteral("Фамилия, имя, отчество"));
    sheet.SetText(head, GroundCol, apart ? QStringLiteral("Причина") : QStringLiteral("Основание зачисления"));
    sheet.SetText(head, TotalCol, QStringLiteral("Сумма баллов"));
    for (size_t t = 0; t < g.tests.size(); ++t)
        sheet.SetText(head, FirstTestCol + int(t), testHeading(g.tests[t]));
    const CellRange heading(head, 1, head, lastCol);
    sheet.SetBold(heading);
    sheet.SetHorizontalAlignment(heading, xlHAlignCenter);
    sheet.SetVerticalAlignment(heading, xlVAlignCenter);
    sheet.SetWrapText(heading);
    sheet.SetRowHeight(head, 42);

    const QString passed = QStringLiteral("зачет"), failed = QStringLiteral("незачет");
    int r = head;
    for (const RatingRow &row : rows) {
        ++r;
        sheet.SetNumber(r, NumberCol, r - head);
        sheet.SetText(r, RegCol, row.regN);
        sheet.SetText(r, NameCol, row.name);
        if (apart) {
            // A result changed after the enrolment does not hide that the applicant holds a place.
            sheet.SetText(r, GroundCol, row.enrolled ? row.reason + QStringLiteral("; зачислен(а)") : row.reason);
        } else if (const QString ground = groundText(row); !ground.isEmpty()) {
            sheet.SetText(r, GroundCol, ground);
        }
        // Without tests there is no sum to show.
        if (!g.tests.empty())
            sheet.SetNumber(r, TotalCol, row.total);
        for (size_t t = 0; t < row.scores.size(); ++t) {
            const TestScore &s = row.scores[t];
            const int c = FirstTestCol + int(t);
            switch (s.kind) {
            case TestScore::Points: sheet.SetNumber(r, c, s.value); break;
            case TestScore::Passed: sheet.SetText(r, c, passed); break;
            case TestScore::Failed: sheet.SetText(r, c, failed); break;
            case TestScore::None: break;
            }
        }
    }
    if (r > head) {
        // The number keeps a gap before the registration number ("1 00001", not "100001").
        sheet.SetNumberFormat(CellRange(head + 1, NumberCol, r, NumberCol), QStringLiteral("0_)"));
        sheet.SetWrapText(CellRange(head + 1, NameCol, r, GroundCol));
        sheet.SetHorizontalAlignment(CellRange(head + 1, FirstTestCol, r, lastCol), xlHAlignRight);
    }
    sheet.Select(CellRange(head, 1, r, lastCol));
    XlBordersThin(sheet, false);
    f.skip(r - f.row());
    return head;
}

} // namespace

namespace {

// The lead-in of a competition's table of those who cannot be enrolled.
QString apartLabel() { return QStringLiteral("Не могут быть зачислены:"); }

// A competition continued to the right names itself there too: its title lines, copied atop
// every page down, and the lead-in of its table of those who cannot be enrolled, go on every
// page across that holds columns of its own, centred over them.
void titlesOnEveryPageAcross(Worksheet &sheet, const std::vector<RatingGroup> &groups)
{
    const QList<int> across = sheet.ColumnBreaks();
    if (across.isEmpty())
        return;
    QHash<QString, int> directions; // a direction's title, the last column of its tables
    for (const RatingGroup &g : groups) {
        int &last = directions[g.direction];
        last = std::max(last, FirstTestCol + int(g.tests.size()) - 1);
    }
    // The one-row titles of the first page across, by row.
    QHash<int, QString> titles;
    for (const CellRange &m : sheet.MergedRanges())
        if (m.row1 == m.row2 && m.col2 < across.first())
            titles.insert(m.row1, sheet.Text(m.row1, m.col1));
    QList<int> rows = titles.keys();
    std::sort(rows.begin(), rows.end());
    QString current; // the direction whose block the row is in
    for (const int row : std::as_const(rows)) {
        const QString &text = titles.value(row);
        // The kind's line is the one right under a direction's.
        const bool direction = directions.contains(text);
        if (direction)
            current = text;
        const bool label = text == apartLabel();
        const QString owner = direction ? text : label ? current : titles.value(row - 1);
        if (!directions.contains(owner))
            continue;
        const int lastCol = directions.value(owner);
        for (int k = 0; k < across.size() && across.at(k) <= lastCol; ++k) {
            const CellRange piece(row, across.at(k), row, k + 1 < across.size() ? std::min(across.at(k + 1) - 1, lastCol) : lastCol);
            sheet.SetText(piece.row1, piece.col1, text);
            if (piece.col2 > piece.col1)
                sheet.Merge(piece);
            sheet.SetHorizontalAlignment(piece, xlHAlignCenter);
            sheet.SetWrapText(piece);
            sheet.SetFontSize(piece, direction ? 12 : 11);
            if (direction || label)
                sheet.SetBold(piece);
        }
    }
}

} // namespace

void WriteRatingSheet(Workbook &book, const std::vector<RatingGroup> &groups, const RatingLeftOff &leftOff)
{
    // The ground column takes its longest ground on one line (a reason, and what enrolment
    // would refuse, wrap); a test column its heading's longest word, as bold letters need.
    size_t tests = 0;
    qsizetype word = 9;
    double ground = 20;
    QSet<QString> grounds;
    for (const RatingGroup &g : groups) {
        tests = std::max(tests, g.tests.size());
        for (const RatingRow &r : g.ranked)
            grounds.insert(r.enrolled ? r.ground + EnrolledMark : r.ground);
        for (const EntranceTest &t : g.tests)
            for (const QString &w : testHeading(t).split(QLatin1Char(' ')))
                word = std::max(word, w.size());
    }
    for (const QString &g : std::as_const(grounds))
        ground = std::max(ground, TextWidthUnits(g));
    const double groundWidth = std::ceil(std::min(ground, 48.0)) + 1;
    QList<double> widths{5, 10, 32, groundWidth, 9};
    for (size_t i = 0; i < std::max<size_t>(tests, 1); ++i)
        widths << double(word) * 1.2 + 2;
    Worksheet &sheet = book.ActiveSheet();
    FormSheet f(sheet, widths);
    FormHeading(f, QStringLiteral("РЕЙТИНГОВАЯ (СВОДНАЯ) ВЕДОМОСТЬ"),
                QStringLiteral("по состоянию на ") + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    if (groups.empty())
        f.centred(QStringLiteral("Нет абитуриентов, подавших заявления на направления с вступительными испытаниями."));
    // Said before the tables, so that nobody looks for those applicants in them.
    if (leftOff.applications > 0) {
        constexpr int named = 5;
        QStringList shown = leftOff.directions.mid(0, named);
        if (leftOff.directions.size() > named)
            shown << QStringLiteral("и еще %1").arg(leftOff.directions.size() - named);
        f.centred(QStringLiteral("Не вошли в ведомость заявления на направления без вступительных испытаний в год поступления "
                                 "абитуриента: %1 (%2).")
                      .arg(leftOff.applications)
                      .arg(shown.join(QStringLiteral(", "))));
        f.skip();
    }
    std::unordered_set<int> years;
    for (const RatingGroup &g : groups)
        years.insert(g.year);
    // Each competition from a new page; a table running over a page starts the next with the
    // competition's title and the table's heading.
    std::vector<PagedBlock> blocks;
    for (const RatingGroup &g : groups) {
        PagedBlock &p = blocks.emplace_back();
        p.first = f.row() + 1;
        p.newPage = blocks.size() > 1;
        f.centred(g.direction, true, 12);
        f.centred(years.size() > 1 ? g.kind + QStringLiteral(", прием ") + QString::number(g.year) + QStringLiteral(" г.") : g.kind);
        p.captionRows = f.row() + 1 - p.first;
        if (!g.ranked.empty()) {
            const int head = writeTable(sheet, f, g, g.ranked, false);
            p.tables.push_back({head, head, f.row()});
        } else {
            f.centred(QStringLiteral("Нет абитуриентов, которые могут быть зачислены."));
        }
        if (!g.apart.empty()) {
            f.skip();
            f.centred(apartLabel(), true);
            const int label = f.row();
            p.tables.push_back({label, writeTable(sheet, f, g, g.apart, true), f.row()});
        }
        p.last = f.row();
        f.skip();
    }
    // A sheet wider than the paper continues to the right; its rows keep their № and name.
    sheet.SetPrintTitles(0, 0, NumberCol, NameCol);
    BreakIntoPages(sheet, blocks);
    titlesOnEveryPageAcross(sheet, groups);
}
