#include "lists/rowdelete.h"

#include "db/database.h"
#include "db/dbaccess.h"
#include "db/sqltypes.h"
#include "declension/padeg.h"
#include "declension/padegsave.h"
#include "enrolment/enrolstands.h"
#include "platform/messages.h"
#include "platform/status.h"
#include "base/sprkinds.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace {

struct Statement
{
    QString table;
    QString field;
};

QList<Statement> refs(std::initializer_list<Statement> list) { return QList<Statement>(list); }

QString deleteSql(const Statement &s)
{
    return QStringLiteral("DELETE FROM %1 WHERE %2").arg(QuoteIdent(s.table), QuoteIdent(s.field)) + InIdArray();
}

QString failureText(const DbError &e) { return DbUnexpectedError(Db(), e); }

// The table of the rows a list shows, with its key: the applicants window's main list
// holds applicants, its detail list the rows of the chosen tab.
Statement rowTable(int winKind, int detailKind)
{
    if (detailKind != 0)
        return {SprTable(detailKind), SprIdField(detailKind)};
    if (winKind == KindAbitList)
        return {QStringLiteral("Abit"), QStringLiteral("ID")};
    return {SprTable(winKind), SprIdField(winKind)};
}

// The statements that delete a kind's rows with what belongs to them, in their order.
struct DeletePlan
{
    QString extraSql;
    QList<Statement> before; // dependent rows, deleted first
    Statement own;
    QList<Statement> after;  // rows that hang on the deleted row by its ID
    bool syncMarks = false;
};

DeletePlan deletePlan(int winKind, int detailKind)
{
    DeletePlan plan;
    plan.own = rowTable(winKind, detailKind);
    if (detailKind == 0 && winKind == KindVedom) {
        plan.before = refs({{"Exam", "idVedom"}, {"PRNAPR", "idVedom"}, {"PrV", "idVedom"}});
    } else if (detailKind == 0 && winKind == KindPrZach) {
        // The per-subject points go first, while their list rows still tell which they are.
        plan.extraSql = QStringLiteral("DELETE FROM SPZACHBALLS WHERE IdSpZach IN (SELECT ID FROM SpZach WHERE idPrz")
                        + InIdArray() + QLatin1Char(')');
        plan.before = refs({{"SpZach", "idPrz"}, {"OtmZach", "idPrz"}});
        plan.syncMarks = true;
    } else if (detailKind == 0 && winKind == KindAbitList) {
        // Documents go with their applicant; left behind, a later applicant given the same
        // ID would inherit them.
        plan.before = refs({{"SdDoc", "idAb"}});
        // So do the enrolments the orders lost of him, and the cancellations that stand.
        plan.after = refs({{"PADEG", "idab"}, {"OtmZach", "idAb"}});
    }
    return plan;
}

// Deletes one slice of rows inside the command's transaction.
bool deleteSlice(QSqlDatabase db, const DeletePlan &plan, const QList<qint64> &ids, DbError *error)
{
    const QVariantList param{IdArray(ids)};
    if (!plan.extraSql.isEmpty() && !Exec(db, plan.extraSql, param, error))
        return false;
    for (const Statement &s : plan.before)
        if (!Exec(db, deleteSql(s), param, error))
            return false;
    if (!Exec(db, deleteSql(plan.own), param, error))
        return false;
    for (const Statement &s : plan.after)
        if (!Exec(db, deleteSql(s), param, error))
            return false;
    return true;
}

// Whether the applicant is a woman, as her name is declined (the sex stored decides where
// the name does not).
bool applicantIsFemale(qint64 id)
{
    QSqlQuery q(Db());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT Fam, Name, Otch, pol FROM Abit WHERE ID = ?")))
        return false;
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return false;
    return PadegIsFemale(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                         q.value(3).isNull() ? std::nullopt : std::optional<bool>(q.value(3).toInt() != 0));
}

// The enrolments that stand on the rows of the list: an applicant's applications, his
// documents, the applicants themselves.
std::vector<StandingEnrolment> enrolmentsOn(QSqlDatabase db, int winKind, int detailKind, const QList<qint64> &ids, bool *ok)
{
    *ok = true;
    if (ids.isEmpty())
        return {};
    if (detailKind == KindPriorSpec)
        return EnrolmentsOnApplications(db, ids, ok);
    if (detailKind == KindSdDoc)
        return EnrolmentsOnDocuments(db, ids, ok);
    if (detailKind == 0 && winKind == KindAbitList)
        return EnrolmentsOnApplicants(db, ids, ok);
    return {};
}

