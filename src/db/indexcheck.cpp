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
#include <thread>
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

// The payload of a cell (its size read, p at its first byte), with its overflow pages
// gathered; maxLocal is what a page of its kind keeps in place.
bool payload(const Pages &pages, quint64 total, qint64 maxLocal, const uchar *p, const uchar *end, QByteArray *out,
             const uchar **local)
{
    if (total > quint64(pages.size))
        return false;
    const qint64 u = pages.usable;
    const qint64 m = ((u - 12) * 32 / 255) - 23;
    const qint64 size = qint64(total);
    qint64 here = size;
    if (size > maxLocal) {
        const qint64 k = m + ((size - m) % (u - 4));
        here = k <= maxLocal ? k : m;
    }
    if (p + here > end)
        return false;
    if (here == size) {
        *local = p;
        return true;
    }
    if (p + here + 4 > end)
        return false;
    out->resize(size);
    std::memcpy(out->data(), p, size_t(here));
    qint64 filled = here;
    quint32 next = be32(p + here);
    int hops = 0;
    while (filled < size) {
        const uchar *ov = pages.page(next);
        if (!ov || ++hops > pages.size / pages.pageSize)
            return false;
        const qint64 take = std::min(size - filled, u - 4);
        std::memcpy(out->data() + filled, ov + 4, size_t(take));
        filled += take;
        next = be32(ov);
    }
    *local = reinterpret_cast<const uchar *>(out->constData());
    return true;
}

// The first `wanted` values of a record (all of them when wanted < 0); false when it does
// not read as a record or holds fewer.
bool decodeRecord(const Pages &pages, const uchar *rec, qint64 size, int wanted, std::vector<Value> &values)
{
    values.clear();
    const uchar *recEnd = rec + size;
    const uchar *h = rec;
    quint64 headerSize = 0;
    if (!varint(h, recEnd, &headerSize) || headerSize > quint64(size))
        return false;
    const uchar *headerEnd = rec + headerSize;
    const uchar *body = headerEnd;
    while (h < headerEnd && (wanted < 0 || int(values.size()) < wanted)) {
        quint64 type = 0;
        if (!varint(h, headerEnd, &type))
            return false;
        Value &v = values.emplace_back();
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
            if (v.kind == Value::Text && pages.encoding != 1) {
                QString text(int(len / 2), Qt::Uninitialized);
                for (qint64 c = 0; c + 1 < len; c += 2)
                    text[int(c / 2)] = QChar(pages.encoding == 2 ? ushort(body[c] | body[c + 1] << 8)
                                                                 : ushort(body[c] << 8 | body[c + 1]));
                v.owned = text.toUtf8();
                v.bytes = v.owned.constData();
                v.size = int(v.owned.size());
            }
        } else if (type != 0) {
            return false;
        }
        body += len;
    }
    return wanted < 0 || int(values.size()) == wanted;
}

// Visits a b-tree's pages in order, each cell after the child it follows; false when a page
// does not read as a page of the tree's kind.
class TreeWalk
{
public:
    TreeWalk(const Pages &pages, uchar interior, uchar leaf)
        : m_pages(pages)
        , m_interior(interior)
        , m_leaf(leaf)
    {}
    virtual ~TreeWalk() = default;

protected:
    // A cell's content past its child's page number (leaf: whether it is a leaf's).
    virtual bool cell(const uchar *cell, const uchar *end, bool leaf) = 0;

    bool visit(quint32 pageNo, int depth)
    {
        if (depth > 40 || ++m_visited > m_pages.size / m_pages.pageSize + 1)
            return false;
        const uchar *page = m_pages.page(pageNo);
        if (!page)
            return false;
        const uchar *header = page + (pageNo == 1 ? 100 : 0);
        const uchar type = header[0];
        if (type != m_interior && type != m_leaf)
            return false;
        const bool leaf = type == m_leaf;
        const int cells = be16(header + 3);
        const uchar *pointers = header + (leaf ? 8 : 12);
        const uchar *end = page + m_pages.usable;
        if (pointers + 2 * cells > end)
            return false;
        for (int i = 0; i < cells; ++i) {
            const quint16 at = be16(pointers + 2 * i);
            if (at < 8 || at >= m_pages.usable)
                return false;
            const uchar *c = page + at;
            if (!leaf) {
                if (c + 4 > end || !visit(be32(c), depth + 1))
                    return false;
                c += 4;
            }
            if (!cell(c, end, leaf))
                return false;
        }
        return leaf || visit(be32(header + 8), depth + 1);
    }

