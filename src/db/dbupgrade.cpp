/*
 * Brings an existing database file up to the current structure in a fixed order: later tables are
 * created with their first rows, appended fields are added and filled once, narrow text fields and
 * the PADEG key are widened, then link indexes are made. Each step returns an UpgradeResult, and
 * UpgradeStructure stops at the first one that is not Done. The steps show their own messages.
 * RebuildTableWithColumnType rebuilds a table through a copy, since SQLite cannot change a
 * column's type in place. WriteVersionStamp records the program's version in the first Setting
 * row.
 */
#include "db/dbupgrade.h"

#include "db/database.h"
#include "db/padegfemale.h"
#include "db/sqltypes.h"
#include "db/tabledefs.h"
#include "platform/messages.h"
#include "base/appinfo.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

void missingTable(const QString &table)
{
    MsgError(QStringLiteral("Обнаружены ошибки в структуре файла базы данных! Отсутствует таблица: ") + table
             + QStringLiteral(". Продолжение работы с этим файлом невозможно."));
}

// A full or failing disk is said after the message; a refusal of the statement is not.
QString faultOf(QSqlDatabase db, const DbError &e)
{
    // The result is glued straight after a sentence, so it carries its own leading space; an empty
    // string adds nothing to the message.
    return DbFailureIsFileFault(e) ? QLatin1Char(' ') + DbReasonSentence(e, db.databaseName()) : QString();
}

// A file moved away meanwhile is the whole story: no table of it is at fault.
void upgradeFailed(QSqlDatabase db, const QString &text, const DbError &e)
{
    // For DbFileMovedError the given text is dropped, which is why callers at that point pass an
    // empty text.
    MsgWarning(e.number == DbFileMovedError ? DbReasonSentence(e) : text + faultOf(db, e));
}

void structureFailed(QSqlDatabase db, const QString &table, const DbError &e = {})
{
    upgradeFailed(db, QStringLiteral("Не удалось обновить структуру таблицы ") + table
                          + QStringLiteral(". Продолжение работы с базой данных невозможно!"),
                  e);
}

QString addColumnSql(const QString &table, const FieldSpec &f)
{
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(QuoteIdent(table), SqlColumnDeclaration(f, false));
}

// The initial rows of a later table made in this run.
struct InitialRows
{
    // Compared with the later table's name exactly, case included.
    const char *table;
    QStringList fields;
    // Each row lists its values in the order of fields; they are bound as text.
    QList<QStringList> rows;
};

const QList<InitialRows> &initialRows()
{
    // Built once; the five COURCE rows become the table's first five keys.
    static const QList<InitialRows> rows{
        {"COURCE",
         {QStringLiteral("CourNaim"), QStringLiteral("CourSokr")},
         {{QStringLiteral("1 курс"), QStringLiteral("1")},
          {QStringLiteral("2 курс"), QStringLiteral("2")},
          {QStringLiteral("3 курс"), QStringLiteral("3")},
          {QStringLiteral("4 курс"), QStringLiteral("4")},
          {QStringLiteral("5 курс"), QStringLiteral("5")}}},
    };
    return rows;
}

// An earlier edition marked a cancellation the office chose on the list row itself
// (SpZach.Perevod 3): it becomes the applicant's and the order's, as the table keeps it now.
bool carryTakenOffRows(QSqlDatabase db, DbError *error)
{
    // Both statements run inside the caller's transaction, so a failure there also undoes the
    // OtmZach table just created.
    const auto cols = TableColumns(db, QStringLiteral("SpZach"), error);
    if (!cols)
        return false;
    // A file without Perevod never had the old marks, so there is nothing to carry.
    if (!FindColumn(*cols, QStringLiteral("Perevod")))
        return true;
    // GROUP BY makes one OtmZach row per applicant and order even when several list rows were
    // marked 3; idBudget then comes from one of those rows, and which one SQLite does not specify.
    // Clearing the marks afterwards keeps the rows from being carried again.
    return Exec(db, QStringLiteral("INSERT INTO OtmZach (idAb, idPrz, idBudget, Zapret) SELECT idAb, idPrz, idBudget, 1 "
                                   "FROM SpZach WHERE Perevod=3 GROUP BY idAb, idPrz"), {}, error)
        && Exec(db, QStringLiteral("UPDATE SpZach SET Perevod=NULL WHERE Perevod=3"), {}, error);
}

