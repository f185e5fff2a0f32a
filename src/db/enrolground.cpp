#include "db/enrolground.h"

#include "db/applicantname.h"
#include "db/database.h"
#include "db/dbaccess.h"
#include "db/dbwrites.h"
#include "db/enrolloss.h"
#include "db/sqlrows.h"
#include "platform/messages.h"
#include "platform/progress.h"
#include "platform/textreport.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <tuple>

namespace {

// The enrolled rows with what names them, the applicant and order left joined: a row whose
// applicant or order went is still named.
const QString EnrolledRows = QStringLiteral(
    "SELECT sz.ID, sz.idPrz, sz.idAb, IFNULL(sz.idBudget,0), pz.prikaz, s.Naim, f.Naim, p.Naim, "
    "a.Fam, a.Name, a.Otch, a.RegN FROM SpZach sz LEFT JOIN PrZach pz ON pz.ID = sz.idPrz "
    "LEFT JOIN Abit a ON a.ID = sz.idAb LEFT JOIN Spec s ON s.ID = pz.idSpec LEFT JOIN FO f ON f.ID = pz.idFO "
    "LEFT JOIN Profile p ON p.ID = pz.idProf WHERE sz.Abzach<>0 AND ");

// "приказ № 2 (Информатика, профиль, Очная)" from the order's number, direction, profile and form.
QString orderName(const QString &number, const QString &spec, const QString &profile, const QString &form)
{
    QStringList what;
    for (const QString &t : {spec, profile, form})
        if (const QString trimmed = t.trimmed(); !trimmed.isEmpty())
            what << trimmed;
    return QStringLiteral("приказ № ") + number.trimmed()
           + (what.isEmpty() ? QString() : QStringLiteral(" (") + what.join(QStringLiteral(", ")) + QLatin1Char(')'));
}

// A row of EnrolledRows named.
StandingEnrolment named(const QSqlQuery &q)
{
    const auto text = [&q](int c) { return q.value(c).toString(); };
    StandingEnrolment e;
    e.row = q.value(0).toLongLong();
    e.order = q.value(1).toLongLong();
    e.idAb = q.value(2).toLongLong();
    e.budget = q.value(3).toLongLong();
    e.orderName = orderName(text(4), text(5), text(7), text(6));
    e.applicant = ApplicantRowName(text(8), text(9), text(10), text(11));
    return e;
}

bool select(QSqlQuery &q, const QString &sql, const QVariantList &params)
{
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return false;
    for (const QVariant &p : params)
        q.addBindValue(p);
    return q.exec();
}

// The enrolled rows the writes could have taken ground from, found through indexes from what
// the writes name: none at all for a command that touched nobody enrolled.
struct Candidates
{
    QSet<qint64> rows;
    QSet<qint64> applicants; // whose the rows are
    QSet<qint64> holders;    // applicants holding an original of a kind no longer an education document
};

// findHolders: the holders of the kinds taken from the education documents are found here.
Candidates candidates(QSqlDatabase db, const DbWrites &w, bool findHolders, bool *ok)
{
    Candidates out;
    QSqlQuery q(db);
    auto add = [&](const QString &sql, const QVariantList &params, bool holders = false) {
        if (!select(q, sql, params)) {
            *ok = false;
            return;
        }
        while (q.next()) {
            ProgressStep();
            out.rows.insert(q.value(0).toLongLong());
            out.applicants.insert(q.value(1).toLongLong());
            if (holders)
                out.holders.insert(q.value(1).toLongLong());
        }
    };
    // A kind renamed out of the education documents, or deleted: the enrolled who hold an
    // original of it, found from its documents (CROSS JOIN keeps them first).
    if (findHolders && !w.lostKinds.isEmpty())
        add(QStringLiteral("SELECT sz.ID, sz.idAb FROM SdDoc d CROSS JOIN SpZach sz WHERE d.idDoc") + InIdArray()
                + QStringLiteral(" AND ") + HeldOriginal(QStringLiteral("d")) + QStringLiteral(" AND sz.idAb = d.idAb AND sz.Abzach<>0"),
            {IdArray(w.lostKinds)}, true);
    if (!w.enrolledRows.isEmpty())
        add(QStringLiteral("SELECT ID, idAb FROM SpZach WHERE Abzach<>0 AND ID") + InIdArray(), {IdArray(w.enrolledRows)});
    if (!w.applicants.isEmpty())
        add(QStringLiteral("SELECT ID, idAb FROM SpZach WHERE Abzach<>0 AND idAb") + InIdArray(), {IdArray(w.applicants)});
    if (!w.orders.isEmpty())
        add(QStringLiteral("SELECT ID, idAb FROM SpZach WHERE Abzach<>0 AND idPrz") + InIdArray(), {IdArray(w.orders)});
    return out;
}

// Ascending: the rows of a file read in its own order, page after page.
QString SortedIdArray(const QSet<qint64> &ids)
{
    std::vector<qint64> sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    return IdArray(sorted);
}

qint64 countOf(QSqlDatabase db, const QString &sql, const QVariantList &params, bool *ok)
{
    QSqlQuery q(db);
    if (!select(q, sql, params) || !q.next()) {
        *ok = false;
        return 0;
    }
    return q.value(0).toLongLong();
}

// Whether the kinds taken from the education documents have more documents than there are
// enrolled rows: their holders are then found going through the enrolled (each index read alone).
bool manyHeld(QSqlDatabase db, const QSet<qint64> &kinds, bool *ok)
{
    if (kinds.isEmpty())
        return false;
    return countOf(db, QStringLiteral("SELECT COUNT(*) FROM SdDoc WHERE idDoc") + InIdArray(), {IdArray(kinds)}, ok)
           > countOf(db, QStringLiteral("SELECT COUNT(*) FROM SpZach WHERE Abzach<>0"), {}, ok);
}

// So many enrolled rows or more to read may take the clerk's second: a progress is shown.
constexpr qsizetype ManyRows = 2000;
const QString GuardReading = QStringLiteral("Идет проверка, на чем держатся зачисления...");

QSet<qint64> &agreed()
{
    static QSet<qint64> rows;
    return rows;
}

// The applicants' marks follow their enrolled rows.
bool syncMarks(QSqlDatabase db, const QSet<qint64> &applicants, DbError *error)
{
    if (applicants.isEmpty())
        return true;
    const QString enrolled = QStringLiteral("(CASE WHEN EXISTS (SELECT 1 FROM SpZach z WHERE z.idAb = Abit.ID AND z.Abzach<>0) "
                                            "THEN 1 ELSE 0 END)");
    return Exec(db, QStringLiteral("UPDATE Abit SET Zach = ") + enrolled + QStringLiteral(" WHERE ID") + InIdArray()
                        + QStringLiteral(" AND Zach IS NOT ") + enrolled,
                {IdArray(applicants)}, error);
}

DbError declined() { return {DbDeclinedError, QStringLiteral("отменено: зачисление потеряло бы основание")}; }

} // namespace

