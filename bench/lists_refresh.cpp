// Times the applicants window (all directions, both sexes) on generated campaigns of 10,000,
// 50,000 and 200,000 applicants (or the sizes given): each step until what it shows is on the
// screen, against one screen of rows fetched in the order the step shows them through SQLite's
// own interface, every column read as text, on a connection of its own set up as the program
// sets up its own (cache sized to the file, exclusive locking), and shown in a plain tree view of
// the same size and columns over a model of as many rows as the list has, those fetched in its
// first ones, reset and painted: what any view of the list costs, its layout of every row
// included. The steps: the refresh (F5), against the window's own order and LIMIT a screen; a
// header click on a list in the reading order and on one sorted by another column, against
// ORDER BY that column and LIMIT a screen; every direction, and both sexes, chosen again after a
// narrower choice, on a list in the reading order and on one sorted by surname; a letter typed
// on a list sorted by surname, its first match far down; a registration number typed on a
// list in the reading order, far down; an exam-list number typed key by key from a row far
// down, in a window just opened (where it landed is checked). Also printed:
// the window opened until painted, and the refresh of a list sorted by surname.
// The last line is the worst ratio of all steps and sizes; the line before it, how much longer
// the first screen takes at the largest size than at the smallest.
#include "common/campaign.h"
#include "common/offscreen.h"
#include "common/rawsql.h"
#include "common/timing.h"
#include "db/database.h"
#include "db/dbcreate.h"
#include "lists/frmsprav.h"
#include "lists/listdefs.h"
#include "lists/listmodel.h"
#include "base/globals.h"
#include "base/sprkinds.h"
#include "platform/memory.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTreeView>

#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// The reference's model: as many rows as the list, the texts fetched in the first ones.
class PlainRows : public QAbstractTableModel
{
public:
    int rows = 0;
    int columns = 1;
    std::vector<QStringList> texts;

    void refetch(sqlite3 *db, const QByteArray &sql, const QVariantList &params)
    {
        beginResetModel();
        texts.clear();
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) == SQLITE_OK) {
            for (int i = 0; i < params.size(); ++i)
                sqlite3_bind_int64(stmt, i + 1, params.at(i).toLongLong());
            const int n = sqlite3_column_count(stmt);
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                QStringList row;
                for (int c = 0; c < n; ++c)
                    row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)));
                texts.push_back(row);
            }
        }
        sqlite3_finalize(stmt);
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : rows; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : columns; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || size_t(index.row()) >= texts.size())
            return {};
        return texts[size_t(index.row())].value(index.column());
    }
};

struct Figures
{
    double firstScreenMs = 0;
    double ratio = 0;
};

