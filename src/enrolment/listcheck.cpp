/*
 * Checks an order's enrolment list held in a ListState and reports on it, removing rows only when
 * the clerk agrees. ListCheck::run works through the checks in a fixed order: in exam mode it
 * first reads the tests and current results and may offer a rebuild. It then handles rows enrolled
 * above, rows without an application, rows without an original, and rows failing the tests,
 * writing each agreed removal through Work. Next it reads the year's placement and builds the
 * report's head and tail, and report() inserts the placement lines between them. CheckedList runs
 * the check inside one transaction. ZachListCheck commits, tells the stale-list tracking what
 * went, and then rebuilds or shows the report. ZachListRefusals gives each row's reason from the
 * order's placement.
 */
#include "enrolment/listwork.h"

#include "db/database.h"
#include "db/dbaccess.h"
#include "platform/messages.h"
#include "platform/progress.h"
#include "platform/status.h"
#include "platform/textreport.h"
#include "base/globals.h"
#include "shell/listsource.h"

#include <QDate>
#include <QSqlQuery>
#include "enrolment/keptplacement.h"
#include "enrolment/stalelists.h"
#include "enrolment/takeoff.h"

#include <cmath>
#include <set>

namespace listwork {

namespace {

// The silent variant is shown when the check runs ahead of enrolment; the other is shown when the
// clerk asked for the check alone.
const QString EmptyListWarning = QStringLiteral("Отсутствует список абитуриентов на зачисление! Проверка невозможна.");
const QString EmptyListEnrolWarning = QStringLiteral("Отсутствует список абитуриентов на зачисление! Зачисление невозможно.");
// A prefix shared by the report line in run and the rebuild question in rebuildAsked; each appends
// its own ending.
const QString ChangedSince = QStringLiteral("Результаты вступительных испытаний изменились после формирования списка у ");

// A test's points as the list keeps them, in the clerk's words.
QString PointsText(const EntranceTest &t, const QVariant &zp)
{
    // A null value means the list holds no result for this test. Pass/fail tests count any nonzero
    // value as passed, and the rest show the number itself.
    if (zp.isNull())
        return QStringLiteral("нет результата");
    if (t.zachet)
        return zp.toLongLong() != 0 ? QStringLiteral("зачтено") : QStringLiteral("не зачтено");
    return QString::number(zp.toLongLong());
}

} // namespace

// Keeps references to the Work and the ListState, so both must outlive the check. silent switches
// the warnings to the enrolment wording and turns a missing test list into Refused; askRebuild
// allows the rebuild question in run.
ListCheck::ListCheck(Work &w, ListState &s, ZachMode mode, bool silent, bool askRebuild)
    : m_w(w)
    , m_s(s)
    , m_mode(mode)
    , m_silent(silent)
    , m_askRebuild(askRebuild)
{}

// Returns Stopped on a failure, an empty list or a rebuild the clerk turned down midway; *report
// is written only when the result is Finished.
CheckEnd ListCheck::run(QString *report)
{
    if (m_s.size() == 0)
        return stopEmpty();
    // One flag per check 1 to 4. The fourth starts true in average-score mode, where there are no
    // tests to judge; the plan check (5) only reports and has no flag.
    bool passed[4] = {false, false, false, m_mode == ZachMode::AverageScore};
    // A non-empty removal line replaces that check's pass or fail sentence in the report.
    QString removedLine[4];

    // Exam mode: the tests first, and a list to be built anew is asked about before
    // anything is removed from it (the new list would make the removals moot).
    if (m_mode == ZachMode::Exams) {
        bool testsOk = true;
        m_tests = EntranceTests(m_w.db(), m_s.key, &testsOk);
        // A failed read is recorded in Work, so the ok() test below stops the run.
        if (!testsOk)
            m_w.fail({-1, QStringLiteral("вступительные испытания не прочитаны")});
        if (!m_w.ok())
            return CheckEnd::Stopped;
        // With no tests nothing can be judged. The silent run returns Refused so that its caller
        // rolls back, and the clerk's run returns Stopped.
        if (m_tests.empty()) {
            MsgWarning(NoTestsBook + (m_silent ? QStringLiteral("Зачисление невозможно.")
                                               : QStringLiteral("Проверка списка невозможна.")));
            return m_silent ? CheckEnd::Refused : CheckEnd::Stopped;
        }
        // A set, so each applicant's results are read once however many rows he has.
        std::set<qint64> applicants;
        for (const ListRow &r : m_s.rows)
            applicants.insert(r.idAb);
        {
            // The progress lives only for this block and ends as soon as the results are read.
            const WorkProgress progress(ReadingListText);
            m_results = ReadResults(m_w, m_tests, IdArray(applicants));
        }
        if (!m_w.ok())
            return CheckEnd::Stopped;
        // The question comes before any removal: if the clerk accepts, nothing has been deleted
        // yet and the caller builds the list anew.
        if (m_askRebuild && rebuildAsked())
            return CheckEnd::Rebuild;
    }

    // 1. Enrolled by another order on this row's priority or a better one: those rows go,
    // their applicants keep their mark. A row of a priority he prefers stays: he may move up.
    std::vector<ListRow *> above;
    std::vector<qint64> people;
    // Rows already removed, rows enrolled by this order (abzach) and barred applicants are never
    // candidates for this removal.
    for (ListRow &r : m_s.rows)
        if (!r.removed && !r.abzach && !m_s.barred.count(r.idAb) && m_s.enrolledAbove(r)) {
            above.push_back(&r);
            // Each applicant is kept once, in the order first met, for the counted message.
            if (std::find(people.begin(), people.end(), r.idAb) == people.end())
                people.push_back(r.idAb);
        }
    // Of them, those whose enrolment here a move to a priority they prefer cancelled.
    m_movedAway.clear();
    // m_movedAway is cleared and refilled on every run; freeLine reads it to say who freed places.
    for (const ListRow *r : above)
        if (r->perevod == MovedAway && std::find(m_movedAway.begin(), m_movedAway.end(), r->idAb) == m_movedAway.end())
            m_movedAway.push_back(r->idAb);
    if (people.empty())
        passed[0] = true;
    else if (ask(Counted(m_s, people)
                 + QStringLiteral(" уже зачислен(ы) в других списках зачисленных. Удалить их из списка?"))) {
        // clearMarks is false: these applicants are enrolled by another order, so their enrolled
        // mark must stay.
        if (!remove(above, false))
            return CheckEnd::Stopped;
        passed[0] = true;
        removedLine[0] = QStringLiteral("Удалены из списка уже зачисленные в других списках на зачисление: ")
            + Counted(m_s, people) + QLatin1Char('.');
        // Each removal may empty the list, and an empty list stops with the warning instead of a
        // report.
        if (m_s.size() == 0)
            return stopEmpty();
    }

    // 2. Each row against the applications of its own kind of financing, direction and form.
    std::vector<ListRow *> rows;
    std::map<qint64, QString> kindsOf;
    people.clear();
    // A row qualifies when it has no kind of financing (budget 0) or its applicant has no
    // application for that kind.
    for (ListRow &r : m_s.rows)
        if (!r.removed && !r.abzach && !m_s.barred.count(r.idAb) && (r.budget == 0 || !m_s.applications.count({r.idAb, r.budget}))) {
            rows.push_back(&r);
            // Collects each applicant's distinct kinds, comma-joined. For example, rows with kinds
            // A and B give "A", "B", and a second row of kind A adds nothing.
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
        // clearMarks is true: an applicant who has no enrolled row left here and is not enrolled
        // elsewhere loses his mark.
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
    people = peopleOf([&](const ListRow &r) { return !r.abzach && !m_s.barred.count(r.idAb) && !m_s.withOriginal.count(r.idAb); });
    if (people.empty())
        passed[2] = true;
    else if (ask(QStringLiteral("Оригинал документа об образовании не сдали ") + Counted(m_s, people)
                 + QStringLiteral(". Удалить их из списка?"))) {
        // rowsOf picks only the not-yet-enrolled rows of these applicants, so an enrolled row of
        // the same person stays.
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
        // Judges by the points the list holds, not by current results; those differences are
        // reported separately below.
        const PointsOfApplicants pointsOf = PointsOf(m_s, m_mode);
        std::vector<qint64> failing; // in the order first met
        IdSet seen;
        // seen.insert short-circuits, so each applicant is judged once, on his first row met.
        for (const ListRow &r : m_s.rows)
            if (!r.removed && !r.abzach && !m_s.barred.count(r.idAb) && seen.insert(r.idAb).second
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
        // Also fills m_placement, which every line report() adds is read from.
        m_waiting = ReadWaitingLists(m_w.db(), m_s.key.orderId, m_mode, &m_placement);
    }
    if (!m_waiting.ok) {
        m_w.fail({-1, QStringLiteral("распределение мест не прочитано")});
        return CheckEnd::Stopped;
    }
    // The enrolment asks about them itself: said once.
    const QString priorityLine = m_silent ? QString() : WaitingLine(m_waiting, m_s);

    // 5. The plan of each kind of financing, only reported.
    std::map<qint64, int> enrolled;
    // Only rows with a kind are counted. Rows not yet enrolled still create a zero entry for their
    // kind, which can never exceed the plan.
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
    // A removal line wins; otherwise the pass text is used if the check passed, and the fail text
    // if not.
    auto line = [&](int check, const QString &pass, const QString &fail) {
        lines << (!removedLine[check].isEmpty() ? removedLine[check] : passed[check] ? pass : fail);
    };
    // The rows of those enrolled elsewhere on a priority they like less stay: they may move here.
    // Said also when the clerk kept those enrolled above.
    const std::vector<qint64> lower = peopleOf(
        [&](const ListRow &r) { return !r.abzach && m_s.enrolledElsewhere.count(r.idAb) && !m_s.enrolledAbove(r); });
    // The pass sentence for check 1 is dropped only when it passed with no removal and lower is
    // non-empty, because the lower line then says it instead.
    if (!passed[0] || !removedLine[0].isEmpty() || lower.empty())
        line(0, QStringLiteral("Все абитуриенты из списка рекомендуемых еще не были зачислены в других списках на зачисление."),
             QStringLiteral("Один или несколько абитуриентов уже зачислены в других списках на зачисление."));
    if (!lower.empty())
        lines << QStringLiteral("Зачислены в других списках по более низкому приоритету и остаются в списке: ") + Counted(m_s, lower)
                + QLatin1Char('.');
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
        // noResults fills notes with the missing test's name. changedResults skips the applicants
        // already in notes and adds its own notes.
        const std::vector<qint64> missing = noResults(&notes);
        const std::vector<qint64> changed = changedResults(notes, &notes);
        // As with check 1, the pass sentence gives way when nothing was removed but missing or
        // changed results exist.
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
    m_head = lines;
    // With one kind over the plan the wording is singular. left(size - 2) drops the trailing ", "
    // left by the loop above.
    if (over == 0)
        m_tail = QStringLiteral("Число зачисленных абитуриентов в списке не превышает контрольные цифры.");
    else
        m_tail = QStringLiteral("Число зачисленных абитуриентов в списке по вид") + (over == 1 ? QStringLiteral("у ") : QStringLiteral("ам "))
                     + QStringLiteral("финансирования ") + names.left(names.size() - 2)
                     + QStringLiteral(" превышает контрольные цифры.");
    *report = this->report();
    return CheckEnd::Finished;
}

// The placement lines come in this fixed order, and empty ones are skipped. The head and tail stay
// as run left them, so the report can be rendered again.
QString ListCheck::report()
{
    QStringList lines = m_head;
    for (const QString &line : {heldLine(), movesLine(), claimsLine(), freeLine(), declinedLine(), cancelledLine()})
        if (!line.isEmpty())
            lines << line;
    lines << m_tail;
    return lines.join(QLatin1Char('\n'));
}

QString ListCheck::reportFor(YearPlacement placement)
{
    // Replaces the placement for this and every later report call.
    m_placement = std::move(placement);
    return report();
}

// Enrolled rows that the placement marks as leaving. Each applicant keeps only the reason on his
// first such row.
QString ListCheck::movesLine()
{
    std::vector<qint64> people;
    std::map<qint64, QString> notes;
    for (const ListRow &r : m_s.rows)
        if (const auto p = m_placement.rows.find(r.id);
            !r.removed && r.abzach && p != m_placement.rows.end() && p->second.placed == Placed::Leaves && !notes.count(r.idAb)) {
            people.push_back(r.idAb);
            notes[r.idAb] = p->second.why;
        }
    if (people.empty())
        return {};
    return QStringLiteral("Переходят по более высокому приоритету (переводит зачисление по приказу, куда они переходят, "
                          "или по этому, если их места нужны другим): ")
        + Counted(m_s, people, notes) + QLatin1Char('.');
}

// Lists the applicants whose move here was declined, together with every row the clerk must delete
// before the move can be offered again.
QString ListCheck::declinedLine()
{
    std::vector<qint64> people;
    for (const ListRow &r : m_s.rows)
        if (const auto p = m_placement.rows.find(r.id); !r.removed && !r.abzach && p != m_placement.rows.end()
            && p->second.why == MoveDeclinedReason() && std::find(people.begin(), people.end(), r.idAb) == people.end())
            people.push_back(r.idAb);
    if (people.empty())
        return {};
    // A move comes again only with the moves that free its seat, declined with it: those of
    // the enrolled in the competitions it enters, and so on through theirs.
    using Competition = std::pair<qint64, qint64>;
    // Who sits in each competition, keyed by order and kind of financing: held, held beyond the
    // plan or leaving.
    std::map<Competition, std::vector<qint64>> seated;         // competition -> its enrolled
    // The declined rows of each applicant, by row ID in the placement.
    std::unordered_map<qint64, std::vector<qint64>> declinedOf; // applicant -> his declined rows
    for (const auto &[id, r] : m_placement.rows) {
        if (r.placed == Placed::Held || r.placed == Placed::HeldBeyondPlan || r.placed == Placed::Leaves)
            seated[{r.order, r.budget}].push_back(r.applicant);
        else if (r.why == MoveDeclinedReason())
            declinedOf[r.applicant].push_back(id);
    }
    std::set<qint64> rows;
    std::vector<Competition> todo;
    // The search starts from this order's declined rows, each in the competition of this order and
    // its kind.
    for (const ListRow &r : m_s.rows)
        if (const auto p = m_placement.rows.find(r.id); !r.removed && p != m_placement.rows.end() && p->second.why == MoveDeclinedReason()
            && rows.insert(r.id).second)
            todo.push_back({m_s.key.orderId, r.budget});
    std::set<Competition> seen(todo.begin(), todo.end());
    // Walks the competitions whose seated applicants have declined rows, adding those rows and
    // their competitions. For example, a row declined in A, whose seated applicant X has a
    // declined row in B, adds X's row and then B. The row and competition sets stop the walk.
    while (!todo.empty()) {
        const Competition c = todo.back();
        todo.pop_back();
        for (qint64 a : seated[c])
            for (qint64 row : declinedOf[a])
                if (rows.insert(row).second) {
                    const YearPlacement::Row &r = m_placement.rows.at(row);
                    if (seen.insert({r.order, r.budget}).second)
                        todo.push_back({r.order, r.budget});
                }
    }
    // Every row to delete, by order: this one first, then the others by number.
    std::map<qint64, QString> numbers;
    std::map<qint64, PersonName> names;
    {
        std::set<qint64> orders, applicants;
        for (qint64 row : rows) {
            orders.insert(m_placement.rows.at(row).order);
            applicants.insert(m_placement.rows.at(row).applicant);
        }
        QSqlQuery q(m_w.db());
        // Order numbers and names are read in two queries. A name not found falls back to
        // ShortName with nullptr and the applicant ID.
        if (m_w.select(q, QStringLiteral("SELECT ID, prikaz FROM PrZach WHERE ID") + InIdArray(), {IdArray(orders)}))
            while (q.next())
                numbers[q.value(0).toLongLong()] = q.value(1).toString().trimmed();
        if (m_w.select(q, QStringLiteral("SELECT ID, Fam, Name, Otch FROM Abit WHERE ID") + InIdArray(), {IdArray(applicants)}))
            while (q.next())
                names[q.value(0).toLongLong()] = {q.value(1).toString().trimmed(), q.value(2).toString().trimmed(),
                                                  q.value(3).toString().trimmed()};
    }
    // The flag comes first, so after sorting this order's rows (false) come before the others.
    // Those are then sorted by order number and name.
    std::vector<std::tuple<bool, QString, QString>> named; // (another order, number, name)
    for (qint64 row : rows) {
        const YearPlacement::Row &r = m_placement.rows.at(row);
        const auto n = names.find(r.applicant);
        named.push_back({r.order != m_s.key.orderId, numbers[r.order], ShortName(n == names.end() ? nullptr : &n->second, r.applicant)});
    }
    std::sort(named.begin(), named.end());
    QStringList lines;
    for (const auto &[other, number, name] : named)
        lines << (other ? QStringLiteral("в приказе № ") + number : QStringLiteral("в этом приказе")) + QStringLiteral(" — ") + name;
    // Picks the instruction to rebuild one list or the lists of each order involved.
    const bool others = std::any_of(named.begin(), named.end(), [](const auto &x) { return std::get<0>(x); });
    return QStringLiteral("Перевод сюда отклонен и остается в силе: ") + Counted(m_s, people)
        + QStringLiteral(". Чтобы предложить перевод снова, удалите строки с отметкой «перевод отклонен» и сформируйте ")
        + (others ? QStringLiteral("списки этих приказов заново (F6 в каждом)") : QStringLiteral("список заново (F6)"))
        + QStringLiteral(":\n")
        + LinesOrReport(lines, 8, QStringLiteral("Отклоненные переводы"),
                        QStringLiteral("Строки с отметкой «перевод отклонен», которые нужно удалить, чтобы предложить перевод снова:"));
}

QString ListCheck::cancelledLine()
{
    // Barred applicants with a row here not yet enrolled: the check never removes those rows.
    const std::vector<qint64> people = peopleOf([&](const ListRow &r) { return !r.abzach && m_s.barred.count(r.idAb); });
    if (people.empty())
        return {};
    return QStringLiteral("Зачисление по этому приказу отменено приемной комиссией и остается в силе у ") + Counted(m_s, people)
        + QStringLiteral(": проверка их строк не удаляет, а зачисление их не берет, пока строку с отметкой «")
        + TakenOffReason() + QStringLiteral("» не удалят.");
}

bool ListCheck::ask(const QString &question)
{
    // Ok is the default button; any other answer counts as no.
    return MsgQuestion(question, MsgButtons::OkCancel, MsgAnswer::Ok) == MsgAnswer::Ok;
}

// Judges by the current results, not the list's points. An exempt applicant passes, and otherwise
// every test must be passed by an exam or a certificate.
bool ListCheck::passesNow(qint64 idAb) const
{
    const auto exams = m_results.examsOf(idAb), certs = m_results.certsOf(idAb);
    return m_s.exempt(idAb)
        || std::all_of(m_tests.begin(), m_tests.end(), [&](const EntranceTest &t) { return PassedBy(exams, t) || PassedBy(certs, t); });
}

// Maps the ID of each held enrolled row that ranks beyond its kind's places to the turned-away row
// that ranks within them and would take its place.
std::map<qint64, const ListRow *> ListCheck::pairs() const
{
    std::map<qint64, const ListRow *> out;
    // The rows of each kind that want its places now: the enrolled who hold one, those it
    // takes, and those it turned away (each applicant once).
    enum Role { Sits, Takes, Turned };
    std::map<qint64, std::vector<std::pair<const ListRow *, Role>>> byKind;
    IdSet claiming;
    for (const ListRow &r : m_s.rows) {
        const auto p = m_placement.rows.find(r.id);
        // Rows with no kind, no placement row or an unknown applicant are skipped; applicants.at
        // below relies on this.
        if (r.removed || r.budget == 0 || p == m_placement.rows.end() || !m_s.applicants.count(r.idAb))
            continue;
        const Placed placed = p->second.placed;
        if (r.abzach && (placed == Placed::Held || placed == Placed::HeldBeyondPlan))
            byKind[r.budget].push_back({&r, Sits});
        else if (!r.abzach && placed == Placed::Placed)
            byKind[r.budget].push_back({&r, Takes});
        else if (!r.abzach && placed == Placed::BeyondPlan && (p->second.why.isEmpty() || p->second.why == HeldEarlierReason())
                 && passesNow(r.idAb) && claiming.insert(r.idAb).second)
            byKind[r.budget].push_back({&r, Turned});
    }
    const auto cols = m_mode == ZachMode::Exams ? TestColumns(m_w.db(), m_s) : std::vector<std::pair<qint64, bool>>{};
    for (const auto &[kind, rows] : byKind) {
        // Kinds with nobody turned away cannot produce a pair, so they are not ranked.
        if (std::none_of(rows.begin(), rows.end(), [](const auto &x) { return x.second == Turned; }))
            continue;
        // Ranked as the placement ranks, by what the results give now.
        RankInput in;
        in.tests = int(cols.size());
        for (const auto &[r, role] : rows) {
            const Applicant &a = m_s.applicants.at(r->idAb);
            const auto exams = m_results.examsOf(r->idAb), certs = m_results.certsOf(r->idAb);
            // Totals and test keys come from current results, so the ranking is the one a new
            // placement would give. A missing registration date becomes RankRow::NoRegDay.
            double total = 0;
            for (const EntranceTest &t : m_tests)
                total += ScoreTest(exams, certs, t).points();
            in.rows.push_back({r->id, r->budget, false, r->sort, total, a.srBall,
                               a.dReg.isValid() ? a.dReg.toJulianDay() : RankRow::NoRegDay, m_s.kinds.of(r->budget)});
            for (const auto &[predm, passFail] : cols) {
                const auto t = std::find_if(m_tests.begin(), m_tests.end(), [&](const EntranceTest &x) { return x.idPredm == predm; });
                const QVariant zp = t == m_tests.end() ? QVariant() : ScoreTest(exams, certs, *t).zp();
                in.testKeys.push_back(TestRankKey(passFail, !zp.isNull(), zp.toLongLong()));
            }
        }
        // Those turned away within the places ranked so take them from the enrolled beyond
        // them, the best with the best.
        const qint64 places = std::max<qint64>(0, m_s.plan.of(kind));
        std::vector<const ListRow *> claim, lose;
        qint64 k = 0;
        // k is the rank position. For example, with 2 places and a ranking of held, turned, held,
        // the turned one claims at k=1 and the third loses at k=2, making one pair. Rows held
        // beyond the plan never lose.
        for (int i : Rank(in, m_mode, ListOrder::Enrolment)) {
            const auto &[r, role] = rows[size_t(i)];
            if (k < places && role == Turned)
                claim.push_back(r);
            else if (k >= places && role == Sits && m_placement.rows.at(r->id).placed == Placed::Held)
                lose.push_back(r);
            ++k;
        }
        // Pairs the best claimer with the best loser in rank order; extra claimers or losers stay
        // unpaired.
        for (size_t n = 0; n < claim.size() && n < lose.size(); ++n)
            out[lose[n]->id] = claim[n];
    }
    return out;
}

QString ListCheck::heldLine()
{
    const std::map<qint64, const ListRow *> paired = pairs();
    std::vector<qint64> people;
    std::map<qint64, QString> notes;
    // The first note adds the applicant to people; a reason already present is not repeated, and
    // distinct reasons are joined with "; ".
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
        // Exempt applicants and average-score mode skip the test reasons.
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
        // pairs() names the turned-away applicant who outranks this enrolled row.
        if (const auto f = paired.find(r.id); f != paired.end())
            note(r.idAb, QStringLiteral("по рейтингу ниже абитуриента, не получившего места: ")
                             + Named(m_s.applicants, {f->second->idAb}));
        if (const auto p = m_placement.rows.find(r.id); p != m_placement.rows.end() && p->second.placed == Placed::HeldBeyondPlan)
            note(r.idAb, QStringLiteral("сверх контрольных цифр"));
    }
    if (people.empty())
        return {};
    return QStringLiteral("Зачисление остается в силе, пока его не отменят, у ") + Counted(m_s, people, notes)
        + QLatin1Char('.');
}

QString ListCheck::freeLine()
{
    // free counts, per kind, the rows not yet enrolled that the placement places; those are the
    // seats the enrolment fills.
    std::map<qint64, int> free;
    std::vector<qint64> fromOthers, within;
    // True when any of the applicant's leaving rows is in this order, meaning he moves between
    // kinds within it.
    std::unordered_map<qint64, bool> leavesHere; // applicant -> whether the enrolment he leaves is in this order
    for (const auto &[id, r] : m_placement.rows)
        if (r.placed == Placed::Leaves) {
            bool &here = leavesHere[r.applicant];
            here = here || r.order == m_s.key.orderId;
        }
    for (const ListRow &r : m_s.rows) {
        if (r.removed || r.abzach)
            continue;
        const auto p = m_placement.rows.find(r.id);
        if (p == m_placement.rows.end() || p->second.placed != Placed::Placed)
            continue;
        ++free[r.budget];
        if (const auto l = leavesHere.find(r.idAb); l != leavesHere.end())
            (l->second ? within : fromOthers).push_back(r.idAb);
    }
    const bool enrolledBefore = std::any_of(m_s.rows.begin(), m_s.rows.end(), [](const ListRow &r) { return !r.removed && r.abzach; });
    // The line appears only if seats are taken and there is something to explain: earlier
    // enrolments, applicants moving here, or places freed by those who moved away.
    if (free.empty() || (!enrolledBefore && fromOthers.empty() && within.empty() && m_movedAway.empty()))
        return {};
    QStringList kinds;
    for (const auto &[kind, n] : free)
        kinds << QLatin1Char('"') + m_s.budgetNames[kind] + QStringLiteral("\" — ") + QString::number(n);
    QString text = QStringLiteral("Свободные места, которые займет зачисление: ") + kinds.join(QStringLiteral(", "))
        + QLatin1Char('.');
    if (!m_movedAway.empty())
        text += QStringLiteral(" Места освободили зачисленные по более высокому приоритету в других приказах: ")
            + Counted(m_s, m_movedAway) + QLatin1Char('.');
    if (!fromOthers.empty())
        text += QStringLiteral(" Из них оставлены за переходящими сюда по более высокому приоритету из других приказов: ")
            + Counted(m_s, fromOthers) + QLatin1Char('.');
    if (!within.empty())
        text += QStringLiteral(" Из них оставлены за переходящими на другой вид финансирования этого приказа: ")
            + Counted(m_s, within) + QLatin1Char('.');
    return text;
}

// The applicants turned away from a competition of this order they prefer whose places are
// held by earlier enrolments, though they rank above an enrolled one: the office decides.
QString ListCheck::claimsLine()
{
    std::vector<qint64> people;
    std::map<qint64, QString> notes;
    // pairs() is computed again here, the same way as in heldLine. Each turned-away applicant is
    // named once, with the applicant whose seat he would take.
    for (const auto &[held, without] : pairs())
        if (!notes.count(without->idAb)) {
            people.push_back(without->idAb);
            const auto r = std::find_if(m_s.rows.begin(), m_s.rows.end(), [&](const ListRow &x) { return x.id == held; });
            notes[without->idAb] = QStringLiteral("место занимает ") + Named(m_s.applicants, {r->idAb});
        }
    if (people.empty())
        return {};
    return QStringLiteral("Выше зачисленных по рейтингу, но без места в конкурсе, который они предпочитают: ")
        + Counted(m_s, people, notes)
        + QStringLiteral(". Зачисление остается в силе, пока приемная комиссия не отменит его (удалив строку зачисленного).");
}

CheckEnd ListCheck::stopEmpty()
{
    // The enrolment, too, has nobody to enrol: it says so rather than report every check passed.
    MsgWarning(m_silent ? EmptyListEnrolWarning : EmptyListWarning);
    return CheckEnd::Stopped;
}

// Uses the points the list holds, judging each applicant once on his first unremoved, not-enrolled
// row. The note names the test Verdict points to as lacking a result.
std::vector<qint64> ListCheck::noResults(std::map<qint64, QString> *notes)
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

std::vector<qint64> ListCheck::changedResults(const std::map<qint64, QString> &skip, std::map<qint64, QString> *notes)
{
    std::vector<qint64> out;
    std::map<qint64, QString> found;
    for (const ListRow &r : m_s.rows) {
        // Applicants enrolled elsewhere, those already noted as missing a result, and those
        // already found are skipped.
        if (r.removed || r.abzach || m_s.enrolledElsewhere.count(r.idAb) || skip.count(r.idAb) || found.count(r.idAb))
            continue;
        const auto held = m_s.points.find(r.id);
        const auto exams = m_results.examsOf(r.idAb), certs = m_results.certsOf(r.idAb);
        double total = 0;
        bool everyTest = true;
        QString note;
        // The first test whose stored value differs from the current one gives the note. A test
        // with no stored row is not compared, but it stops the total comparison below.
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
            // A stored row without a value compares as null, the same as a current missing result.
            const QVariant was = b->hasZp ? QVariant(b->zp) : QVariant();
            if (note.isEmpty() && was != now.zp())
                note = QLatin1Char('"') + t.predmName.trimmed() + QStringLiteral("\": в списке ") + PointsText(t, was)
                    + QStringLiteral(", сейчас ") + PointsText(t, now.zp());
        }
        // The totals are compared only when every test had a stored row and none differed. They
        // are printed with 15 significant digits so small differences show.
        if (note.isEmpty() && everyTest && std::abs(total - r.itogo) > 1e-6)
            note = QStringLiteral("сумма баллов: в списке ") + QString::number(r.itogo, 'g', 15) + QStringLiteral(", сейчас ")
                + QString::number(total, 'g', 15);
        if (!note.isEmpty()) {
            found.emplace(r.idAb, note);
            out.push_back(r.idAb);
        }
    }
    // Notes go only into *notes; skip is left as it was, so a caller can pass the same map for
    // both.
    notes->insert(found.begin(), found.end());
    return out;
}

bool ListCheck::rebuildAsked()
{
    std::map<qint64, QString> missingTest, changedNote;
    // Missing results are found first, so those applicants are not reported again as changed.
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
    // Asks only when something is out of date; with nothing to say it returns false without a
    // question.
    return !why.isEmpty() && ask(why.join(QLatin1Char(' ')) + QStringLiteral(" Сформировать список заново?"));
}

// Distinct applicants of unremoved rows matching the predicate, in the order first met.
template <typename Fails>
std::vector<qint64> ListCheck::peopleOf(Fails fails)
{
    std::vector<qint64> out;
    IdSet seen;
    for (const ListRow &r : m_s.rows)
        if (!r.removed && fails(r) && seen.insert(r.idAb).second)
            out.push_back(r.idAb);
    return out;
}

// Enrolled rows are never included, so removing a person's candidates leaves his enrolment in
// place.
std::vector<ListRow *> ListCheck::rowsOf(const std::vector<qint64> &applicants)
{
    const IdSet set(applicants.begin(), applicants.end());
    std::vector<ListRow *> out;
    for (ListRow &r : m_s.rows)
        if (!r.removed && !r.abzach && set.count(r.idAb))
            out.push_back(&r);
    return out;
}

bool ListCheck::remove(const std::vector<ListRow *> &rows, bool clearMarks)
{
    std::vector<qint64> ids;
    IdSet applicants;
    for (ListRow *r : rows) {
        // Rows are marked removed in memory first, so every later loop in the check passes over
        // them.
        r->removed = true;
        ids.push_back(r->id);
        applicants.insert(r->idAb);
    }
    // An applicant keeps his mark while any enrolled row of his remains here or he is enrolled
    // elsewhere. m_marksCleared records whether a mark was actually cleared, or the applicant was
    // unknown.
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
    // List rows are deleted after their points.
    m_w.exec(QStringLiteral("DELETE FROM SpZach WHERE ID") + InIdArray(), {IdArray(ids)});
    // Reports the Work's state after all the statements.
    return m_w.ok();
}

// The comma expression calls WatchYearPlacement for the year and mode, discards its result and
// sets watched to true. The work and check then run on the transaction's connection.
CheckedList::CheckedList(QSqlDatabase db, const OrderKey &key, ZachMode mode, bool silent, bool askRebuild)
    : watched((WatchYearPlacement(db, key.year, mode), true))
    , tx(db)
    , w(db)
    , check(w, s, mode, silent, askRebuild)
{
    // A failed begin is recorded in Work. The list load and check then see the failure, and the
    // rollback below runs.
    if (!tx.isActive())
        w.fail(tx.error());
    {
        const WorkProgress progress(ReadingListText);
        LoadList(w, key, PartsFor(mode, Checks), &s);
    }
    // The check runs only on a loaded list; a failure anywhere rolls back every removal.
    if (w.ok())
        end = check.run(&report);
    if (!w.ok())
        tx.rollback();
}

Stale OfferStaleLists(QSqlDatabase db, const OrderKey &key, ZachMode mode, const std::function<void()> &reload)
{
    // No list is offered when the stale lists were not read or none are stale, and the caller then
    // may ask about a rebuild itself.
    const StaleLists stale = ReadStaleLists(db, key.orderId, mode);
    if (!stale.ok || stale.lists.empty())
        return Stale::None;
    if (MsgQuestion(StaleQuestion(stale), MsgButtons::OkCancel, MsgAnswer::Ok) != MsgAnswer::Ok)
        return Stale::Kept;
    bool mine = false;
    for (const StaleList &l : stale.lists) {
        // Each stale list is built anew. mine records whether this order's own list was among
        // them, so the window is reloaded only then.
        ZachListFill(db, l.order, mode, false);
        mine = mine || l.order == key.orderId;
    }
    // After the builds, the handle's parent and the list year are set back to this order and year.
    Hand().ParentId = key.orderId;
    ListGlobals().AdmYear = key.year;
    if (mine && reload)
        reload();
    return Stale::Built;
}

} // namespace listwork

