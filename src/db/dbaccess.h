#pragma once

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

struct DbError;

// The small helpers through which every window reads the working file. They never throw
// and never show a message. A source is a query text (with ? parameters bound from
// params) or a bare table name.

// The value of one column in the first row of a source, telling apart the four outcomes
// the callers meet.
class FieldResult
{
public:
    enum Status { Value, Null, NoRow, Failed };

    FieldResult() = default;
    FieldResult(Status s, QVariant v = {})
        : m_status(s)
        , m_value(std::move(v))
    {}

    Status status() const { return m_status; }
    bool hasValue() const { return m_status == Value; }
    bool isNull() const { return m_status == Null; }
    bool noRow() const { return m_status == NoRow; }
    bool failed() const { return m_status == Failed; }
    // "Nothing found or failed": the empty text of the callers.
    bool isEmpty() const { return m_status == NoRow || m_status == Failed; }

    const QVariant &value() const { return m_value; }
    QString toString() const { return m_status == Value ? m_value.toString() : QString(); }
    qint64 toLongLong() const { return m_status == Value ? m_value.toLongLong() : 0; }
    int toInt() const { return int(toLongLong()); }
    double toDouble() const { return m_status == Value ? m_value.toDouble() : 0.0; }
    bool toBool() const { return m_status == Value && m_value.toLongLong() != 0; }

private:
    Status m_status = NoRow;
    QVariant m_value;
};

FieldResult FieldVal(const QString &source, const QString &field, const QVariantList &params = {});
FieldResult FieldVal(QSqlDatabase db, const QString &source, const QString &field, const QVariantList &params = {});

// The number of rows of a source; 0 when there are none or the query fails. Pass ok to
// tell a failure from an empty result.
qint64 RowCount(const QString &source, const QVariantList &params = {}, bool *ok = nullptr);
qint64 RowCount(QSqlDatabase db, const QString &source, const QVariantList &params = {}, bool *ok = nullptr);

// Abit.Zach becomes true exactly for the applicants enrolled by at least one order.
bool AbitZachSync(QSqlDatabase db, DbError *error = nullptr);
bool AbitZachSync();

// The proposed next number of a kind's numbering field (kind 21 with offset 0 the
// registration number, offset 1 the exam-list number; kind 26 the order number).
QString NextNum(int kind, int offset = 0);
QString NextNum(QSqlDatabase db, int kind, int offset = 0);

// The text with the number at its end increased by one, length and leading zeros kept; a
// text that does not end in digits gets "1" after it, so the result always differs.
QString NumInc(const QString &text);

// Prepares q forward-only, binds params in order and runs it; false when either step fails.
bool RunQuery(QSqlQuery &q, const QString &sql, const QVariantList &params = {});

// Reads that fail for the file's or the disk's sake (a damaged page, a failing disk; not a
// statement the engine refuses) are counted as they happen in RunQuery, FieldVal, RowCount
// and SqlRows, the last one kept: a list or a printout whose reads went through many helpers
// tells by the count whether what it shows is whole.
void NoteReadFailure(const DbError &e);
int DbReadFaults();
// "Не удалось прочитать данные: <the reason, naming the working file>." of a failed read.
QString DbReadFailureText(const DbError &e);
// The same of the last read counted.
QString DbLastReadFaultText();
// A command that reads through many helpers: whether a read failed since it began.
class DbReadWatch
{
public:
    DbReadWatch() : m_from(DbReadFaults()) {}
    bool failed() const { return DbReadFaults() != m_from; }

private:
    int m_from;
};

// A whole set of IDs reaches SQL as one bound value, a JSON array, so that a selection is
// judged or changed by one statement however large it is: a column name followed by
// InIdArray(), with IdArray(ids) bound in place of its ?.
template <typename C>
QString IdArray(const C &ids)
{
    QString text = QStringLiteral("[");
    for (qint64 id : ids) {
        if (text.size() > 1)
            text += QLatin1Char(',');
        text += QString::number(id);
    }
    return text + QLatin1Char(']');
}
// " IN (SELECT value FROM json_each(?))"
QString InIdArray();

// A plan row (Colm) whose date (column, as the statement names Colm.dateColm) is empty,
// Null and blank text alike, holds for every year.
QString PlanDateAnyYear(const QString &column = QStringLiteral("dateColm"));

// Booleans are stored 0/1; Null reads as false.
inline bool DbBool(const QVariant &v) { return !v.isNull() && v.toLongLong() != 0; }
inline QVariant DbBoolValue(bool b) { return b ? 1 : 0; }

// Dates are stored as ISO text: "yyyy-MM-dd", with " HH:mm:ss" where a time is held.
// Invalid values are stored as Null.
QVariant DbDateValue(const QDate &d);
QVariant DbDateTimeValue(const QDateTime &dt);
QVariant DbTimeValue(const QTime &t); // kept on the day 1899-12-30, as times always were
QDate DateFromDb(const QVariant &v);
QDateTime DateTimeFromDb(const QVariant &v);
