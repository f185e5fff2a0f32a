// Times opening the record editor of every kind (a new row and an existing one) on generated
// campaigns of 10,000, 50,000 and 200,000 applicants (or the sizes given), offscreen and until
// it is painted. The reference of each kind is the same work done plainly: its record read
// and the rows of its lists fetched with the same queries through SQLite's own interface (a
// list of every applicant, which the editor reads only when the user opens it, by the one row
// shown), and a plain dialog of the same controls, filled with those rows, shown and painted.
// Prints both per kind; the last line is the worst kind at the worst size.
#include "common/campaign.h"
#include "common/offscreen.h"
#include "common/rawsql.h"
#include "common/timing.h"
#include "db/database.h"
#include "db/dbaccess.h"
#include "editor/layout/edfields.h"
#include "editor/layout/frmsd1.h"
#include "base/globals.h"
#include "shell/listsource.h"
#include "base/sprkinds.h"
#include "platform/memory.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {

// The lists of a kind's editor as its load fills them, each list's texts.
std::vector<QStringList> rawLists(sqlite3 *db, int kind, qint64 applicant)
{
    std::vector<QStringList> lists;
    for (const FieldDef &d : EdFieldDefs(kind, 0)) {
        if (d.ctl != FkList)
            continue;
        QStringList texts;
        if (const ListSourceDef src = ListSource(d.list); !src.sql.isEmpty()) {
            QByteArray sql = src.sql.toUtf8();
            QVariantList params = src.params;
            if (ListIsLong(d.list)) {
                sql = "SELECT * FROM (" + sql + ") WHERE \"" + src.idColumn.toUtf8() + "\" = ?";
                params << applicant;
            }
            sqlite3_stmt *stmt = nullptr;
            if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) == SQLITE_OK) {
                for (int i = 0; i < params.size(); ++i)
                    sqlite3_bind_int64(stmt, i + 1, params.at(i).toLongLong());
                const int text = sqlite3_column_count(stmt) - 1;
                while (sqlite3_step(stmt) == SQLITE_ROW)
                    texts << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, text)));
            }
            sqlite3_finalize(stmt);
        }
        lists.push_back(texts);
    }
    return lists;
}

// The same controls in a plain dialog, in a column, the lists filled with their texts.
void plainForm(int kind, const std::vector<QStringList> &lists)
{
    QDialog form;
    auto *grid = new QGridLayout(&form);
    size_t list = 0;
    int row = 0;
    for (const FieldDef &d : EdFieldDefs(kind, 0)) {
        grid->addWidget(new QLabel(d.caption), row, 0);
        QWidget *w = nullptr;
        switch (d.ctl) {
        case FkList: {
            auto *c = new QComboBox;
            c->setEditable(true);
            if (list < lists.size())
                c->addItems(lists[list++]);
            w = c;
            break;
        }
        case FkCheck:
            w = new QCheckBox;
            break;
        case FkDate:
        case FkTime:
            w = new QDateEdit;
            break;
        case FkMemo:
            w = new QPlainTextEdit;
            break;
        case FkHeading:
            break;
        default:
            w = new QLineEdit;
        }
        if (w)
            grid->addWidget(w, row, 1);
        ++row;
    }
    grid->addWidget(new QPushButton(QStringLiteral("OK")), row, 0);
    grid->addWidget(new QPushButton(QStringLiteral("Отмена")), row, 1);
    form.show();
    form.repaint();
    form.hide();
}

struct KindFigures
{
    int tip;
    double refMs;
    double openMs;
};

std::vector<KindFigures> measure(int n, int repeat)
{
    std::vector<KindFigures> out;
    const QString source = AnnouncedCampaign(n);

    QTemporaryDir dir;
    const auto [rawPath, workPath] = CopyCampaign(source, dir);
    sqlite3 *raw = RawOpen(rawPath, RawConnection::ProgramSettings);
    if (!raw || !OpenWorkingCopy(workPath))
        return out;

    // An enrolment order's lists are those of its direction and year.
    {
        ListFilterGlobals &g = ListGlobals();
        const QString order = QStringLiteral("SELECT ID, idSpec, idStep, idFO, coalesce(idProf,0) AS p, year(dZach) AS y FROM PrZach ORDER BY ID");
        g.OrderSpecId = FieldVal(order, QStringLiteral("idSpec")).toLongLong();
        g.OrderStepId = FieldVal(order, QStringLiteral("idStep")).toLongLong();
        g.OrderFOId = FieldVal(order, QStringLiteral("idFO")).toLongLong();
        g.OrderProfId = FieldVal(order, QStringLiteral("p")).toLongLong();
        g.AdmYear = FieldVal(order, QStringLiteral("y")).toInt();
    }

    const int kinds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 21, 22, 23, 24, 26, 28, 29, 30, 34, 38};
    std::printf("%-6s %10s %12s %12s %8s\n", "kind", "list rows", "ref ms", "editor ms", "ratio");
    for (int tip : kinds) {
        const int kind = EdKindOf(tip);
        const QString table = EdTable(kind);
        const qint64 first = table.isEmpty() ? 0
                                             : FieldVal(QStringLiteral("SELECT ID FROM %1 ORDER BY ID LIMIT 1").arg(table), QStringLiteral("ID"))
                                                   .toLongLong();
        const QByteArray readRecord = table.isEmpty() ? QByteArray() : ("SELECT * FROM \"" + table.toUtf8() + "\" WHERE ID = ?");
        long long rows = 0;
        double refMs = 1e18, openMs = 1e18;
        for (int r = 0; r < repeat; ++r) {
            // The same two openings: a new row and an existing one.
            refMs = std::min(refMs, BestMs(
                                        [&] {
                                            for (qint64 id : {qint64(0), first}) {
                                                if (id > 0 && !readRecord.isEmpty())
                                                    RawFetch(raw, readRecord, {id});
                                                const std::vector<QStringList> lists = rawLists(raw, kind, 1);
                                                rows = 0;
                                                for (const QStringList &l : lists)
                                                    rows += l.size();
                                                plainForm(kind, lists);
                                            }
                                        },
                                        1) / 2);
            openMs = std::min(openMs, BestMs(
                                          [&] {
                                              for (qint64 id : {qint64(0), first}) {
                                                  ResetHandOver();
                                                  Hand().TipSpr = tip;
                                                  Hand().CurId = id;
                                                  Hand().SelMode = true;
                                                  frmSD1 ed;
                                                  ed.show();
                                                  ed.repaint();
                                                  ed.hide();
                                              }
                                          },
                                          1) / 2);
        }
        std::printf("%-6d %10lld %12.2f %12.2f %8.2f\n", tip, rows, refMs, openMs, openMs / refMs);
        out.push_back({tip, refMs, openMs});
    }
    sqlite3_close(raw);
    DbClose();
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    KeepFreedMemory(); // as the program does from its start
    const OffscreenRun offscreen;
    QApplication app(argc, argv);
    double worst = 0;
    int worstTip = 0, worstSize = 0;
    for (int n : BenchSizes(argc, argv)) {
        double refTotal = 0, openTotal = 0;
        for (const KindFigures &k : measure(n, 3)) {
            refTotal += k.refMs;
            openTotal += k.openMs;
            if (k.openMs / k.refMs > worst) {
                worst = k.openMs / k.refMs;
                worstTip = k.tip;
                worstSize = n;
            }
        }
        std::printf("every kind at %d: reference %.1f ms, editor %.1f ms\n", n, refTotal, openTotal);
    }
    std::printf("worst: kind %d at %d applicants\n", worstTip, worstSize);
    std::printf("ratio %.2f (goal <= 2)\n", worst);
    return 0;
}
