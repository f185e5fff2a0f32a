#pragma once

#include "declension/padeg.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QtGlobal>

#include <optional>

struct DbError;

// The declined-name row of an applicant in PADEG: the nominative as stored in Abit and the
// genitive and dative proposed by the rules (by the sex the name states, else the one
// stored with the applicant, else the guess: PadegIsFemale), one row per applicant. A stored
// genitive or dative form that differs from the proposal is replaced only when the user
// says yes to a question that names the applicant and both forms; the row is written at
// once, whole.

// Works on the applicant Hand().CurId.
void PadegSave();
// False when nothing was written (no working file, no table, or the write failed), with the
// engine's reason in error when it gave one.
bool PadegSave(qint64 idAb, DbError *error = nullptr);

// Makes the row of every applicant who has none, as PadegSave would, in one transaction
// and without a question (a new row holds nothing to replace). Returns the number of rows
// made, or -1 when the applicants could not be read or the transaction failed.
int PadegSaveMissing();
// The start-up's look: the rows of applicants who have none (PadegSaveMissing) and, in a
// file whose rows earlier rules wrote, the rows they wrote for names whose rules moved
// (PadegMendEarlierRules). The file keeps its own marker of the rules' edition and of its
// applicants and rows, so the look runs once per file and edition: a copy, a restored or
// a switched file carries its own. The marker is updated after a run. Returns the number
// of rows made, -1 when none could be.
int PadegBringUpToDate();
// The marker as the file stands now, and as the file keeps it (empty when none).
QString PadegMarker();
QString PadegStoredMarker();

// Declines anew by these rules the rows that the rules of an edition since sinceEdition
// (the file's marker; 0 for a file without one, which only the editions before
// PadegMarkedEdition wrote) wrote otherwise: a row whose six forms are exactly those of an
// edition that may have written the file, for the names it holds. A row the clerk wrote is
// never touched, whatever it holds. One transaction; the number of rows mended, or -1 when
// none could be.
int PadegMendEarlierRules(int sinceEdition);

// The row of an applicant just added with these names, who has none yet (nothing to ask).
// female: the sex stored with him, when one was; it decides where the name does not.
bool PadegSaveNew(QSqlDatabase db, qint64 idAb, const QString &fam, const QString &name,
                  const QString &otch, std::optional<bool> female = std::nullopt);
// The same through a statement prepared once with PadegNewSql(), for many applicants.
QString PadegNewSql();
bool PadegSaveNew(QSqlQuery &prepared, qint64 idAb, const QString &fam, const QString &name,
                  const QString &otch, std::optional<bool> female = std::nullopt);

// The applicant's surname in the genitive, for a question that names him ("Печатать заявление
// абитуриента Беловой К. И. (8)?"): the form stored for him, perhaps corrected by hand, while
// it was made of his present surname; else the rules' by the sex his name states or he has
// stored. Empty when he cannot be read.
QString PadegSurnameRod(qint64 idAb);
// The same in the case the question puts him in ("скопировать абитуриенту Беловой …").
QString PadegSurname(qint64 idAb, PadegCase padegCase);
