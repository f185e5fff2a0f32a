#pragma once

#include "platform/workbook.h"
#include "reports/xlhelpers.h"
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
    bool setUp()
    {
        if (!m_db.emplace().ok() || !ZayavFixture::fill())
            return false;
        m_dir.emplace();
        if (!QDir().mkpath(docs()))
            return false;
        SetPrintoutProgramDir(m_dir->path());
        SetTemplatesDir(QStringLiteral(TEMPLATES_DIR));
        shown.clear();
        SetWorkbookOpener([this](const QString &p) { shown << p; return true; });
        return true;
    }
    void tearDown()
    {
        SetWorkbookOpener(nullptr);
        SetPrintoutProgramDir({});
        SetTemplatesDir({});
        m_db.reset();
        m_dir.reset();
    }

    QString dir() const { return m_dir->path(); }
    QString docs() const { return QDir(m_dir->path()).filePath(QStringLiteral("Документы")); }
    int saved() const { return int(QDir(docs()).entryList(QDir::Files).size()); }

    QStringList shown;

private:
    std::optional<TestDb> m_db;
    std::optional<QTemporaryDir> m_dir;
};