QList<qint64> EducationDocumentKinds(QSqlDatabase db, bool *ok)
{
    QList<qint64> kinds;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const bool read = q.exec(QStringLiteral("SELECT ID, Naim FROM Doc"));
    while (read && q.next())
        if (IsEducationDocumentName(q.value(1).toString()))
            kinds << q.value(0).toLongLong();
    if (ok)
        *ok = read;
    return kinds;
}

bool IsEducationDocumentName(const QString &name)
{
    const QString lower = name.toLower();
    return lower.contains(QStringLiteral("аттестат")) || lower.contains(QStringLiteral("диплом"));
}

QString HeldOriginal(const QString &alias)
{
    // A document handed back to the applicant is no longer the office's to enrol on.
    return QStringLiteral("IFNULL(%1.Copy,0)=0 AND IFNULL(%1.Vidan,0)=0").arg(alias);
}

QString ApplicationOfRow(const QString &alias)
{
    // Every application of a campaign may share its qualification or form: without the
    // file's statistics the planner would take such an index as readily as the applicant's.
    return QStringLiteral("%1.idAb = sz.idAb AND +%1.idSpec = pz.idSpec AND +%1.idStep = pz.idStep AND +%1.idFO = pz.idFO "
                          "AND IFNULL(%1.idProf,0) = IFNULL(pz.idProf,0) AND IFNULL(%1.idBudget,0) = IFNULL(sz.idBudget,0)")
        .arg(alias);
}

