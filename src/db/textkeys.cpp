#include "db/textkeys.h"

#include "db/database.h"
#include "db/dbaccess.h"
#include "db/dbchanges.h"
#include "db/sqltypes.h"

#include "db/sqlfunctions.h"

#include <QSqlQuery>

#include <algorithm>
#include <functional>

namespace {

QString keysName(const QString &table, const QString &column)
{
    return QStringLiteral("keys_%1_%2").arg(table, column);
}

// A table's rows by a key made of their columns: one tree of (key, row), made in one sorted
// pass, searched by a key, and a row's entry found again by its old key when the row changes
// or goes. keyOf(row) gives the key's expression over the row's columns, row being "new.",
// "old." or "" (the table itself); watched are the columns it is made of. A sorted set keeps
// only each key's rukey(), by which the tree is ordered as the collation orders the keys.
struct KeySet
{
    QString name, table;
    std::function<QString(const QString &row)> keyOf;
    QStringList watched;
    bool sorted = false;
};

// The key table with its three triggers, made anew when any of them is missing (a new
// connection, or the table rebuilt, which takes its triggers with it).
bool ensureKeys(QSqlDatabase db, const KeySet &set)
{
    const QString &keys = set.name;
    bool ok = false;
    const qint64 present = RowCount(db,
                                    QStringLiteral("SELECT name FROM temp.sqlite_master WHERE (type = 'table' AND name = ?)"
                                                   " OR (type = 'trigger' AND name IN (?, ?, ?))"),
                                    {keys, keys + QStringLiteral("_i"), keys + QStringLiteral("_u"), keys + QStringLiteral("_d")},
                                    &ok);
    if (ok && present == 4)
        return true;
    const QString k = QuoteIdent(keys);
    const QString t = QuoteIdent(set.table);
    const QString key = set.keyOf(QStringLiteral("new.")), oldKey = set.keyOf(QStringLiteral("old."));
    const QString columns = set.sorted ? QStringLiteral("s, id") : QStringLiteral("k, id");
    const QString values = set.sorted ? QStringLiteral("rukey(%1), new.ID").arg(key) : QStringLiteral("%1, new.ID").arg(key);
    const QString entry = set.sorted ? QStringLiteral("s = rukey(%1) AND id = old.ID").arg(oldKey)
                                     : QStringLiteral("k = %1 AND id = old.ID").arg(oldKey);
    const QString rows = QStringLiteral("SELECT %1 AS k, ID FROM main.%2").arg(set.keyOf(QString()), t);
    const QStringList statements{
        QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(k),
        set.sorted ? QStringLiteral("CREATE TEMP TABLE %1 (s BLOB, id INTEGER, PRIMARY KEY (s, id)) WITHOUT ROWID").arg(k)
                   : QStringLiteral("CREATE TEMP TABLE %1 (k TEXT, id INTEGER, PRIMARY KEY (k, id)) WITHOUT ROWID").arg(k),
        set.sorted ? QStringLiteral("INSERT INTO temp.%1 (s, id) SELECT rukey(k) AS s, ID FROM (%2) ORDER BY s, ID").arg(k, rows)
                   : QStringLiteral("INSERT INTO temp.%1 (k, id) %2 ORDER BY k, ID").arg(k, rows),
        QStringLiteral("CREATE TEMP TRIGGER %1 AFTER INSERT ON main.%2 BEGIN INSERT OR REPLACE INTO %3 (%4) VALUES (%5); END")
            .arg(QuoteIdent(keys + QStringLiteral("_i")), t, k, columns, values),
        QStringLiteral("CREATE TEMP TRIGGER %1 AFTER UPDATE OF ID, %2 ON main.%3 BEGIN DELETE FROM %4 WHERE %5;"
                       " INSERT OR REPLACE INTO %4 (%6) VALUES (%7); END")
            .arg(QuoteIdent(keys + QStringLiteral("_u")), set.watched.join(QStringLiteral(", ")), t, k, entry, columns, values),
        QStringLiteral("CREATE TEMP TRIGGER %1 AFTER DELETE ON main.%2 BEGIN DELETE FROM %3 WHERE %4; END")
            .arg(QuoteIdent(keys + QStringLiteral("_d")), t, k, entry),
    };
    // What the session's keys cost in rows written is no change of the file.
    const auto written = [&db] { return FieldVal(db, QStringLiteral("SELECT total_changes() AS n"), QStringLiteral("n")).toLongLong(); };
    const qint64 before = written();
    DbTransaction tx(db);
    if (!tx.isActive())
        return false;
    for (const QString &s : statements)
        if (!Exec(db, s))
            return false;
    if (!tx.commit())
        return false;
    if (db.connectionName() == Db().connectionName())
        DbSessionChanges(written() - before);
    return true;
}

// The blanks around a column's text removed and those inside it taken as spaces
// (plainblanks), letter case left aside; a row without the text keeps an empty blob, which
// no text equals. The column's name bare, as the
// definitions give it: quoted, a name the table lacks would be read as a text and every row
// would share its key.
KeySet sameTextKeys(const QString &table, const QString &column)
{
    return {keysName(table, column), table,
            [column](const QString &row) { return QStringLiteral("coalesce(upper(plainblanks(%1%2)), x'')").arg(row, column); },
            {column}, false};
}

} // namespace

