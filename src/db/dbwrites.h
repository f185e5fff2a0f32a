#pragma once

#include "db/dbchanges.h"

#include <QHash>
#include <QPair>
#include <QSet>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <vector>

struct DbError;
struct sqlite3;

// What an outermost transaction on the working connection changed of what enrolments stand
// on, gathered by SQLite's pre-update hook as its statements run, so that the guard at its
// commit reads only these: the applications and held originals as they were before a change
// of their key or a deletion, the applicants deleted, the orders whose key changed, the list
// rows the command enrolled. Rows inserted add ground; a change of anything else (a
// priority, a phone) takes none away.
struct DbWrites
{
    // An application as it stood before it was changed or deleted.
    struct Application
    {
        qint64 idAb = 0, spec = 0, step = 0, fo = 0, prof = 0, budget = 0;
    };
    std::vector<Application> applications;
    QSet<QPair<qint64, qint64>> originals; // (applicant, document kind) of held originals changed or deleted
    QSet<qint64> applicants;   // whose ground was touched: the applications, originals and rows above, the deleted
    QSet<qint64> goneApplicants;
    QSet<qint64> marks;        // whose enrolled rows or own row changed: Abit.Zach is brought in line
    QSet<qint64> orders;       // orders whose key changed, or that went
    QSet<qint64> enrolledRows; // list rows enrolled, or moved while enrolled, by the command itself
    QSet<qint64> lostKinds;    // kinds of document renamed out of the education documents, or deleted
    QHash<qint64, QString> goneNames; // applicants deleted, named as before

    bool isEmpty() const
    {
        return applicants.isEmpty() && marks.isEmpty() && orders.isEmpty() && enrolledRows.isEmpty() && lostKinds.isEmpty();
    }
};

// How many applicants' rows (Abit) the working connection changed or deleted in the run,
// whatever transaction did it, the guard's own writes included; a row whose mark of
// enrolment alone a transaction changed is not counted: DbWatchMarks tells of it.
qint64 DbApplicantWrites();

// After each commit of an outermost transaction on the working connection, the listener hears
// which applicants' marks of enrolment (Abit.Zach) it changed and nothing else of their rows,
// so that the windows showing them read them again at once; with the connection's change
// stamp from before the transaction, so that a window that showed the file then can tell
// that it shows the file again once it has read them.
void DbWatchMarks(std::function<void(const QSet<qint64> &, const DbChangeStamp &before)> listener);

// Gathers the writes of the connection's outermost transactions from now on (its opening).
void DbWatchWrites(sqlite3 *handle);
// Called by DbTransaction: an outermost transaction begins on the connection, or ends
// (committed or undone).
void DbWritesBegin(const QSqlDatabase &db);
void DbWritesEnd(const QSqlDatabase &db, bool committed);
// Called by DbTransaction before its outermost commit: hands the writes gathered so far to the
// guard of what enrolments stand on, which may ask the clerk, cancel enrolments inside the
// transaction or refuse. false: the transaction must be rolled back (error says why; a
// refusal or a «Нет» is DbDeclined).
bool DbGuardWrites(QSqlDatabase db, DbError *error);
