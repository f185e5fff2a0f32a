/*
 * Reads single values and row counts from a source, either a query text or a bare table name, and
 * both paths go through RunQuery. RunQuery prepares the query forward-only, binds the parameters
 * and runs it; any failure of the file or the disk is counted in a process-wide record, the count
 * atomic and the last error under a mutex. The file also keeps Abit.Zach in step with SpZach,
 * proposes next numbers by raising the trailing digits of the last one, and converts QDate,
 * QDateTime and QTime to and from the stored ISO text. AbitZachSync keeps static state of its last
 * run, so a repeat with no writes between returns at once.
 */
#include "db/dbaccess.h"

#include "db/database.h"
#include "db/examlistnum.h"
#include "db/sqltypes.h"
#include "base/sprkinds.h"

#include <QMutex>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>

namespace {

bool isTableName(const QString &source)
{
    // A lone identifier, spaces around it allowed, counts as a table name: " Abit " does, "SELECT
    // ..." does not.
    static const QRegularExpression re(QStringLiteral("^\\s*[A-Za-z_][A-Za-z0-9_]*\\s*$"));
    return re.match(source).hasMatch();
}

QString sourceSql(const QString &source)
{
    return isTableName(source) ? QStringLiteral("SELECT * FROM ") + QuoteIdent(source.trimmed()) : source;
}

// A date written exactly as yyyy-MM-dd; invalid for anything else.
QDate isoDate(const QString &s)
{
    // Length and dash places are checked first; the loop below then takes three digit groups,
    // skipping the dashes at 4 and 7.
    if (s.size() != 10 || s[4] != QLatin1Char('-') || s[7] != QLatin1Char('-'))
        return {};
    int part[3] = {0, 0, 0};
    int which = 0;
    for (int i = 0; i < 10; ++i) {
        if (i == 4 || i == 7) {
            ++which;
            continue;
        }
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return {};
        // A group is built one digit at a time; a day 30 in month 2 still parses here, and QDate
        // then comes out invalid.
        part[which] = part[which] * 10 + (c - u'0');
    }
    return QDate(part[0], part[1], part[2]);
}

} // namespace

FieldResult FieldVal(QSqlDatabase db, const QString &source, const QString &field, const QVariantList &params)
{
    if (!db.isOpen())
        return FieldResult::Failed;
    QSqlQuery q(db);
    if (!RunQuery(q, sourceSql(source), params))
        return FieldResult::Failed;
    // A field the result does not have is Failed even when rows exist.
    const int col = q.record().indexOf(field); // names ignore case
    if (col < 0)
        return FieldResult::Failed;
    // next() returning false with no error is an empty result; with an error it is a read failure
    // and is noted.
    if (!q.next()) {
        if (!q.lastError().isValid())
            return FieldResult::NoRow;
        NoteReadFailure(ErrorOf(q));
        return FieldResult::Failed;
    }
    const QVariant v = q.value(col);
    return v.isNull() ? FieldResult(FieldResult::Null) : FieldResult(FieldResult::Value, v);
}

FieldResult FieldVal(const QString &source, const QString &field, const QVariantList &params)
{
    return FieldVal(Db(), source, field, params);
}

qint64 RowCount(QSqlDatabase db, const QString &source, const QVariantList &params, bool *ok)
{
    if (ok)
        *ok = false;
    // An empty or blank source gives 0 with ok left false, as a failure.
    if (!db.isOpen() || source.trimmed().isEmpty())
        return 0;
    QSqlQuery q(db);
    QString sql = sourceSql(source).trimmed();
    // Trailing semicolons are cut, since "SELECT COUNT(*) FROM (...;)" would not parse.
    while (sql.endsWith(QLatin1Char(';')))
        sql.chop(1);
    if (!RunQuery(q, QStringLiteral("SELECT COUNT(*) FROM (") + sql + QStringLiteral(")"), params))
        return 0;
    // COUNT(*) always yields one row, so a missing row can only be a failure.
    if (!q.next()) {
        NoteReadFailure(ErrorOf(q));
        return 0;
    }
    if (ok)
        *ok = true;
    return q.value(0).toLongLong();
}

qint64 RowCount(const QString &source, const QVariantList &params, bool *ok)
{
    return RowCount(Db(), source, params, ok);
}

