#include "exchange/findshow.h"

#include "db/dbaccess.h"
#include "platform/messages.h"
#include "shell/openers.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
const QString Caption = QStringLiteral("Выборка абитуриентов");
}

void FindShow()
{
    if (RowCount(QStringLiteral("Abit")) < 1) {
        MsgWarning(QStringLiteral("Список абитуриентов пуст. Сначала заполните список абитуриентов и введите данные, "
                                  "после чего можно будет использовать поиск."));
        return;
    }
    if (ActivateWindowsCaptioned(Caption))
        return;
    ShowChild(new frmSelectStud);
}

frmSelectStud::frmSelectStud(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmSelectStud"));
    setWindowTitle(Caption);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("lblCount"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_count);
    layout->addStretch();
    resize(480, 320);
    Ref();
}

void frmSelectStud::Ref()
{
    m_count->setText(QStringLiteral("Запросу соответствует ") + QString::number(RowCount(QStringLiteral("Abit")))
                     + QStringLiteral(" абитуриентов."));
}
