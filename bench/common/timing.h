#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <functional>

// The best of repeat runs of f, in milliseconds: the least disturbed run is the figure.
inline double BestMs(const std::function<void()> &f, int repeat = 5)
{
    double best = 1e18;
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}