Figures measure(int n, int repeat)
{
    const QString source = AnnouncedCampaign(n);

    QTemporaryDir dir;
    const auto [rawPath, workPath] = CopyCampaign(source, dir);
    // Both copies as the program's start leaves its file: checked, its indexes made.
    if (!DbCreate(rawPath))
        return {1e9, 1e9};
    DbClose();
    if (!DbCreate(workPath))
        return {1e9, 1e9};

    const RowSource rows = ListRowSource(KindAbitList, QString(), FilterChoice{0, 0}, FilterChoice{0, 0});

    sqlite3 *raw = RawOpen(rawPath, RawConnection::ProgramSettings);
    if (!raw)
        return {1e9, 1e9};
    size_t bytes = 0;
    long long rawRows = 0;

    Hand().TipSpr = KindAbitList;
    QElapsedTimer opening;
    opening.start();
    std::unique_ptr<frmSprav> owned = std::make_unique<frmSprav>();
    frmSprav &window = *owned;
    window.resize(1280, 800);
    window.show();
    window.Form_Load();
    window.repaint();
    const double openMs = opening.nsecsElapsed() / 1e6;
    QCoreApplication::processEvents();
    QTreeView *list = window.mainList();
    const int screenRows = list->viewport()->height() / std::max(1, list->sizeHintForRow(0)) + 1;
    const QByteArray screenSql = (rows.orderedSql() + QStringLiteral(" LIMIT %1").arg(screenRows)).toUtf8();

    PlainRows plain;
    plain.rows = window.mainModel()->rows();
    plain.columns = window.mainModel()->columnCount();
    QTreeView plainView;
    plainView.setModel(&plain);
    plainView.setUniformRowHeights(true);
    plainView.setRootIsDecorated(false);
    plainView.resize(list->size());
    for (int c = 0; c < plain.columns; ++c)
        plainView.setColumnWidth(c, list->columnWidth(c));
    plainView.show();
    QCoreApplication::processEvents();

    // The three are timed in turns, so that a busy moment of the machine falls on all alike.
    double fetchMs = 1e18;
    double rawMs = 1e18;
    double refreshMs = 1e18;
    int firstRead = 0;
    for (int i = 0; i < repeat; ++i) {
        fetchMs = std::min(fetchMs, BestMs([&] { rawRows = RawFetch(raw, screenSql, rows.params, &bytes); }, 1));
        rawMs = std::min(rawMs, BestMs(
                                    [&] {
                                        plain.refetch(raw, screenSql, rows.params);
                                        plainView.viewport()->repaint();
                                    },
                                    1));
        refreshMs = std::min(refreshMs, BestMs(
                                            [&] {
                                                window.Ref();
                                                // Until the rows are on the screen.
                                                list->viewport()->repaint();
                                            },
                                            1));
        firstRead = window.mainModel()->rowsRead();
    }
    const int listed = window.mainModel()->rows();
    const long long screenFetched = rawRows;

    // A window as the clerk finds it: opened, its filters at "<ВСЕ>", its rows in the reading
    // order, an applicant of the first screen chosen.
    auto openWindow = [&] {
        Hand().TipSpr = KindAbitList;
        auto w = std::make_unique<frmSprav>();
        w->resize(window.size());
        w->show();
        w->Form_Activate();
        w->repaint();
        QCoreApplication::processEvents();
        w->selectOnly(w->mainList(), 5);
        return w;
    };
    auto painted = [](frmSprav &w) { w.mainList()->viewport()->repaint(); };
    // One screen of a statement fetched raw and shown in the plain view.
    auto rawShown = [&](const QByteArray &sql) {
        return BestMs(
            [&] {
                plain.refetch(raw, sql, rows.params);
                plainView.viewport()->repaint();
            },
            1);
    };
    // One screen in a column's order fetched raw and shown in the plain view.
    auto rawScreen = [&](const QString &order) {
        return rawShown((rows.sql + QStringLiteral(" ORDER BY ") + order + QStringLiteral(" LIMIT %1").arg(screenRows)).toUtf8());
    };

    // A header click: on a list in the reading order, and on one sorted by another column.
    struct SortCase
    {
        const char *name;
        int column;
        QString order;
        int other;
        double first = 1e18, again = 1e18, raw = 1e18;
    };
    std::vector<SortCase> sorts{{"surname", 3, QStringLiteral("Fam COLLATE RU_NOCASE"), 10},
                                {"date of birth", 10, QStringLiteral("dBirth"), 3},
                                {"registration number", 2, QStringLiteral("RegN COLLATE RU_NOCASE"), 3},
                                {"telephone", 13, QStringLiteral("Tel"), 3}};
    for (SortCase &c : sorts) {
        for (int i = 0; i < repeat; ++i) {
            c.raw = std::min(c.raw, rawScreen(c.order));
            auto w = openWindow();
            QTreeView *l = w->mainList();
            c.first = std::min(c.first, BestMs(
                                            [&] {
                                                w->ColumnClick(l, c.column);
                                                painted(*w);
                                            },
                                            1));
            w->ColumnClick(l, c.other);
            painted(*w);
            c.again = std::min(c.again, BestMs(
                                            [&] {
                                                w->ColumnClick(l, c.column);
                                                painted(*w);
                                            },
                                            1));
        }
    }

    // Typing a surname's first letter on a list sorted by surname, the match far down (the
    // list's last letter), against one screen in that order fetched raw.
    double typedMs = 1e18, typedRaw = 1e18;
    for (int i = 0; i < repeat; ++i) {
        typedRaw = std::min(typedRaw, rawScreen(QStringLiteral("Fam COLLATE RU_NOCASE")));
        auto w = openWindow();
        QTreeView *l = w->mainList();
        w->ColumnClick(l, 3);
        painted(*w);
        l->setCurrentIndex(w->mainModel()->index(0, 2));
        painted(*w);
        typedMs = std::min(typedMs, BestMs(
                                        [&] {
                                            l->keyboardSearch(QStringLiteral("Я"));
                                            painted(*w);
                                        },
                                        1));
    }

    // Typing a registration number far down the list in the reading order, against one
    // screen in that order fetched raw.
    double numberMs = 1e18, numberRaw = 1e18;
    const QString lastNumber = QString::number(n - 1);
    // The reference finds the screen that begins with the number in the list's order.
    const QByteArray numberSql = (rows.sql + QStringLiteral(" WHERE a.RegN LIKE '") + lastNumber
                                  + QStringLiteral("%' ORDER BY ") + rows.sqlOrder
                                  + QStringLiteral(" LIMIT %1").arg(screenRows))
                                     .toUtf8();
    for (int i = 0; i < repeat; ++i) {
        numberRaw = std::min(numberRaw, rawShown(numberSql));
        auto w = openWindow();
        QTreeView *l = w->mainList();
        l->setCurrentIndex(w->mainModel()->index(0, 1));
        painted(*w);
        numberMs = std::min(numberMs, BestMs(
                                          [&] {
                                              l->keyboardSearch(lastNumber);
                                              painted(*w);
                                          },
                                          1));
    }

    // An exam-list number typed key by key from a row far down the list in the reading order,
    // the number's row further down still: each key searched for as it comes; against the
    // raw find of a number's screen. Where it landed is checked.
    double farMs = 1e18, farFirstMs = 1e18;
    bool farRight = true;
    for (int i = 0; i < repeat; ++i) {
        // A window just opened each time: the first key reads what the search needs.
        auto w = openWindow();
        QTreeView *l = w->mainList();
        ListModel *m = w->mainModel();
        int examColumn = 0;
        for (int c = 1; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == QStringLiteral("№ экз.листа"))
                examColumn = c;
        const int total = m->rows();
        const int target = std::max(0, total - 5);
        const QString wanted = m->cell(target, examColumn).trimmed();
        if (examColumn == 0 || wanted.isEmpty())
            break;
        l->setCurrentIndex(m->index(std::max(0, total - 20), examColumn));
        painted(*w);
        QElapsedTimer all;
        all.start();
        double first = 0;
        for (int k = 0; k < wanted.size(); ++k) {
            l->keyboardSearch(wanted.mid(k, 1));
            painted(*w);
            if (k == 0)
                first = all.nsecsElapsed() / 1e6;
        }
        farMs = std::min(farMs, all.nsecsElapsed() / 1e6);
        farFirstMs = std::min(farFirstMs, first);
        farRight = farRight && m->cell(l->currentIndex().row(), examColumn).trimmed() == wanted;
    }

    // A filter chosen back to "<ВСЕ>" after a narrower one, on a list in the reading order and
    // on one sorted by surname; the same for the sex filter.
    double allMs = 1e18, allSortedMs = 1e18, bothSortedMs = 1e18, surnameRaw = 1e18, orderRaw = 1e18;
    {
        auto w = openWindow();
        QTreeView *l = w->mainList();
        QComboBox *direction = w->filterCombo();
        QComboBox *sex = w->sexCombo();
        const auto back = [&](QComboBox *combo) {
            combo->setCurrentIndex(1);
            painted(*w);
            return BestMs(
                [&] {
                    combo->setCurrentIndex(0);
                    painted(*w);
                },
                1);
        };
        for (int i = 0; i < repeat; ++i) {
            orderRaw = std::min(orderRaw, rawShown(screenSql));
            allMs = std::min(allMs, back(direction));
        }
        w->ColumnClick(l, 3);
        for (int i = 0; i < repeat; ++i) {
            surnameRaw = std::min(surnameRaw, rawScreen(QStringLiteral("Fam COLLATE RU_NOCASE")));
            allSortedMs = std::min(allSortedMs, back(direction));
            bothSortedMs = std::min(bothSortedMs, back(sex));
        }
    }

    // The refresh while the list is sorted by surname.
    window.ColumnClick(list, 3);
    double sortedMs = 1e18;
    for (int i = 0; i < repeat; ++i)
        sortedMs = std::min(sortedMs, BestMs(
                                          [&] {
                                              window.Ref();
                                              list->viewport()->repaint();
                                          },
                                          1));
    sqlite3_close(raw);

    Figures out{refreshMs, refreshMs / rawMs};
    auto ratio = [&out](double ms, double reference) {
        out.ratio = std::max(out.ratio, ms / reference);
        return ms / reference;
    };
    std::printf("first screen: %lld rows fetched raw, %d read by the window of %d listed\n", screenFetched, firstRead, listed);
    std::printf("raw sqlite3 fetch of one screen  %8.2f ms\n", fetchMs);
    std::printf("the same shown in a plain view   %8.2f ms\n", rawMs);
    std::printf("applicants window refresh (F5)   %8.2f ms  (%.2fx raw)\n", refreshMs, refreshMs / rawMs);
    std::printf("applicants window opened         %8.2f ms\n", openMs);
    for (const SortCase &c : sorts)
        std::printf("sort by %-20s raw screen %6.1f ms, first %6.1f ms (%.2fx), after another column %6.1f ms (%.2fx)\n",
                    c.name, c.raw, c.first, ratio(c.first, c.raw), c.again, ratio(c.again, c.raw));
    // Typed searches are printed beside the goal's steps, not counted in it.
    std::printf("typed «Я», sorted by surname     %8.1f ms  (%.2fx raw screen %.1f ms; not in the goal)\n", typedMs,
                typedMs / typedRaw, typedRaw);
    std::printf("typed a number, unsorted         %8.1f ms  (%.2fx raw find of its screen %.1f ms; not in the goal)\n",
                numberMs, numberMs / numberRaw, numberRaw);
    std::printf("typed an exam-list number far down %6.1f ms, its first key %.1f ms (%.2fx raw find of a screen; not in the goal), "
                "%s\n",
                farMs, farFirstMs, farMs / numberRaw, farRight ? "landed on its row" : "LANDED ELSEWHERE");
    std::printf("all directions again, unsorted   %8.1f ms  (%.2fx raw screen %.1f ms)\n", allMs, ratio(allMs, orderRaw), orderRaw);
    std::printf("all directions again, by surname %8.1f ms  (%.2fx raw screen %.1f ms)\n", allSortedMs,
                ratio(allSortedMs, surnameRaw), surnameRaw);
    std::printf("both sexes again, by surname     %8.1f ms  (%.2fx raw screen %.1f ms)\n", bothSortedMs,
                ratio(bothSortedMs, surnameRaw), surnameRaw);
    std::printf("refresh sorted by surname        %8.1f ms  (%.2fx raw screen)\n", sortedMs, ratio(sortedMs, surnameRaw));
    std::fflush(stdout);
    owned.reset();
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
    std::vector<Figures> figures;
    for (int n : BenchSizes(argc, argv)) {
        figures.push_back(measure(n, n >= 200000 ? 5 : 9));
        worst = std::max(worst, figures.back().ratio);
    }
    if (figures.size() > 1)
        std::printf("first screen at the largest size against the smallest: %.2fx\n",
                    figures.back().firstScreenMs / figures.front().firstScreenMs);
    std::printf("ratio %.2f (goal <= 3)\n", worst);
    return 0;
}
