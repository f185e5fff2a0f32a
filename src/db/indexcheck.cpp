#include "db/indexcheck.h"

#include "db/sqlfunctions.h"
#include "db/sqltypes.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// ---- one digest for both sides: every entry (its keys and its row) hashed alike ----

constexpr quint64 FnvStart = 1469598103934665603ULL;

quint64 mix(quint64 h, quint64 word)
{
    h ^= word + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h * 0xff51afd7ed558ccdULL;
}

// Eight bytes at a time, the tail padded with its length.
quint64 fnv(quint64 h, const void *data, size_t n)
{
    const auto *p = static_cast<const unsigned char *>(data);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 w;
        std::memcpy(&w, p + i, 8);
        h = mix(h, w);
    }
    quint64 tail = n;
    for (size_t k = 0; i + k < n; ++k)
        tail = tail << 8 | p[i + k];
    return mix(h, tail);
}

quint64 finish(quint64 h)
{
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebULL;
    return h ^ (h >> 31);
}

// A value as SQLite compares it: a number stored as an integer where it is whole, however
// the record holds it (a REAL column keeps whole values as integers on disk).
struct Value
{
    enum Kind { Null, Integer, Real, Text, Blob } kind = Null;
    qint64 i = 0;
    double d = 0;
    const char *bytes = nullptr;
    int size = 0;
    QByteArray owned; // text turned to UTF-8 from a file kept in UTF-16

    void normalise()
    {
        if (kind == Real && std::isfinite(d) && d >= -9.2e18 && d <= 9.2e18 && d == std::floor(d)) {
            kind = Integer;
            i = qint64(d);
        }
    }
};

quint64 hashValue(quint64 h, const Value &v)
{
    h = mix(h, quint64(v.kind));
    switch (v.kind) {
    case Value::Null: break;
    case Value::Integer: h = mix(h, quint64(v.i)); break;
    case Value::Real: {
        quint64 bits;
        std::memcpy(&bits, &v.d, sizeof bits);
        h = mix(h, bits);
        break;
    }
    case Value::Text:
    case Value::Blob: h = fnv(h, v.bytes, size_t(v.size)); break;
    }
    return h;
}

struct Digest
{
    quint64 sum = 0;
    qint64 count = 0;
    void add(quint64 entry)
    {
        sum += finish(entry);
        ++count;
    }
    qint64 value() const { return qint64(sum ^ (quint64(count) * 0x9e3779b97f4a7c15ULL)); }
};

// The table's side: indexkeys(k1, ..., kn, rowid) over the rows the index holds.
void digestStep(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    auto *d = static_cast<Digest *>(sqlite3_aggregate_context(ctx, sizeof(Digest)));
    if (!d)
        return;
    quint64 h = FnvStart;
    for (int a = 0; a < argc; ++a) {
        Value v;
        switch (sqlite3_value_type(argv[a])) {
        case SQLITE_INTEGER:
            v.kind = Value::Integer;
            v.i = sqlite3_value_int64(argv[a]);
            break;
        case SQLITE_FLOAT:
            v.kind = Value::Real;
            v.d = sqlite3_value_double(argv[a]);
            v.normalise();
            break;
        case SQLITE_TEXT:
            v.kind = Value::Text;
            v.bytes = reinterpret_cast<const char *>(sqlite3_value_text(argv[a]));
            v.size = sqlite3_value_bytes(argv[a]);
            break;
        case SQLITE_BLOB:
            v.kind = Value::Blob;
            v.bytes = static_cast<const char *>(sqlite3_value_blob(argv[a]));
            v.size = sqlite3_value_bytes(argv[a]);
            break;
        default: break;
        }
        h = hashValue(h, v);
    }
    d->add(h);
}

void digestFinal(sqlite3_context *ctx)
{
    auto *d = static_cast<Digest *>(sqlite3_aggregate_context(ctx, 0));
    sqlite3_result_int64(ctx, d ? d->value() : Digest().value());
}

