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

private:
    QTemporaryDir m_dir;
    QString m_path;
    bool m_ok = false;
};

// Statements on Db() that set up a test; a failure is printed with its statement.
namespace TestSql {

bool run(const QString &sql, const QVariantList &params = {});
qint64 count(const QString &sql, const QVariantList &params = {});

} // namespace TestSql
