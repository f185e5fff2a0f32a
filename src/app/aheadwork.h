#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Work done ahead while the clerk does nothing: the year's lists are judged and what its
// placement reads is read, a slice at a time between his keys, so that the first check of a
// session asks at once and the first order window has only the places to work out.
// A slice waits while he types or clicks, while a dialog, a menu or another work's progress
// is open, and inside a transaction. A key he presses meanwhile waits for the slice under way
// only: each takes as many applicants or rows as fit in a few tens of milliseconds, as the
// slices before it measured.
class AheadWork final : public QObject
{
    Q_OBJECT
public:
    // quietMs: how long the clerk has done nothing before a slice runs.
    explicit AheadWork(int quietMs = 700, QObject *parent = nullptr);
    ~AheadWork() override;

    // Whether the year's judgement and placement are kept, as far as this work knows (for tests).
    bool done() const { return m_done; }
    // How many slices it has run (for tests).
    int slices() const { return m_slices; }
    // The longest slice so far, in milliseconds, and the sizes the next ones take (for tests
    // and the benchmark).
    qint64 longestSliceMs() const { return m_longestMs; }
    int judgeSlice() const { return m_judge; }
    int readSlice() const { return m_read; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tick();
    bool mayRun() const;

    int m_quietMs;
    int m_judge;         // applicants a slice of the judgement takes
    int m_read;          // list rows a slice of the placement's reading takes
    qint64 m_longestMs = 0;
    QElapsedTimer m_sinceInput;
    QTimer m_timer;
    bool m_done = false;
    int m_slices = 0;
};