    const Pages &m_pages;

private:
    uchar m_interior, m_leaf;
    qint64 m_visited = 0;
};

// Walks one index's b-tree in order, hashing each entry and checking it follows the one
// before. False when a page does not read as what the walk needs (the index is then damaged).
class IndexWalk : public TreeWalk
{
public:
    IndexWalk(const Pages &pages, const std::vector<Key> &keys, bool checkOrder)
        : TreeWalk(pages, 0x02, 0x0A)
        , m_keys(keys)
        , m_checkOrder(checkOrder)
    {}

    bool walk(quint32 root) { return visit(root, 0) && m_inOrder; }
    qint64 digest() const { return m_digest.value(); }

private:
    bool cell(const uchar *cell, const uchar *end, bool) override
    {
        QByteArray spilled;
        const uchar *rec = nullptr;
        quint64 size = 0;
        if (!varint(cell, end, &size)
            || !payload(m_pages, size, ((m_pages.usable - 12) * 64 / 255) - 23, cell, end, &spilled, &rec))
            return false;
        std::vector<Value> &values = m_current;
        if (!decodeRecord(m_pages, rec, qint64(size), -1, values))
            return false;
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

    const std::vector<Key> &m_keys;
    bool m_checkOrder;
    bool m_inOrder = true;
    Digest m_digest;
    std::vector<Value> m_previous, m_current;
    bool m_hasPrevious = false;
};

// The table's side for indexes of plain columns, read from the table's pages as the index's
// side is: each row's key columns and row number hashed for every such index of the table.
// False when a row does not read so (a column added later is missing from older rows, or a
// page is not what the walk needs): the table is then summed through SQLite instead.
class TableWalk : public TreeWalk
{
public:
    TableWalk(const Pages &pages, const std::vector<std::vector<int>> &columns)
        : TreeWalk(pages, 0x05, 0x0D)
        , m_columns(columns)
        , m_digests(columns.size())
    {
        for (const std::vector<int> &keys : columns)
            for (int c : keys)
                m_wanted = std::max(m_wanted, c + 1);
    }

    bool walk(quint32 root) { return visit(root, 0); }
    qint64 digest(size_t index) const { return m_digests[index].value(); }

private:
    // An interior cell holds only a row number that bounds its child.
    bool cell(const uchar *cell, const uchar *end, bool leaf) override
    {
        if (!leaf)
            return true;
        quint64 size = 0, rowid = 0;
        if (!varint(cell, end, &size) || !varint(cell, end, &rowid))
            return false;
        const uchar *rec = nullptr;
        if (!payload(m_pages, size, m_pages.usable - 35, cell, end, &m_spilled, &rec)
            || !decodeRecord(m_pages, rec, qint64(size), m_wanted, m_values))
            return false;
        Value id;
        id.kind = Value::Integer;
        id.i = qint64(rowid);
        for (size_t x = 0; x < m_columns.size(); ++x) {
            quint64 hash = FnvStart;
            for (int c : m_columns[x])
                hash = hashValue(hash, m_values[size_t(c)]);
            m_digests[x].add(hashValue(hash, id));
        }
        return true;
    }

