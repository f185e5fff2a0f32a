#include "reports/printoutgui.h"

#include "db/database.h"
#include "exchange/frmprzayvab.h"
#include "reports/reportseams.h"
#include "shell/globals.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QMainWindow>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

struct Item
{
    QString text;
    qint64 id;
};

QList<Item> itemsOf(const QString &sql)
{
    QList<Item> items;
    QSqlQuery q(Db());
    q.setForwardOnly(true);
    if (q.exec(sql))
        while (q.next())
            items << Item{q.value(1).toString(), q.value(0).toLongLong()};
    return items;
}

// One required list in a small modal dialog; the chosen item's ID, or nothing on Cancel.
bool chooseFrom(const QString &caption, const QString &label, const QList<Item> &items, qint64 *id, int *index)
{
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(caption);
    auto *combo = new QComboBox(&dialog);
    combo->setObjectName(QStringLiteral("Choice"));
    combo->setMinimumWidth(320);
    for (const Item &item : items)
        combo->addItem(item.text, item.id);
    auto *form = new QFormLayout;
    form->addRow(label, combo);
    auto *buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted || combo->currentIndex() < 0)
        return false;
    *id = combo->currentData().toLongLong();
    *index = combo->currentIndex();
    return true;
}

} // namespace

void InstallPrintoutGui()
{
    ReportDialogSeams &s = ReportDialogs();
    s.askYear = [] {
        Hand().DlgOk = false;
        Modes().YearMode = 1;
        frmPrZayvAb dialog(QApplication::activeWindow());
        dialog.exec();
        return Hand().DlgOk;
    };
    // Until the multiple-choice dialog is there, a list of the same rows is offered.
    s.chooseOne = [](int kind, qint64 *id, bool *all) {
        *all = false;
        int index = -1;
        if (kind == 9)
            return chooseFrom(QStringLiteral("Выберите форму обучения"), QStringLiteral("Форма обучения"),
                              itemsOf(QStringLiteral("SELECT ID, Naim FROM FO ORDER BY Naim")), id, &index);
        QList<Item> items{{QStringLiteral("Все дисциплины"), 5000}};
        items << itemsOf(QStringLiteral("SELECT ID, Naim FROM Predm ORDER BY Naim"));
        if (!chooseFrom(QStringLiteral("Выберите дисциплину"), QStringLiteral("Дисциплина"), items, id, &index))
            return false;
        if (index == 0) {
            *all = true;
            *id = 0;
        }
        return true;
    };
    s.chooseDirection = [] {
        QList<Item> items{{QStringLiteral("<ВСЕ>"), 0}};
        items << itemsOf(QStringLiteral("SELECT ID, TRIM(COALESCE(Code, '') || ' ' || COALESCE(Naim, '')) FROM Spec ORDER BY Naim"));
        qint64 id = 0;
        int index = -1;
        if (!chooseFrom(QStringLiteral("Выберите "), QStringLiteral("Направление подготовки"), items, &id, &index))
            return false;
        Modes().DlgSpecId = id;
        return true;
    };
    s.bringMainWindowForward = [] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMainWindow *>(w) && w->isVisible()) {
                w->raise();
                w->activateWindow();
                return;
            }
        }
    };
}
