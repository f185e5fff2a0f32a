/*
 * Lets the user set a query condition on one attribute, with a panel chosen by the kind that
 * AttrOf gives. Text and number attributes get a length-limited entry box, list attributes a
 * multi-select list, and date attributes four options plus a second date for a range. The
 * constructor builds the panel and refills it from the current condition when that concerns the
 * same attribute. It then adds the buttons and widens the dialog if the title needs it. OK turns
 * the controls into a QueryCond held in m_cond and sets Hand().DlgOk; reject, or a close without
 * OK, empties m_cond and clears DlgOk. With no definition for the attribute, only the caption and
 * buttons appear, and OK does nothing.
 */
#include "exchange/frmseldialstud.h"

#include "lists/listdefs.h"
#include "platform/messages.h"
#include "shell/filllist.h"
#include "base/globals.h"
#include "shell/helpaids.h"
#include "shell/listsource.h"
#include "shell/titlefit.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <functional>

namespace {

QRect twips(int left, int top, int width, int height)
{
    return {TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)};
}

} // namespace

frmSelDialStud::frmSelDialStud(int attr, const QueryCond &current, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_attr(attr)
    , m_def(AttrOf(attr))
{
    setObjectName(QStringLiteral("frmSelDialStud"));
    setWindowTitle(QStringLiteral("Выбор значения реквизита"));
    setFixedSize(TwipsToPixels(3885), TwipsToPixels(4455));

    m_recv = new QLabel(AttrCaption(attr), this);
    m_recv->setObjectName(QStringLiteral("Recv"));
    QFont bold = m_recv->font();
    bold.setBold(true);
    m_recv->setFont(bold);
    m_recv->setAlignment(Qt::AlignCenter);
    m_recv->setGeometry(twips(120, 30, 3705, 225));

    if (m_def) {
        switch (m_def->kind) {
        case AttrKind::Text:
        case AttrKind::Number:
            buildText();
            if (current.attr == attr)
                m_text1->setText(m_def->kind == AttrKind::Text ? current.entry.trimmed() : current.entry);
            break;
        case AttrKind::List:
            buildList();
            break;
        case AttrKind::Date:
            buildDates();
            break;
        }
    }
    // Rows and earlier choices are compared by the value ListItemValue yields, the same value OK
    // stores. The selection is cleared first, and the current row is set with NoUpdate so it
    // becomes current without being selected; only the rows in r.marked end up selected.
    if (m_def && m_def->kind == AttrKind::List) {
        QList<qint64> values;
        for (int i = 0; i < m_list1->count(); ++i)
            values << ListItemValue(attr, m_list1->item(i)->text(), m_list1->item(i)->data(Qt::UserRole).toLongLong());
        QList<qint64> kept;
        if (current.attr == attr)
            for (const ListChoice &c : current.choices)
                kept << c.value;
        const ListReopen r = ReopenList(values, kept);
        m_list1->clearSelection();
        if (r.current >= 0)
            m_list1->setCurrentRow(r.current, QItemSelectionModel::NoUpdate);
        for (const int i : r.marked)
            m_list1->item(i)->setSelected(true);
    }
    if (m_def && m_def->kind == AttrKind::Date && current.attr == attr) {
        // The DateOp value is used directly as the index into m_op and m_dt. Op1_Click is called
        // by hand because setChecked does not emit clicked.
        const int op = int(current.dateOp);
        m_op[op]->setChecked(true);
        Op1_Click(op);
        m_dt[op]->setDate(current.from);
        if (current.dateOp == DateOp::Range)
            m_dt[4]->setDate(current.to);
    }

    auto *ok = new QPushButton(QStringLiteral("Выбрать"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    ok->setGeometry(twips(0, 4080, 1215, 315));
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setAutoDefault(false);
    cancel->setGeometry(twips(1320, 4080, 1215, 315));
    auto *help = new QPushButton(QStringLiteral("Помощь"), this);
    help->setObjectName(QStringLiteral("Комманда2"));
    help->setAutoDefault(false);
    help->setGeometry(twips(2640, 4080, 1215, 315));
    connect(ok, &QPushButton::clicked, this, &frmSelDialStud::OKButton_Click);
    connect(cancel, &QPushButton::clicked, this, &frmSelDialStud::CancelButton_Click);
    connect(help, &QPushButton::clicked, this, &frmSelDialStud::Komm2_Click);
    AddHelpKey(this, QStringLiteral("query"));
    fitTitle();
}

// When the title needs more than the fixed width, the dialog grows by extra. A child at least nine
// tenths as wide as the old width grows by the same amount, and so do such children inside it. A
// narrower top-level child moves right by extra times x / (base − width). For base 300, extra 60
// and three 80-wide buttons at x 0, 100 and 220, they move to 0, 127 and 280: the first stays at
// the left edge, and the last still ends at the new right edge, 360.
void frmSelDialStud::fitTitle()
{
    const int base = width();
    const int extra = TitleBarWidth(this) - base;
    if (extra <= 0)
        return;
    setFixedSize(base + extra, height());
    // What spans the dialog widens with it; the buttons spread over the new width.
    const std::function<void(QWidget *, bool)> spread = [&](QWidget *parent, bool top) {
        for (QWidget *c : parent->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            QRect g = c->geometry();
            if (g.width() * 10 >= base * 9) {
                g.setWidth(g.width() + extra);
                c->setGeometry(g);
                spread(c, false);
            } else if (top && g.width() < base) {
                c->move(g.x() + extra * g.x() / (base - g.width()), g.y());
            }
        }
    };
    spread(this, true);
}

// For attribute 8 the date editors start 17 years before today; for any other attribute they start
// at today.
QDate frmSelDialStud::DefaultDate(int attr, const QDate &today) { return attr == 8 ? today.addYears(-17) : today; }

void frmSelDialStud::buildText()
{
    m_textPanel = new QWidget(this);
    m_textPanel->setObjectName(QStringLiteral("TextPanel"));
    m_textPanel->setGeometry(twips(0, 240, 3855, 3735));
    auto *label = new QLabel(QStringLiteral("Содержит:"), m_textPanel);
    label->setGeometry(twips(120, 480, 3615, 240));
    m_text1 = new QLineEdit(m_textPanel);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setGeometry(twips(120, 720, 3615, 315));
    // For text and number attributes lenOrList is the longest entry allowed; for list attributes
    // the same field is the list passed to FillList.
    m_text1->setMaxLength(m_def->lenOrList);
    m_text1->installEventFilter(this);
}

void frmSelDialStud::buildList()
{
    m_list1 = new QListWidget(this);
    m_list1->setObjectName(QStringLiteral("List1"));
    m_list1->setGeometry(twips(0, 240, 3855, 3765));
    m_list1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Long names wrap rather than hide behind a scroll bar in the narrow dialog.
    m_list1->setWordWrap(true);
    m_list1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list1->setResizeMode(QListView::Adjust);
    // SelMode and QueryAttr are set before FillList runs and stay set after the dialog closes.
    Hand().SelMode = true;
    ListGlobals().QueryAttr = m_attr;
    FillList(m_list1, m_def->lenOrList);
    m_list1->installEventFilter(this);
    connect(m_list1, &QListWidget::itemDoubleClicked, this, [this] { OKButton_Click(); });
}

void frmSelDialStud::buildDates()
{
    m_datePanel = new QWidget(this);
    m_datePanel->setObjectName(QStringLiteral("DatePanel"));
    m_datePanel->setGeometry(twips(0, 240, 3855, 3735));
    const char *captions[] = {"Дата точно:", "Раньше:", "Позже:", "С даты:"};
    const QDate d = DefaultDate(m_attr, QDate::currentDate());
    for (int i = 0; i < 5; ++i) {
        // The four option rows run 600 apart, from 360 down to 2160. The fifth editor, the end of
        // a range, sits at 2640 beside "по дату:" and has no option of its own.
        const int top = i < 4 ? 360 + 600 * i : 2640;
        m_dt[i] = new QDateEdit(d, m_datePanel);
        m_dt[i]->setObjectName(QStringLiteral("DT1_%1").arg(i));
        m_dt[i]->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        m_dt[i]->setCalendarPopup(true);
        m_dt[i]->setGeometry(twips(1680, top, 1900, 315));
        if (i < 4) {
            m_op[i] = new QRadioButton(QString::fromUtf8(captions[i]), m_datePanel);
            m_op[i]->setObjectName(QStringLiteral("Op1_%1").arg(i));
            m_op[i]->setGeometry(twips(240, top, 1440, 315));
            connect(m_op[i], &QRadioButton::clicked, this, [this, i] { Op1_Click(i); });
        }
    }
    auto *to = new QLabel(QStringLiteral("по дату:"), m_datePanel);
    to->setGeometry(twips(480, 2640, 1200, 315));
    auto *incl = new QLabel(QStringLiteral("(включительно)"), m_datePanel);
    incl->setGeometry(twips(480, 3000, 2400, 315));
    m_op[0]->setChecked(true);
    Op1_Click(0);
}

void frmSelDialStud::Op1_Click(int index)
{
    for (int i = 0; i < 4; ++i)
        m_dt[i]->setEnabled(i == index);
    m_dt[4]->setEnabled(index == 3);
}

DateOp frmSelDialStud::chosenOp() const
{
    for (int i = 0; i < 4; ++i)
        if (m_op[i]->isChecked())
            return DateOp(i);
    // With no option checked, the exact-date condition is assumed; the panel starts with option 0
    // checked.
    return DateOp::Exact;
}

void frmSelDialStud::OKButton_Click()
{
    if (!m_def)
        return;
    QueryCond c;
    switch (m_def->kind) {
    case AttrKind::Text:
        // An empty entry clears the row rather than keep a condition no one can see.
        c = TextCond(m_attr, m_text1->text());
        break;
    case AttrKind::Number: {
        QString entry = m_text1->text();
        double x = 0;
        // The check may rewrite entry, so the text is put back in the box before any message; the
        // current year is the bound for a year entry. Both refusals keep the dialog open, with
        // focus on the box.
        const NumberCheck check = CheckNumberEntry(m_attr, entry, &x, QDate::currentDate().year());
        m_text1->setText(entry);
        if (check == NumberCheck::NotNumber) {
            MsgWarning(QStringLiteral("Значение должно быть числом."));
            m_text1->setFocus();
            return;
        }
        if (check == NumberCheck::YearAhead) {
            MsgInfo(QStringLiteral("Год окончания не должен быть больше текущего."));
            m_text1->setFocus();
            return;
        }
        c = NumberCond(m_attr, entry.trimmed(), x);
        break;
    }
    case AttrKind::List: {
        QList<ListChoice> chosen;
        for (int i = 0; i < m_list1->count(); ++i) {
            const QListWidgetItem *it = m_list1->item(i);
            if (it->isSelected())
                chosen.append({it->text().trimmed(),
                               ListItemValue(m_attr, it->text(), it->data(Qt::UserRole).toLongLong())});
        }
        // With nothing selected, the current row alone is taken, so a row the user only moved to
        // is still chosen; with neither, ListCond gets an empty list.
        if (chosen.isEmpty() && m_list1->currentItem()) {
            const QListWidgetItem *it = m_list1->currentItem();
            chosen.append({it->text().trimmed(), ListItemValue(m_attr, it->text(), it->data(Qt::UserRole).toLongLong())});
        }
        c = ListCond(m_attr, chosen);
        break;
    }
    case AttrKind::Date: {
        const DateOp op = chosenOp();
        const int i = int(op);
        // A reversed range is swapped in the editors themselves, so both the condition and what
        // the user sees run from the earlier date to the later one.
        if (op == DateOp::Range && m_dt[3]->date() > m_dt[4]->date()) {
            const QDate start = m_dt[4]->date();
            m_dt[4]->setDate(m_dt[3]->date());
            m_dt[3]->setDate(start);
        }
        // The range end is always passed; m_dt[i] is the editor beside the chosen option.
        c = DateCond(m_attr, op, m_dt[i]->date(), m_dt[4]->date());
        break;
    }
    }
    // QueryAttr changes from 7 to 8 only when this dialog was for attribute 7 and the global still
    // holds 7.
    if (ListGlobals().QueryAttr == 7 && m_attr == 7)
        ListGlobals().QueryAttr = 8;
    m_cond = c;
    // m_ok tells closeEvent that the dialog ended by OK, so the condition is not wiped as the
    // window closes.
    m_ok = true;
    Hand().DlgOk = true;
    accept();
}

void frmSelDialStud::CancelButton_Click() { reject(); }

void frmSelDialStud::reject()
{
    // Esc and the close button cancel as "Отмена" does.
    m_cond = {};
    Hand().DlgOk = false;
    QDialog::reject();
}

void frmSelDialStud::Komm2_Click() { ManualOpenFor(this); }

void frmSelDialStud::showEvent(QShowEvent *event)
{
    // Focus goes to the entry box or the list once the dialog is shown, so typing or the arrow
    // keys work at once; the date panel keeps the default focus.
    QDialog::showEvent(event);
    if (m_text1)
        m_text1->setFocus();
    else if (m_list1)
        m_list1->setFocus();
}

void frmSelDialStud::closeEvent(QCloseEvent *event)
{
    if (!m_ok) {
        m_cond = {};
        Hand().DlgOk = false;
    }
    QDialog::closeEvent(event);
}

bool frmSelDialStud::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text1 && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, m_text1, &QLineEdit::selectAll);
    if (watched == m_list1 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            OKButton_Click();
            // The key is consumed so the list does not act on it as well.
            return true;
        }
        if (key->key() == Qt::Key_Insert) {
            // Marks or unmarks the current value and moves on to the next one.
            const int row = m_list1->currentRow();
            if (row >= 0) {
                QListWidgetItem *it = m_list1->item(row);
                it->setSelected(!it->isSelected());
                if (row + 1 < m_list1->count())
                    m_list1->setCurrentRow(row + 1, QItemSelectionModel::NoUpdate);
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
