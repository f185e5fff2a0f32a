#include "lists/frmsprav.h"

#include "lists/listcommands.h"
#include "lists/listmodel.h"
#include "lists/listselection.h"
#include "platform/status.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTreeView>

#include <utility>

namespace {
const QString ReadingText = QStringLiteral("Идет чтение списка...");
} // namespace

QString frmSprav::statusLineOf(QTreeView *list) const
{
    const int rows = modelOf(list)->rows();
    const int selected = int(SelectedRowsOf(list).size());
    // A list whose keys leave the status alone shows no row that the keys would make stale.
    if (selected == 0 || !StatusShowsRow(m_kind))
        return RowsStatusText(0, rows);
    return RowsStatusText(selectedRow(list) + 1, rows,
                          list->selectionMode() != QAbstractItemView::SingleSelection ? selected : -1);
}

QString frmSprav::StatusLine() const
{
    if (m_readingNote && m_readingNote->isVisible())
        return ReadingText;
    return m_statusNote.isEmpty() ? statusLineOf(activeSpr()) : m_statusNote;
}

void frmSprav::showReading(bool on)
{
    if (!on) {
        if (m_readingNote)
            m_readingNote->hide();
        return;
    }
    if (!m_readingNote) {
        m_readingNote = new QLabel(ReadingText, m_list->viewport());
        m_readingNote->setObjectName(QStringLiteral("reading"));
        m_readingNote->setAlignment(Qt::AlignCenter);
    }
    m_readingNote->setGeometry(m_list->viewport()->rect());
    m_readingNote->show();
    SetStatusText(ReadingText);
    // Painted now, before the read holds the thread: the window's frame and lists in place,
    // where a menu that opened it was a moment ago.
    window()->repaint();
}

void frmSprav::StatusRef(QTreeView *list)
{
    m_statusNote.clear();
    SetStatusText(statusLineOf(list));
}

void frmSprav::keyPressedIn(QTreeView *list, const QKeyEvent *key)
{
    // Only a letter typed is followed: the commands' keys write their own outcome.
    const bool typed = !key->text().isEmpty() && key->text().at(0).isPrint()
                       && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    m_rowAtPress = typed ? list->currentIndex().row() : NoTypedRow;
    m_keyInList = key->key();
}

void frmSprav::keyReleasedIn(QTreeView *list, int released)
{
    // A letter typed moves to the row it begins as an arrow does: the line says so too.
    // A key whose press a command took (Ctrl+Down moving a row) leaves the line to the
    // command's outcome.
    const bool moved = StatusShowsRow(m_kind) && m_rowAtPress != NoTypedRow && list->currentIndex().row() != m_rowAtPress;
    const bool pressedHere = std::exchange(m_keyInList, 0) == released;
    m_rowAtPress = NoTypedRow;
    if ((KeyUpWritesStatus(released, m_kind) && pressedHere) || moved)
        StatusRef(list);
}