// Deletes the rows with what belongs to them, all or nothing, in slices so that a long
// deletion shows its progress; a kill or a failure at any point leaves every row. The
// enrolments that stood on them, agreed to go by the clerk's answer, are cancelled by the
// commit's guard in the same transaction.
int deleteRows(int winKind, int detailKind, const QList<qint64> &ids, const std::vector<StandingEnrolment> &agreedLosses,
               DbError *error)
{
    QSqlDatabase db = Db();
    const DeletePlan plan = deletePlan(winKind, detailKind);
    if (plan.own.table.isEmpty() || plan.own.field.isEmpty()) {
        *error = {-1, QStringLiteral("нет таблицы строк")};
        return 0;
    }
    const AgreedEnrolmentLosses agreed(agreedLosses);
    DbTransaction tx(db);
    if (!tx.isActive()) {
        *error = tx.error();
        if (!error->isSet())
            *error = {-1, QStringLiteral("не удалось начать транзакцию")};
        return 0;
    }
    constexpr int Slice = 2000;
    for (int from = 0; from < ids.size(); from += Slice) {
        if (!deleteSlice(db, plan, ids.mid(from, Slice), error))
            return 0;
        const int done = int(qMin<qsizetype>(from + Slice, ids.size()));
        if (done < ids.size())
            SetStatusText(QStringLiteral("Идет удаление строк... %1 из %2").arg(done).arg(ids.size()));
    }
    // An applicant stays enrolled while another order enrols him.
    if (plan.syncMarks && !AbitZachSync(db)) {
        *error = {-1, QStringLiteral("не удалось пересчитать отметки о зачислении")};
        return 0;
    }
    if (!tx.commit()) {
        *error = tx.error();
        if (!error->isSet())
            *error = {-1, QStringLiteral("не удалось завершить транзакцию")};
        return 0;
    }
    return int(ids.size());
}

enum class RefCheck { Free, Referenced, Failed };

struct Verdict
{
    RefCheck check = RefCheck::Free;
    ChildRef decidedBy; // the first table, in the kind's order, that holds the row or could not be read
};

// Judges all the rows at once: one query per referencing table over the rows still free.
QHash<qint64, Verdict> checkRefs(int winKind, const QList<qint64> &ids)
{
    QHash<qint64, Verdict> verdicts;
    QSet<qint64> open(ids.begin(), ids.end());
    for (const ChildRef &ref : DeleteChildRefs(winKind)) {
        if (ref.table.isEmpty() || open.isEmpty())
            continue;
        QSqlQuery q(Db());
        const bool ok = q.prepare(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %1").arg(QuoteIdent(ref.field), QuoteIdent(ref.table))
                                  + InIdArray())
                        && (q.addBindValue(IdArray(open)), q.exec());
        // A count that cannot be made must not pass for "not referenced".
        if (!ok) {
            for (qint64 id : std::as_const(open))
                verdicts.insert(id, {RefCheck::Failed, ref});
            return verdicts;
        }
        while (q.next()) {
            const qint64 id = q.value(0).toLongLong();
            if (open.remove(id))
                verdicts.insert(id, {RefCheck::Referenced, ref});
        }
    }
    return verdicts;
}

} // namespace

QList<ChildRef> DeleteChildRefs(int winKind)
{
    switch (winKind) {
    case KindAbitList:
        return {{"Exam", "idAb"}, {"PriorSpec", "idAb"}, {"Svid", "idAb"}, {"YazAb", "idAb"}, {"SpZach", "idAb"}};
    case KindFac:
        return {{"Spec", "idFac"}};
    case KindSpec:
        return {{"SpPr", "idSpec"}, {"PriorSpec", "idSpec"}, {"Colm", "idSpec"}, {"PrZach", "idSpec"}, {"Profile", "idSpec"}};
    case KindPredm:
        return {{"Svid", "idPredm"}, {"SpPr", "idPredm"}, {"Vedom", "idPredm"}};
    case KindPrepod:
        return {{"PrV", "idPrepod"}};
    case KindStatus:
        return {{"Vedom", "idStatus"}};
    case KindDoc:
        return {{"SdDoc", "idDoc"}};
    case KindTipsEx:
        return {{"Svid", "idTip"}, {"Vedom", "idTip"}};
    case KindBZ:
        return {{"Vedom", "idBZ"}};
    case KindFO:
        return {{"PriorSpec", "idFO"}, {"PrZach", "idFO"}};
    case KindBudget:
        return {{"PriorSpec", "idBudget"}, {"SpZach", "idBudget"}, {"Colm", "idBudget"}};
    case KindPriv:
        return {{"Abit", "idPriv"}};
    case KindInYaz:
        return {{"YazAb", "idInYaz"}};
    case KindZachGr:
        return {{"Priv", "idZachGr"}};
    case KindVedom:
        return {{"PrV", "idVedom"}, {"Exam", "idVedom"}};
    case KindStep:
        return {{"PriorSpec", "idStep"}, {"PrZach", "idStep"}, {"Colm", "idStep"}, {"SpPr", "idStep"}};
    case KindPrZach:
        return {{"SpZach", "idPrz"}};
    case KindProfile:
        return {{"PrZach", "idprof"}, {"PriorSpec", "idprof"}, {"Colm", "idprof"}};
    case KindOC:
        return {{"Vedom", "idOC"}};
    case KindCource:
        return {{"Spec", "idCource"}};
    default:
        return {};
    }
}