// ---- the index's side: its entries read from the file's pages, in the order they lie ----

enum class Collation { Binary, NoCase, RTrim, Ru, Unknown };

struct Key
{
    bool descending = false;
    Collation collation = Collation::Binary;
};

struct Pages
{
    const uchar *file = nullptr;
    qint64 size = 0;
    qint64 pageSize = 0;
    qint64 usable = 0;
    int encoding = 1; // 1 UTF-8, 2 UTF-16le, 3 UTF-16be

    const uchar *page(quint32 n) const
    {
        if (n == 0 || qint64(n) * pageSize > size)
            return nullptr;
        return file + qint64(n - 1) * pageSize;
    }
};

quint32 be32(const uchar *p) { return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]; }
quint16 be16(const uchar *p) { return quint16(p[0] << 8 | p[1]); }

// A varint at p (at most 9 bytes before end); false past the end.
bool varint(const uchar *&p, const uchar *end, quint64 *out)
{
    quint64 v = 0;
    for (int i = 0; i < 9; ++i) {
        if (p >= end)
            return false;
        const uchar b = *p++;
        if (i == 8) {
            *out = (v << 8) | b;
            return true;
        }
        v = (v << 7) | (b & 0x7f);
        if (!(b & 0x80)) {
            *out = v;
            return true;
        }
    }
    return false;
}

int compareValues(const Value &a, const Value &b, Collation c)
{
    const auto rank = [](const Value &v) {
        switch (v.kind) {
        case Value::Null: return 0;
        case Value::Integer:
        case Value::Real: return 1;
        case Value::Text: return 2;
        case Value::Blob: return 3;
        }
        return 0;
    };
    if (rank(a) != rank(b))
        return rank(a) < rank(b) ? -1 : 1;
    switch (a.kind) {
    case Value::Null: return 0;
    case Value::Integer:
    case Value::Real:
        if (a.kind == Value::Integer && b.kind == Value::Integer)
            return a.i < b.i ? -1 : a.i > b.i ? 1 : 0;
        {
            const long double x = a.kind == Value::Integer ? (long double)a.i : (long double)a.d;
            const long double y = b.kind == Value::Integer ? (long double)b.i : (long double)b.d;
            return x < y ? -1 : x > y ? 1 : 0;
        }
    case Value::Text:
        if (c == Collation::Ru)
            return RuCompareUtf8(a.bytes, a.size, b.bytes, b.size);
        if (c == Collation::NoCase || c == Collation::RTrim) {
            int an = a.size, bn = b.size;
            if (c == Collation::RTrim) {
                while (an > 0 && a.bytes[an - 1] == ' ')
                    --an;
                while (bn > 0 && b.bytes[bn - 1] == ' ')
                    --bn;
            }
            for (int i = 0; i < std::min(an, bn); ++i) {
                int x = uchar(a.bytes[i]), y = uchar(b.bytes[i]);
                if (c == Collation::NoCase) {
                    x = x < 128 ? std::tolower(x) : x;
                    y = y < 128 ? std::tolower(y) : y;
                }
                if (x != y)
                    return x < y ? -1 : 1;
            }
            return an < bn ? -1 : an > bn ? 1 : 0;
        }
        [[fallthrough]];
    case Value::Blob: {
        const int n = std::memcmp(a.bytes, b.bytes, size_t(std::min(a.size, b.size)));
        if (n != 0)
            return n < 0 ? -1 : 1;
        return a.size < b.size ? -1 : a.size > b.size ? 1 : 0;
    }
    }
    return 0;
}

// Walks one index's b-tree in order, hashing each entry and checking it follows the one
// before. False when a page does not read as what the walk needs (the index is then damaged).
class IndexWalk
{
public:
    IndexWalk(const Pages &pages, const std::vector<Key> &keys, bool checkOrder)
        : m_pages(pages)
        , m_keys(keys)
        , m_checkOrder(checkOrder)
    {}

