/*
 * Measures a program printout step against a bare reference of the same work. StatementLog hooks
 * SQLite's statement trace on the program's connection and keeps the reading queries with their
 * values filled in. MeasureStep times the step, then replays those queries through RawFetch on a
 * separate raw connection. ReadCells reads back the non-empty cells of the saved printout, and
 * WriteCellsMs writes them into a fresh book (blank or from the template). AddWriting records the
 * best of those write times, and OpenPrintoutCampaign prepares both copies of the campaign and the
 * printout folder beforehand.
 */
#include "printref.h"

#include "campaign.h"
#include "rawsql.h"

#include "db/database.h"
#include "platform/workbook.h"
#include "reports/common/printout.h"
#include "reports/common/xlhelpers.h"

#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

StatementLog::StatementLog()
    : m_db(SqliteHandle(Db()))
{
    // The trace is attached only when the connection has a handle, and the destructor detaches it,
    // so one log's lifetime bounds what it catches.
    if (m_db)
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &StatementLog::trace, this);
}

StatementLog::~StatementLog()
{
    if (m_db)
        sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
}

int StatementLog::trace(unsigned, void *context, void *statement, void *)
{
    auto *self = static_cast<StatementLog *>(context);
    auto *stmt = static_cast<sqlite3_stmt *>(statement);
    if (!sqlite3_stmt_readonly(stmt))
        return 0;
    // Expanded SQL carries the bound values as literals, so each text replays on its own; when it
    // cannot be built, the statement is skipped.
    char *sql = sqlite3_expanded_sql(stmt);
    if (!sql)
        return 0;
    const QByteArray text = QByteArray(sql).trimmed();
    sqlite3_free(sql);
    // Read-only also covers statements such as BEGIN, so only texts opening with SELECT or WITH
    // are kept.
    const QByteArray head = text.left(6).toUpper();
    if (head.startsWith("SELECT") || head.startsWith("WITH"))
        self->m_statements << text;
    return 0;
}

double ReplayMs(sqlite3 *raw, const QList<QByteArray> &statements)
{
    QElapsedTimer t;
    t.start();
    for (const QByteArray &sql : statements)
        RawFetch(raw, sql);
    return t.nsecsElapsed() / 1e6;
}

SheetCells ReadCells(const QString &workbook)
{
    SheetCells out;
    // The printout is our own file: the bounds kept for files from anywhere would refuse the
    // largest campaign's journal and leave the reference nothing to write.
    const WorkbookLimits guarded = Workbook::Limits();
    WorkbookLimits own = guarded;
    // Each bound is raised to 2^40, far beyond any printout's size.
    own.maxCells = own.maxTotalBytes = own.maxPartBytes = own.maxFileBytes = qint64(1) << 40;
    Workbook::SetLimits(own);
    Workbook book;
    const bool opened = book.Open(workbook);
    // The guarded limits come back right after opening, so later opens of other files stay
    // bounded.
    Workbook::SetLimits(guarded);
    if (!opened) {
        fprintf(stderr, "cannot read the printout back: %s\n", qPrintable(workbook));
        std::exit(1);
    }
    Worksheet &s = book.ActiveSheet();
    const int rows = s.LastRow();
    const int columns = s.LastColumn();
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c) {
            const CellValue v = s.Value(r, c);
            if (v.kind != CellKind::Empty)
                out.cells.push_back({r, c, int(v.kind), v.number, v.text, v.dateTime.date()});
        }
    return out;
}

double WriteCellsMs(const SheetCells &cells, const QString &templatePath, const QString &out)
{
    QFile::remove(out);
    QElapsedTimer t;
    t.start();
    // The book is let go within the time, as the printout lets go of its own.
    {
        Workbook book;
        if (templatePath.isEmpty())
            book.AddBlank();
        else
            book.Add(templatePath);
        Worksheet &s = book.ActiveSheet();
        // The printout may have moved the template's merged headings (the plan widens them):
        // a cell it wrote may lie under a merge of the bare template, which would refuse it.
        s.UnMerge(CellRange(1, 1, CellRange::MaxRows, CellRange::MaxColumns));
        for (const SheetCells::Cell &c : cells.cells) {
            switch (CellKind(c.kind)) {
            case CellKind::Number: s.SetNumber(c.row, c.col, c.number); break;
            case CellKind::Date: s.SetDate(c.row, c.col, c.date); break;
            default: s.SetText(c.row, c.col, c.text); break;
            }
        }
        book.SaveAs(out);
    }
    return t.nsecsElapsed() / 1e6;
}

sqlite3 *OpenPrintoutCampaign(int n, const QTemporaryDir &dir)
{
    const auto [rawPath, workPath] = CopyCampaign(CampaignFile(n), dir);
    if (!OpenWorkingCopy(workPath))
        return nullptr;
    // The printout's folder is pointed at the temporary directory, with this subfolder made in it
    // first.
    QDir(dir.path()).mkdir(QStringLiteral("Документы"));
    SetPrintoutProgramDir(dir.path());
    return RawOpen(rawPath, RawConnection::ReadOnly);
}

Measured MeasureStep(const std::function<void()> &step, int repeat, sqlite3 *raw, QList<QByteArray> caught)
{
    Measured m;
    for (int i = 0; i < repeat; ++i) {
        StatementLog log;
        QElapsedTimer t;
        t.start();
        step();
        // The best of the repeats is kept.
        m.ms = std::min(m.ms, t.nsecsElapsed() / 1e6);
        // Statements are caught on the first run only when none were passed in; later runs repeat
        // the same step.
        if (caught.isEmpty())
            caught = log.statements();
    }
    m.statements = caught.size();
    for (int i = 0; i < repeat; ++i)
        m.rawMs = std::min(m.rawMs, ReplayMs(raw, caught));
    return m;
}

void AddWriting(Measured &m, const QString &saved, const QString &templateName, const QString &dir, int repeat)
{
    const SheetCells cells = ReadCells(saved);
    m.cells = cells.cells.size();
    // Starting this high lets the first write's time be taken by std::min.
    m.writeMs = 1e18;
    for (int i = 0; i < repeat; ++i)
        m.writeMs = std::min(m.writeMs, WriteCellsMs(cells, FindTemplate(templateName), QDir(dir).filePath(QStringLiteral("reference.xlsx"))));
}
