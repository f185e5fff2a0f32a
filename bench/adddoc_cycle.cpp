// Times the clerk's cycles in the applicants window, each against its raw work through
// SQLite's own interface on a connection set up as the program's:
// - adding a document: the editor opened from the documents list, a kind of document chosen,
//   OK, the window refreshed and painted; raw: read the applicant, insert the row, read his
//   documents again;
// - editing an applicant: his card opened from the main list, his phone changed, OK, the
//   window refreshed and painted; raw: read the applicant, update the row, read his row as
//   the list shows it;
// - coming back to the window from another one ("Зачисление") after that: activated and
//   painted; raw: what the window shows of the applicant in hand read again (his row as the
//   list shows it and his documents), as a window would that re-read only him, and a plain
//   window of the same two lists with the same rows in view brought back and painted.
// Run at 10,000, 50,000 and 200,000 applicants (or the sizes given): no cycle may grow with
// the campaign, and the last line is the worst cycle against its raw work at any size.
#include "app/wiring.h"
#include "base/globals.h"
#include "base/sprkinds.h"
#include "common/campaign.h"
#include "common/offscreen.h"
#include "common/rawsql.h"
#include "common/timing.h"
#include "db/database.h"
#include "db/dbaccess.h"
#include "editor/layout/frmsd1.h"
#include "lists/frmsprav.h"
#include "lists/listdefs.h"
#include "lists/listmodel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct Cycle
{
    double ms = 1e18;
    double rawMs = 1e18;
    double ratio() const { return rawMs > 0 ? ms / rawMs : 1e9; }
};

struct Figures
{
    int applicants = 0;
    Cycle add, edit, back;
    int added = 0;  // documents the add cycles left in the list
    int edited = 0; // phones the edit cycles left in the list
    int reads = 0;  // whole reads of the list by the edits and the returns
};

// Acts in the editor as soon as it is up, then presses OK.
void answerEditor(const std::function<void(frmSD1 *)> &act)
{
    QTimer::singleShot(0, [act] {
        auto *ed = qobject_cast<frmSD1 *>(QApplication::activeModalWidget());
        if (!ed) {
            answerEditor(act); // not up yet
            return;
        }
        act(ed);
        ed->okButton()->click();
        if (ed->isVisible())
            ed->cancelButton()->click();
    });
}

QString phone(int i) { return QStringLiteral("8-900-000-%1").arg(i, 4, 10, QLatin1Char('0')); }

// What a change of a window, or of its being active, left to paint, painted as the event
// loop paints it.
void paintPending() { QCoreApplication::processEvents(); }

// Brings a window forward and waits until the windowing system has made it the active one.
void activate(QWidget *w)
{
    w->activateWindow();
    for (int i = 0; i < 100000 && !w->isActiveWindow(); ++i)
        QCoreApplication::processEvents();
}

// A plain tree of the same columns, widths and rows in view as a list of ours.
void plainCopy(const QTreeView *list, QWidget *parent)
{
    auto *tree = new QTreeWidget(parent);
    const QAbstractItemModel *m = list->model();
    QStringList captions;
    for (int c = 0; c < m->columnCount(); ++c)
        captions << m->headerData(c, Qt::Horizontal).toString();
    tree->setHeaderLabels(captions);
    tree->setRootIsDecorated(false);
    tree->setUniformRowHeights(true);
    const int first = list->indexAt(QPoint(1, 1)).row();
    for (int r = std::max(first, 0); r < m->rowCount() && r < std::max(first, 0) + 60; ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString();
        tree->addTopLevelItem(new QTreeWidgetItem(cells));
    }
    for (int c = 0; c < m->columnCount(); ++c)
        tree->setColumnWidth(c, list->columnWidth(c));
    tree->setColumnHidden(0, true);
    tree->setGeometry(list->geometry());
}

