#pragma once

#include <QString>
#include <QtGlobal>

// How many rows of a table, other than the row exceptId (none when 0), hold a text in a column, both
// compared with the blanks around them removed and without regard to letter case (as
// upper(trim(...)) compares them, the system's own upper); -1 when they could not be
// counted. The rows' keys are kept in an indexed table of the session's own (the temporary
// schema, never the file), made at the first count on the working connection and kept by
// triggers on the table, so that a count does not read the whole table: an applicant's
// registration number is checked against a campaign of any size at once.
qint64 CountSameText(const QString &table, const QString &column, const QString &value, qint64 exceptId);