    bool walk(quint32 root) { return visit(root, 0) && m_inOrder; }
    qint64 digest() const { return m_digest.value(); }

private:
    bool visit(quint32 pageNo, int depth)
    {
        if (depth > 40 || ++m_visited > m_pages.size / m_pages.pageSize + 1)
            return false;
        const uchar *page = m_pages.page(pageNo);
        if (!page)
            return false;
        const uchar *header = page + (pageNo == 1 ? 100 : 0);
        const uchar type = header[0];
        if (type != 0x02 && type != 0x0A)
            return false;
        const bool leaf = type == 0x0A;
        const int cells = be16(header + 3);
        const uchar *pointers = header + (leaf ? 8 : 12);
        const uchar *end = page + m_pages.usable;
        if (pointers + 2 * cells > end)
            return false;
        for (int i = 0; i < cells; ++i) {
            const quint16 at = be16(pointers + 2 * i);
            if (at < 8 || at >= m_pages.usable)
                return false;
            const uchar *cell = page + at;
            if (!leaf) {
                if (cell + 4 > end || !visit(be32(cell), depth + 1))
                    return false;
                cell += 4;
            }
            if (!entry(cell, end))
                return false;
        }
        return leaf || visit(be32(header + 8), depth + 1);
    }

    // The payload of a cell, with its overflow pages gathered.
    bool payload(const uchar *cell, const uchar *end, QByteArray *out, const uchar **local, qint64 *size)
    {
        quint64 total = 0;
        if (!varint(cell, end, &total) || total > quint64(m_pages.size))
            return false;
        const qint64 u = m_pages.usable;
        const qint64 x = ((u - 12) * 64 / 255) - 23;
        const qint64 m = ((u - 12) * 32 / 255) - 23;
        const qint64 p = qint64(total);
        qint64 here = p;
        if (p > x) {
            const qint64 k = m + ((p - m) % (u - 4));
            here = k <= x ? k : m;
        }
        if (cell + here > end)
            return false;
        *size = p;
        if (here == p) {
            *local = cell;
            return true;
        }
        if (cell + here + 4 > end)
            return false;
        out->resize(p);
        std::memcpy(out->data(), cell, size_t(here));
        qint64 filled = here;
        quint32 next = be32(cell + here);
        int hops = 0;
        while (filled < p) {
            const uchar *ov = m_pages.page(next);
            if (!ov || ++hops > m_pages.size / m_pages.pageSize)
                return false;
            const qint64 take = std::min(p - filled, u - 4);
            std::memcpy(out->data() + filled, ov + 4, size_t(take));
            filled += take;
            next = be32(ov);
        }
        *local = reinterpret_cast<const uchar *>(out->constData());
        return true;
    }