QString NoRowToDeleteText()
{
    return QStringLiteral("Не выделена строка. Сначала выделите строку, которую нужно удалить.");
}

QString ReferencingCaption(const QString &table, int winKind)
{
    if (winKind == KindInYaz)
        return SprCaption(KindAbitList);
    for (int k = 0; k < SprKindCount; ++k)
        if (SprTable(k).compare(table, Qt::CaseInsensitive) == 0)
            return SprCaption(k);
    return {};
}

DeleteOutcome SprDelRows(int winKind, int detailKind, const QList<ShownRow> &rows, const QString &owner)
{
    DeleteOutcome out;
    if (rows.isEmpty() || winKind == KindPadegList)
        return out;

    const bool mainList = detailKind == 0;
    int n = 0;
    const ShownRow *one = nullptr;
    for (const ShownRow &r : rows) {
        if (r.selected) {
            ++n;
            one = &r;
        }
    }

    // A question about no row would end in "Удалено строк: 0" whatever the answer.
    if (n == 0) {
        MsgWarning(NoRowToDeleteText());
        return out;
    }
    // Every kind asks, an entrance test with its minimum score too: nothing brings a row
    // back. One row is named, so that the clerk sees which row goes.
    const bool named = one && !one->text.trimmed().isEmpty();
    const auto genitive = [](const ShownRow &r) {
        const QString declined = ApplicantRowNameIn(r.id, PadegCase::Genitive);
        return declined.isEmpty() ? r.text.trimmed() : declined;
    };
    const QString q = n > 1 ? QStringLiteral("Удалить выделенные строки?")
                      : named && mainList && winKind == KindAbitList ? QStringLiteral("Удалить абитуриента ") + genitive(*one) + QStringLiteral("?")
                      : named ? QStringLiteral("Удалить выделенную строку \"") + one->text.trimmed()
                                    + (owner.isEmpty() ? QStringLiteral("\"?") : QStringLiteral("\" абитуриента ") + owner + QStringLiteral("?"))
                              : QStringLiteral("Удалить выделенную строку?");
    // An applicant's application or document that an enrolment stands on takes the
    // enrolment with it: the question names it. Enrolled applicants themselves are refused
    // below, each named with his order.
    QList<qint64> selectedIds;
    for (const ShownRow &r : rows)
        if (r.selected)
            selectedIds.append(r.id);
    bool standingRead = false;
    const std::vector<StandingEnrolment> standing = enrolmentsOn(Db(), winKind, detailKind, selectedIds, &standingRead);
    if (!standingRead) {
        MsgError(QStringLiteral("Не удалось прочитать, чье зачисление держится на удаляемых строках. Строки не удалены."));
        return out;
    }
    const bool enrolledApplicants = mainList && winKind == KindAbitList;
    QHash<qint64, QString> enrolmentOf; // an enrolled applicant's enrolments, as a refusal names them
    if (enrolledApplicants) {
        QHash<qint64, std::vector<StandingEnrolment>> by;
        for (const StandingEnrolment &e : standing)
            by[e.idAb].push_back(e);
        for (auto i = by.cbegin(); i != by.cend(); ++i)
            enrolmentOf.insert(i.key(), EnrolmentLines(i.value()));
    }
    // An enrolled applicant is named with his order at once: alone, he is refused before
    // anything is asked; among others, the question says he stays.
    auto refusalOf = [&](const ShownRow &row) {
        const bool female = applicantIsFemale(row.id);
        return QStringLiteral("Невозможно удалить строку \"") + row.text
               + (female ? QStringLiteral("\": абитуриентка зачислена:\n") : QStringLiteral("\": абитуриент зачислен:\n"))
               + enrolmentOf.value(row.id)
               + (female ? QStringLiteral("\nСначала удалите ее строку из списка приказа.")
                         : QStringLiteral("\nСначала удалите его строку из списка приказа."));
    };
    if (enrolledApplicants && n == 1 && enrolmentOf.contains(one->id)) {
        MsgWarning(refusalOf(*one));
        return out;
    }
    const QString asked = !enrolledApplicants ? CancelEnrolmentsQuestion(q, standing)
                          : standing.empty()  ? q
                                              : q + QStringLiteral("\n\nЗачисленные абитуриенты удалены не будут, пока их строки "
                                                                   "стоят в списках приказов:\n")
                                                    + EnrolmentLines(standing, 30);
    if (MsgQuestion(asked, MsgButtons::YesNo, MsgAnswer::No, MsgIcon::Warning) != MsgAnswer::Yes)
        return out;
    out.ran = true;
    SetStatusText(QStringLiteral("Идет удаление строк..."));

    const bool document = mainList && (winKind == KindVedom || winKind == KindPrZach);
    QHash<qint64, Verdict> verdicts;
    if (mainList)
        verdicts = checkRefs(winKind, selectedIds);

    // Every question is asked first, in list order; the rows agreed to go are deleted
    // together afterwards, which leaves the same rows as deleting them one by one.
    QList<qint64> doomed;
    for (int pos = 0; pos < rows.size(); ++pos) {
        const ShownRow &row = rows.at(pos);
        if (!row.selected)
            continue;
        if (out.firstSelected == 0)
            out.firstSelected = pos + 1;

        if (mainList) {
            const Verdict v = verdicts.value(row.id);
            if (v.check == RefCheck::Referenced && document) {
                // An order's enrolled rows go with it: the question names them.
                const QString q = CancelEnrolmentsQuestion(QStringLiteral("Документ №") + row.text
                                                               + QStringLiteral(" содержит строки. Удалить документ со строками?"),
                                                           winKind == KindPrZach ? OrderEnrolments(Db(), row.id)
                                                                                 : std::vector<StandingEnrolment>());
                if (MsgQuestion(q, MsgButtons::YesNo, MsgAnswer::No, MsgIcon::Warning) != MsgAnswer::Yes)
                    break;
                --n;
            } else if (enrolmentOf.contains(row.id)) {
                --n; // named in the question: he stays
                continue;
            } else if (v.check != RefCheck::Free) {
                const QString caption = ReferencingCaption(v.decidedBy.table, winKind);
                QString text = v.check == RefCheck::Referenced
                                   ? QStringLiteral("Невозможно удалить строку \"") + row.text
                                         + QStringLiteral("\", так как она используется в справочнике \"") + caption
                                         + QStringLiteral("\".")
                                   : QStringLiteral("Невозможно удалить строку \"") + row.text
                                         + QStringLiteral("\": не удалось проверить, используется ли она в справочнике \"")
                                         + caption + QStringLiteral("\".");
                if (n > 1) {
                    text += QStringLiteral("\n\nУдалить остальные выделенные строки?");
                    if (MsgQuestion(text, MsgButtons::YesNo, MsgAnswer::No, MsgIcon::Warning) != MsgAnswer::Yes)
                        break;
                } else {
                    MsgWarning(text);
                }
                --n;
                continue;
            }
        }
        doomed.append(row.id);
    }

    DbError error;
    {
        BusyScope busy;
        if (!doomed.isEmpty())
            out.deleted = deleteRows(winKind, detailKind, doomed, standing, &error);
    }
    if (out.deleted > 0)
        out.deletedIds = doomed;
    if (error.isSet() && !DbDeclined(error))
        MsgError(failureText(error));

    SetStatusText(QStringLiteral("Удалено строк: ") + QString::number(out.deleted));
    return out;
}

int RowAfterDelete(int firstSelected, int rowCountNow)
{
    const int p = qMin(firstSelected, rowCountNow);
    return p > 0 ? p : 0;
}

bool ResortAfterDelete(int winKind, int detailKind, bool noSort)
{
    // While the applications are shown, neither list of the applicants window sorts: they
    // stand in priority order, which the moves rely on.
    if (winKind == KindAbitList)
        return !noSort && detailKind != KindPriorSpec;
    return detailKind == 0 && !noSort;
}

QString ApplicantRowNameIn(qint64 idAb, PadegCase padegCase)
{
    QSqlQuery q(Db());
    if (!RunQuery(q, QStringLiteral("SELECT Fam, Name, Otch, RegN FROM Abit WHERE ID=?"), {idAb}) || !q.next())
        return {};
    const QString declined = PadegSurname(idAb, padegCase);
    return ApplicantRowName(declined.isEmpty() ? q.value(0).toString() : declined, q.value(1).toString(), q.value(2).toString(),
                            q.value(3).toString());
}