bool AbitZachSync(QSqlDatabase db, DbError *error)
{
    // The marks can only have gone astray through a write, and the working file is ours
    // alone: when the connection has changed no row since the last sync outside a
    // transaction, the marks still agree and the whole table need not be looked through.
    static int syncedOpening = -1;
    static QString syncedConnection;
    static qint64 syncedChanges = -1;
    // -1 on failure never equals a kept stamp, so the full sync runs.
    auto changes = [&db] {
        QSqlQuery q(db);
        return q.exec(QStringLiteral("SELECT total_changes()")) && q.next() ? q.value(0).toLongLong() : -1;
    };
    // Inside a transaction the writes seen may still be rolled back, so the shortcut is not taken
    // and no stamp is kept.
    const bool settled = !DbInTransaction(db);
    if (settled && syncedChanges >= 0 && syncedOpening == DbOpenings() && syncedConnection == db.connectionName()
        && changes() == syncedChanges)
        return true;
    // Under one savepoint: the marks are never half recomputed. Only rows whose mark changes
    // are written, and Null keys in the lists neither match nor block a match. The enrolled
    // rows and the marked applicants are found by their partial indexes, so that no row of
    // the others is read: those to mark, then those marked whom no list enrols.
    const QString enrolled = QStringLiteral("SELECT idAb FROM SpZach WHERE Abzach<>0 AND idAb IS NOT NULL");
    bool ok = Exec(db, QStringLiteral("SAVEPOINT zachsync"), {}, error);
    if (ok) {
        // The EXCEPT leaves out rows already holding 1, so only rows whose mark changes are
        // written. The second UPDATE clears every mark that is not 0, Null included, for
        // applicants no list enrols.
        ok = Exec(db, QStringLiteral("UPDATE Abit SET Zach = 1 WHERE ID IN (") + enrolled
                          + QStringLiteral(" EXCEPT SELECT ID FROM Abit WHERE Zach IS NOT 0 AND Zach = 1)"),
                  {}, error)
             && Exec(db, QStringLiteral("UPDATE Abit SET Zach = 0 WHERE Zach IS NOT 0 AND ID NOT IN (") + enrolled + QLatin1Char(')'),
                     {}, error);
        // On failure the savepoint is rolled back, and RELEASE below still runs to close it.
        if (!ok)
            Exec(db, QStringLiteral("ROLLBACK TO zachsync"));
        // The release records its own error only when all went well, so the first failure's error
        // is the one kept.
        ok = Exec(db, QStringLiteral("RELEASE zachsync"), {}, ok ? error : nullptr) && ok;
    }
    // Read after the sync's own writes, so those writes are part of the stamp.
    syncedChanges = ok && settled ? changes() : -1;
    syncedOpening = DbOpenings();
    syncedConnection = db.connectionName();
    return ok;
}

bool AbitZachSync() { return AbitZachSync(Db()); }

QString NextNum(QSqlDatabase db, int kind, int offset)
{
    QString field, table;
    if (kind == KindPrZach || kind == KindOC) {
        field = SprNumField(kind);
        table = SprTable(kind);
    } else if (kind == KindAbit) {
        // For applicants the offset picks the numbering field, kind + offset.
        field = SprNumField(kind + offset);
        table = SprTable(kind);
    }
    // Offset 0 on applicants is the registration number, found elsewhere.
    if (kind == KindAbit && offset == 0)
        return RegNumberNext(db);
    QString last;
    // The last row by ID, not the largest number. A kind with no field or table starts from "0",
    // which gives "1".
    if (!field.isEmpty() && !table.isEmpty())
        last = FieldVal(db,
                        QStringLiteral("SELECT %1 FROM %2 ORDER BY %3 DESC LIMIT 1")
                            .arg(QuoteIdent(field), QuoteIdent(table), QuoteIdent(SprIdField(kind))),
                        field)
                   .toString()
                   .trimmed();
    if (last.isEmpty())
        last = QStringLiteral("0");
    return NumInc(last);
}

QString NextNum(int kind, int offset) { return NextNum(Db(), kind, offset); }

// "A-009" gives "A-010", "99" gives "100", "abc" gives "abc1" and "" gives "1".
QString NumInc(const QString &text)
{
    int start = int(text.size());
    while (start > 0 && text[start - 1] >= QLatin1Char('0') && text[start - 1] <= QLatin1Char('9'))
        --start;
    if (start == text.size())
        return text + QLatin1Char('1'); // no number at the end: one is begun, so the text changes
    QString digits = text.mid(start);
    int i = int(digits.size()) - 1;
    while (i >= 0 && digits[i] == QLatin1Char('9'))
        digits[i--] = QLatin1Char('0');
    // All nines become zeros with a 1 prepended: "099" becomes "100", its length kept, while "99"
    // becomes "100".
    if (i < 0)
        digits.prepend(QLatin1Char('1'));
    else
        digits[i] = QChar(digits[i].unicode() + 1);
    return text.left(start) + digits;
}