    bool entry(const uchar *cell, const uchar *end)
    {
        QByteArray spilled;
        const uchar *rec = nullptr;
        qint64 size = 0;
        if (!payload(cell, end, &spilled, &rec, &size))
            return false;
        const uchar *recEnd = rec + size;
        const uchar *h = rec;
        quint64 headerSize = 0;
        if (!varint(h, recEnd, &headerSize) || headerSize > quint64(size))
            return false;
        const uchar *headerEnd = rec + headerSize;
        const uchar *body = headerEnd;
        std::vector<Value> &values = m_current;
        values.clear();
        while (h < headerEnd) {
            quint64 type = 0;
            if (!varint(h, headerEnd, &type))
                return false;
            Value v;
            qint64 len = 0;
            if (type >= 1 && type <= 6) {
                static const int widths[] = {0, 1, 2, 3, 4, 6, 8};
                len = widths[type];
                if (body + len > recEnd)
                    return false;
                qint64 n = (body[0] & 0x80) ? -1 : 0;
                for (qint64 b = 0; b < len; ++b)
                    n = qint64(quint64(n) << 8 | body[b]);
                v.kind = Value::Integer;
                v.i = n;
            } else if (type == 7) {
                len = 8;
                if (body + len > recEnd)
                    return false;
                quint64 bits = 0;
                for (int b = 0; b < 8; ++b)
                    bits = bits << 8 | body[b];
                v.kind = Value::Real;
                std::memcpy(&v.d, &bits, sizeof bits);
                v.normalise();
            } else if (type == 8 || type == 9) {
                v.kind = Value::Integer;
                v.i = type == 9 ? 1 : 0;
            } else if (type >= 12) {
                len = qint64((type - 12) / 2);
                if (body + len > recEnd)
                    return false;
                v.kind = type % 2 ? Value::Text : Value::Blob;
                v.bytes = reinterpret_cast<const char *>(body);
                v.size = int(len);
                if (v.kind == Value::Text && m_pages.encoding != 1) {
                    QString text(int(len / 2), Qt::Uninitialized);
                    for (qint64 c = 0; c + 1 < len; c += 2)
                        text[int(c / 2)] = QChar(m_pages.encoding == 2 ? ushort(body[c] | body[c + 1] << 8)
                                                                      : ushort(body[c] << 8 | body[c + 1]));
                    v.owned = text.toUtf8();
                    v.bytes = v.owned.constData();
                    v.size = int(v.owned.size());
                }
            } else if (type != 0) {
                return false;
            }
            body += len;
            values.push_back(std::move(v));
        }
        if (values.size() != m_keys.size() + 1 || values.back().kind != Value::Integer)
            return false;
        quint64 hash = FnvStart;
        for (const Value &v : values)
            hash = hashValue(hash, v);
        m_digest.add(hash);
        if (m_checkOrder) {
            if (m_hasPrevious && compare(m_previous, values) >= 0)
                m_inOrder = false;
            // Texts point into the mapped file, which stays; one gathered from overflow pages
            // is copied, as its buffer goes with this entry.
            if (!spilled.isEmpty())
                for (Value &v : values)
                    if ((v.kind == Value::Text || v.kind == Value::Blob) && v.owned.isEmpty()) {
                        v.owned = QByteArray(v.bytes, v.size);
                        v.bytes = v.owned.constData();
                    }
            std::swap(m_previous, m_current);
            m_hasPrevious = true;
        }
        return true;
    }

    int compare(const std::vector<Value> &a, const std::vector<Value> &b) const
    {
        for (size_t k = 0; k < m_keys.size(); ++k) {
            const int c = compareValues(a[k], b[k], m_keys[k].collation);
            if (c != 0)
                return m_keys[k].descending ? -c : c;
        }
        return compareValues(a.back(), b.back(), Collation::Binary);
    }

    const Pages &m_pages;
    const std::vector<Key> &m_keys;
    bool m_checkOrder;
    bool m_inOrder = true;
    qint64 m_visited = 0;
    Digest m_digest;
    std::vector<Value> m_previous, m_current;
    bool m_hasPrevious = false;
};

// The text of an index's keys and condition, from its statement: "(keys) [WHERE condition]".
struct IndexText
{
    QStringList keys;
    QString where;
};

std::optional<IndexText> indexText(const QString &sql)
{
    // Quotes and brackets of names are passed over whole; true while c is inside them.
    QChar quote;
    const auto quoted = [&quote](QChar c) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            return true;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            quote = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            return true;
        }
        return false;
    };
    // The first bracket after the table's name opens the keys.
    int i = 0;
    while (i < sql.size() && (quoted(sql[i]) || sql[i] != QLatin1Char('(')))
        ++i;
    if (i >= sql.size())
        return std::nullopt;
    IndexText text;
    int depth = 0;
    QString part;
    for (++i; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quoted(c)) {
            if (c == QLatin1Char('(')) {
                ++depth;
            } else if (c == QLatin1Char(')')) {
                if (depth == 0)
                    break;
                --depth;
            } else if (c == QLatin1Char(',') && depth == 0) {
                text.keys << part.trimmed();
                part.clear();
                continue;
            }
        }
        part += c;
    }
    if (i >= sql.size())
        return std::nullopt;
    text.keys << part.trimmed();
    const QString rest = sql.mid(i + 1).trimmed();
    if (rest.startsWith(QLatin1String("WHERE"), Qt::CaseInsensitive))
        text.where = rest.mid(5).trimmed();
    // A key's order and collation are the index's business, not a value's.
    static const QRegularExpression order(QStringLiteral("\\s+(ASC|DESC)$"), QRegularExpression::CaseInsensitiveOption);
    for (QString &k : text.keys)
        k.remove(order);
    return text;
}

