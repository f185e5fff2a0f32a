#include "app/aheadwork.h"

#include "db/database.h"
#include "db/dbaccess.h"
#include "enrolment/stalelists.h"
#include "enrolment/yearplacement.h"
#include "enrolment/zachlist.h"
#include "platform/progress.h"

#include <QApplication>
#include <QEvent>
#include <QSqlQuery>

#include <algorithm>

namespace {

// Between slices the event loop serves the clerk; once all is done, a look now and then
// whether a write made the judgement to do again.
constexpr int BetweenSlicesMs = 0;
constexpr int PollMs = 2000;
// What a slice may take, so that a key pressed meanwhile is answered without a wait the clerk
// notices; the sizes begin small and follow what the slices take on this file and machine.
constexpr qint64 SliceMs = 40;

// The next size from what this one took: halved at most, doubled at most, within bounds.
int NextSize(int size, qint64 tookMs, int least, int most)
{
    const double factor = tookMs <= 0 ? 2.0 : std::clamp(double(SliceMs) / double(tookMs), 0.5, 2.0);
    return std::clamp(int(size * factor), least, most);
}

// The year whose lists a check meets: that of the latest order; 0 when there is none.
int LatestOrderYear(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT MAX(dZach) FROM PrZach")) || !q.next())
        return 0;
    const QDate d = DateFromDb(q.value(0));
    return d.isValid() ? d.year() : 0;
}

} // namespace

AheadWork::AheadWork(int quietMs, QObject *parent)
    : QObject(parent)
    , m_quietMs(quietMs)
    , m_judge(AheadSlice / 5)
    , m_read(YearAheadRows / 5)
{
    m_sinceInput.start();
    qApp->installEventFilter(this);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &AheadWork::tick);
    m_timer.start(m_quietMs);
}

AheadWork::~AheadWork()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool AheadWork::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ShortcutOverride:
        m_sinceInput.restart();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool AheadWork::mayRun() const
{
    return DbIsOpen() && !DbInTransaction(Db()) && !WorkInProgress() && !QApplication::activeModalWidget()
           && !QApplication::activePopupWidget() && m_sinceInput.elapsed() >= m_quietMs;
}

void AheadWork::tick()
{
    if (!mayRun()) {
        m_timer.start(int(std::max<qint64>(50, m_quietMs - m_sinceInput.elapsed())));
        return;
    }
    QElapsedTimer slice;
    slice.start();
    const int year = LatestOrderYear(Db());
    ++m_slices;
    // The judgement first: the check's first question waits for it; then the placement's
    // reading, which the order window and the check's report wait for, in the same slice
    // only while there is time left.
    const ZachMode mode = CurrentZachMode();
    bool judged = year == 0;
    bool read = year == 0;
    if (!judged) {
        QElapsedTimer took;
        took.start();
        judged = StaleListsAhead(Db(), year, mode, m_judge);
        // Never past AheadSlice: from about that many on, a slice reads where everyone stands
        // and takes several times as long, however fast the slices before it went.
        m_judge = NextSize(m_judge, took.elapsed(), AheadSlice / 30, AheadSlice);
    }
    if (judged && !read && slice.elapsed() < SliceMs / 2) {
        QElapsedTimer took;
        took.start();
        read = YearPlacementAhead(Db(), year, mode, m_read);
        m_read = NextSize(m_read, took.elapsed(), YearAheadRows / 30, YearAheadRows * 4);
    }
    m_done = judged && read;
    m_longestMs = std::max(m_longestMs, slice.elapsed());
    m_timer.start(m_done ? PollMs : BetweenSlicesMs);
}