qint64 CountSameText(const QString &table, const QString &column, const QString &value, qint64 exceptId)
{
    QSqlDatabase db = Db();
    QVariantList params{value};
    const QString other = exceptId > 0 ? QStringLiteral(" AND id <> ?") : QString();
    if (exceptId > 0)
        params << exceptId;
    bool ok = false;
    if (ensureKeys(db, sameTextKeys(table, column))) {
        const qint64 n = RowCount(db,
                                  QStringLiteral("SELECT id FROM temp.%1 WHERE k = upper(plainblanks(?))").arg(QuoteIdent(keysName(table, column)))
                                      + other,
                                  params, &ok);
        if (ok)
            return n;
    }
    // Without its keys the table is read whole, as the comparison says.
    const qint64 n = RowCount(db,
                              QStringLiteral("SELECT ID FROM %1 WHERE upper(plainblanks(%2)) = upper(plainblanks(?))").arg(QuoteIdent(table), column)
                                  + other,
                              params, &ok);
    return ok ? n : -1;
}

std::optional<std::vector<OrderedText>> TextsInOrder(const QString &table, const QStringList &columns, const QString &from,
                                                    bool before, int limit, qint64 afterId)
{
    QSqlDatabase db = Db();
    QString keys = QStringLiteral("names_") + table;
    for (const QString &c : columns)
        keys += QLatin1Char('_') + c;
    const KeySet set{keys, table,
                     [columns](const QString &row) {
                         QStringList parts;
                         for (const QString &c : columns)
                             parts << QStringLiteral("coalesce(%1%2,'')").arg(row, c);
                         return parts.join(QStringLiteral(" || ' ' || "));
                     },
                     columns, true};
    if (!ensureKeys(db, set))
        return std::nullopt;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // After a row, from its own key on; else from the key of the text's beginning.
    const QByteArray key = RuSortKeyBytes(afterId > 0 ? RuSortKey(from) : RuSortKeyStart(from));
    // The texts of the few rows found are made again from the rows themselves.
    const QString sql = before        ? QStringLiteral("SELECT t.id, %2 FROM temp.%1 t JOIN main.%3 r ON r.ID = t.id WHERE t.s < ?"
                                                       " ORDER BY t.s DESC, t.id DESC LIMIT ?")
                        : afterId > 0 ? QStringLiteral("SELECT t.id, %2 FROM temp.%1 t JOIN main.%3 r ON r.ID = t.id"
                                                       " WHERE t.s >= ? AND (t.s > ? OR t.id > ?) ORDER BY t.s, t.id LIMIT ?")
                                      : QStringLiteral("SELECT t.id, %2 FROM temp.%1 t JOIN main.%3 r ON r.ID = t.id WHERE t.s >= ?"
                                                       " ORDER BY t.s, t.id LIMIT ?");
    if (!q.prepare(sql.arg(QuoteIdent(keys), set.keyOf(QStringLiteral("r.")), QuoteIdent(table))))
        return std::nullopt;
    q.addBindValue(key);
    if (afterId > 0) {
        q.addBindValue(key);
        q.addBindValue(afterId);
    }
    q.addBindValue(limit);
    if (!q.exec())
        return std::nullopt;
    std::vector<OrderedText> out;
    while (q.next())
        out.push_back({q.value(0).toLongLong(), q.value(1).toString()});
    if (before)
        std::reverse(out.begin(), out.end());
    return out;
}
