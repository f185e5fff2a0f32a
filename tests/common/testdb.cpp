/*
 * Makes a fresh seeded working file for each test, and damages the SQLite file on disk in chosen
 * ways. The damaging functions look up a table's or an index's root page and the page size through
 * a connection of their own. They then open the file as raw bytes and rewrite whole pages in
 * place. TestDb::damage closes Db() before writing and opens it again after. TestSql wraps
 * statements on Db() so that a failing setup step prints its statement.
 */
#include "common/testdb.h"

#include "common/scriptedmessages.h"
#include "db/database.h"
#include "db/dbaccess.h"
#include "db/dbcreate.h"
#include "platform/textreport.h"

#include <QFile>

#include <utility>

// The report folder in force is kept first so the destructor can put it back. DbCreate runs with a
// ScriptedMessages installed, so anything it would show lands in quiet instead of a box; any
// message at all counts as failure, and its texts go to the warning.
TestDb::TestDb()
    : m_reportsBefore(ReportFolder())
{
    m_path = m_dir.filePath(QStringLiteral("vuz.db"));
    // The reports of long lists of people go beside the file, into the test's own folder.
    SetReportFolder(m_dir.filePath(QStringLiteral("Документы")));
    ScriptedMessages quiet;
    m_ok = DbCreate(m_path) && quiet.count() == 0;
    if (!m_ok)
        qWarning("TestDb: %s", qPrintable(quiet.texts().join(QLatin1Char('\n'))));
}

TestDb::~TestDb()
{
    // The destructor body runs before the members are destroyed, so Db() is closed before m_dir
    // removes the folder holding the file.
    DbClose();
    SetReportFolder(m_reportsBefore);
}

bool TestDb::damage(const QString &table)
{
    // The working connection is closed before the page is overwritten and reopened after; false if
    // either step fails.
    DbClose();
    return DamageTablePage(m_path, table) && DbOpenWorking(m_path, nullptr);
}

namespace {

// The first page of a table or index, and the file's page size; zeros when unread.
std::pair<qint64, qint64> rootAndPageSize(const QString &path, const QString &name)
{
    qint64 root = 0, pageSize = 0;
    const QString conn = QStringLiteral("abitorium.test.damage");
    {
        // The handle lives in the inner block so it is gone before CloseConnection drops the named
        // connection; an unknown name or a failed open leaves both values 0.
        auto db = OpenConnection(conn, path, false, nullptr);
        if (db) {
            root = FieldVal(*db, QStringLiteral("SELECT rootpage FROM sqlite_schema WHERE name = ?"),
                            QStringLiteral("rootpage"), {name})
                       .toLongLong();
            pageSize = FieldVal(*db, QStringLiteral("PRAGMA page_size"), QStringLiteral("page_size")).toLongLong();
        }
    }
    CloseConnection(conn);
    return {root, pageSize};
}

} // namespace

bool DamageTablePage(const QString &path, const QString &table)
{
    const auto [root, pageSize] = rootAndPageSize(path, table);
    QFile f(path);
    // Pages are numbered from 1, so page p starts at (p-1)×size: root 3 with 4096-byte pages
    // starts at byte 8192. A size below SQLite's 512-byte minimum means the lookup failed.
    if (root < 1 || pageSize < 512 || !f.open(QIODevice::ReadWrite) || !f.seek((root - 1) * pageSize))
        return false;
    // The whole page becomes one repeated byte; true only if every byte was written.
    return f.write(QByteArray(int(pageSize), '\x5a')) == pageSize;
}

