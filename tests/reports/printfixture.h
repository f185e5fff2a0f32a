#pragma once

#include "zayavfixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

// A working file with the application-form applicant, a program folder of its own with
// "Документы", the shipped templates, and the workbooks "shown" collected instead of opened.
class PrintFixture
{
public:
    // The list window's headers and the workbook layer's cannot meet in one file: the
    // folders and the opener are set in printfixture.cpp.
    bool setUp();
    void tearDown();

    QString dir() const { return m_dir->path(); }
    QString docs() const { return QDir(m_dir->path()).filePath(QStringLiteral("Документы")); }
    int saved() const { return int(QDir(docs()).entryList(QDir::Files).size()); }

    QStringList shown;

private:
    std::optional<TestDb> m_db;
    std::optional<QTemporaryDir> m_dir;
};
