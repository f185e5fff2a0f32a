/*
 * Proposes and checks document numbers. IncNum counts up a number's trailing digits, and
 * NextDocNum repeats that past numbers already used. CopyDocNum appends "1" until a copy's number
 * is free. DocNumberTaken asks the kind's table, comparing trimmed numbers with the RuCollation
 * collation. The kind-based NextDocNum reads every number of the kind, newest first, and hands
 * them to the list-based one.
 */
#include "documents/docnumber.h"

#include "db/dbaccess.h"
#include "db/sqlfunctions.h"
#include "base/sprkinds.h"
#include "db/database.h"

#include <QSqlQuery>

#include <set>

QString IncNum(const QString &number)
{
    int start = int(number.size());
    // start ends at the first digit of the trailing run; with no trailing digit the number comes
    // back unchanged, e.g. "АБ" stays "АБ".
    while (start > 0 && number.at(start - 1) >= u'0' && number.at(start - 1) <= u'9')
        --start;
    if (start == number.size())
        return number;
    QString out = number;
    // Carries from the right: each '9' becomes '0' and the carry moves left; the first other digit
    // goes up by one and ends the loop.
    for (int i = int(out.size()) - 1; i >= start; --i) {
        if (out.at(i) != u'9') {
            out[i] = QChar(out.at(i).unicode() + 1);
            return out;
        }
        out[i] = u'0';
    }
    // Every digit was 9: a '1' goes in front of the run, e.g. "А-99" becomes "А-00" and then
    // "А-100".
    out.insert(start, u'1');
    return out;
}

QString NextDocNum(const QString &last, const QStringList &existing, int checks)
{
    struct RuLess
    {
        bool operator()(const QString &a, const QString &b) const { return RuCompare(a, b) < 0; }
    };
    // Existing numbers are trimmed and compared with RuCompare, so two numbers count as the same
    // exactly when it says so.
    std::set<QString, RuLess> taken;
    for (const QString &n : existing)
        taken.insert(n.trimmed());
    // An empty or blank last counts from "0", so the first proposal is "1".
    QString candidate = IncNum(last.trimmed().isEmpty() ? QStringLiteral("0") : last.trimmed());
    // At most checks increments after the first, then the candidate is returned even if it is
    // taken.
    for (int i = 0; i < checks && taken.count(candidate); ++i) {
        const QString next = IncNum(candidate);
        if (next == candidate) // no digits to count up: every further check would be the same
            break;
        candidate = next;
    }
    return candidate;
}

std::optional<QString> CopyDocNum(const QString &number, const std::function<bool(const QString &)> &taken, int maxLength)
{
    QString candidate = number;
    // The number as given is checked first, then "1" is appended while it is taken, e.g. "12" and
    // "121" taken gives "1211". Reaching maxLength while still taken gives nullopt.
    while (taken(candidate)) {
        if (candidate.size() >= maxLength)
            return std::nullopt;
        candidate += u'1';
    }
    return candidate;
}

namespace {

QString numberField(int docKind) { return docKind == KindPrZach ? QStringLiteral("prikaz") : QStringLiteral("nVedom"); }
QString numberTable(int docKind) { return docKind == KindPrZach ? QStringLiteral("PrZach") : QStringLiteral("Vedom"); }

} // namespace

bool DocNumberTaken(int docKind, const QString &number, qint64 exceptId)
{
    // The collation name is put into the SQL text, the number and exceptId are bound; both sides
    // of the comparison are trimmed.
    const QString sql = QStringLiteral("SELECT ID FROM %1 WHERE trim(%2)=? COLLATE %3 AND ID<>? LIMIT 1")
                            .arg(numberTable(docKind), numberField(docKind), QLatin1String(RuCollation));
    return FieldVal(sql, QStringLiteral("ID"), {number.trimmed(), exceptId}).hasValue();
}

QString NextDocNum(int docKind)
{
    // One read of the kind's numbers, the document created last first.
    QStringList numbers;
    QSqlQuery q(Db());
    // A failed query leaves the list empty, so the proposal becomes "1".
    if (RunQuery(q, QStringLiteral("SELECT trim(%1) FROM %2 ORDER BY ID DESC").arg(numberField(docKind), numberTable(docKind))))
        while (q.next())
            numbers << q.value(0).toString();
    // The newest document's number is the base, and every number read counts as taken.
    return NextDocNum(numbers.value(0), numbers);
}
