// Times adding a document to an applicant as a clerk does it in the applicants window: the
// editor opened from the documents list, a kind of document chosen, OK, the window refreshed
// and painted. The reference is the raw work of the cycle through SQLite's own interface on
// a connection set up as the program's: read the applicant, insert the row, read his
// documents again. Run at 10,000, 50,000 and 200,000 applicants (or the sizes given): the
// cycle must not grow with the campaign, and the last line is the cycle against its raw work
// at the worst size.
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
#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <sqlite3.h>

#include <cstdio>
#include <vector>

namespace {

struct Figures
{
    int applicants = 0;
    double cycleMs = 0;
    double rawMs = 0;
    int added = 0;
};

// Chooses a kind of document in the editor as soon as it is up and presses OK.
void answerEditor(int kindRow)
{
    QTimer::singleShot(0, [kindRow] {
        auto *ed = qobject_cast<frmSD1 *>(QApplication::activeModalWidget());
        if (!ed) {
            answerEditor(kindRow); // not up yet
            return;
        }
        QComboBox *kind = ed->cm1(1);
        kind->setCurrentIndex(kindRow % kind->count());
        ed->okButton()->click();
        if (ed->isVisible())
            ed->cancelButton()->click();
    });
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

    Hand().TipSpr = KindAbitList;
    auto window = std::make_unique<frmSprav>();
    window->resize(1280, 800);
    window->show();
    QCoreApplication::processEvents();
    window->selectId(window->mainList(), applicant);
    window->rb_Click(0); // the documents
    QCoreApplication::processEvents();
    const int before = window->detailModel()->rows();

    const QByteArray readAbit = "SELECT * FROM Abit WHERE ID = ?";
    const QByteArray insert = "INSERT INTO SdDoc (idAb, idDoc, cDoc, dDoc) VALUES (?, ?, 1, date('now'))";
    const QByteArray readDocs = docs.sql.toUtf8();
    double rawMs = 1e18, cycleMs = 1e18;
    // In turns, so that a busy moment of the machine falls on both alike.
    for (int i = 0; i < repeat; ++i) {
        rawMs = std::min(rawMs, BestMs(
                                    [&] {
                                        RawFetch(raw, readAbit, {applicant});
                                        RawFetch(raw, insert, {applicant, docKind});
                                        RawFetch(raw, readDocs, docs.params);
                                    },
                                    1));
        cycleMs = std::min(cycleMs, BestMs(
                                        [&] {
                                            answerEditor(i);
                                            window->SprAdd(window->detailList());
                                            window->detailList()->viewport()->repaint();
                                            window->mainList()->viewport()->repaint();
                                        },
                                        1));
    }
    f.added = window->detailModel()->rows() - before;
    window.reset();
    DbClose();
    sqlite3_close(raw);
    f.rawMs = rawMs;
    f.cycleMs = cycleMs;
    return f;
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
    const int repeat = 7;

    std::vector<Figures> all;
    for (int n : sizes)
        all.push_back(measure(n, repeat));

    std::printf("%12s %10s %10s %8s %8s\n", "applicants", "cycle ms", "raw ms", "ratio", "added");
    double worst = 0;
    for (const Figures &f : all) {
        const double ratio = f.rawMs > 0 ? f.cycleMs / f.rawMs : 1e9;
        worst = std::max(worst, ratio);
        std::printf("%12d %10.2f %10.3f %8.2f %8d\n", f.applicants, f.cycleMs, f.rawMs, ratio, f.added);
        if (f.added != repeat)
            std::printf("  (expected %d documents added)\n", repeat);
    }
    if (all.size() > 1)
        std::printf("growth %d -> %d: %.2f (goal <= 1.5)\n", all.front().applicants, all.back().applicants,
                    all.back().cycleMs / all.front().cycleMs);
    std::printf("ratio %.2f (goal <= 10)\n", worst);
    return 0;
}
