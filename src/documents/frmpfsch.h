#pragma once

#include "documents/docplan.h"
#include "documents/orderlist.h"
#include "enrolment/takeoff.h"
#include "platform/messages.h"

#include <QDialog>
#include <QHash>
#include <QList>

struct DbError;
class DocGridHeader;
class DocGridModel;
class QAction;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolBar;
class QTreeView;
class QTreeWidget;
class QWidget;

// The document window: an exam sheet (kind 19) or an enrolment order (kind 26) with its
// header, its rows and their commands. Opened modally for Hand().TipSpr, Hand().CurId and
// Hand().CopyMode; leaves Hand().DlgOk and Hand().CurId (the document) when it closes.
class frmPFSch : public QDialog
{
    Q_OBJECT
public:
    explicit frmPFSch(QWidget *parent = nullptr);
    ~frmPFSch() override;

    // False when the document to open was not found: the window is not to be shown.
    bool loaded() const { return m_loaded; }

    int docKind() const { return m_kind; }
    qint64 docId() const { return m_docId; }
    bool docChanged() const { return m_changed; }

    // Commands, as the buttons and keys run them.
    void Toolbar1_ButtonClick(const QString &key);
    void OKButton_Click();
    void bCancel_Click();
    void bPrint_Click();
    void bHelp_Click();
    void cmdEx_Click();
    void CmdNapr_Click();
    bool SaveDoc();
    bool SaveFirst();
    void RefList();
    // The rows read again with their places worked out at once, before a command's report.
    void RefListPlaced();
    bool ColmTotalShow();
    void ColmOverMark();

    // The window's parts.
    QToolBar *toolbar() const { return m_toolbar; }
    QAction *button(const QString &key) const { return m_buttons.value(key); }
    // "Действия": the toolbar's commands, each with its key, for a clerk at the keyboard.
    QMenu *actionsMenu() const { return m_actions; }
    QAction *menuItem(const QString &key) const { return m_items.value(key); }
    QTreeView *grid() const { return m_grid; }
    DocGridModel *gridModel() const { return m_model; }
    DocGridHeader *gridHeader() const { return m_header; }
    QWidget *headerControl(int field) const { return m_controls.value(field); }
    QLineEdit *numberBox() const;
    QComboBox *combo(const QString &caption) const;
    QDateTimeEdit *datePicker(const QString &caption) const;
    QLineEdit *noteBox() const { return m_note; }
    QLabel *summa() const { return m_summa; }
    // What the window says of its list out of date ("" and hidden when it is current), and
    // the current row's reason.
    QLabel *staleNote() const { return m_staleNote; }
    QLabel *rowWhy() const { return m_rowWhy; }
    QTreeWidget *examiners() const { return m_lvEx; }
    QTreeWidget *directions() const { return m_listNapr; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *helpButton() const { return m_help; }
    const OrderList &orderList() const { return *m_orderList; }
    PlanKey planKey() const;
    QList<int> selectedRows() const;
    void selectOnly(int row);
    // The row that edit and copy open: the selected one drawn as current, else the first
    // selected, else with none selected the current row itself; -1 for none.
    int rowInHand() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;
    void reject() override;

private:
    void Form_Load();
    void buildWindow();
    void buildHeader(const QVariantMap &row);
    void buildMenu(QLayout *outer);
    void setTabOrders();
    void copySheetLists();
    void layoutColumns();
    void setCaption();
    void SetChanged();
    void textChange(int field);
    void cmClick(int field);
    void cmTyped(int field);
    void dtChange(int field);
    void VedomZachet();
    void ProfFill();
    bool gridKey(int key, Qt::KeyboardModifiers mods);
    int headerFieldOf(QObject *o) const; // -1: no header control
    void focusAfterField(int field);
    void gridDoubleClick();
    void RowAdd();
    void RowEdit();
    void RowCopy();
    void RowOpen();
    void RowDel();
    QString losingEnrolment(const QList<qint64> &ids) const;
    MsgAnswer askDeletion(const QString &what, const std::vector<TakenOffRow> &enrolled, bool read, const QList<qint64> &ids) const;
    int deleteRows(const std::vector<TakenOffRow> &enrolled, TakeOffWay way, const QList<qint64> &ids, bool lift, DbError *error);
    QString enrolledStay() const;
    void DelAllRows();
    void RowMove(int step);
    void FormZach();
    void VerifyZach();
    void SaveZach();
    qint64 comboId(int field) const; // 0 when nothing is chosen
    QVariant fieldValue(int field) const;
    bool timesInOrder(); // false, said and focused, when a sheet ends before it starts
    QString tagOf(QWidget *w) const;
    int fieldOf(const QString &caption) const;
    void showMarks(bool always);
    void placingDone();
    void showRowReason(bool moved);
    QString statusUnderReason() const; // the status line as it would be without a row's reason
    void judgeStale(quint64 ticket, int tries);
    void placeWhenShown(quint64 ticket, const QList<KindPlan> &plans, const std::vector<EntranceTest> &tests, int tries);

    int m_kind = 0;
    qint64 m_docId = 0;
    bool m_copy = false;
    bool m_changed = false; // a save is due: an edit, or a new or copied document not yet stored
    bool m_edited = false;  // the clerk changed something since the window opened
    bool m_loading = false;
    bool m_saveFailed = false;
    bool m_loaded = true;
    bool m_saved = false; // a save of this window stored something
    bool m_noExams = false;
    bool m_ownListStale = false; // the note above the rows tells the clerk to build this list anew
    QString m_caption;
    QString m_title;

    QToolBar *m_toolbar = nullptr;
    QHash<QString, QAction *> m_buttons;
    QMenu *m_actions = nullptr;
    QHash<QString, QAction *> m_items;
    QGroupBox *m_frame1 = nullptr;
    QWidget *m_frame3 = nullptr;
    QWidget *m_frame5 = nullptr;
    QTreeWidget *m_lvEx = nullptr;
    QTreeWidget *m_listNapr = nullptr;
    QPushButton *m_cmdEx = nullptr;
    QPushButton *m_cmdNapr = nullptr;
    QTreeView *m_grid = nullptr;
    DocGridModel *m_model = nullptr;
    DocGridHeader *m_header = nullptr;
    QLabel *m_summa = nullptr;
    QLabel *m_staleNote = nullptr;
    QLabel *m_rowWhy = nullptr;
    QLineEdit *m_note = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_help = nullptr;
    QHash<int, QWidget *> m_controls;
    QHash<int, QLabel *> m_labels;
    std::shared_ptr<const OrderList> m_orderList = std::make_shared<const OrderList>();
    qint64 m_planSum = 0;
    QString m_statusBefore;
    QString m_rowReason, m_reasonBefore; // the grey row's reason shown, what it covers
    qint64 m_reasonRow = 0;              // the row the status line last spoke for
    bool m_reloading = false;
    bool m_placeAtOnce = false; // a build's or an enrolment's reload: places worked out before its report
    quint64 m_placing = 0; // the grey rows asked for last; an answer to an earlier ask is dropped
};