std::vector<StandingEnrolment> ReadEnrolments(QSqlDatabase db, const QString &where, const QVariantList &params, bool *ok)
{
    std::vector<StandingEnrolment> out;
    QSqlQuery q(db);
    const bool read = select(q, EnrolledRows + QStringLiteral("a.ID IS NOT NULL AND ") + where
                                    + QStringLiteral(" ORDER BY pz.prikaz, a.Fam, a.Name, sz.ID"),
                             params);
    while (read && q.next())
        out.push_back(named(q));
    if (ok)
        *ok = read;
    return out;
}

QString EnrolmentLines(const std::vector<StandingEnrolment> &enrolments, qsizetype named, const QString &heading, bool withLost)
{
    QStringList lines;
    lines.reserve(qsizetype(enrolments.size()));
    for (const StandingEnrolment &e : enrolments) {
        const bool lost = withLost && !e.lost.isEmpty();
        QString line;
        line.reserve(e.applicant.size() + 3 + e.orderName.size() + (lost ? 2 + e.lost.size() : 0));
        line += e.applicant;
        line += QStringView(u" — ");
        line += e.orderName;
        if (lost) {
            line += QStringView(u": ");
            line += e.lost;
        }
        lines << line;
    }
    return LinesOrReport(lines, named, QStringLiteral("Зачисления"), heading);
}

bool CancelEnrolments(QSqlDatabase db, const std::vector<StandingEnrolment> &enrolments, DbError *error)
{
    if (enrolments.empty())
        return true;
    QList<qint64> rows;
    QSet<qint64> applicants;
    for (const StandingEnrolment &e : enrolments) {
        rows << e.row;
        applicants.insert(e.idAb);
    }
    return NoteEnrolmentsCancelled(db, rows, false, error)
           && Exec(db, QStringLiteral("DELETE FROM SPZACHBALLS WHERE IdSpZach") + InIdArray(), {IdArray(rows)}, error)
           && Exec(db, QStringLiteral("DELETE FROM SpZach WHERE ID") + InIdArray(), {IdArray(rows)}, error)
           && syncMarks(db, applicants, error);
}

AgreedEnrolmentLosses::AgreedEnrolmentLosses(const std::vector<StandingEnrolment> &enrolments)
{
    for (const StandingEnrolment &e : enrolments)
        if (!agreed().contains(e.row)) {
            agreed().insert(e.row);
            m_rows << e.row;
        }
}

AgreedEnrolmentLosses::~AgreedEnrolmentLosses()
{
    for (qint64 row : std::as_const(m_rows))
        agreed().remove(row);
}

