/*
 * Reads the journal kind from Modes().JurnKind once, at construction, and captions the window by
 * it: kind 2 gets the document journal's caption, any other kind the registration journal's.
 */
#include "reports/frmpfm.h"

#include "shell/globals.h"

#include <QTreeWidget>
#include <QVBoxLayout>

frmPFM::frmPFM(QWidget *parent)
    : QWidget(parent)
    , m_kind(Modes().JurnKind)
{
    setObjectName(QStringLiteral("frmPFM"));
    setWindowTitle(m_kind == 2 ? QStringLiteral("Журнал учета документов") : QStringLiteral("Журнал регистрации"));
    auto *list = new QTreeWidget(this);
    list->setObjectName(QStringLiteral("Лист"));
    // The list is flat, so no expand markers are shown beside its rows.
    list->setRootIsDecorated(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list);
    resize(640, 400);
}
