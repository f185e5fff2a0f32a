// Writes a synthetic campaign file: bench_generate [applicants] [path]
#include "common/campaign.h"
#include "platform/messages.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // With no first argument the campaign holds 50,000 applicants; an argument that is not a
    // number gives 0, since QString::toInt returns 0 when it cannot parse.
    const int n = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    // By default the file goes in the current directory and is named after the count, for example
    // campaign-50000.db.
    const QString path = argc > 2 ? QString::fromLocal8Bit(argv[2])
                                  : QDir::current().filePath(QStringLiteral("campaign-%1.db").arg(n));
    CampaignStats stats;
    if (!GenerateCampaign(path, CampaignSize{n, 20260701}, &stats)) {
        std::fprintf(stderr, "could not write %s (it must not exist)\n", qPrintable(path));
        return 1;
    }
    std::printf("%s: %d applicants, %lld rows in %.2f s\n", qPrintable(path), n, stats.rows, stats.seconds);
    return 0;
}
