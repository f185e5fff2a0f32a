#pragma once

#include "platform/progress.h"

#include <QDialog>

class QLabel;

// The version and description the splash and the About window show.
QString VersionText();     // "Версия 4.3.0"
QString DescriptionText();

// The splash: closes itself 2 seconds after it loads (not while it says what the start does),
// or at once on a key press.
class frmSplash : public QDialog
{
    Q_OBJECT
public:
    explicit frmSplash(QWidget *parent = nullptr);

    // Says what the start does meanwhile (empty: nothing to say), drawn at once: the work that
    // follows lets nothing paint.
    void showWork(const QString &text);
    QString workText() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_work = nullptr;
};

// Work the start does on the file, said on the splash while it stands, the only window the
// clerk sees then; once it has gone, the progress installed before is shown. Installed while
// it lives.
class SplashProgress final : public ProgressSink
{
public:
    explicit SplashProgress(frmSplash *splash);
    ~SplashProgress() override;
    SplashProgress(const SplashProgress &) = delete;
    SplashProgress &operator=(const SplashProgress &) = delete;

    void begin(const QString &label, int steps) override;
    void relabel(const QString &label) override;
    void advance(int done) override;
    void end() override;

private:
    frmSplash *m_splash;
    ProgressSink *m_previous;
    bool m_onSplash = false;
};
