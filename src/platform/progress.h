#pragma once

#include <QString>

// A long piece of work shows how far it is through this seam, so that the core can keep a
// window alive without knowing about widgets: the windows install a sink that shows a
// progress dialog the clerk sees moving. Steps are told from deep inside the work
// (ProgressStep) and advance the outermost progress open, if any; a nested one only
// relabels it while it lasts.
class WorkProgress
{
public:
    // steps: about how many ProgressStep() calls the work makes, the bar stopping short of its
    // end until the work is done; 0: the work cannot tell, the bar only shows it is alive.
    explicit WorkProgress(const QString &label, int steps = 0);
    ~WorkProgress();
    WorkProgress(const WorkProgress &) = delete;
    WorkProgress &operator=(const WorkProgress &) = delete;
    // The work's measure known at last (after reading what it takes): the bar starts again
    // from its beginning towards these steps. Only the outermost progress has a bar.
    void restart(int steps);

private:
    QString m_outerLabel;
    bool m_outer = false;
};

// One step of the work under way; nothing when no progress is open. Cheap enough for every
// row read: the window hears of it at most every few tens of milliseconds.
void ProgressStep();

// Whether some work is under way with its progress open: the windows it keeps alive must
// not start work of their own meanwhile.
bool WorkInProgress();

class ProgressSink
{
public:
    virtual ~ProgressSink() = default;
    virtual void begin(const QString &label, int steps) = 0; // steps 0: no measure of the work
    virtual void relabel(const QString &label) = 0;
    virtual void advance(int done) = 0; // at most every few tens of milliseconds
    virtual void rescale(int steps) { (void)steps; } // the bar measured anew, from 0
    virtual void end() = 0;
};

// The sink is not owned; nullptr: progress is not shown.
void SetProgressSink(ProgressSink *sink);
ProgressSink *CurrentProgressSink();
