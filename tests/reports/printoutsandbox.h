#pragma once

#include "reports/common/reportseams.h"
#include "reports/common/xlhelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

// A folder named in ABITORIUM_KEEP_PRINTOUTS keeps a copy of every printout shown, to be
// looked at on paper.
inline void KeepPrintoutCopy(const QString &path)
{
    const QString keep = qEnvironmentVariable("ABITORIUM_KEEP_PRINTOUTS");
    if (!keep.isEmpty())
        QFile::copy(path, QDir(keep).filePath(QFileInfo(path).fileName()));
}

// Printouts of one test go to a folder of its own (with "Документы"), take the templates
// the build made, and are "shown" by being listed instead of opened.
class PrintoutSandbox
{
public:
    PrintoutSandbox()
    {
        QDir(m_out.path()).mkdir(QStringLiteral("Документы"));
        SetPrintoutProgramDir(m_out.path());
        SetTemplatesDir(QStringLiteral(TEMPLATES_DIR));
        SetWorkbookOpener([this](const QString &path) {
            m_shown << path;
            KeepPrintoutCopy(path);
            return true;
        });
        ResetReportDialogs();
    }
    ~PrintoutSandbox()
    {
        ResetReportDialogs();
        SetWorkbookOpener({});
        SetPrintoutProgramDir({});
        SetTemplatesDir({});
    }
    PrintoutSandbox(const PrintoutSandbox &) = delete;
    PrintoutSandbox &operator=(const PrintoutSandbox &) = delete;

    bool ok() const { return m_out.isValid(); }
    QString path() const { return m_out.path(); }
    // The workbooks shown, in order.
    const QStringList &shown() const { return m_shown; }

private:
    QTemporaryDir m_out;
    QStringList m_shown;
};
