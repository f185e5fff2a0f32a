#include "exchange/frmprzayvab.h"

#include "platform/messages.h"
#include "shell/globals.h"
#include "shell/helpaids.h"
#include "shell/settings.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The form variants: item text, item data, the stored "Заявление".
struct Variant
{
    const char *text;
    int data;
    int stored;
};
constexpr Variant Variants[] = {
    {"Заявление с выпиской из приказа о зачислении", -1, 3},
    {"Заявление (2013 г.)", 0, 4},
    {"Заявление (2010 г.)", 1, 2},
    {"Заявление (2008 г.)", 2, 1},
};

} // namespace

frmPrZayvAb::frmPrZayvAb(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmPrZayvAb"));
    setWindowTitle(QStringLiteral("Параметры"));

    auto *modeFrame = new QGroupBox(this);
    m_check2 = new QCheckBox(
        QStringLiteral("Не использовать свидетельства и вступительные испытания (зачислять по среднему баллу)"), modeFrame);
    m_check2->setObjectName(QStringLiteral("Check2"));
    (new QVBoxLayout(modeFrame))->addWidget(m_check2);

    auto *templateFrame = new QGroupBox(QStringLiteral("Выберите шаблон заявления для печати"), this);
    m_template = new QComboBox(templateFrame);
    m_template->setObjectName(QStringLiteral("Combo1"));
    for (const Variant &v : Variants)
        m_template->addItem(QString::fromUtf8(v.text), v.data);
    (new QVBoxLayout(templateFrame))->addWidget(m_template);

    const int noExams = SettingToInt(GetSetting(QStringLiteral("Setting"), QStringLiteral("Галка2"), QStringLiteral("0")));
    Modes().NoExams = noExams != 0;
    m_check2->setChecked(noExams == 1);
    const int form = SettingToInt(GetSetting(QStringLiteral("Setting"), QStringLiteral("Заявление"), QStringLiteral("3")), -100);
    Modes().ZayavForm = form;
    m_template->setCurrentIndex(-1);
    for (int i = 0; i < int(std::size(Variants)); ++i)
        if (Variants[i].stored == (form == 0 ? 3 : form))
            m_template->setCurrentIndex(i);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    auto *help = new QPushButton(QStringLiteral("Помощь"), this);
    help->setObjectName(QStringLiteral("Command1"));
    connect(ok, &QPushButton::clicked, this, &frmPrZayvAb::OKButton_Click);
    connect(cancel, &QPushButton::clicked, this, &frmPrZayvAb::CancelButton_Click);
    connect(help, &QPushButton::clicked, this, &frmPrZayvAb::Command1_Click);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(modeFrame);
    layout->addWidget(templateFrame);
    layout->addLayout(buttons);
    // As wide as the options and the template names need.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void frmPrZayvAb::clearModes()
{
    Modes().YearMode = 0;
    Modes().ParamMode = 0;
}

void frmPrZayvAb::OKButton_Click()
{
    SaveSetting(QStringLiteral("Setting"), QStringLiteral("Галка2"), m_check2->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    const int i = m_template->currentIndex();
    if (i < 0) {
        MsgInfo(QStringLiteral("Выберите из списка нужный шаблон!"));
        return;
    }
    SaveSetting(QStringLiteral("Setting"), QStringLiteral("Заявление"), QString::number(Variants[i].stored));
    clearModes();
    Hand().DlgOk = true;
    accept();
}

void frmPrZayvAb::CancelButton_Click()
{
    Hand().DlgOk = false;
    clearModes();
    reject();
}

void frmPrZayvAb::Command1_Click() { ManualOpen(); }

void frmPrZayvAb::keyPressEvent(QKeyEvent *event)
{
    // Escape presses "Помощь", as the window was designed.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Command1_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmPrZayvAb::closeEvent(QCloseEvent *event)
{
    if (result() != QDialog::Accepted) {
        Hand().DlgOk = false;
        clearModes();
    }
    QDialog::closeEvent(event);
}