Figures measure(int n, int repeat)
{
    Figures f;
    f.applicants = n;
    const QString source = AnnouncedCampaign(n);
    QTemporaryDir dir;
    const auto [rawPath, workPath] = CopyCampaign(source, dir);
    sqlite3 *raw = RawOpen(rawPath, RawConnection::ProgramSettings);
    if (!raw || !OpenWorkingCopy(workPath))
        return f;

    // An applicant in the middle of the list, with the documents a campaign gives him.
    const qint64 applicant = FieldVal(QStringLiteral("SELECT ID FROM Abit ORDER BY ID LIMIT 1 OFFSET ?"),
                                      QStringLiteral("ID"), {n / 2})
                                 .toLongLong();
    const qint64 docKind = FieldVal(QStringLiteral("SELECT ID FROM Doc ORDER BY ID LIMIT 1"), QStringLiteral("ID")).toLongLong();
    const RowSource docs = DetailRowSource(KindSdDoc, applicant);
    const RowSource row = ApplicantRowSource({0, 0}, {0, 0}, applicant);

    // The applicants window and the orders' one, each activation counting as a new second,
    // so that none is passed over as a repeat.
    int seconds = 0;
    const auto clock = [&seconds] { return QTime(0, 0).addSecs(++seconds % 86400); };
    Hand().TipSpr = KindAbitList;
    auto window = std::make_unique<frmSprav>();
    window->setClock(clock);
    window->resize(1280, 800);
    window->show();
    Hand().TipSpr = KindPrZach;
    auto orders = std::make_unique<frmSprav>();
    orders->setClock(clock);
    orders->resize(1000, 600);
    orders->show();
    activate(window.get());
    window->selectId(window->mainList(), applicant);
    window->rb_Click(0); // the documents
    QCoreApplication::processEvents();
    const int before = window->detailModel()->rows();
    int reads = 0;
    QObject::connect(window->mainModel(), &QAbstractItemModel::modelReset, [&reads] { ++reads; });
    // The plain window of the same lists, the reference of coming back.
    QWidget plain;
    plain.resize(window->size());
    plainCopy(window->mainList(), &plain);
    plainCopy(window->detailList(), &plain);
    plain.show();

    const QByteArray readAbit = "SELECT * FROM Abit WHERE ID = ?";
    const QByteArray insert = "INSERT INTO SdDoc (idAb, idDoc, cDoc, dDoc) VALUES (?, ?, 1, date('now'))";
    const QByteArray update = "UPDATE Abit SET Tel = ? WHERE ID = ?";
    const QByteArray readDocs = docs.sql.toUtf8();
    const QByteArray readRow = row.sql.toUtf8();
    const auto best = [](Cycle &c, const std::function<void()> &work, const std::function<void()> &rawWork) {
        c.rawMs = std::min(c.rawMs, BestMs(rawWork, 1));
        c.ms = std::min(c.ms, BestMs(work, 1));
    };
    // In turns, so that a busy moment of the machine falls on both alike.
    for (int i = 0; i < repeat; ++i) {
        best(
            f.add,
            [&] {
                answerEditor([i](frmSD1 *ed) {
                    QComboBox *kind = ed->cm1(1);
                    kind->setCurrentIndex(i % kind->count());
                });
                window->SprAdd(window->detailList());
                paintPending();
            },
            [&] {
                RawFetch(raw, readAbit, {applicant});
                RawFetch(raw, insert, {applicant, docKind});
                RawFetch(raw, readDocs, docs.params);
            });
        best(
            f.edit,
            [&] {
                answerEditor([i](frmSD1 *ed) {
                    ed->text1(ed->fieldIdx(QStringLiteral("Телефон")))->setText(phone(i));
                    if (QCheckBox *consent = ed->ch1(ed->fieldIdx(QStringLiteral("Согласие на обработку персональных данных"))))
                        consent->setChecked(true);
                });
                window->mainList()->setFocus();
                window->SprEdit(window->mainList());
                paintPending();
            },
            [&] {
                RawFetch(raw, readAbit, {applicant});
                RawFetch(raw, update, {phone(i), applicant});
                RawFetch(raw, readRow, row.params);
            });
        activate(orders.get());
        QCoreApplication::processEvents();
        best(
            f.back,
            [&] {
                activate(window.get());
                paintPending();
            },
            [&] {
                RawFetch(raw, readRow, row.params);
                RawFetch(raw, readDocs, docs.params);
                activate(&plain);
                paintPending();
            });
        activate(orders.get());
        activate(window.get());
        QCoreApplication::processEvents();
    }
    f.added = window->detailModel()->rows() - before;
    const int at = window->mainModel()->rowOfId(applicant);
    for (int c = 1; c < window->mainModel()->columnCount(); ++c)
        if (window->mainModel()->cell(at, c) == phone(repeat - 1))
            f.edited = 1;
    f.reads = reads;
    window.reset();
    orders.reset();
    DbClose();
    sqlite3_close(raw);
    return f;
}

void report(const char *what, const std::vector<Figures> &all, Cycle Figures::*cycle, double *worst)
{
    std::printf("%s\n%12s %10s %10s %8s\n", what, "applicants", "cycle ms", "raw ms", "ratio");
    for (const Figures &f : all) {
        const Cycle &c = f.*cycle;
        *worst = std::max(*worst, c.ratio());
        std::printf("%12d %10.2f %10.3f %8.2f\n", f.applicants, c.ms, c.rawMs, c.ratio());
    }
    if (all.size() > 1)
        std::printf("growth %d -> %d: %.2f (goal <= 1.5)\n", all.front().applicants, all.back().applicants,
                    (all.back().*cycle).ms / (all.front().*cycle).ms);
}

} // namespace

int main(int argc, char *argv[])
{
    const OffscreenRun offscreen;
    QApplication app(argc, argv);
    WireListWindow(); // the real record editor behind the list window

    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(QString::fromLocal8Bit(argv[i]).toInt());
    if (sizes.empty())
        sizes = {10000, 50000, 200000};
    const int repeat = 15;

    std::vector<Figures> all;
    for (int n : sizes)
        all.push_back(measure(n, repeat));

    double worst = 0;
    report("adding a document", all, &Figures::add, &worst);
    report("editing an applicant", all, &Figures::edit, &worst);
    report("coming back to the applicants window", all, &Figures::back, &worst);
    for (const Figures &f : all) {
        if (f.added != repeat)
            std::printf("  (%d applicants: %d documents added, expected %d)\n", f.applicants, f.added, repeat);
        if (f.edited != 1)
            std::printf("  (%d applicants: the last phone saved is not in the list)\n", f.applicants);
        if (f.reads != 0)
            std::printf("  (%d applicants: the list was read whole %d times)\n", f.applicants, f.reads);
    }
    std::printf("ratio %.2f (goal <= 10)\n", worst);
    return 0;
}
