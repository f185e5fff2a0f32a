/*
 * Builds the splash dialog, a frameless fixed-size window with description, logo, title, version
 * and a hidden work label. A single-shot timer closes it after 2 seconds, but only once
 * WorkInProgress() is false. SplashProgress installs itself as the progress sink for its lifetime
 * and restores the previous sink afterwards. Each begin decides once whether the work is shown on
 * the splash or passed on to the previous sink, and relabel, advance and end follow that choice.
 */
#include "app/frmsplash.h"

#include "app/applogo.h"
#include "base/appinfo.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

QString VersionText() { return QStringLiteral("Версия ") + ProgramVersion.text(); }

QString DescriptionText()
{
    return QStringLiteral("Программа для автоматизации работы приемной комиссии образовательных учреждений "
                          "высшего образования");
}

frmSplash::frmSplash(QWidget *parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(MainCaption());
    setFixedSize(496, 333);
    setFocusPolicy(Qt::StrongFocus);
    setStyleSheet(QStringLiteral("frmSplash { border: 1px solid #1f4e8c; background: white; }"));

    auto *description = new QLabel(DescriptionText(), this);
    description->setObjectName(QStringLiteral("lblDescription"));
    description->setAlignment(Qt::AlignCenter);
    description->setWordWrap(true);

    auto *logo = new QLabel(this);
    logo->setPixmap(AppLogo(120));

    auto *title = new QLabel(MainCaption(), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont big = title->font();
    big.setPointSize(28);
    big.setBold(true);
    title->setFont(big);

    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);

    auto *version = new QLabel(VersionText(), this);
    version->setObjectName(QStringLiteral("lblVersion"));
    QFont bold = version->font();
    bold.setBold(true);
    version->setFont(bold);
    version->setAlignment(Qt::AlignRight | Qt::AlignBottom);

    m_work = new QLabel(this);
    m_work->setObjectName(QStringLiteral("lblWork"));
    m_work->setWordWrap(true);
    m_work->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    m_work->hide();

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(24, 20, 24, 16);
    grid->addWidget(description, 0, 0, 1, 2);
    grid->addWidget(logo, 1, 0, 2, 1, Qt::AlignCenter);
    grid->addWidget(title, 1, 1, Qt::AlignLeft | Qt::AlignBottom);
    grid->addWidget(rule, 2, 1, Qt::AlignTop);
    grid->addWidget(m_work, 3, 0, 1, 2);
    grid->addWidget(version, 4, 0, 1, 2);
    grid->setRowStretch(1, 1);

    auto *closing = new QTimer(this);
    closing->setSingleShot(true);
    // While work is still in progress the timer re-arms for 200 ms, so work ending at 2.5 s closes
    // the splash at the 2.6 s check.
    connect(closing, &QTimer::timeout, this, [this, closing] {
        if (WorkInProgress())
            closing->start(200);
        else
            close();
    });
    closing->start(2000);
}

void frmSplash::showWork(const QString &text)
{
    m_work->setText(text);
    // An empty text hides the label, so workText() then returns an empty string.
    m_work->setVisible(!text.isEmpty());
    // On a hidden splash the text is only stored, with no repaint or event processing.
    if (!isVisible())
        return;
    repaint();
    // User input is excluded so that a key press cannot run keyPressEvent and close the splash in
    // the middle of the work.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString frmSplash::workText() const { return m_work->isVisible() ? m_work->text() : QString(); }

void frmSplash::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    close();
}

void frmSplash::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Activating and focusing the window lets key presses reach keyPressEvent.
    activateWindow();
    setFocus();
}

SplashProgress::SplashProgress(frmSplash *splash)
    : m_splash(splash)
    , m_previous(CurrentProgressSink())
{
    // The sink that was current before is kept and put back by the destructor, so nested instances
    // must be destroyed in reverse order of creation.
    SetProgressSink(this);
}

SplashProgress::~SplashProgress() { SetProgressSink(m_previous); }

void SplashProgress::begin(const QString &label, int steps)
{
    // The choice is fixed here: if the splash closes mid-work, later calls still go to it rather
    // than to the previous sink.
    m_onSplash = m_splash && m_splash->isVisible();
    if (m_onSplash)
        m_splash->showWork(label);
    else if (m_previous)
        m_previous->begin(label, steps);
}

void SplashProgress::relabel(const QString &label)
{
    if (m_onSplash)
        m_splash->showWork(label);
    else if (m_previous)
        m_previous->relabel(label);
}

void SplashProgress::advance(int done)
{
    // The splash stays drawn over windows that come and go; the keys wait.
    if (m_onSplash)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    else if (m_previous)
        m_previous->advance(done);
}

void SplashProgress::end()
{
    if (m_onSplash)
        m_splash->showWork(QString());
    else if (m_previous)
        m_previous->end();
    // Resetting means a relabel or advance without a new begin goes to the previous sink.
    m_onSplash = false;
}
