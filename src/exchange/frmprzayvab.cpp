/*
 * Shows one of two pages, chosen once in the constructor from Modes().YearMode. The year page
 * lists registration years for a report and hands the chosen one back in Modes().PrintYear. The
 * parameters page reads the "Галка2" and "Заявление" settings into Modes() and the controls, and
 * saves them on OK. A successful OK or any reject ends in clearModes; OK also sets Hand().DlgOk,
 * while reject clears it and resets PrintYear. The fixed window size is computed only after the
 * whole layout is built.
 */
#include "exchange/frmprzayvab.h"

#include "lists/listdefs.h"
#include "platform/messages.h"
#include "shell/filllist.h"
#include "base/globals.h"
#include "shell/helpaids.h"
#include "shell/listsource.h"
#include "shell/settings.h"
#include "shell/titlefit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The form variants: item data and the stored "Заявление", in the order of list kind 500.
struct Variant
{
    int data;
    int stored;
};
// A variant's position in this table is also its row in the template list, so OK saves
// Variants[i].stored for the chosen row i and refuses rows past the table's end.
constexpr Variant Variants[] = {{-1, 3}, {0, 4}, {1, 2}, {2, 1}};

} // namespace

frmPrZayvAb::frmPrZayvAb(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_yearPage(Modes().YearMode == 1)
{
    setObjectName(QStringLiteral("frmPrZayvAb"));
    auto *layout = new QVBoxLayout(this);

    if (m_yearPage) {
        setWindowTitle(Modes().ReportTitle);
        auto *frame = new QGroupBox(QStringLiteral("Выберите год набора для печати отчета"), this);
        m_year = new QComboBox(frame);
        m_year->setObjectName(QStringLiteral("Combo1"));
        // The distinct registration years, newest first, without "<ВСЕ>".
        const bool sel = Hand().SelMode;
        // SelMode is switched on only for this fill and then set back, so the caller's value
        // survives the dialog.
        Hand().SelMode = true;
        FillList(m_year, ListRegYears);
        Hand().SelMode = sel;
        // The first, newest year is preselected; an empty list leaves no choice, and OK then asks
        // for one.
        m_year->setCurrentIndex(m_year->count() > 0 ? 0 : -1);
        (new QVBoxLayout(frame))->addWidget(m_year);
        layout->addWidget(frame);
    } else {
        setWindowTitle(QStringLiteral("Параметры"));
        auto *modeFrame = new QGroupBox(this);
        // The long caption wraps beside its box; a click on it toggles the box as well.
        m_check2 = new QCheckBox(modeFrame);
        m_check2->setObjectName(QStringLiteral("Check2"));
        auto *caption = new QLabel(
            QStringLiteral("Не использовать свидетельства и вступительные испытания (зачислять по среднему баллу)"),
            modeFrame);
        caption->setWordWrap(true);
        caption->setBuddy(m_check2);
        // The filter lets a left-button release on the wrapped caption toggle the box, since a
        // plain label does nothing on a click.
        caption->installEventFilter(this);
        m_check2Caption = caption;
        auto *row = new QHBoxLayout(modeFrame);
        row->addWidget(m_check2, 0, Qt::AlignTop);
        row->addWidget(caption, 1);

        auto *templateFrame = new QGroupBox(QStringLiteral("Выберите шаблон заявления для печати"), this);
        m_template = new QComboBox(templateFrame);
        m_template->setObjectName(QStringLiteral("Combo2"));
        FillList(m_template, ListZayavForm);
        (new QVBoxLayout(templateFrame))->addWidget(m_template);

        const int noExams =
            SettingToInt(GetSetting(QStringLiteral("Setting"), QStringLiteral("Галка2"), QStringLiteral("0")));
        Modes().NoExams = noExams != 0;
        m_check2->setChecked(noExams == 1);
        // A stored 0 is read as 3, which preselects the first row; a value that no variant stores,
        // such as -100, leaves the list without a choice, and OK then asks for one.
        const int form =
            SettingToInt(GetSetting(QStringLiteral("Setting"), QStringLiteral("Заявление"), QStringLiteral("3")), -100);
        Modes().ZayavForm = form == 0 ? 3 : form;
        m_template->setCurrentIndex(-1);
        // The loop stops at the shorter of the list and the table, so list rows beyond the table
        // are never preselected.
        for (int i = 0; i < m_template->count() && i < int(std::size(Variants)); ++i)
            if (Variants[i].stored == (form == 0 ? 3 : form))
                m_template->setCurrentIndex(i);
        layout->addWidget(modeFrame);
        layout->addWidget(templateFrame);
    }

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setAutoDefault(false);
    auto *help = new QPushButton(QStringLiteral("Помощь"), this);
    help->setObjectName(QStringLiteral("Command1"));
    help->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &frmPrZayvAb::OKButton_Click);
    connect(cancel, &QPushButton::clicked, this, &frmPrZayvAb::CancelButton_Click);
    connect(help, &QPushButton::clicked, this, &frmPrZayvAb::Command1_Click);
    // The year page serves the reports; Esc closes either page, as "Отмена" does.
    AddHelpKey(this, m_yearPage ? QStringLiteral("reports") : QStringLiteral("params"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    layout->addStretch();
    layout->addLayout(buttons);
    // The parameters page is wider than the year page so that the form variants show whole;
    // neither is smaller than its contents need, nor than its caption (a report's title) needs.
    const int width = std::max({TwipsToPixels(m_yearPage ? 4455 : 6300), layout->sizeHint().width(), TitleBarWidth(this)});
    setFixedWidth(width);
    // A wrapping caption needs more height the narrower it is, so the height is asked for at the
    // final width when the layout can give it, with a fixed floor for each page.
    const int needed = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->sizeHint().height();
    setFixedHeight(std::max(TwipsToPixels(m_yearPage ? 1800 : 3200), needed));
}

void frmPrZayvAb::clearModes()
{
    Modes().YearMode = 0;
    Modes().ParamMode = 0;
}

void frmPrZayvAb::OKButton_Click()
{
    if (m_yearPage) {
        // PrintYear is reset first, so a refused OK leaves "0" rather than a year from an earlier
        // run.
        Modes().PrintYear = QStringLiteral("0");
        const int i = m_year->currentIndex();
        if (i < 0) {
            MsgInfo(QStringLiteral("Выберите из списка год набора для печати отчета!"));
            return;
        }
        Modes().PrintYear = QString::number(m_year->itemData(i).toLongLong());
    } else {
        // "Галка2" is saved before the template is checked, so it is kept even when a missing
        // template stops OK.
        SaveSetting(QStringLiteral("Setting"), QStringLiteral("Галка2"),
                    m_check2->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        const int i = m_template->currentIndex();
        if (i < 0 || i >= int(std::size(Variants))) {
            MsgInfo(QStringLiteral("Выберите из списка нужный шаблон!"));
            return;
        }
        SaveSetting(QStringLiteral("Setting"), QStringLiteral("Заявление"), QString::number(Variants[i].stored));
    }
    // The modes are cleared and DlgOk set only after every check has passed; a refusal returns
    // earlier with the dialog still open.
    clearModes();
    Hand().DlgOk = true;
    accept();
}

void frmPrZayvAb::CancelButton_Click() { reject(); }

void frmPrZayvAb::reject()
{
    Hand().DlgOk = false;
    // PrintYear goes back to "0" on either page, so a caller reading it after a cancel finds no
    // year.
    Modes().PrintYear = QStringLiteral("0");
    clearModes();
    QDialog::reject();
}

void frmPrZayvAb::Command1_Click() { ManualOpenFor(this); }

bool frmPrZayvAb::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_check2Caption && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        m_check2->toggle();
    // The click is not consumed: the label still receives it after the box has toggled.
    return QDialog::eventFilter(watched, event);
}

