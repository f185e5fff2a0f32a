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

namespace {

// Between slices the event loop serves the clerk; once all is done, a look now and then
// whether a write made the judgement to do again.
constexpr int BetweenSlicesMs = 0;
constexpr int PollMs = 2000;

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
    const int year = LatestOrderYear(Db());
    ++m_slices;
    // The judgement first: the check's first question waits for it; then the placement's
    // reading, which the order window and the check's report wait for.
    const ZachMode mode = CurrentZachMode();
    m_done = year == 0 || (StaleListsAhead(Db(), year, mode) && YearPlacementAhead(Db(), year, mode));
    m_timer.start(m_done ? PollMs : BetweenSlicesMs);
}
