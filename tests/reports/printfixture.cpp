/*
 * Gives each test a fresh database with the application-form applicant, a temporary program folder
 * with "Документы", and an opener that lists and keeps each workbook instead of opening it.
 */
#include "printfixture.h"

#include "platform/workbook.h"
#include "printoutsandbox.h"
#include "reports/common/xlhelpers.h"

bool PrintFixture::setUp()
{
    if (!m_db.emplace().ok() || !ZayavFixture::fill())
        return false;
    m_dir.emplace();
    if (!QDir().mkpath(docs()))
        return false;
    SetPrintoutProgramDir(m_dir->path());
    SetTemplatesDir(QStringLiteral(TEMPLATES_DIR));
    shown.clear();
    SetWorkbookOpener([this](const QString &p) {
        shown << p;
        KeepPrintoutCopy(p);
        return true;
    });
    return true;
}

void PrintFixture::tearDown()
{
    // The seams are cleared before the folder is deleted.
    SetWorkbookOpener(nullptr);
    SetPrintoutProgramDir({});
    SetTemplatesDir({});
    m_db.reset();
    m_dir.reset();
}
