#include "platform/progress.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {

struct Open
{
    ProgressSink *sink = nullptr;
    int depth = 0, steps = 0, done = 0;
    unsigned calls = 0;
    bool toldAny = false;
    QString label;
    QElapsedTimer told;
};

Open &open()
{
    static Open o;
    return o;
}

ProgressSink *g_sink = nullptr;

// A step is told to the window at most this often: telling it costs a repaint.
constexpr qint64 TellEveryMs = 40;

} // namespace

WorkProgress::WorkProgress(const QString &label, int steps)
{
    Open &o = open();
    if (o.depth++ == 0) {
        m_outer = true;
        o.sink = g_sink;
        o.steps = std::max(0, steps);
        o.done = 0;
        o.toldAny = false;
        o.label = label;
        o.told.start();
        if (o.sink)
            o.sink->begin(label, o.steps);
        return;
    }
    m_outerLabel = o.label;
    o.label = label;
    if (o.sink)
        o.sink->relabel(label);
}

WorkProgress::~WorkProgress()
{
    Open &o = open();
    --o.depth;
    if (m_outer) {
        if (o.sink)
            o.sink->end();
        o.sink = nullptr;
        return;
    }
    o.label = m_outerLabel;
    if (o.sink)
        o.sink->relabel(m_outerLabel);
}

void WorkProgress::restart(int steps)
{
    Open &o = open();
    if (!m_outer)
        return;
    o.steps = std::max(0, steps);
    o.done = 0;
    if (o.sink)
        o.sink->rescale(o.steps);
}

void ProgressStep()
{
    Open &o = open();
    if (o.depth == 0)
        return;
    // The bar stops short of its end: the work's own end closes it.
    if (o.steps > 0)
        o.done = std::min(o.done + 1, o.steps - 1);
    // The clock is read every few hundred steps: a step per row read stays cheap.
    if (o.sink && (!o.toldAny || ((++o.calls & 127) == 0 && o.told.elapsed() >= TellEveryMs))) {
        o.toldAny = true;
        o.told.restart();
        o.sink->advance(o.done);
    }
}

bool WorkInProgress() { return open().depth > 0; }

void SetProgressSink(ProgressSink *sink) { g_sink = sink; }

ProgressSink *CurrentProgressSink() { return g_sink; }
