#include "editor/layout/frmsd1.h"

#include "shell/globals.h"
#include "shell/sprkinds.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

frmSD1::frmSD1(QWidget *parent)
    : QDialog(parent)
    , m_kind(Hand().TipSpr)
    , m_id(Hand().CurId)
{
    setObjectName(QStringLiteral("frmSD1"));
    setWindowTitle(SprEdCaption(m_kind));
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(buttons);
    resize(420, 160);
}