    const std::vector<std::vector<int>> &m_columns;
    std::vector<Digest> m_digests;
    int m_wanted = 0;
    QByteArray m_spilled;
    std::vector<Value> m_values;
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
    quint32 tableRoot = 0;
    std::vector<int> columns; // its keys' columns, when they are read from the rows as they lie
};

// The file's pages mapped while the check reads them; nobody writes it meanwhile.
class MappedFile
{
public:
    explicit MappedFile(const QString &path)
        : m_file(path)
    {}
    ~MappedFile()
    {
        if (m_pages.file)
            m_file.unmap(const_cast<uchar *>(m_pages.file));
    }
    bool map(DbError *error)
    {
        if (!m_file.open(QIODevice::ReadOnly)) {
            *error = {SQLITE_CANTOPEN, m_file.errorString()};
            return false;
        }
        m_pages.size = m_file.size();
        const uchar *mapped = m_pages.size >= 100 ? m_file.map(0, m_pages.size) : nullptr;
        if (!mapped) {
            *error = {SQLITE_IOERR, m_file.errorString()};
            return false;
        }
        m_pages.file = mapped;
        m_pages.pageSize = be16(mapped + 16) == 1 ? 65536 : be16(mapped + 16);
        m_pages.usable = m_pages.pageSize - mapped[20];
        m_pages.encoding = int(be32(mapped + 56));
        if (m_pages.pageSize < 512 || m_pages.usable < 480) {
            *error = {SQLITE_CORRUPT, QStringLiteral("database disk image is malformed")};
            return false;
        }
        return true;
    }
    const Pages &pages() const { return m_pages; }

private:
    QFile m_file;
    Pages m_pages;
};

// A thread joined whichever way the check ends.
class Beside
{
public:
    template<typename F>
    explicit Beside(F &&work)
        : m_thread(std::forward<F>(work))
    {}
    ~Beside() { join(); }
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::thread m_thread;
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
        if (!runQuery(q, QStringLiteral("SELECT i.name, i.tbl_name, i.rootpage, i.sql, t.sql, t.rootpage FROM sqlite_schema i "
                                        "JOIN sqlite_schema t ON t.type='table' AND t.name=i.tbl_name "
                                        "WHERE i.type='index' ORDER BY i.rowid"),
                      error))
            return std::nullopt;
        while (q.next()) {
            IndexToCheck ix;
            ix.name = q.value(0).toString();
            ix.table = q.value(1).toString();
            ix.root = quint32(q.value(2).toLongLong());
            ix.tableRoot = quint32(q.value(5).toLongLong());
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
    // Per table: the column whose value is the row number (-1: none), and whether every column
    // lies in the rows (no computed ones) so that a key's column is found by its place.
    struct TableColumns
    {
        int rowNumber = -1;
        bool asStored = true;
    };
    QHash<QString, TableColumns> tables;
    for (IndexToCheck &ix : indexes) {
        if (!tables.contains(ix.table)) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.prepare(QStringLiteral("SELECT cid, type, pk, hidden FROM pragma_table_xinfo(?)"));
            q.addBindValue(ix.table);
            if (!q.exec()) {
                *error = ErrorOf(q);
                return std::nullopt;
            }
            TableColumns t;
            int keyColumns = 0, integerKey = -1;
            while (q.next()) {
                t.asStored = t.asStored && q.value(3).toInt() == 0;
                if (q.value(2).toInt() > 0) {
                    ++keyColumns;
                    if (q.value(1).toString().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                        integerKey = q.value(0).toInt();
                }
            }
            t.rowNumber = keyColumns == 1 ? integerKey : -1;
            tables.insert(ix.table, t);
        }
        const TableColumns t = tables.value(ix.table);
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT cid, name, desc, coll FROM pragma_index_xinfo(?) WHERE key"));
        q.addBindValue(ix.name);
        if (!q.exec()) {
            *error = ErrorOf(q);
            return std::nullopt;
        }
        QStringList columns;
        bool plain = t.asStored && ix.where.isEmpty();
        while (q.next()) {
            const Collation c = collationOf(q.value(3).toString());
            ix.checkOrder = ix.checkOrder && c != Collation::Unknown;
            ix.keys.push_back({q.value(2).toInt() != 0, c});
            const int cid = q.value(0).toInt();
            columns << (cid >= 0 ? QuoteIdent(q.value(1).toString()) : QString());
            plain = plain && cid >= 0 && cid != t.rowNumber;
            ix.columns.push_back(cid);
        }
        if (!plain)
            ix.columns.clear();
        // A constraint's own index has no statement: its keys are plain columns.
        if (ix.keyTexts.isEmpty())
            ix.keyTexts = columns;
        if (ix.keyTexts.size() != int(ix.keys.size()) || ix.keys.empty()) {
            damaged << ix.name;
            ix.root = 0;
        }
    }

    MappedFile file(db.databaseName());
    if (!file.map(error))
        return std::nullopt;
    const Pages &pages = file.pages();

    // The index's side: its pages as they lie in the file, read beside the rest.
    std::vector<std::optional<qint64>> found(indexes.size());
    Beside indexSide([&] {
        for (size_t i = 0; i < indexes.size(); ++i) {
            if (indexes[i].root == 0)
                continue;
            IndexWalk walk(pages, indexes[i].keys, indexes[i].checkOrder);
            if (walk.walk(indexes[i].root))
                found[i] = walk.digest();
        }
    });

    // The table's side: indexes of plain columns from the table's pages, beside; the others
    // (of expressions, partial) through SQLite, each table read once for all of them.
    std::vector<std::optional<qint64>> expected(indexes.size());
    struct PlainTable
    {
        quint32 root = 0;
        std::vector<size_t> indexes;
        std::vector<std::vector<int>> columns;
        bool read = false;
    };
    std::vector<PlainTable> plainTables;
    std::vector<size_t> throughSql;
    {
        QHash<QString, size_t> at;
        for (size_t i = 0; i < indexes.size(); ++i) {
            const IndexToCheck &ix = indexes[i];
            if (ix.root == 0)
                continue;
            if (ix.columns.empty()) {
                throughSql.push_back(i);
                continue;
            }
            if (!at.contains(ix.table)) {
                at.insert(ix.table, plainTables.size());
                plainTables.push_back({ix.tableRoot, {}, {}, false});
            }
            PlainTable &t = plainTables[at.value(ix.table)];
            t.indexes.push_back(i);
            t.columns.push_back(ix.columns);
        }
    }
    Beside tableSide([&] {
        for (PlainTable &t : plainTables) {
            TableWalk walk(pages, t.columns);
            t.read = walk.walk(t.root);
            for (size_t x = 0; t.read && x < t.indexes.size(); ++x)
                expected[t.indexes[x]] = walk.digest(x);
        }
    });
    const auto sumThroughSql = [&](const std::vector<size_t> &which) {
        QHash<QString, QStringList> sums; // per table: the aggregates
        QHash<QString, std::vector<size_t>> of;
        QStringList order;
        for (size_t i : which) {
            const IndexToCheck &ix = indexes[i];
            QString sum = QStringLiteral("abitorium_indexkeys(%1, rowid)").arg(ix.keyTexts.join(QStringLiteral(", ")));
            if (!ix.where.isEmpty())
                sum += QStringLiteral(" FILTER (WHERE %1)").arg(ix.where);
            if (!sums.contains(ix.table))
                order << ix.table;
            sums[ix.table] << sum;
            of[ix.table].push_back(i);
        }
        for (const QString &t : std::as_const(order)) {
            QSqlQuery q(db);
            if (!runQuery(q, QStringLiteral("SELECT %1 FROM %2 NOT INDEXED").arg(sums[t].join(QStringLiteral(", ")), QuoteIdent(t)),
                          error)
                || !q.next()) {
                if (!error->isSet())
                    *error = ErrorOf(q);
                return false;
            }
            const std::vector<size_t> &named = of[t];
            for (size_t k = 0; k < named.size(); ++k)
                expected[named[k]] = q.value(int(k)).toLongLong();
        }
        return true;
    };
    if (!sumThroughSql(throughSql))
        return std::nullopt;
    tableSide.join();
    // A table whose rows did not all read as they lie (a column added since some were written)
    // is summed through SQLite after all.
    std::vector<size_t> notRead;
    for (const PlainTable &t : plainTables)
        if (!t.read)
            notRead.insert(notRead.end(), t.indexes.begin(), t.indexes.end());
    if (!sumThroughSql(notRead))
        return std::nullopt;
    indexSide.join();

    for (size_t i = 0; i < indexes.size(); ++i)
        if (indexes[i].root != 0 && (!found[i] || found[i] != expected[i]))
            damaged << indexes[i].name;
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
