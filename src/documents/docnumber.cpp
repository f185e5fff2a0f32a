#include "documents/docnumber.h"

#include "db/dbaccess.h"
#include "db/sqlfunctions.h"
#include "base/sprkinds.h"

QString IncNum(const QString &number)
{
    int start = int(number.size());
    while (start > 0 && number.at(start - 1) >= u'0' && number.at(start - 1) <= u'9')
        --start;
    if (start == number.size())
        return number;
    QString out = number;
    for (int i = int(out.size()) - 1; i >= start; --i) {
        if (out.at(i) != u'9') {
            out[i] = QChar(out.at(i).unicode() + 1);
            return out;
        }
        out[i] = u'0';
    }
    out.insert(start, u'1');
    return out;
}

QString NextDocNum(const QString &last, const std::function<bool(const QString &)> &taken, int checks)
{
    QString candidate = IncNum(last.trimmed().isEmpty() ? QStringLiteral("0") : last.trimmed());
    for (int i = 0; i < checks; ++i) {
        if (!taken(candidate))
            return candidate;
        candidate = IncNum(candidate);
    }
    return candidate;
}

std::optional<QString> CopyDocNum(const QString &number, const std::function<bool(const QString &)> &taken, int maxLength)
{
    QString candidate = number;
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
    const QString sql = QStringLiteral("SELECT ID FROM %1 WHERE trim(%2)=? COLLATE %3 AND ID<>? LIMIT 1")
                            .arg(numberTable(docKind), numberField(docKind), QLatin1String(RuCollation));
    return FieldVal(sql, QStringLiteral("ID"), {number.trimmed(), exceptId}).hasValue();
}

QString NextDocNum(int docKind)
{
    const QString sql = QStringLiteral("SELECT %1 AS n FROM %2 ORDER BY ID DESC LIMIT 1").arg(numberField(docKind), numberTable(docKind));
    const QString last = FieldVal(sql, QStringLiteral("n")).toString();
    return NextDocNum(last, [docKind](const QString &c) { return DocNumberTaken(docKind, c); });
}
