// The year's judgement and placement worked out while the clerk is idle, as after the start:
// how many slices, the longest (what a key pressed meanwhile waits for at most) and all of
// them, at each campaign size. Then F6 in the popular order's window (modal, as the program
// opens it; every question answered OK or «Да»): once its report is answered, the longest
// event the program handles until it has nothing left to do (the list judged a slice at a
// time), which a key pressed meanwhile waits for. The last line is the longer of the two
// against 150 ms, the wait a clerk does not notice.
#include "app/aheadwork.h"
#include "app/wiring.h"
#include "base/globals.h"
#include "base/sprkinds.h"
#include "common/campaign.h"
#include "common/offscreen.h"
#include "db/database.h"
#include "db/dbaccess.h"
#include "documents/frmpfsch.h"
#include "platform/messages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Times every event the program handles, the nested ones within the one that holds them.
class TimedApp final : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_depth > 0)
            return QApplication::notify(receiver, event);
        ++m_depth;
        QElapsedTimer t;
        t.start();
        const bool handled = QApplication::notify(receiver, event);
        --m_depth;
        const double ms = t.nsecsElapsed() / 1e6;
        longestMs = std::max(longestMs, ms);
        if (ms > 2)
            lastBusy.restart();
        return handled;
    }
    double longestMs = 0;
    QElapsedTimer lastBusy; // since the last event that took more than a trifle

private:
    int m_depth = 0;
};

class GoingOn final : public MessageSink
{
public:
    MsgAnswer show(MsgIcon, const QString &, MsgButtons buttons, MsgAnswer) override
    {
        return buttons == MsgButtons::Ok || buttons == MsgButtons::OkCancel ? MsgAnswer::Ok : MsgAnswer::Yes;
    }
};

// F6 in the popular order's window on a copy of the campaign whose year was worked out ahead:
// the longest event after the command, and the command's own time.
double afterBuild(TimedApp &app, const QString &source, QTemporaryDir &dir, double *commandMs)
{
    const QString path = dir.filePath(QStringLiteral("build.db"));
    QFile::remove(path);
    QFile::copy(source, path);
    if (!OpenWorkingCopy(path))
        return 1e9;
    WireWindows();
    const qint64 order = FieldVal(QStringLiteral("SELECT z.ID FROM PrZach z JOIN Spec s ON s.ID = z.idSpec WHERE s.Code = '38.03.05'"),
                                  QStringLiteral("ID"))
                             .toLongLong();
    {
        const AheadWork ahead(0);
        while (!ahead.done())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    GoingOn clerk;
    SetMessageSink(&clerk);
    double longest = 0;
    {
        ResetHandOver();
        Hand().TipSpr = KindPrZach;
        Hand().CurId = order;
        Hand().SelMode = true;
        frmPFSch w;
        w.setWindowModality(Qt::ApplicationModal);
        w.show();
        for (QElapsedTimer settle; settle.isValid() ? settle.elapsed() < 1000 : (settle.start(), true);)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QElapsedTimer t;
        t.start();
        w.Toolbar1_ButtonClick(QStringLiteral("keyFormZach"));
        *commandMs = t.nsecsElapsed() / 1e6;
        app.longestMs = 0;
        app.lastBusy.start();
        // Until nothing but trifles has come for a second and a half.
        while (app.lastBusy.elapsed() < 1500 && t.elapsed() < 600000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        longest = app.longestMs;
    }
    SetMessageSink(nullptr);
    DbClose();
    return longest;
}

} // namespace

int main(int argc, char *argv[])
{
    const OffscreenRun offscreen;
    TimedApp app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(QString::fromLocal8Bit(argv[i]).toInt());
    if (sizes.empty())
        sizes = {50000, 200000};
    double worst = 0;
    std::printf("%12s %8s %12s %10s %10s\n", "applicants", "slices", "longest ms", "all ms", "sizes");
    for (int n : sizes) {
        const QString source = AnnouncedCampaign(n);
        QTemporaryDir dir;
        const CampaignCopies copies = CopyCampaign(source, dir);
        if (!OpenWorkingCopy(copies.work))
            return 1;
        QElapsedTimer all;
        all.start();
        {
            const AheadWork ahead(0);
            while (!ahead.done())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            const qint64 ms = all.elapsed();
            std::printf("%12d %8d %12lld %10lld %5d/%d\n", n, ahead.slices(), ahead.longestSliceMs(), ms, ahead.judgeSlice(),
                        ahead.readSlice());
            worst = std::max(worst, double(ahead.longestSliceMs()));
        }
        DbClose();
        double buildMs = 0;
        const double wait = afterBuild(app, source, dir, &buildMs);
        std::printf("%12d after F6 (the build %.0f ms): a key waits at most %.1f ms\n", n, buildMs, wait);
        worst = std::max(worst, wait);
    }
    std::printf("ratio %.2f (goal <= 1)\n", worst / 150.0);
    return 0;
}
