#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// A row move without the window: the window hands over its kind (10, 11, 14, 16; 0 for
// the applicants window, whose applications tab is moved), the IDs of the rows shown in
// list order and the selected position. The neighbour in the list is the neighbour in the
// stored order, so the two rows exchange their `sort` values, in one transaction; a
// neighbour of another master row is not passed.

enum class MoveDirection { Up = 0, Down = 1 };

struct MoveOutcome
{
    enum Status {
        NotSelected, // warned; nothing else happens
        AtEdge,      // first row up or last row down, of the list or of its group: the status line says why
        Declined,    // an enrolled applicant's application, the question answered No
        Moved,       // the values were exchanged (or the rows were gone meanwhile)
        Failed,      // reported; nothing was changed
    };
    Status status = AtEdge;
    // Moved and Failed: the window sets its sort column to 1, refreshes the list and
    // selects this position (1-based), where the moved row now stands.
    int selectPosition = 0;
};

struct RowSource;

// The IDs a list's row source gives, in its own (stored) order, each once: the order a move
// counts neighbours in, whatever sort the list shows.
QList<qint64> StoredOrder(const RowSource &source, const QString &idField = QStringLiteral("ID"));

// The table whose rows a kind's move exchanges; empty for a kind without moves.
QString MoveTable(int winKind);

// The field naming the master row that a kind's rows are ordered within (benefits within
// their ground of enrolment, entrance tests within their direction); empty for one order.
QString MoveGroupField(int winKind);

// selectedPosition is 1-based, 0 when no row is selected.
MoveOutcome MoveRow(int winKind, const QList<qint64> &shownIds, int selectedPosition, MoveDirection direction);