std::vector<StandingEnrolment> EnrolmentsLosingGround(QSqlDatabase db, const DbWrites &writes, bool *ok)
{
    bool read = true;
    std::vector<StandingEnrolment> out;
    // Each row's place among the others: its order's number, the applicant's surname and name,
    // as the texts' indexes in `texts`, then the row. Tens of thousands of rows are put in order
    // by numbers; only the few distinct texts are compared.
    struct Key
    {
        int order, surname, name;
        qint64 row;
        size_t at; // in out
    };
    std::vector<Key> keys;
    QHash<QString, int> texts;
    const auto textIndex = [&texts](const QString &t) {
        auto it = texts.find(t);
        if (it == texts.end())
            it = texts.insert(t, int(texts.size()));
        return *it;
    };
    // Reading many enrolled rows may take a second: the clerk sees the work go on.
    std::optional<WorkProgress> progress;
    if (!writes.lostKinds.isEmpty() || writes.enrolledRows.size() + writes.applicants.size() >= ManyRows)
        progress.emplace(GuardReading);
    // A kind most of a year holds: every enrolled row is read once, in its applicant's order,
    // with whether he holds one; else the rows are found first.
    const bool wide = manyHeld(db, writes.lostKinds, &read);
    const Candidates c = candidates(db, writes, !wide, &read);
    if (read && (wide || !c.rows.isEmpty())) {
        if (!progress && c.rows.size() >= ManyRows)
            progress.emplace(GuardReading);
        const QList<qint64> kinds = EducationDocumentKinds(db, &read);
        // Only what the writes can have taken is looked up; the document's kind is compared as
        // a value, as its index would walk every document of it. The orders are few: each is
        // named once, not joined to every row.
        const bool applications = !writes.applications.empty() || !writes.orders.isEmpty() || !writes.enrolledRows.isEmpty();
        const bool originals = !writes.originals.isEmpty() || !writes.lostKinds.isEmpty() || !writes.enrolledRows.isEmpty();
        // The applicant's held originals walked once: 1 when one is of an education kind, 2 when
        // one is of a kind the command took from them.
        const QString held = QStringLiteral("(SELECT IFNULL(MAX(+d.idDoc") + InIdArray() + QStringLiteral("),0)")
                             + (wide ? QStringLiteral(" + 2*IFNULL(MAX(+d.idDoc") + InIdArray() + QStringLiteral("),0)") : QString())
                             + QStringLiteral(" FROM SdDoc d WHERE d.idAb = sz.idAb AND ") + HeldOriginal(QStringLiteral("d"))
                             + QLatin1Char(')');
        const QString sql
            = QStringLiteral("SELECT sz.ID, sz.idPrz, sz.idAb, IFNULL(sz.idBudget,0), a.Fam, a.Name, a.Otch, a.RegN, a.ID IS NOT NULL, ")
              + (applications ? QStringLiteral("EXISTS (SELECT 1 FROM PriorSpec ps WHERE ") + ApplicationOfRow(QStringLiteral("ps"))
                                    + QLatin1Char(')')
                              : QStringLiteral("1"))
              + QStringLiteral(", ") + (originals ? held : QStringLiteral("1"))
              // An enrolment the command writes where the office's cancellation stands is refused.
              + (writes.enrolledRows.isEmpty()
                     ? QStringLiteral(", 0")
                     : QStringLiteral(", ") + CancellationStands(QStringLiteral("sz.idAb"), QStringLiteral("sz.idPrz")))
              + QStringLiteral(" FROM ") + (wide ? QString() : QStringLiteral("json_each(?) j CROSS JOIN "))
              + QStringLiteral("SpZach sz LEFT JOIN Abit a ON a.ID = sz.idAb ")
              + (applications ? QStringLiteral("LEFT JOIN PrZach pz ON pz.ID = sz.idPrz ") : QString())
              + QStringLiteral("WHERE sz.Abzach<>0")
              + (wide ? QString() : QStringLiteral(" AND sz.idAb = j.value AND +sz.ID") + InIdArray());
        // Read applicant after applicant, in the order of the file, which reads each page once;
        // put in order here, among those lost alone: a sort of every row read costs more. The
        // row is tested as a value: its key among so many would be looked up for each one.
        QVariantList params;
        if (originals)
            params << IdArray(kinds);
        if (wide)
            params << IdArray(writes.lostKinds);
        else
            params << SortedIdArray(c.applicants) << IdArray(c.rows);
        SqlRows q(db, sql, params);
        read = read && q.ok();
        const QSet<qint64> educationKinds(kinds.begin(), kinds.end());
        struct Order
        {
            QString number, name;
            qint64 spec = 0, step = 0, fo = 0, prof = 0;
        };
        QHash<qint64, Order> orders;
        QSqlQuery orderQuery(db);
        const auto orderOf = [&](qint64 id) -> const Order & {
            auto it = orders.find(id);
            if (it != orders.end())
                return *it;
            Order o;
            read = read
                   && select(orderQuery,
                             QStringLiteral("SELECT pz.prikaz, s.Naim, p.Naim, f.Naim, pz.idSpec, pz.idStep, pz.idFO, "
                                            "IFNULL(pz.idProf,0) FROM PrZach pz LEFT JOIN Spec s ON s.ID = pz.idSpec "
                                            "LEFT JOIN FO f ON f.ID = pz.idFO LEFT JOIN Profile p ON p.ID = pz.idProf WHERE pz.ID = ?"),
                             {id});
            if (read && orderQuery.next()) {
                o.number = orderQuery.value(0).toString();
                o.name = orderName(o.number, orderQuery.value(1).toString(), orderQuery.value(2).toString(),
                                   orderQuery.value(3).toString());
                o.spec = orderQuery.value(4).toLongLong();
                o.step = orderQuery.value(5).toLongLong();
                o.fo = orderQuery.value(6).toLongLong();
                o.prof = orderQuery.value(7).toLongLong();
            } else {
                o.name = orderName(QString(), QString(), QString(), QString()); // the order went
            }
            return *orders.insert(id, o);
        };
        const auto budgetName = [&](qint64 id) {
            QSqlQuery b(db);
            return select(b, QStringLiteral("SELECT Naim FROM Budget WHERE ID = ?"), {id}) && b.next() ? b.value(0).toString()
                                                                                                   : QString();
        };
        while (read && q.next()) {
            ProgressStep();
            const qint64 row = q.integer(0);
            const int docs = int(q.integer(10));
            if (wide && (docs & 2) == 0 && !c.rows.contains(row))
                continue; // neither holds the kind taken nor was written
            const bool applicant = q.integer(8) != 0, application = q.integer(9) != 0, original = (docs & 1) != 0;
            const bool own = writes.enrolledRows.contains(row);
            const bool barred = own && q.integer(11) != 0;
            if (applicant && application && original && !barred)
                continue;
            StandingEnrolment e;
            e.row = row;
            e.order = q.integer(1);
            e.idAb = q.integer(2);
            e.budget = q.integer(3);
            const Order &order = orderOf(e.order);
            e.orderName = order.name;
            const QString surname = q.text(4), name = q.text(5);
            e.applicant = ApplicantRowName(surname, name, q.text(6), q.text(7));
            // Only what this command took away: an enrolment that stood on nothing before it
            // (an older file's) is no loss of its making, unless the command enrolled it.
            bool applicationTaken = writes.orders.contains(e.order);
            for (const DbWrites::Application &a : writes.applications)
                applicationTaken = applicationTaken
                                   || (a.idAb == e.idAb && a.spec == order.spec && a.step == order.step && a.fo == order.fo
                                       && a.prof == order.prof && a.budget == e.budget);
            bool originalTaken = wide ? (docs & 2) != 0 : c.holders.contains(e.idAb);
            for (const auto &[ab, kind] : writes.originals)
                originalTaken = originalTaken || (ab == e.idAb && educationKinds.contains(kind));
            if (barred) {
                e.lost = QStringLiteral("зачисление по этому приказу отменено приемной комиссией");
            } else if (!applicant && (own || writes.goneApplicants.contains(e.idAb))) {
                e.applicant = writes.goneNames.value(e.idAb, QStringLiteral("абитуриент (код %1)").arg(e.idAb));
                e.lost = QStringLiteral("абитуриент удален");
            } else if (applicant && !application && (own || applicationTaken)) {
                const QString kind = budgetName(e.budget).trimmed();
                e.lost = QStringLiteral("нет заявления на это направление, профиль и форму обучения с видом финансирования «")
                         + (kind.isEmpty() ? QStringLiteral("не указан") : kind) + QStringLiteral("»");
            } else if (applicant && !original && (own || originalTaken)) {
                e.lost = QStringLiteral("оригинал документа об образовании не сдан или выдан абитуриенту");
            } else {
                continue;
            }
            keys.push_back({textIndex(order.number), textIndex(surname), textIndex(name), e.row, out.size()});
            out.push_back(std::move(e));
        }
        read = read && q.ok();
    }
    // By order, then by name, as the other questions list them.
    std::vector<std::pair<QString, int>> distinct;
    distinct.reserve(size_t(texts.size()));
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        distinct.push_back({it.key(), it.value()});
    std::sort(distinct.begin(), distinct.end());
    std::vector<int> rank(distinct.size());
    for (size_t i = 0; i < distinct.size(); ++i)
        rank[size_t(distinct[i].second)] = int(i);
    std::vector<std::tuple<int, int, int, qint64, size_t>> order;
    order.reserve(keys.size());
    for (const Key &k : keys)
        order.push_back({rank[size_t(k.order)], rank[size_t(k.surname)], rank[size_t(k.name)], k.row, k.at});
    std::sort(order.begin(), order.end());
    std::vector<StandingEnrolment> sorted;
    sorted.reserve(out.size());
    for (const auto &o : order)
        sorted.push_back(std::move(out[std::get<4>(o)]));
    if (ok)
        *ok = read;
    return sorted;
}

