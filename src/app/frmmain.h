#pragma once

#include "shell/maincommands.h"
#include "shell/placement.h"

#include <QHash>
#include <QMainWindow>

class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;
class ChildWindow;

// The main window: the document area for the child windows, the menus, the toolbar and
// the status bar; it drives the active child and saves its placement when it closes.
class frmMain : public QMainWindow, public MainCommands
{
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    // Prepares the run: placement, toolbar and status-bar settings, declined names,
    // folders, help assistant. Called once before the window is first shown.
    void MDIForm_Load();
    // Shows the window in the state the placement gave it.
    void showPlaced();
    // Reads the working modes again and switches the mode-dependent menus.
    void MDIForm_Activate();

    // Command entry by number, as the help assistant's links use it.
    void SprOpen(int code) override;
    void mnuVP_Click() override;
    void mnuPP_Click() override;
    void mnuReiting_Click() override;
    void mnuCourse_Click() override;
    void mnuFileCr_Click() override;
    void mnuHelpManual_Click() override;
    void frmSpravMe_Click();
    void mnuSpravStud_Click();
    void mnuSpravSpec_Click();
    void mnuSpravPredm_Click();
    // A dated copy of the working file in "Архив"; its path, or empty when not made.
    // not_mes keeps the outcome out of message boxes (the status line still tells).
    QString АрхивироватьБазу(bool not_mes);
    void СоздатьПисьмо();

    // The toolbar's command by button key; an unknown key does nothing.
    void tbToolBar_ButtonClick(const QString &key);

    // Menu items by name (menus by their name too) and toolbar buttons by key.
    QAction *menuItem(const QString &name) const;
    QAction *toolButton(const QString &key) const;
    QMenu *actionsMenu() const { return m_actionsMenu; }
    QMdiArea *mdiArea() const { return m_area; }
    QString statusText() const;
    // The placement as it would be saved now (twips).
    Placement currentPlacement() const;

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    QAction *addItem(QMenu *menu, const char *name, const QString &caption, void (frmMain::*handler)(),
                     const QKeySequence &shortcut = {});
    QMenu *addMenu(QMenu *parent, const char *name, const QString &caption);
    void rebuildWindowList();
    ScreenLayout screenLayout() const;
    void MDIForm_Unload();
    // Asks every other window to close; false when one of them stays open.
    bool closeOtherWindows();

    ChildWindow *activeChildWindow() const;
    void closeDataWindows();
    void afterDbSwitch();
    // The working file's path in the status line: where the clerk sees which file is open.
    void showWorkingFile();
    void showOpening(const QString &path);
    void saveMissingDeclensions();
    QString chooseFile(bool save, const QString &caption, const QString &folder, bool confirmOverwrite = true);
    // Copies the working file where the user chooses; failed + the reason, or done with the
    // path in %1, is shown, and notDone stays on the status line unless it succeeded.
    void saveCopyAs(const QString &caption, const QString &folder, const QString &failed, const QString &done,
                    const QString &notDone);
    // The first removable disk's folder; none: the user is told, notDone shown, and empty returned.
    QString firstRemovableDisk(const QString &notDone);

    void showList(int kind);
    void showJournal(int kind);

    // Menu handlers.
    void mnuFileOpen_Click();
    void mnuFileClose_Click();
    void mnuFileSaveAs_Click();
    void mnuFileSaveTo_Click();
    void mnuFileOpenFrom_Click();
    void mnuFilePrint_Click();
    void mnuFileExit_Click();
    void mnuViewToolbar_Click();
    void mnuViewStatusBar_Click();
    void mnuViewRefresh_Click();
    void mnuDS1_Click();
    void mnuDS2_Click();
    void mnuDS3_Click();
    void mnuDS4_Click();
    void mnuSpravAb_Click();
    void mnuPadeg_Click();
    void mnuSprFac_Click();
    void mnuSprSpec_Click();
    void mnuSprProf_Click();
    void mnuSprMest_Click();
    void mnuSprStep_Click();
    void mnuSprBZ_Click();
    void mnuSprFO_Click();
    void mnuSprBudget_Click();
    void mnuSprStatus_Click();
    void mnuSprOC_Click();
    void mnuSprPredm_Click();
    void mnuSprPrepod_Click();
    void mnuSprVst_Click();
    void mnuSprDoc_Click();
    void mnuSprSvid_Click();
    void mnuSprYaz_Click();
    void mnuSprZachGr_Click();
    void mnuSprPriv_Click();
    void mnuSpravMe_Click();
    void mnuExVedom_Click();
    void mnuZachAb_Click();
    void keyColZayv_Click();
    void keyEGE_Click();
    void keyRezIsp_Click();
    void keyItogi_Click();
    void keyColm_Click();
    void keyColm2_Click();
    void mnuReg_Click();
    void mnuUchDoc_Click();
    void mnuFind_Click();
    void mnuToolsAcc_Click();
    void mnuToolsArh_Click();
    void mnuToolsMail_Click();
    void mnuParametr_Click();
    void mnuToolsOptions_Click();
    void mnuObnova_Click();
    void mnuWindowCascade_Click();
    void mnuWindowTileHorizontal_Click();
    void mnuWindowTileVertical_Click();
    void mnuBrowser_Click();
    void mnuHelpAbout_Click();

    QMdiArea *m_area = nullptr;
    QToolBar *m_toolbar = nullptr;
    QMenu *m_actionsMenu = nullptr;
    QMenu *m_windowMenu = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_file = nullptr;
    QLabel *m_date = nullptr;
    QLabel *m_time = nullptr;
    QHash<QString, QAction *> m_items;
    QHash<QString, QAction *> m_buttons;
    QList<QAction *> m_windowListActions;
    int m_loadedState = StateNormal;
    bool m_unloaded = false;
    bool m_closing = false;
};
