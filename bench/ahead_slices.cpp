// The year's judgement and placement worked out while the clerk is idle, as after the start:
// how many slices, the longest (what a key pressed meanwhile waits for at most) and all of
// them, at each campaign size; the last line is the longest slice against 150 ms, the wait
// a clerk does not notice.
#include "app/aheadwork.h"
#include "common/campaign.h"
#include "common/offscreen.h"
#include "db/database.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

int main(int argc, char *argv[])
{
    const OffscreenRun offscreen;
    QApplication app(argc, argv);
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
    }
    std::printf("ratio %.2f (goal <= 1)\n", worst / 150.0);
    return 0;
}