// Only tables absent from the file are made. Each one is made in its own transaction, so an
// earlier table stays made when a later one fails.
UpgradeResult createLaterTables(QSqlDatabase db)
{
    auto tables = TableNames(db);
    if (!tables) {
        MsgWarning(QStringLiteral("Возникли непредвиденные ошибки при проверке файла базы данных на соответствие "
                                  "формату. Продолжение работы с этим файлом невозможно."));
        return UpgradeResult::Failed;
    }
    for (const auto &t : LaterTables()) {
        if (FindTable(*tables, t.name))
            continue; // an existing later table is left exactly as it is
        // The table and its first rows are made together, so that a failure leaves neither.
        DbTransaction tx(db);
        DbError err;
        // When the transaction never started, its own error is reported instead of err, which then
        // holds nothing.
        if (!tx.isActive() || !Exec(db, CreateTableSql(t), {}, &err)) {
            upgradeFailed(db, QStringLiteral("Не удалось создать таблицу ") + t.name
                                  + QStringLiteral(". Продолжение работы с базой данных невозможно!"),
                          tx.isActive() ? err : tx.error());
            return UpgradeResult::Failed;
        }
        // Only OtmZach inherits old data; the rollback also removes the table just created.
        if (t.name == QLatin1String("OtmZach") && !carryTakenOffRows(db, &err)) {
            tx.rollback();
            upgradeFailed(db, QStringLiteral("Не удалось создать таблицу ") + t.name
                                  + QStringLiteral(". Продолжение работы с базой данных невозможно!"),
                          err);
            return UpgradeResult::Failed;
        }
        for (const auto &init : initialRows()) {
            if (t.name != QLatin1String(init.table))
                continue;
            QStringList cols, marks;
            for (const auto &f : init.fields) {
                cols << QuoteIdent(f);
                marks << QStringLiteral("?");
            }
            const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(QuoteIdent(t.name), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
            for (const auto &row : init.rows) {
                QVariantList params(row.begin(), row.end());
                // A failed first row rolls back the table as well, so it is still absent and the
                // next start tries again. StopHere keeps the file usable but skips every later
                // step of UpgradeStructure.
                if (!Exec(db, sql, params, &err)) {
                    tx.rollback();
                    if (err.number == DbFileMovedError) {
                        upgradeFailed(db, QString(), err);
                        return UpgradeResult::Failed;
                    }
                    MsgWarning(QStringLiteral("Произошла непредвиденная ошибка при добавлении строк в таблицу ") + t.name
                               + QStringLiteral(". Ошибка: ") + DbReason(db, err)
                               + QStringLiteral(". Продолжение работы возможно."));
                    return UpgradeResult::StopHere;
                }
            }
        }
        if (!tx.commit()) {
            upgradeFailed(db, QStringLiteral("Не удалось создать таблицу ") + t.name
                                  + QStringLiteral(". Продолжение работы с базой данных невозможно!"),
                          tx.error());
            return UpgradeResult::Failed;
        }
        // Keeps the name list current for the rest of the loop.
        tables->append(t.name);
    }
    return UpgradeResult::Done;
}

// One-time fills of a field just appended; a row that cannot be read or written keeps
// its initial value.
void fillAbitPol(QSqlDatabase db)
{
    // Forward-only reading lets the read stay open while a second query on the same connection
    // writes.
    QSqlQuery read(db);
    read.setForwardOnly(true);
    if (!read.exec(QStringLiteral("SELECT ID, Fam, Name, Otch FROM Abit")))
        return;
    QSqlQuery write(db);
    write.prepare(QStringLiteral("UPDATE Abit SET pol=? WHERE ID=?"));
    while (read.next()) {
        // Only a name that tells the sex gives one; any other stays blank, not a man's.
        const std::optional<bool> female = SexOfName(read.value(1).toString(), read.value(2).toString(), read.value(3).toString());
        // A typed null int writes Null rather than 0. The write's result is not checked, so a
        // failed row stays unfilled.
        write.addBindValue(female ? QVariant(int(*female)) : QVariant(QMetaType::fromType<int>()));
        write.addBindValue(read.value(0));
        write.exec();
    }
}

// Copies each row's key into sort, so the existing order by ID becomes the initial sort order. Its
// result is ignored.
void fillSpPrSort(QSqlDatabase db) { Exec(db, QStringLiteral("UPDATE SpPr SET sort=ID")); }

void fillOcIsZ(QSqlDatabase db)
{
    QSqlQuery read(db);
    read.setForwardOnly(true);
    if (!read.exec(QStringLiteral("SELECT ID, Naim FROM OC")))
        return;
    QSqlQuery write(db);
    write.prepare(QStringLiteral("UPDATE OC SET isZ=1 WHERE ID=?"));
    while (read.next()) {
        // Lower-casing makes the match case-blind: "Зачёт" becomes "зачёт" and gets isZ=1, while
        // names without "зач" keep the field's initial value.
        if (read.value(1).toString().toLower().contains(QStringLiteral("зач"))) {
            write.addBindValue(read.value(0));
            write.exec();
        }
    }
}

// For each set, the fields the file lacks are added in one transaction per table. A name list that
// cannot be read is reported as the first set's table missing.
UpgradeResult appendFields(QSqlDatabase db)
{
    auto tables = TableNames(db);
    for (const auto &set : AppendedFields()) {
        if (!tables || !tables->contains(set.table)) {
            missingTable(set.table);
            return UpgradeResult::Failed;
        }
        DbError err;
        auto cols = TableColumns(db, set.table, &err);
        if (!cols) {
            structureFailed(db, set.table, err);
            return UpgradeResult::Failed;
        }
        // A table's new fields and their fills go in together: a fill runs only in the run
        // that adds its field, so it must not be left half done.
        DbTransaction tx(db);
        for (const auto &f : set.fields) {
            if (FindColumn(*cols, f.name))
                continue; // kept as it is, whatever its type
            // A field already present never touches the transaction, so the check of whether it
            // started is made only once a column must actually be added.
            if (!tx.isActive() || !Exec(db, addColumnSql(set.table, f), {}, &err)) {
                const DbError why = tx.isActive() ? err : tx.error();
                tx.rollback();
                structureFailed(db, set.table, why);
                return UpgradeResult::Failed;
            }
            // The fills run right after their ALTER, inside the same transaction, so a rollback
            // removes the field and its fill together.
            const QString key = set.table + QLatin1Char('.') + f.name;
            if (key == QLatin1String("Abit.pol"))
                fillAbitPol(db);
            else if (key == QLatin1String("SpPr.sort"))
                fillSpPrSort(db);
            else if (key == QLatin1String("OC.isZ"))
                fillOcIsZ(db);
        }
        if (!tx.commit()) {
            structureFailed(db, set.table, tx.error());
            return UpgradeResult::Failed;
        }
    }
    return UpgradeResult::Done;
}

// An appended text field the file holds narrower than its definition (a country of 10
// characters in files of earlier releases) is widened, its rows kept. A field of another
// type is left as it is.
UpgradeResult widenTextFields(QSqlDatabase db)
{
    // Runs after appendFields, so the columns are read again and include the fields just added.
    for (const auto &set : AppendedFields()) {
        DbError err;
        auto cols = TableColumns(db, set.table, &err);
        if (!cols) {
            structureFailed(db, set.table, err);
            return UpgradeResult::Failed;
        }
        for (const auto &f : set.fields) {
            const ColumnInfo *c = f.type == TypeText ? FindColumn(*cols, f.name) : nullptr;
            if (!c)
                continue;
            const FieldProps p = FieldPropsFromDeclared(c->declaredType, c->autoIncrementKey);
            // Example: a file's country declared 10 wide against a wider definition is rebuilt;
            // one declared as wide or wider, or of a non-text type, is skipped.
            if (p.type != TypeText || p.size >= f.size)
                continue;
            if (!RebuildTableWithColumnType(db, set.table, c->name, SqlColumnType(f), &err)) {
                structureFailed(db, set.table, err);
                return UpgradeResult::Failed;
            }
        }
    }
    return UpgradeResult::Done;
}

// If the key column is missing it is simply added. If its declared size already matches it is left
// alone; only the size is compared, not the type. Otherwise the values are moved out through idab2
// and back into a key of the new definition.
UpgradeResult widenPadegKey(QSqlDatabase db)
{
    auto tables = TableNames(db);
    auto padeg = tables ? FindTable(*tables, QStringLiteral("PADEG")) : std::nullopt;
    if (!padeg) {
        missingTable(QStringLiteral("PADEG"));
        return UpgradeResult::Failed;
    }
    const QString table = *padeg;
    const FieldSpec &key = PadegKey();
    // A moved file gives only its reason; any other failure gives a plain message advising
    // exclusive mode. Both end the upgrade.
    auto failed = [&](const DbError &e) {
        if (e.number == DbFileMovedError) {
            upgradeFailed(db, QString(), e);
            return UpgradeResult::Failed;
        }
        MsgPlain(QStringLiteral("Не удалось изменить размер текстового поля в таблице ") + table
                 + QStringLiteral(". Ошибка: ") + DbReason(db, e)
                 + QStringLiteral(". Закройте другие программы, использующие базу данных и откройте программу в "
                                  "монопольном режиме."));
        return UpgradeResult::Failed;
    };
    DbError err;
    auto cols = TableColumns(db, table, &err);
    if (!cols)
        return failed(err);
    const ColumnInfo *idab = FindColumn(*cols, key.name);
    if (!idab) {
        if (!Exec(db, addColumnSql(table, key), {}, &err)) {
            structureFailed(db, table, err);
            return UpgradeResult::Failed;
        }
        return UpgradeResult::Done;
    }
    if (FieldPropsFromDeclared(idab->declaredType, idab->autoIncrementKey).size == key.size)
        return UpgradeResult::Done;

    // The key is moved through a temporary column in one transaction: the applicant
    // numbers are never held only by the temporary column.
    const QString t = QuoteIdent(table);
    FieldSpec tmp = key;
    tmp.name = QStringLiteral("idab2");
    DbTransaction tx(db);
    // A leftover idab2 would make the first ADD COLUMN fail, so it is dropped first. Its own
    // result is ignored, and a failure would show at that ADD.
    if (FindColumn(*cols, tmp.name))
        Exec(db, QStringLiteral("ALTER TABLE %1 DROP COLUMN idab2").arg(t));
    // Example: ' 42 ' trims to '42' and casts to 42, while '' or blanks become Null through
    // NULLIF, not 0.
    const QStringList steps{
        addColumnSql(table, tmp),
        QStringLiteral("UPDATE %1 SET idab2 = CAST(NULLIF(trim(%2),'') AS INTEGER)").arg(t, QuoteIdent(idab->name)),
        QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(t, QuoteIdent(idab->name)),
        addColumnSql(table, key),
        QStringLiteral("UPDATE %1 SET idab = idab2").arg(t),
        QStringLiteral("ALTER TABLE %1 DROP COLUMN idab2").arg(t),
    };
    for (const QString &sql : steps) {
        // The transaction's state is tested on every step, so a transaction that never started is
        // reported at the first step.
        if (!tx.isActive() || !Exec(db, sql, {}, &err)) {
            tx.rollback();
            return failed(err);
        }
    }
    if (!tx.commit())
        return failed(tx.error());
    return UpgradeResult::Done;
}

} // namespace

