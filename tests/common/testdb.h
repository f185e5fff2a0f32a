#pragma once

#include <QString>
#include <QTemporaryDir>

// A working file made afresh in a temporary folder for one test, opened as Db().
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