namespace {

// The enrolments as the guard's messages list them: how many people, a few by name, the rest
// in a report; what they lost said once when it is the same for all.
QString guardLines(const std::vector<StandingEnrolment> &enrolments, const QString &head)
{
    constexpr qsizetype Named = 6;
    QSet<qint64> people;
    for (const StandingEnrolment &e : enrolments)
        people.insert(e.idAb);
    const QString &lost = enrolments.front().lost;
    const bool oneLoss = !lost.isEmpty() && std::all_of(enrolments.begin(), enrolments.end(),
                                                        [&](const StandingEnrolment &e) { return e.lost == lost; });
    QString heading = head + QLatin1Char(' ') + QString::number(people.size()) + QStringLiteral(" человек(a).");
    if (oneLoss)
        heading += (people.size() == 1 ? QStringLiteral("\nПосле изменения: ") : QStringLiteral("\nПосле изменения у всех: ")) + lost
                   + QLatin1Char('.');
    return heading + QLatin1Char('\n') + EnrolmentLines(enrolments, Named, heading, !oneLoss);
}

} // namespace

bool GuardEnrolmentGround(QSqlDatabase db, const DbWrites &writes, DbError *error)
{
    bool read = false;
    const std::vector<StandingEnrolment> lost = EnrolmentsLosingGround(db, writes, &read);
    if (!read) {
        if (error)
            *error = {-1, QStringLiteral("не удалось проверить, на чем держатся зачисления")};
        return false;
    }
    std::vector<StandingEnrolment> own, asked;
    for (const StandingEnrolment &e : lost) {
        if (writes.enrolledRows.contains(e.row))
            own.push_back(e);
        else if (!agreed().contains(e.row))
            asked.push_back(e);
    }
    // Cancelling what the command is itself enrolling would undo the command: it is refused.
    if (!own.empty()) {
        MsgWarning(guardLines(own, QStringLiteral("Невозможно сохранить: не имело бы основания зачисление"))
                   + QStringLiteral("\nЗачислить можно только по заявлению абитуриента на направление, профиль, форму "
                                    "обучения и вид финансирования приказа и при сданном оригинале документа об образовании; "
                                    "того, чье зачисление по приказу отменено приемной комиссией, — только после удаления "
                                    "строки с этой отметкой."));
        if (error)
            *error = declined();
        return false;
    }
    if (!asked.empty()
        && MsgQuestion(guardLines(asked, QStringLiteral("На изменяемом или удаляемом держится зачисление"))
                           + QStringLiteral("\n\nОтменить зачисление (строка будет удалена из списка приказа) и сохранить "
                                            "изменения? При ответе «Нет» ничего не изменится."),
                       MsgButtons::YesNo, MsgAnswer::No, MsgIcon::Warning)
               != MsgAnswer::Yes) {
        if (error)
            *error = declined();
        return false;
    }
    std::optional<WorkProgress> progress;
    if (qsizetype(lost.size()) >= ManyRows)
        progress.emplace(QStringLiteral("Идет отмена зачислений..."));
    if (!CancelEnrolments(db, lost, error))
        return false;
    QSet<qint64> marks = writes.marks;
    for (const StandingEnrolment &e : lost)
        marks.remove(e.idAb); // brought in line by the cancellation
    return syncMarks(db, marks, error);
}