Collation collationOf(const QString &name)
{
    if (name.compare(QLatin1String("BINARY"), Qt::CaseInsensitive) == 0)
        return Collation::Binary;
    if (name.compare(QLatin1String("NOCASE"), Qt::CaseInsensitive) == 0)
        return Collation::NoCase;
    if (name.compare(QLatin1String("RTRIM"), Qt::CaseInsensitive) == 0)
        return Collation::RTrim;
    if (name.compare(QString::fromLatin1(RuCollation), Qt::CaseInsensitive) == 0)
        return Collation::Ru;
    return Collation::Unknown;
}

struct IndexToCheck
{
    QString name;
    QString table;
    quint32 root = 0;
    std::vector<Key> keys;
    QStringList keyTexts; // what the table's side computes, key by key
    QString where;
    bool checkOrder = true;
};

bool runQuery(QSqlQuery &q, const QString &sql, DbError *error)
{
    q.setForwardOnly(true);
    if (q.exec(sql))
        return true;
    *error = ErrorOf(q);
    return false;
}

} // namespace

std::optional<QStringList> DamagedIndexes(QSqlDatabase db, DbError *error)
{
    sqlite3 *handle = SqliteHandle(db);
    if (!handle) {
        *error = {SQLITE_MISUSE, QStringLiteral("no connection")};
        return std::nullopt;
    }
    if (sqlite3_create_function_v2(handle, "abitorium_indexkeys", -1, SQLITE_UTF8, nullptr, nullptr, digestStep,
                                   digestFinal, nullptr)
        != SQLITE_OK) {
        *error = {sqlite3_errcode(handle), QString::fromUtf8(sqlite3_errmsg(handle))};
        return std::nullopt;
    }

    std::vector<IndexToCheck> indexes;
    QStringList damaged;
    {
        QSqlQuery q(db);
        if (!runQuery(q, QStringLiteral("SELECT i.name, i.tbl_name, i.rootpage, i.sql, t.sql FROM sqlite_schema i "
                                        "JOIN sqlite_schema t ON t.type='table' AND t.name=i.tbl_name "
                                        "WHERE i.type='index' ORDER BY i.rowid"),
                      error))
            return std::nullopt;
        while (q.next()) {
            IndexToCheck ix;
            ix.name = q.value(0).toString();
            ix.table = q.value(1).toString();
            ix.root = quint32(q.value(2).toLongLong());
            const QString sql = q.value(3).toString();
            // A table without row numbers keys its indexes by its own key instead: not read here.
            if (q.value(4).toString().contains(QLatin1String("WITHOUT ROWID"), Qt::CaseInsensitive))
                continue;
            std::optional<IndexText> text;
            if (!sql.isEmpty()) {
                text = indexText(sql);
                if (!text) {
                    damaged << ix.name; // a statement that does not read is no index to trust
                    continue;
                }
                ix.where = text->where;
            }
            indexes.push_back(ix);
            indexes.back().keyTexts = text ? text->keys : QStringList();
        }
    }
    for (IndexToCheck &ix : indexes) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT cid, name, desc, coll FROM pragma_index_xinfo(?) WHERE key"));
        q.addBindValue(ix.name);
        if (!q.exec()) {
            *error = ErrorOf(q);
            return std::nullopt;
        }
        QStringList columns;
        while (q.next()) {
            const Collation c = collationOf(q.value(3).toString());
            ix.checkOrder = ix.checkOrder && c != Collation::Unknown;
            ix.keys.push_back({q.value(2).toInt() != 0, c});
            columns << (q.value(0).toInt() >= 0 ? QuoteIdent(q.value(1).toString()) : QString());
        }
        // A constraint's own index has no statement: its keys are plain columns.
        if (ix.keyTexts.isEmpty())
            ix.keyTexts = columns;
        if (ix.keyTexts.size() != int(ix.keys.size()) || ix.keys.empty()) {
            damaged << ix.name;
            ix.root = 0;
        }
    }

    // The table's side: each table read once, every index of it summed in the same pass.
    QHash<QString, qint64> expected;
    {
        QHash<QString, QStringList> sums; // per table: the aggregates
        QHash<QString, QStringList> names;
        QStringList tables;
        for (const IndexToCheck &ix : indexes) {
            if (ix.root == 0)
                continue;
            QString sum = QStringLiteral("abitorium_indexkeys(%1, rowid)").arg(ix.keyTexts.join(QStringLiteral(", ")));
            if (!ix.where.isEmpty())
                sum += QStringLiteral(" FILTER (WHERE %1)").arg(ix.where);
            if (!sums.contains(ix.table))
                tables << ix.table;
            sums[ix.table] << sum;
            names[ix.table] << ix.name;
        }
        for (const QString &t : std::as_const(tables)) {
            QSqlQuery q(db);
            if (!runQuery(q, QStringLiteral("SELECT %1 FROM %2 NOT INDEXED").arg(sums[t].join(QStringLiteral(", ")), QuoteIdent(t)),
                          error)
                || !q.next()) {
                if (!error->isSet())
                    *error = ErrorOf(q);
                return std::nullopt;
            }
            for (int i = 0; i < names[t].size(); ++i)
                expected.insert(names[t][i], q.value(i).toLongLong());
        }
    }

    // The index's side: its pages as they lie in the file, which nobody writes meanwhile.
    QFile file(db.databaseName());
    if (!file.open(QIODevice::ReadOnly)) {
        *error = {SQLITE_CANTOPEN, file.errorString()};
        return std::nullopt;
    }
    Pages pages;
    pages.size = file.size();
    const uchar *mapped = pages.size >= 100 ? file.map(0, pages.size) : nullptr;
    if (!mapped) {
        *error = {SQLITE_IOERR, file.errorString()};
        return std::nullopt;
    }
    pages.file = mapped;
    pages.pageSize = be16(mapped + 16) == 1 ? 65536 : be16(mapped + 16);
    pages.usable = pages.pageSize - mapped[20];
    pages.encoding = int(be32(mapped + 56));
    if (pages.pageSize < 512 || pages.usable < 480) {
        *error = {SQLITE_CORRUPT, QStringLiteral("database disk image is malformed")};
        return std::nullopt;
    }
    for (const IndexToCheck &ix : indexes) {
        if (ix.root == 0)
            continue;
        IndexWalk walk(pages, ix.keys, ix.checkOrder);
        if (!walk.walk(ix.root) || walk.digest() != expected.value(ix.name))
            damaged << ix.name;
    }
    file.unmap(const_cast<uchar *>(mapped));
    return damaged;
}

bool RebuildIndexes(QSqlDatabase db, const QStringList &indexes, DbError *error)
{
    DbTransaction tx(db);
    if (!tx.isActive()) {
        *error = tx.error();
        return false;
    }
    for (const QString &ix : indexes) {
        if (!Exec(db, QStringLiteral("REINDEX %1").arg(QuoteIdent(ix)), {}, error)) {
            tx.rollback();
            return false;
        }
    }
    if (!tx.commit()) {
        *error = tx.error();
        return false;
    }
    return true;
}
