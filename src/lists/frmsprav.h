#pragma once

#include "db/dbchanges.h"
#include "lists/listdefs.h"
#include "shell/childwindow.h"

#include <QHash>
#include <QPointer>
#include <QTime>
#include <QWidget>

#include <functional>

class ListModel;
class QAction;
class QComboBox;
class QKeyEvent;
class QLabel;
class QMdiSubWindow;
class QRadioButton;
class QToolBar;
class QToolButton;
class QTreeView;
class QWidget;

// The list window of one reference kind: the rows of the kind in the main list, filtered by
// the kind's master filter, with the toolbar of record commands; in the applicants window
// also the sex filter and the detail list of the selected applicant on five tabs. The
// applicant query opens further applicants windows that list its result (sql2).
class frmSprav : public QWidget, public ChildWindow
{
    Q_OBJECT
public:
    explicit frmSprav(QWidget *parent = nullptr); // takes Hand().TipSpr as its kind
    ~frmSprav() override;

    // The query of a query-result window with its bound values, set before it is shown.
    BoundSql sql2;
    int WinKind() const { return m_kind; }

    // ChildWindow: refresh, print of the list, a toolbar command by key.
    void Ref() override;
    void bPrint_Click() override;
    void Toolbar1_ButtonClick(const QString &key) override;
    // Of the list that has the focus; the outcome of a deletion until the next click or key.
    QString StatusLine() const override;

    // The load runs once, when the window is first shown (or here, for a window that is
    // never shown); it ends with the first activation.
    void Form_Load();
    // Each time the window becomes the active child window.
    void Form_Activate();
    void Form_Deactivate();

    void Toolbar1_ButtonMenuClick(const QString &key); // an item of the print menu
    void rb_Click(int index);                          // a detail tab
    void AbitDetailRef();
    void SetIds();
    void StatusRef(QTreeView *list);
    // A click on a header, the column counted from 1 as the headers count.
    void ColumnClick(QTreeView *list, int column);

    // The record commands on one of the two lists.
    void SprAdd(QTreeView *list);
    void SprEdit(QTreeView *list);
    void SprCopy(QTreeView *list);
    void SprDel(QTreeView *list);
    void CopyDocsTo(QTreeView *list);
    void MoveRow(int direction); // 0 up, 1 down
    // A key pressed in a list; true when it ran a command.
    bool SprKeyDown(int key, Qt::KeyboardModifiers modifiers, bool detailList);

    // The window's parts, by their names.
    QToolBar *toolbar() const { return m_toolbar; }
    // The filters and tabs stand under the toolbar: it had no room for them.
    bool filtersBelow() const { return m_filtersBelow; }
    QAction *button(const QString &key) const { return m_buttons.value(key); }
    bool buttonShown(const QString &key) const;
    bool buttonEnabled(const QString &key) const;
    QAction *printItem(const QString &key) const { return m_printItems.value(key); }
    QComboBox *filterCombo() const { return m_filter; }
    QComboBox *sexCombo() const { return m_sex; }
    QRadioButton *tab(int index) const;
    QTreeView *mainList() const { return m_list; }
    QTreeView *detailList() const { return m_list2; }
    ListModel *mainModel() const { return m_model; }
    ListModel *detailModel() const { return m_model2; }
    int detailKind() const; // the chosen tab's kind
    int sortColumn(bool detail = false) const { return detail ? m_sortCol2 : m_sortCol; }
    bool sortDescending(bool detail = false) const { return detail ? m_sortDesc2 : m_sortDesc; }
    bool noSort() const { return m_noSort; }
    // The row selected in a list (-1 for none) and the ID of its record (0 for none).
    int selectedRow(QTreeView *list) const;
    qint64 selectedId(QTreeView *list) const;
    // Makes a row (0-based) the only selected one of a list, scrolled into view.
    void selectOnly(QTreeView *list, int row);
    void selectId(QTreeView *list, qint64 id); // the row of a record, when listed
    // Whether a row of the detail list was chosen, not just the first the details opened on.
    bool detailChosen() const { return m_detailChosen; }

    // The time of day the activation compares with the last one (tests set their own).
    void setClock(std::function<QTime()> clock) { m_clock = std::move(clock); }

    // Wide enough for the toolbar and its filters, high enough for a screenful of rows.
    QSize sizeHint() const override;

