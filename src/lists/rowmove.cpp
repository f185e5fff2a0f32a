/*
 * Moves a list window's selected row one place up or down by exchanging the stored sort values of
 * that row and its shown neighbour in one transaction. MoveRow first checks three things: the kind
 * has a movable table (MoveTable), the selected position is valid, and a neighbour exists. For the
 * applicants window it also asks about an enrolled applicant. Only then does it call exchangeSort
 * with the kind's group field from MoveGroups. exchangeSort returns Apart when the two rows belong
 * to different master rows, and tellEdge then explains on the status line why the row stayed.
 * StoredOrder reads the IDs in a row source's stored order.
 */
#include "lists/rowmove.h"

#include "db/database.h"
#include "db/dbaccess.h"
#include "db/sqltypes.h"
#include "platform/messages.h"
#include "platform/status.h"
#include "base/sprkinds.h"
#include "lists/listdefs.h"
#include "lists/rowdelete.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QString failureText(const DbError &e) { return DbUnexpectedError(Db(), e); }

// Done also covers a row deleted meanwhile, where nothing is written; Apart means the rows have
// different group values; only Failed sets the error.
enum class Exchange { Done, Apart, Failed };

// Exchanges the order numbers of two rows of one group (groupField equal, when named);
// Failed with the error when anything fails.
Exchange exchangeSort(const QString &table, const QString &groupField, qint64 selectedId, qint64 neighbourId,
                      DbError *error)
{
    QSqlDatabase db = Db();
    const QString read = QStringLiteral("SELECT sort FROM %1 WHERE ID=?").arg(QuoteIdent(table));
    const QString write = QStringLiteral("UPDATE %1 SET sort=? WHERE ID=?").arg(QuoteIdent(table));

    // Both reads and both writes run inside this transaction, so the two sort values are committed
    // together.
    DbTransaction tx(db);
    if (!tx.isActive()) {
        *error = tx.error();
        if (!error->isSet())
            *error = {-1, QStringLiteral("не удалось начать транзакцию")};
        return Exchange::Failed;
    }
    // Rows are ordered within their master row: the last of one group and the first of the
    // next stand side by side in a list of all groups, yet neither can pass the other.
    if (!groupField.isEmpty()) {
        // The group value is read by the row's own ID, so the two rows are compared by their
        // master row's ID, not by their places in the list.
        const QString group = QStringLiteral("SELECT %1 FROM %2 WHERE ID=?").arg(QuoteIdent(groupField), QuoteIdent(table));
        const FieldResult a = FieldVal(db, group, groupField, {selectedId});
        const FieldResult b = FieldVal(db, group, groupField, {neighbourId});
        if (a.failed() || b.failed()) {
            *error = {-1, QStringLiteral("не удалось прочитать строки таблицы ") + table};
            return Exchange::Failed;
        }
        // When either row is missing, the group check lets it through; the sort read below then
        // finds no row and ends with Done.
        if (!a.noRow() && !b.noRow() && a.value().toLongLong() != b.value().toLongLong())
            return Exchange::Apart;
    }
    const FieldResult mine = FieldVal(db, read, QStringLiteral("sort"), {selectedId});
    const FieldResult theirs = FieldVal(db, read, QStringLiteral("sort"), {neighbourId});
    if (mine.failed() || theirs.failed()) {
        *error = {-1, QStringLiteral("не удалось прочитать порядок строк таблицы ") + table};
        return Exchange::Failed;
    }
    // A row deleted meanwhile leaves nothing to exchange; the refresh shows what is left.
    if (mine.noRow() || theirs.noRow())
        return Exchange::Done;
    // An empty order number of the moved row counts as 0; the neighbour's passes as it is.
    const QVariant remembered = mine.isNull() ? QVariant(0) : mine.value();
    // Example: if the selected row's sort is 3 and the neighbour's is 5, the selected row gets 5
    // and the neighbour gets 3. If the selected row's sort is empty, the neighbour gets 0. If the
    // neighbour's sort is empty, the selected row gets a typed empty value.
    const QVariant given = theirs.isNull() ? QVariant(QMetaType(QMetaType::LongLong)) : theirs.value();
    // The selected row is written first; if either write fails, the function returns Failed before
    // the commit.
    if (!Exec(db, write, {given, selectedId}, error) || !Exec(db, write, {remembered, neighbourId}, error))
        return Exchange::Failed;
    if (!tx.commit()) {
        *error = tx.error();
        if (!error->isSet())
            *error = {-1, QStringLiteral("не удалось завершить транзакцию")};
        return Exchange::Failed;
    }
    return Exchange::Done;
}

} // namespace