using namespace listwork;

CheckResult ZachListCheck(QSqlDatabase db, qint64 orderId, ZachMode mode, bool silent, const std::function<void()> &reload)
{
    CheckResult result;
    Hand().ParentId = orderId;
    OrderKey key;
    // If the order cannot be loaded, the default result is returned with nothing checked.
    if (!LoadKey(orderId, db, &key))
        return result;
    const Stale stale = OfferStaleLists(db, key, mode, reload);
    // Taken after any stale lists are rebuilt, so those builds lie before the stamp.
    const DbChangeStamp before = DbChanges(db);
    // The check may ask about a rebuild only when no stale lists were offered.
    CheckedList c(db, key, mode, silent, stale == Stale::None);
    if (!c.w.ok()) {
        c.w.report();
        return result;
    }
    // A refused silent check rolls back, so none of its removals stay.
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
    // The window reloads and the clerk is told to check again only when the build actually
    // produced a list; its left-out note is appended.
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

// Reasons per row of the order from its placement. Held, held-beyond-plan and beyond-plan rows are
// left out even with a reason; ok may be null.
std::unordered_map<qint64, QString> ZachListRefusals(QSqlDatabase db, qint64 orderId, ZachMode mode, bool *ok)
{
    std::unordered_map<qint64, QString> reasons;
    const YearPlacement placement = ReadOrderPlacement(db, orderId, mode);
    if (ok)
        *ok = placement.ok;
    for (const auto &[id, r] : placement.rowsOf(orderId))
        if (!r->why.isEmpty() && r->placed != Placed::Held && r->placed != Placed::HeldBeyondPlan
            && r->placed != Placed::BeyondPlan)
            reasons.emplace(id, r->why);
    return reasons;
}
