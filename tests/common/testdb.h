#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QVariantList>

#include <optional>

// A working file made afresh in a temporary folder for one test, opened as Db().
// A test class that wants one per test function keeps a std::optional<TestDb>:
// QVERIFY(m_db.emplace().ok()) in init(), m_db.reset() in cleanup().
class TestDb
{
public:
    TestDb(); // makes and opens "vuz.db" (seeded), failing the test on error
    ~TestDb();

    QString path() const { return m_path; }
    QString dir() const { return m_dir.path(); }
    bool ok() const { return m_ok; }
    // The first page of the table overwritten on disk, the file opened again as Db() without
    // the check of its pages: a file damaged after the program started.
    bool damage(const QString &table);

private:
    QString m_reportsBefore;
    QTemporaryDir m_dir;
    QString m_path;
    bool m_ok = false;
};

// Overwrites the first page of a table of the (closed) file at path with garbage.
bool DamageTablePage(const QString &path, const QString &table);
// Flips one bit of the first copy of needle in a leaf page of the index: the page still reads
// as a page, and only a comparison of the index with its table finds the damage.
bool FlipIndexLeafByte(const QString &path, const QString &index, const QByteArray &needle);
// Swaps two cells of the index's first leaf (their pointers): every entry is still there, but
// out of order, so that a search through the index misses rows.
bool SwapIndexLeafCells(const QString &path, const QString &index);

// Statements on Db() that set up a test; a failure is printed with its statement.
namespace TestSql {

bool run(const QString &sql, const QVariantList &params = {});
qint64 count(const QString &sql, const QVariantList &params = {});

} // namespace TestSql