bool FlipIndexLeafByte(const QString &path, const QString &index, const QByteArray &needle)
{
    const auto [root, pageSize] = rootAndPageSize(path, index);
    QFile f(path);
    if (root < 2 || pageSize < 512 || !f.open(QIODevice::ReadWrite))
        return false;
    auto word = [](const QByteArray &b, int at, int bytes) {
        quint32 v = 0;
        for (int i = 0; i < bytes; ++i)
            v = v << 8 | uchar(b.at(at + i));
        return v;
    };
    // Down the tree's pages to its leaves, the first that holds the needle taking the flip.
    QList<qint64> pages{root};
    // The walk is breadth-first: the queue holds page numbers still to read, starting from the
    // root.
    while (!pages.isEmpty()) {
        const qint64 page = pages.takeFirst();
        if (!f.seek((page - 1) * pageSize))
            return false;
        const QByteArray data = f.read(pageSize);
        if (data.size() != pageSize)
            return false;
        // In SQLite's page format 0x0A marks an index leaf and 0x02 an interior index page; any
        // other type ends the walk with false.
        if (data.at(0) == 0x0A) {
            // Within the cells, past the page's header and its pointers.
            const qsizetype at = data.indexOf(needle, qsizetype(word(data, 5, 2)));
            // A leaf without the needle is passed over, and the walk goes on with the next queued
            // page.
            if (at < 0)
                continue;
            QByteArray flipped = data;
            // Only the lowest bit of the match's first byte changes, and the whole page is written
            // back in place.
            flipped[at] = char(flipped.at(at) ^ 0x01);
            return f.seek((page - 1) * pageSize) && f.write(flipped) == pageSize;
        }
        if (data.at(0) != 0x02)
            return false;
        // An interior page's cell pointers start at offset 12. Each cell opens with its 4-byte
        // left child page number, and offset 8 holds the right-most child, which is queued last.
        const int cells = int(word(data, 3, 2));
        for (int i = 0; i < cells; ++i)
            pages << word(data, int(word(data, 12 + 2 * i, 2)), 4);
        pages << word(data, 8, 4);
    }
    return false;
}

bool SwapIndexLeafCells(const QString &path, const QString &index)
{
    const auto [root, pageSize] = rootAndPageSize(path, index);
    QFile f(path);
    if (root < 2 || pageSize < 512 || !f.open(QIODevice::ReadWrite))
        return false;
    qint64 page = root;
    // Goes down through each interior page's first child only, at most 10 levels deep, so the leaf
    // reached is the leftmost.
    for (int depth = 0; depth < 10; ++depth) {
        if (!f.seek((page - 1) * pageSize))
            return false;
        QByteArray data = f.read(pageSize);
        if (data.size() != pageSize)
            return false;
        const int cells = uchar(data.at(3)) << 8 | uchar(data.at(4));
        if (data.at(0) == 0x0A) {
            if (cells < 12)
                return false;
            // The third and the tenth: far enough apart that their keys differ.
            const QByteArray third = data.mid(8 + 2 * 2, 2);
            // A leaf's cell pointer array starts at offset 8, two bytes a cell, so pointers 2 and
            // 9 sit at offsets 12 and 26; only the pointers trade places, the cells stay where
            // they are.
            data.replace(8 + 2 * 2, 2, data.mid(8 + 2 * 9, 2));
            data.replace(8 + 2 * 9, 2, third);
            return f.seek((page - 1) * pageSize) && f.write(data) == pageSize;
        }
        if (data.at(0) != 0x02 || cells < 1)
            return false;
        // The first cell's pointer is at offset 12 of an interior page, and the cell begins with
        // its left child's 4-byte page number.
        const int at = uchar(data.at(12)) << 8 | uchar(data.at(13));
        page = qint64(uchar(data.at(at))) << 24 | uchar(data.at(at + 1)) << 16 | uchar(data.at(at + 2)) << 8 | uchar(data.at(at + 3));
    }
    return false;
}

namespace TestSql {

bool run(const QString &sql, const QVariantList &params)
{
    DbError e;
    // Exec reports into e, so the warning names the engine's description beside the statement.
    const bool ok = Exec(Db(), sql, params, &e);
    if (!ok)
        qWarning("%s: %s", qPrintable(sql), qPrintable(e.description));
    return ok;
}

qint64 count(const QString &sql, const QVariantList &params)
{
    bool ok = false;
    // The count is returned even when it failed, with only the warning to tell.
    const qint64 n = RowCount(sql, params, &ok);
    if (!ok)
        qWarning("count failed: %s", qPrintable(sql));
    return n;
}

} // namespace TestSql
