#include "db/textkeys.h"

#include "db/database.h"
#include "db/dbaccess.h"
#include "db/sqltypes.h"

#include <QSqlQuery>

namespace {

QString keysName(const QString &table, const QString &column)
{
    return QStringLiteral("keys_%1_%2").arg(table, column);
}

// The key table with its three triggers, made anew when any of them is missing (a new
// connection, or the table rebuilt, which takes its triggers with it).
bool ensureKeys(QSqlDatabase db, const QString &table, const QString &column)
{
    const QString keys = keysName(table, column);
    bool ok = false;
    const qint64 present = RowCount(db,
                                    QStringLiteral("SELECT name FROM temp.sqlite_master WHERE (type = 'table' AND name = ?)"
                                                   " OR (type = 'trigger' AND name IN (?, ?, ?))"),
                                    {keys, keys + QStringLiteral("_i"), keys + QStringLiteral("_u"), keys + QStringLiteral("_d")},
                                    &ok);
    if (ok && present == 4)
        return true;
    const QString k = QuoteIdent(keys);
    const QString t = QuoteIdent(table);
    // The column's name bare, as the definitions give it: quoted, a name the table lacks
    // would be read as a text and every row would share its key.
    // A row without the text keeps an empty blob, which no text equals.
    const QString key = QStringLiteral("coalesce(upper(trim(new.%1)), x'')").arg(column);
    const QString oldKey = QStringLiteral("coalesce(upper(trim(old.%1)), x'')").arg(column);
    // One tree of (key, row): made in one sorted pass, searched by a key, and a row's entry
    // found again by its old key when the row changes or goes.
    const QStringList statements{
        QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(k),
        QStringLiteral("CREATE TEMP TABLE %1 (k TEXT, id INTEGER, PRIMARY KEY (k, id)) WITHOUT ROWID").arg(k),
        QStringLiteral("INSERT INTO temp.%1 (k, id) SELECT coalesce(upper(trim(%2)), x'') AS k, ID FROM main.%3 ORDER BY k, ID").arg(k, column, t),
        QStringLiteral("CREATE TEMP TRIGGER %1 AFTER INSERT ON main.%2 BEGIN INSERT OR REPLACE INTO %3 (k, id) VALUES (%4, new.ID); END")
            .arg(QuoteIdent(keys + QStringLiteral("_i")), t, k, key),
        QStringLiteral("CREATE TEMP TRIGGER %1 AFTER UPDATE OF ID, %2 ON main.%3 BEGIN DELETE FROM %4 WHERE k = %5 AND id = old.ID;"
                       " INSERT OR REPLACE INTO %4 (k, id) VALUES (%6, new.ID); END")
            .arg(QuoteIdent(keys + QStringLiteral("_u")), column, t, k, oldKey, key),
        QStringLiteral("CREATE TEMP TRIGGER %1 AFTER DELETE ON main.%2 BEGIN DELETE FROM %3 WHERE k = %4 AND id = old.ID; END")
            .arg(QuoteIdent(keys + QStringLiteral("_d")), t, k, oldKey),
    };
    DbTransaction tx(db);
    if (!tx.isActive())
        return false;
    for (const QString &s : statements)
        if (!Exec(db, s))
            return false;
    return tx.commit();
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
    if (ensureKeys(db, table, column)) {
        const qint64 n = RowCount(db,
                                  QStringLiteral("SELECT id FROM temp.%1 WHERE k = upper(?)").arg(QuoteIdent(keysName(table, column)))
                                      + other,
                                  params, &ok);
        if (ok)
            return n;
    }
    // Without its keys the table is read whole, as the comparison says.
    const qint64 n = RowCount(db,
                              QStringLiteral("SELECT ID FROM %1 WHERE upper(trim(%2)) = upper(?)").arg(QuoteIdent(table), column)
                                  + other,
                              params, &ok);
    return ok ? n : -1;
}
