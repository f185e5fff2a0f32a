#include "db/examlistnum.h"

#include "base/textvalues.h"
#include "db/dbaccess.h"
#include "db/sqlfunctions.h"
#include "db/tabledefs.h"

#include <QSqlQuery>

#include <array>

namespace {

// What each letter the key changes becomes, by its code: letters of either case alike, Ё as
// Е, and Latin letters drawn as Cyrillic ones, in either case, as those.
const std::array<char16_t, 0x460> &folds()
{
    static const std::array<char16_t, 0x460> table = [] {
        std::array<char16_t, 0x460> t{};
        for (char16_t c = u'a'; c <= u'z'; ++c)
            t[c] = char16_t(c - 0x20);
        for (char16_t c = u'а'; c <= u'я'; ++c)
            t[c] = char16_t(c - 0x20);
        t[u'ё'] = t[u'Ё'] = u'Е';
        const char16_t *latin = u"ABCEHKMOPTXY";
        const char16_t *cyrillic = u"АВСЕНКМОРТХУ";
        for (int i = 0; latin[i]; ++i)
            t[latin[i]] = t[char16_t(latin[i] + 0x20)] = cyrillic[i];
        return t;
    }();
    return table;
}

// The parts of the index over a text: a column or a bound value. Every blank around it is
// trimmed, and one inside is one character as the space it compares as.
QStringList indexParts(const QString &of)
{
    const QString t = QStringLiteral("trim(%1, %2)").arg(of, BlanksSqlSet());
    return {QStringLiteral("CAST(%1 AS INTEGER)").arg(t),
            QStringLiteral("CAST(substr(%1, length(rtrim(%1, '0123456789')) + 1) AS INTEGER)").arg(t),
            QStringLiteral("length(ltrim(%1, '0'))").arg(t)};
}

} // namespace

QString ExamListKey(const QString &number)
{
    const QString plain = PlainBlanks(number);
    qsizetype b = 0;
    const qsizetype e = plain.size();
    while (b < e - 1 && plain[b] == QLatin1Char('0'))
        ++b;
    const auto &table = folds();
    QString key = plain.mid(b, e - b);
    for (QChar &ch : key)
        if (ch.unicode() < table.size() && table[ch.unicode()])
            ch = QChar(table[ch.unicode()]);
    return key;
}

QString ExamListIndexKeys()
{
    return indexParts(QStringLiteral("nExlist")).join(QStringLiteral(", "));
}

QString RegNumberIndexKeys()
{
    return indexParts(QStringLiteral("RegN")).join(QStringLiteral(", "));
}

namespace {

// The applicant other than exceptId whose number in column is the same as number, found
// through the index on the column's key parts: 1 with his ID, 0 nobody, -1 unread.
int numberHolder(QSqlDatabase db, const QString &column, const QString &number, qint64 exceptId, QString *holder, qint64 *id)
{
    if (holder)
        holder->clear();
    const QString key = ExamListKey(number);
    if (key.isEmpty())
        return 0;
    const QStringList columnParts = indexParts(column), value = indexParts(QStringLiteral("?"));
    QString sql = QStringLiteral("SELECT ID, %7, Fam, Name, Otch FROM Abit WHERE %1 = %2 AND %3 = %4 AND %5 = %6")
                      .arg(columnParts[0], value[0], columnParts[1], value[1], columnParts[2], value[2], column);
    QVariantList params;
    for (const QString &v : value)
        for (qsizetype at = v.indexOf(QLatin1Char('?')); at >= 0; at = v.indexOf(QLatin1Char('?'), at + 1))
            params << number;
    if (exceptId > 0) {
        sql += QStringLiteral(" AND ID <> ?");
        params << exceptId;
    }
    QSqlQuery q(db);
    if (!RunQuery(q, sql + QStringLiteral(" ORDER BY ID"), params))
        return -1;
    while (q.next()) {
        if (ExamListKey(q.value(1).toString()) != key)
            continue;
        if (holder) {
            QStringList name;
            for (int c = 2; c <= 4; ++c)
                if (!q.value(c).toString().trimmed().isEmpty())
                    name << q.value(c).toString().trimmed();
            *holder = name.join(QLatin1Char(' '));
        }
        if (id)
            *id = q.value(0).toLongLong();
        return 1;
    }
    return 0;
}

} // namespace

qint64 ExamListHolder(QSqlDatabase db, const QString &number, qint64 exceptId, QString *holder)
{
    qint64 id = 0;
    const int found = numberHolder(db, QStringLiteral("nExlist"), number, exceptId, holder, &id);
    return found < 0 ? -1 : found > 0 ? id : 0;
}

int ExamListTaken(QSqlDatabase db, const QString &number, qint64 exceptId, QString *holder)
{
    return numberHolder(db, QStringLiteral("nExlist"), number, exceptId, holder, nullptr);
}

int RegNumberTaken(QSqlDatabase db, const QString &number, qint64 exceptId, QString *holder)
{
    return numberHolder(db, QStringLiteral("RegN"), number, exceptId, holder, nullptr);
}

QString ExamListNext(QSqlDatabase db)
{
    // Walked from the top of the index on the number: rows with letters in them are passed by.
    const QString n = ExamListNumberKey();
    const FieldResult highest = FieldVal(db,
                                         QStringLiteral("SELECT trim(nExlist) AS n FROM Abit WHERE %1 > 0 AND trim(nExlist) NOT GLOB '*[^0-9]*'"
                                                        " ORDER BY %1 DESC, length(trim(nExlist)) DESC, trim(nExlist) DESC LIMIT 1")
                                             .arg(n),
                                         QStringLiteral("n"));
    return NumInc(highest.hasValue() ? highest.toString() : QStringLiteral("0"));
}

QString RegNumberNext(QSqlDatabase db)
{
    // The newest number in digits alone goes on; numbers with letters are the office's own
    // series and are passed by, unless every number has letters.
    QString last = FieldVal(db,
                            QStringLiteral("SELECT trim(RegN) AS n FROM Abit WHERE trim(RegN) <> '' AND trim(RegN) NOT GLOB '*[^0-9]*'"
                                           " ORDER BY ID DESC LIMIT 1"),
                            QStringLiteral("n"))
                       .toString();
    if (last.isEmpty())
        last = FieldVal(db, QStringLiteral("SELECT RegN AS n FROM Abit ORDER BY ID DESC LIMIT 1"), QStringLiteral("n")).toString().trimmed();
    QString next = NumInc(last.isEmpty() ? QStringLiteral("0") : last);
    // Free: a number written earlier further on is stepped over.
    for (int step = 0; step < 1000 && RegNumberTaken(db, next) > 0; ++step)
        next = NumInc(next);
    return next;
}
