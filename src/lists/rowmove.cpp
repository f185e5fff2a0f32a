#include "lists/rowmove.h"

#include "db/database.h"
#include "db/dbaccess.h"
#include "db/sqltypes.h"
#include "platform/messages.h"
#include "base/sprkinds.h"
#include "lists/listdefs.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QString failureText(const DbError &e) { return DbUnexpectedError(Db(), e); }

enum class Exchange { Done, Apart, Failed };

// Exchanges the order numbers of two rows of one group (groupField equal, when named);
// Failed with the error when anything fails.
Exchange exchangeSort(const QString &table, const QString &groupField, qint64 selectedId, qint64 neighbourId,
                      DbError *error)
{
    QSqlDatabase db = Db();
    const QString read = QStringLiteral("SELECT sort FROM %1 WHERE ID=?").arg(QuoteIdent(table));
    const QString write = QStringLiteral("UPDATE %1 SET sort=? WHERE ID=?").arg(QuoteIdent(table));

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
        const QString group = QStringLiteral("SELECT %1 FROM %2 WHERE ID=?").arg(QuoteIdent(groupField), QuoteIdent(table));
        const FieldResult a = FieldVal(db, group, groupField, {selectedId});
        const FieldResult b = FieldVal(db, group, groupField, {neighbourId});
        if (a.failed() || b.failed()) {
            *error = {-1, QStringLiteral("не удалось прочитать строки таблицы ") + table};
            return Exchange::Failed;
        }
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
    const QVariant given = theirs.isNull() ? QVariant(QMetaType(QMetaType::LongLong)) : theirs.value();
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

QString MoveGroupField(int winKind)
{
    switch (winKind) {
    case KindPriv:
        return QStringLiteral("idZachGr");
    case KindSpPr:
        return QStringLiteral("idSpec");
    default:
        return {};
    }
}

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
    if (neighbour < 1 || neighbour > shownIds.size())
        return out; // AtEdge

    DbError error;
    switch (exchangeSort(table, MoveGroupField(winKind), shownIds.at(selectedPosition - 1), shownIds.at(neighbour - 1), &error)) {
    case Exchange::Apart:
        return out; // AtEdge of its group
    case Exchange::Failed:
        MsgError(failureText(error));
        out.status = MoveOutcome::Failed;
        break;
    case Exchange::Done:
        out.status = MoveOutcome::Moved;
        break;
    }
    out.selectPosition = neighbour;
    return out;
}
