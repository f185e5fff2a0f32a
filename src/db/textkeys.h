#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <vector>

// How many rows of a table, other than the row exceptId (none when 0), hold a text in a column, both
// compared with the blanks around them removed, those inside taken as spaces, and without
// regard to letter case (as upper(plainblanks(...)) compares them, the system's own upper and
// PlainBlanks); -1 when they could not be
// counted. The rows' keys are kept in an indexed table of the session's own (the temporary
// schema, never the file), made at the first count on the working connection and kept by
// triggers on the table, so that a count does not read the whole table: an applicant's
// registration number is checked against a campaign of any size at once.
qint64 CountSameText(const QString &table, const QString &column, const QString &value, qint64 exceptId);

// A table's rows in the order of a text made of columns joined by single blanks (an empty
// column as empty), compared as RU_NOCASE compares, then by ID: at most limit rows from the
// first whose text is not before from (afterId > 0: from the first after the row (from,
// afterId)), or (before) the limit rows just before it, in order. The texts are
// kept as CountSameText keeps its keys, so that the rows near a text are found at once in a
// table of any size. nullopt when they could not be read.
struct OrderedText
{
    qint64 id = 0;
    QString text;
};
std::optional<std::vector<OrderedText>> TextsInOrder(const QString &table, const QStringList &columns, const QString &from,
                                                    bool before, int limit, qint64 afterId = 0);
