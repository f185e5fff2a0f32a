#include "lists/frmsprav.h"

#include "lists/listcommands.h"
#include "lists/listmodel.h"
#include "lists/listselection.h"
#include "platform/status.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTreeView>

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
    SetMainStatusText(ReadingText);
    // Painted now, before the read holds the thread: the window's frame and lists in place,
    // where a menu that opened it was a moment ago.
    window()->repaint();
}

void frmSprav::StatusRef(QTreeView *list)
{
    setStatusNote(QString());
    SetMainStatusText(statusLineOf(list));
}

void frmSprav::keyPressedIn(QTreeView *list, const QKeyEvent *key)
{
    m_statusAtPress = statusLineOf(list);
    m_keyInList = key->key();
}

void frmSprav::keyTakenIn(QTreeView *list)
{
    // Whatever moved the row (an arrow, a letter typed, Ctrl+End with Ctrl let go first), the
    // line tells the row the keys stand on now. The commands' keys never reach the list:
    // they write their own outcome.
    if (statusLineOf(list) != m_statusAtPress)
        StatusRef(list);
}

void frmSprav::keyReleasedIn(QTreeView *list, int released)
{
    // A navigation key let go writes the line too, also where the row did not move; another
    // key let go between its press and release (a chord's modifier) does not take it over.
    const bool pressedHere = m_keyInList == released;
    if (pressedHere)
        m_keyInList = 0;
    if (KeyUpWritesStatus(released, m_kind) && pressedHere)
        StatusRef(list);
}

void frmSprav::setStatusNote(const QString &note, bool ofFilter)
{
    m_statusNote = note;
    m_noteOfFilter = ofFilter && !note.isEmpty();
}