// The column is put in twice: "(dateColm IS NULL OR TRIM(dateColm)='')".
QString PlanDateAnyYear(const QString &column) { return QStringLiteral("(%1 IS NULL OR TRIM(%1)='')").arg(column); }

QVariant DbDateValue(const QDate &d)
{
    // A Null of string type, so the bound value is Null text.
    return d.isValid() ? QVariant(d.toString(QStringLiteral("yyyy-MM-dd"))) : QVariant(QMetaType(QMetaType::QString));
}

QVariant DbDateTimeValue(const QDateTime &dt)
{
    if (!dt.isValid())
        return QVariant(QMetaType(QMetaType::QString));
    // A moment at midnight is stored as a plain date, so it reads back as that date at 00:00.
    if (dt.time() == QTime(0, 0))
        return DbDateValue(dt.date());
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QVariant DbTimeValue(const QTime &t)
{
    if (!t.isValid())
        return QVariant(QMetaType(QMetaType::QString));
    // 14:05:00 is stored as "1899-12-30 14:05:00".
    return QStringLiteral("1899-12-30 ") + t.toString(QStringLiteral("HH:mm:ss"));
}

QDateTime DateTimeFromDb(const QVariant &v)
{
    if (v.isNull())
        return {};
    // Values already typed as dates are taken as they are.
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    const QString s = v.toString().trimmed();
    // The stored form read digit by digit: the format parser costs microseconds a value,
    // which a printout of thousands of rows feels.
    if (const QDate d = isoDate(s); d.isValid())
        return QDateTime(d, QTime(0, 0));
    // Ten characters that isoDate refused are given to the format parser once more.
    if (s.size() == 10) {
        const QDate d = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            return QDateTime(d, QTime(0, 0));
    }
    // Tried in order. The stored form of DbTimeValue matches the first format; a bare time is
    // handled below.
    for (const char *fmt : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm"}) {
        const QDateTime dt = QDateTime::fromString(s, QLatin1String(fmt));
        if (dt.isValid())
            return dt;
    }
    const QTime t = QTime::fromString(s, QStringLiteral("HH:mm:ss"));
    if (t.isValid())
        return QDateTime(QDate(1899, 12, 30), t);
    return {};
}

QDate DateFromDb(const QVariant &v)
{
    // A plain date needs no moment in local time, whose conversion costs microseconds a value.
    if (v.typeId() == QMetaType::QString)
        if (const QDate d = isoDate(v.toString().trimmed()); d.isValid())
            return d;
    return DateTimeFromDb(v).date();
}

bool RunQuery(QSqlQuery &q, const QString &sql, const QVariantList &params)
{
    // Forward-only: each helper reads its rows once, in order.
    q.setForwardOnly(true);
    bool ok = q.prepare(sql);
    if (ok) {
        for (const QVariant &p : params)
            q.addBindValue(p);
        ok = q.exec();
    }
    if (!ok)
        NoteReadFailure(ErrorOf(q));
    return ok;
}

namespace {

struct ReadFaults
{
    // Atomic, so DbReadWatch compares counts without taking the mutex.
    std::atomic<int> count{0};
    QMutex guard;
    DbError last;
};
ReadFaults &readFaults()
{
    static ReadFaults f;
    return f;
}

} // namespace

void NoteReadFailure(const DbError &e)
{
    // Statements the engine refuses are not counted; only faults of the file or the disk are.
    if (!DbFailureIsFileFault(e))
        return;
    ReadFaults &f = readFaults();
    {
        const QMutexLocker lock(&f.guard);
        // The error is kept before the count rises, under the same mutex DbLastReadFaultText
        // takes.
        f.last = e;
    }
    ++f.count;
}

int DbReadFaults() { return readFaults().count.load(); }

QString DbReadFailureText(const DbError &e)
{
    // The working file is named when it is open; otherwise the reason names no file.
    return QStringLiteral("Не удалось прочитать данные: ") + DbReason(e, DbIsOpen() ? Db().databaseName() : QString())
           + QLatin1Char('.');
}

QString DbLastReadFaultText()
{
    ReadFaults &f = readFaults();
    const QMutexLocker lock(&f.guard);
    return DbReadFailureText(f.last);
}

// With IdArray({3, 7}) bound, "ID" + InIdArray() matches IDs 3 and 7.
QString InIdArray() { return QStringLiteral(" IN (SELECT value FROM json_each(?))"); }