// Recreates the table under a temporary name with the same columns, giving only the named column
// newType, then copies the rows, drops the old table and renames the copy. Indexes written by hand
// are replayed afterwards. Any failure returns false with the error placed in error, when it is
// given.
bool RebuildTableWithColumnType(QSqlDatabase db, const QString &table, const QString &column,
                                const QString &newType, DbError *error)
{
    DbError err;
    auto failed = [&](const DbError &e) {
        if (error)
            *error = e;
        return false;
    };
    auto cols = TableColumns(db, table, &err);
    // An empty column list or an unknown column also fails; err may then hold nothing.
    if (!cols || cols->empty() || !FindColumn(*cols, column))
        return failed(err);

    QSqlQuery q(db);
    // Automatic indexes have a Null sql and are left out: they come back from the constraints of
    // the new CREATE TABLE.
    q.prepare(QStringLiteral("SELECT sql FROM sqlite_schema WHERE type='index' AND sql IS NOT NULL AND tbl_name=? COLLATE NOCASE"));
    q.addBindValue(table);
    QStringList indexes;
    if (!q.exec())
        return failed(ErrorOf(q));
    while (q.next())
        indexes << q.value(0).toString();
    q.finish();

    // Pull the column details again with defaults and not-null flags.
    q.prepare(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)"));
    q.addBindValue(table);
    if (!q.exec())
        return failed(ErrorOf(q));
    QStringList defs, names;
    while (q.next()) {
        const QString name = q.value(0).toString();
        const ColumnInfo *info = FindColumn(*cols, name);
        QString def = QuoteIdent(name) + QLatin1Char(' ');
        if (info && info->autoIncrementKey) {
            def += QLatin1String("INTEGER PRIMARY KEY AUTOINCREMENT");
        } else {
            def += name.compare(column, Qt::CaseInsensitive) == 0 ? newType : q.value(1).toString();
            if (q.value(4).toInt() == 1)
                def += QLatin1String(" PRIMARY KEY");
            if (q.value(2).toInt() != 0)
                def += QLatin1String(" NOT NULL");
            // dflt_value is the default's SQL text as declared, so it is pasted back unquoted.
            if (!q.value(3).isNull())
                def += QLatin1String(" DEFAULT ") + q.value(3).toString();
        }
        defs << def;
        names << QuoteIdent(name);
    }
    q.finish();

    const QString tmp = table + QStringLiteral("__rebuild");
    const QString nameList = names.join(QLatin1Char(','));
    const int newKind = FieldPropsFromDeclared(newType, false).type;
    const bool toNumber = newKind == TypeDouble || newKind == TypeSingle || newKind == TypeCurrency;
    QStringList select;
    for (const QString &n : names) {
        // Numbers written with a decimal comma become numbers in the new column; a text
        // keeps its commas.
        if (toNumber && n.compare(QuoteIdent(column), Qt::CaseInsensitive) == 0)
            select << QStringLiteral("CASE WHEN typeof(%1)='text' THEN replace(%1, ',', '.') ELSE %1 END").arg(n);
        else
            select << n;
    }
    qint64 seq = -1;
    // sqlite_sequence exists only once an AUTOINCREMENT table has been made, so its presence is
    // checked before it is queried; seq stays -1 when there is no row for this table.
    if (q.exec(QStringLiteral("SELECT name FROM sqlite_schema WHERE name='sqlite_sequence'")) && q.next()) {
        q.finish();
        q.prepare(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name=? COLLATE NOCASE"));
        q.addBindValue(table);
        if (q.exec() && q.next())
            seq = q.value(0).toLongLong();
    }
    q.finish();

    DbTransaction tx(db);
    if (!tx.isActive())
        return failed(tx.error());
    // The rename must follow the drop so that the name is free. The indexes are replayed last,
    // because DROP TABLE removes them with the table.
    QStringList steps{
        QStringLiteral("CREATE TABLE %1 (%2)").arg(QuoteIdent(tmp), defs.join(QStringLiteral(", "))),
        QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
            .arg(QuoteIdent(tmp), nameList, select.join(QLatin1Char(',')), QuoteIdent(table)),
        QStringLiteral("DROP TABLE %1").arg(QuoteIdent(table)),
        QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(QuoteIdent(tmp), QuoteIdent(table)),
    };
    steps << indexes;
    for (const QString &sql : steps)
        if (!Exec(db, sql, {}, &err))
            return failed(err);
    // Keys are never reused, even those of rows deleted at the end.
    if (seq >= 0 && !Exec(db, QStringLiteral("UPDATE sqlite_sequence SET seq=max(seq, ?) WHERE name=? COLLATE NOCASE"),
                          {seq, table}, &err))
        return failed(err);
    return tx.commit() || failed(tx.error());
}

// False when Svid or its point column is missing, or when the rebuild fails; true at once when
// point is already a double.
bool WidenSvidPoint(QSqlDatabase db)
{
    auto tables = TableNames(db);
    auto svid = tables ? FindTable(*tables, QStringLiteral("Svid")) : std::nullopt;
    if (!svid)
        return false;
    auto cols = TableColumns(db, *svid);
    const ColumnInfo *point = cols ? FindColumn(*cols, QStringLiteral("point")) : nullptr;
    if (!point)
        return false;
    if (FieldPropsFromDeclared(point->declaredType, point->autoIncrementKey).type == TypeDouble)
        return true;
    return RebuildTableWithColumnType(db, *svid, point->name, QStringLiteral("DOUBLE"));
}

// Indexes are matched by name, case ignored. One whose keys are expressions is also compared with
// the statement that would make it now, against the text SQLite keeps for it. A field-only index
// that exists is never rebuilt. All drops and creations share one transaction.
bool CreateLinkIndexes(QSqlDatabase db, DbError *error)
{
    QSqlQuery q(db);
    auto failed = [&](const DbError &e) {
        if (error)
            *error = e;
        return false;
    };
    if (!q.exec(QStringLiteral("SELECT name, sql FROM sqlite_schema WHERE type='index'")))
        return failed(ErrorOf(q));
    // Automatic indexes have no sql, so they hold empty strings here.
    QHash<QString, QString> present; // by name in lower case: the statement that made it
    while (q.next())
        present.insert(q.value(0).toString().toLower(), q.value(1).toString());
    q.finish();
    auto statement = [](const LinkIndex &ix) {
        return QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                   .arg(QuoteIdent(ix.name), QuoteIdent(ix.table), ix.keys.isEmpty() ? QuoteIdent(ix.field) : ix.keys)
               + (ix.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + ix.where);
    };
    // An index over expressions whose keys have changed since an earlier edition made it
    // (numbers compared otherwise) is made again: a lookup by the new keys could not use it.
    std::vector<LinkIndex> missing, changed;
    for (const LinkIndex &ix : LinkIndexes()) {
        const auto it = present.constFind(ix.name.toLower());
        if (it == present.constEnd())
            missing.push_back(ix);
        else if (!ix.keys.isEmpty() && *it != statement(ix))
            changed.push_back(ix);
    }
    if (missing.empty() && changed.empty())
        return true; // an unchanged file stays untouched
    DbTransaction tx(db);
    if (!tx.isActive())
        return failed(tx.error());
    DbError e;
    for (const LinkIndex &ix : changed)
        if (!Exec(db, QStringLiteral("DROP INDEX %1").arg(QuoteIdent(ix.name)), {}, &e))
            return failed(e);
    // The changed indexes are dropped first, then made again together with the missing ones.
    missing.insert(missing.end(), changed.begin(), changed.end());
    for (const LinkIndex &ix : missing)
        if (!Exec(db, statement(ix), {}, &e))
            return failed(e);
    return tx.commit() || failed(tx.error());
}

UpgradeResult UpgradeStructure(QSqlDatabase db)
{
    // A StopHere from here is returned as it is, so the fields, widenings and indexes wait for a
    // later start.
    UpgradeResult r = createLaterTables(db);
    if (r != UpgradeResult::Done)
        return r;
    r = appendFields(db);
    if (r != UpgradeResult::Done)
        return r;
    r = widenTextFields(db);
    if (r != UpgradeResult::Done)
        return r;
    r = widenPadegKey(db);
    if (r != UpgradeResult::Done)
        return r;
    // Only speed depends on them: a file whose indexes cannot be made is still worked with.
    CreateLinkIndexes(db);
    // r is Done here, whatever CreateLinkIndexes returned.
    return r;
}

// Uses the first Setting row by rowid, the same row DbSeed updates. An empty Setting table gets a
// row holding only the version. Errors are ignored.
void WriteVersionStamp(QSqlDatabase db)
{
    const AppVersion v = ProgramVersion;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT ID, appMajor, appMinor, appRevision FROM Setting ORDER BY rowid LIMIT 1")))
        return;
    if (!q.next()) {
        q.finish();
        Exec(db, QStringLiteral("INSERT INTO Setting (appMajor, appMinor, appRevision) VALUES (?,?,?)"),
             {v.major, v.minor, v.revision});
        return;
    }
    const QVariant id = q.value(0);
    // A Null in any part counts as different, so a stamp that is partly Null is rewritten.
    const bool same = !q.value(1).isNull() && !q.value(2).isNull() && !q.value(3).isNull()
                      && q.value(1).toInt() == v.major && q.value(2).toInt() == v.minor
                      && q.value(3).toInt() == v.revision;
    // The read statement is finished before the write on the same connection.
    q.finish();
    if (!same) // nothing to write keeps an unchanged file untouched
        Exec(db, QStringLiteral("UPDATE Setting SET appMajor=?, appMinor=?, appRevision=? WHERE ID=?"),
             {v.major, v.minor, v.revision, id});
}