    // The key under which the sex filter's choice is kept in section "User".
    static QString sexSettingKey() { return QStringLiteral("DG0Pol"); }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildToolbar();
    void buildFilters(QWidget *holder);
    void layoutLists();
    int placeToolbars(); // the toolbar, and the filters under it when narrow: their height
    void setColumnWidths(QTreeView *list, const QList<ListColumn> &columns);
    void applyExamMode();
    void prepareFilters();
    void sortList(QTreeView *list);
    void offerSorting();
    void focusList(QTreeView *list);
    void showFocusedList(QTreeView *focused);
    void filterClick(QComboBox *combo);
    void filterMatchesNothing();
    QList<int> typedSearchColumns(QTreeView *list, int column) const;
    void listClick();
    void detailClick();
    void listDoubleClick(QTreeView *list);
    void SprOpenRec(QTreeView *list);
    void afterSave(QTreeView *list, int rowKind, const DbChangeStamp &before);
    bool putSavedApplicant(qint64 id);
    // The applicants' rows read again from the file where this list holds them: their marks of
    // enrolment changed by a command (in this window or another) that began when the file
    // was as `before`.
    void rereadApplicants(const QSet<qint64> &ids, const DbChangeStamp &before);
    bool detailsAloneChanged() const; // what the lower list shows cannot change the upper one
    void keepReadStamp(const DbChangeStamp &before, bool applicantRead = false);
    void refill(qint64 handed, int standAt = 0);
    // The applicants just deleted (their list rows) are taken out of a list that was the file
    // before the deletion, without reading it again; false when the list is to be read anew.
    bool dropDeletedApplicants(const QList<int> &rows, int standAt, const DbChangeStamp &before);
    FilterChoice sexChoice() const;
    QList<qint64> storedOrder(QTreeView *list) const;
    void setButtonEnabled(const QString &key, bool enabled);
    void setButtonVisible(const QString &key, bool visible);
    void onSubWindowActivated(QMdiSubWindow *sub);
    void refreshShownLists();
    void notePressedRow();
    void buildWindowCommands();
    void offerWindowCommands(bool on);
    void windowCommand(const QString &key);
    void showPrintMenu();
    QTreeView *activeSpr() const;
    void chooseList(QTreeView *list);
    void returnFocusLater(QWidget *taken);
    void showReading(bool on);
    QString statusLineOf(QTreeView *list) const;
    void keyPressedIn(QTreeView *list, const QKeyEvent *key);
    void keyTakenIn(QTreeView *list); // the list has acted on the key pressed
    void keyReleasedIn(QTreeView *list, int released);
    void setStatusNote(const QString &note, bool ofFilter = false);
    QString applicantName(int row, bool genitive = false) const; // a main-list row of the applicants window
    FilterChoice choiceOf(QComboBox *combo) const;
    int rowKindOf(QTreeView *list) const;
    ListModel *modelOf(QTreeView *list) const;

    const int m_kind;
    const ListDef &m_def;
    QList<ListColumn> m_columns2;
    bool m_loaded = false;
    bool m_firstAct = true;
    int m_lastAct = -1; // seconds since midnight of the last activation
    bool m_noSort = false;
    int m_sortCol = 2;
    bool m_sortDesc = false;
    int m_sortCol2 = 1;
    bool m_sortDesc2 = false;
    int m_tab = 0;
    bool m_quiet = false;       // programmatic choices and selections raise no events
    bool m_activeChild = false; // the active child window of the main window
    qint64 m_copySrcId = 0;
    qint64 m_detailFor = -1; // the main list's row whose details are shown
    bool m_detailChosen = false;
    qint64 m_chosenId = 0;   // the main list's row the clerk (or his last command) chose
    bool m_chosenIsDefault = false; // m_chosenId is the first row the list stood on, not his choice
    struct ShownOrder
    {
        int col = 1; // below 2: the order the rows were read in
        bool desc = false;
    };
    ShownOrder m_shownOrder; // the main list's rows as they stand
    QTreeView *m_clerkList = nullptr; // the list the clerk last clicked or moved in
    struct PressedRow
    {
        QTreeView *list = nullptr;
        qint64 id = 0;
    };
    PressedRow m_pressed; // the row a click that activated the window hit, as it was shown
    bool m_tabKey = false;            // Tab (or Shift+Tab) pressed in the window, its focus move to come
    QString m_statusAtPress;          // what the status line would say when a key was pressed in a list
    int m_keyInList = 0;              // the key last pressed in a list, until it is let go
    QString m_statusNote;    // a command's outcome the status line keeps for a while
    bool m_noteOfFilter = false; // the note says why the filter shows nothing: it stays while it is true
    QString m_filterLeftWith; // the direction filter's text as the focus left it
    DbChangeStamp m_readStamp; // the file as the main list last showed it
    std::function<QTime()> m_clock;

    QToolBar *m_toolbar = nullptr;
    QAction *m_filterSlot = nullptr;      // the place of the filters and tabs on the toolbar
    QWidget *m_filterHolder = nullptr;
    QAction *m_afterFilters = nullptr;    // the toolbar's action after it
    bool m_filtersBelow = false;          // under the toolbar, in a narrow window
    bool m_placeDue = false;              // a look at the toolbar's room is queued
    QHash<QString, QAction *> m_buttons; // the command of each toolbar key
    QHash<QString, QAction *> m_slots;   // its place on the toolbar (shown or hidden)
    QHash<QString, QAction *> m_printItems;
    QList<QAction *> m_windowCommands; // the toolbar's own commands with keys, for "Действия"
    QToolButton *m_printButton = nullptr;
    QWidget *m_filterFrame = nullptr; // Рамка4
    QComboBox *m_filter = nullptr;    // Cm1(0)
    QComboBox *m_sex = nullptr;       // Cm1(3)
    QRadioButton *m_tabs[5] = {};     // rb(0) … rb(4)
    QTreeView *m_list = nullptr;      // Спр
    QTreeView *m_list2 = nullptr;     // Спр2
    QLabel *m_readingNote = nullptr;  // over the main list while it is first read
    ListModel *m_model = nullptr;
    ListModel *m_model2 = nullptr;
};
