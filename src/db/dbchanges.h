#pragma once

#include <QSqlDatabase>
#include <QtGlobal>

// Whether the working file changed since a reader last read it. The program's own writes
// show in total_changes() (every row its connection inserted, updated or deleted, committed
// or not: a rolled-back write only costs a needless re-read); data_version tells only of
// commits by another connection, which it does not count; a connection opened anew starts
// both afresh, so its opening is part of the stamp.
struct DbChangeStamp
{
    int opening = -1;
    qint64 own = -1;
    qint64 others = -1;
    // Applicants' rows the program changed or deleted (DbApplicantWrites): a command made for
    // one applicant's rows that wrote none leaves the list of every applicant as it was.
    qint64 applicants = -1;

    // A stamp that could not be read matches none, itself included: the reader reads again.
    bool matches(const DbChangeStamp &o) const
    {
        return own >= 0 && others >= 0 && opening == o.opening && own == o.own && others == o.others;
    }
};

// The stamp of a connection now: by default the working one, whose openings are counted.
DbChangeStamp DbChanges();
DbChangeStamp DbChanges(QSqlDatabase db);

// Rows the program wrote to its session's own tables (the temporary schema, never the file) on
// the working connection: they are no change of the file, and the working connection's stamp
// leaves them out until it is opened anew.
void DbSessionChanges(qint64 rows);