// Returns an empty list when the source is none, the statement cannot be prepared or run, or the
// result has no idField column. An ID that comes back more than once keeps only its first place:
// 7, 3, 7, 5 gives 7, 3, 5.
QList<qint64> StoredOrder(const RowSource &source, const QString &idField)
{
    QList<qint64> ids;
    if (source.isNone())
        return ids;
    QSqlQuery q(Db());
    q.setForwardOnly(true);
    if (!q.prepare(source.orderedSql()))
        return ids;
    for (const QVariant &v : source.params)
        q.addBindValue(v);
    if (!q.exec())
        return ids;
    const int at = q.record().indexOf(idField);
    if (at < 0)
        return ids;
    QSet<qint64> seen;
    while (q.next()) {
        const qint64 id = q.value(at).toLongLong();
        if (!seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    }
    return ids;
}

// Only these kinds have rows that move. The applicants window moves its applications, and the
// others move their own table's rows. An empty result makes MoveRow return its default outcome
// without a message.
QString MoveTable(int winKind)
{
    switch (winKind) {
    case KindAbitList:
        return QStringLiteral("PriorSpec");
    case KindBudget:
    case KindPriv:
    case KindZachGr:
    case KindSpPr:
        return SprTable(winKind);
    default:
        return {};
    }
}

namespace {

// The kinds whose rows are ordered within a master row: its field, what the master row is
// (in the genitive, as a refusal names it) and the statement of its name.
struct MoveGroup
{
    int kind;
    const char *field;
    const char *what;
    const char *nameSql;
};

// Each nameSql takes the master row's ID as its only parameter and must yield a column named Naim,
// which tellEdge reads by that name. The what text follows "среди строк" in the status message.
const MoveGroup MoveGroups[] = {
    {KindPriv, "idZachGr", "основания зачисления", "SELECT Naim FROM ZachGr WHERE ID=?"},
    {KindSpPr, "idSpec", "направления подготовки",
     "SELECT trim(coalesce(sp.Naim,'') || CASE WHEN coalesce(sp.Code,'')='' THEN '' ELSE ' - ' || sp.Code END"
     " || '  ' || coalesce(c.CourNaim,'')) AS Naim FROM Spec AS sp LEFT JOIN COURCE AS c ON sp.idCource=c.ID WHERE sp.ID=?"},
};

// A kind missing from MoveGroups has no group field, so exchangeSort skips the group check for it.
const MoveGroup *moveGroupOf(int winKind)
{
    for (const MoveGroup &g : MoveGroups)
        if (g.kind == winKind)
            return &g;
    return nullptr;
}

// Why a row stays where it is: the order window says so on the status line, and so do the lists.
void tellEdge(int winKind, qint64 rowId, MoveDirection direction, bool ofGroup)
{
    const QString place = direction == MoveDirection::Up ? QStringLiteral("первая") : QStringLiteral("последняя");
    // With ofGroup false, or for a kind without a group, the message speaks of the whole list.
    const MoveGroup *g = ofGroup ? moveGroupOf(winKind) : nullptr;
    if (!g) {
        SetStatusText(QStringLiteral("Строка не перемещена: она ") + place + QStringLiteral(" в списке."));
        return;
    }
    const QString table = MoveTable(winKind);
    const FieldResult master = FieldVal(QStringLiteral("SELECT %1 FROM %2 WHERE ID=?").arg(QuoteIdent(QString::fromLatin1(g->field)),
                                                                                           QuoteIdent(table)),
                                        QString::fromLatin1(g->field), {rowId});
    // The name is looked up only when the master ID could be read. A failed, missing or blank name
    // is left out of the message, which then names only the kind of master row.
    const FieldResult name = master.failed() || master.noRow()
                                 ? master
                                 : FieldVal(QString::fromLatin1(g->nameSql), QStringLiteral("Naim"), {master.value()});
    const QString named = name.failed() || name.noRow() || name.value().toString().trimmed().isEmpty()
                              ? QString()
                              : QStringLiteral(" «") + name.value().toString().simplified() + QStringLiteral("»");
    SetStatusText(QStringLiteral("Строка не перемещена: она ") + place + QStringLiteral(" среди строк ")
                  + QString::fromUtf8(g->what) + named + QStringLiteral("; строки переставляются только внутри него."));
}

// An enrolled applicant's priorities decide the year's placement: the clerk is asked,
// told by which order the applicant is enrolled. False: he said No.
bool enrolledMoveAgreed(qint64 applicationId)
{
    // Only orders whose SpZach row has Abzach other than 0 count, listed by date and then by ID. A
    // failed query or no such order lets the move go ahead without a question.
    QSqlQuery q(Db());
    if (!RunQuery(q, QStringLiteral("SELECT a.Fam, a.Name, a.Otch, a.RegN, pz.prikaz, pz.dZach"
                                    " FROM PriorSpec AS pr INNER JOIN Abit AS a ON a.ID=pr.idAb"
                                    " INNER JOIN SpZach AS sz ON sz.idAb=a.ID AND sz.Abzach<>0"
                                    " INNER JOIN PrZach AS pz ON pz.ID=sz.idPrz"
                                    " WHERE pr.ID=? ORDER BY pz.dZach, pz.ID"),
                  {applicationId})
        || !q.next())
        return true;
    const QString who = ApplicantRowName(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString());
    QStringList orders;
    // A do-while loop is used because the check above has already fetched the first order's row.
    do {
        const QDate day = DateFromDb(q.value(5));
        orders << QStringLiteral("№ ") + q.value(4).toString().trimmed()
                      + (day.isValid() ? QStringLiteral(" от ") + day.toString(QStringLiteral("dd.MM.yyyy")) : QString());
    } while (q.next());
    const QString text = QStringLiteral("Абитуриент ") + who + QStringLiteral(" зачислен приказом ") + orders.join(QStringLiteral(", "))
                         + QStringLiteral(". Новый порядок приоритетов изменит его место в рейтинговых списках и размещение по "
                                          "конкурсам при следующей проверке и зачислении, но не снимет зачисления по приказу. "
                                          "Изменить порядок приоритетов?");
    return MsgQuestion(text, MsgButtons::YesNo, MsgAnswer::No, MsgIcon::Warning) == MsgAnswer::Yes;
}

} // namespace

QString MoveGroupField(int winKind)
{
    const MoveGroup *g = moveGroupOf(winKind);
    return g ? QString::fromLatin1(g->field) : QString();
}

// selectedPosition is 1-based within shownIds. Example: with 4 rows, position 4 moved Down gives
// neighbour 5, which is past the end, so only the status line explains and the default status is
// returned.
MoveOutcome MoveRow(int winKind, const QList<qint64> &shownIds, int selectedPosition, MoveDirection direction)
{
    MoveOutcome out;
    const QString table = MoveTable(winKind);
    if (table.isEmpty())
        return out;
    if (selectedPosition < 1 || selectedPosition > shownIds.size()) {
        MsgWarning(QStringLiteral("Не выделена строка. Сначала выделите строку, которую нужно переместить."));
        out.status = MoveOutcome::NotSelected;
        return out;
    }
    const int neighbour = direction == MoveDirection::Up ? selectedPosition - 1 : selectedPosition + 1;
    const qint64 rowId = shownIds.at(selectedPosition - 1);
    if (neighbour < 1 || neighbour > shownIds.size()) {
        tellEdge(winKind, rowId, direction, false);
        return out; // AtEdge
    }

    // The question is asked before the exchange, so a No leaves the order untouched and reports
    // Declined.
    if (winKind == KindAbitList && !enrolledMoveAgreed(rowId)) {
        out.status = MoveOutcome::Declined;
        return out;
    }

    DbError error;
    switch (exchangeSort(table, MoveGroupField(winKind), rowId, shownIds.at(neighbour - 1), &error)) {
    case Exchange::Apart:
        tellEdge(winKind, rowId, direction, true);
        return out; // AtEdge of its group
    case Exchange::Failed:
        MsgError(failureText(error));
        out.status = MoveOutcome::Failed;
        break;
    case Exchange::Done:
        out.status = MoveOutcome::Moved;
        break;
    }
    // selectPosition is set after both Done and Failed; for example, moving position 3 Up gives 2.
    out.selectPosition = neighbour;
    return out;
}
