#pragma once

#include <QMdiSubWindow>
#include <QUrl>

class QCheckBox;
class QTextBrowser;

// The help assistant "Ваш Помощник": a child window of the main window showing the
// start page of "Помощник ВПО". It opens no link by itself: a link named after a program
// command runs the command, a link to the start page shows it (nothing when it is shown
// already), another page of the assistant's folder is shown here, and an outside address
// goes to the desktop's browser.
class frmBrowser final : public QMdiSubWindow
{
    Q_OBJECT
public:
    // The one open assistant, or nullptr.
    static frmBrowser *instance();

    explicit frmBrowser(QWidget *parent = nullptr);
    ~frmBrowser() override;

    // Places the window from its settings within the main window's client area, shows
    // the start page and mirrors "IsOurHelp" in its check box. False when the page cannot
    // be shown: the caller then drops the window.
    bool load();

    QTextBrowser *browser() const { return WebBrowser1; }
    QCheckBox *checkBox() const { return Check1; }

    // What a click on a link does (also reachable from tests).
    void followLink(const QUrl &link);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void onCheckClicked(bool checked);
    void savePlacement();

    QTextBrowser *WebBrowser1;
    QCheckBox *Check1;
    bool m_placementSaved = false;
};
