#pragma once

#include "campaign.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <functional>

// Windows are drawn offscreen unless told otherwise, and the settings they keep (filter
// choices, sizes) go to a folder of the run's own, not into the user's. Made before the
// application object and kept as long as it.
class OffscreenRun
{
public:
    OffscreenRun()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("XDG_CONFIG_HOME", m_settings.path().toLocal8Bit());
        s_previous = qInstallMessageHandler(&OffscreenRun::message);
    }
    ~OffscreenRun() { qInstallMessageHandler(s_previous); }

private:
    // The offscreen platform says at every window shown that it cannot raise it or grab the
    // keyboard, which a desktop's platform never writes: timed, those lines would count.
    static void message(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (text.startsWith(QLatin1String("This plugin does not support")))
            return;
        if (s_previous)
            s_previous(type, context, text);
    }

    QTemporaryDir m_settings;
    static inline QtMessageHandler s_previous = nullptr;
};

// A window benchmark's whole run: measure gives the ratio at one campaign size; the last line
// is the worst of the sizes asked for (by default the three), against the goal.
inline int RunWindowBench(int argc, char *argv[], double goal, const std::function<double(int)> &measure)
{
    const OffscreenRun offscreen;
    QApplication app(argc, argv);
    double worst = 0;
    for (int n : BenchSizes(argc, argv))
        worst = std::max(worst, measure(n));
    std::printf("ratio %.2f (goal <= %g)\n", worst, goal);
    return 0;
}
