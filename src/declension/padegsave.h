#pragma once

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
// says yes; the row is written at once, whole.

// Works on the applicant Hand().CurId.
void PadegSave();
// False when nothing was written (no working file, no table, or the write failed), with the
// engine's reason in error when it gave one.
bool PadegSave(qint64 idAb, DbError *error = nullptr);

// Makes the row of every applicant who has none, as PadegSave would, in one transaction
// and without a question (a new row holds nothing to replace). Returns the number of rows
// made, or -1 when the applicants could not be read or the transaction failed.
int PadegSaveMissing();
// The same, only when applicants or rows were added or deleted since the marker was taken
// (the file, and the highest ID and the number of rows of each table). The program writes an
// applicant's row with him and deletes it with him, so a file whose marker is unchanged has
// no applicant without one; a file from elsewhere (an earlier release, another copy) or rows
// deleted outside the program show another marker. A marker of another file or taken under
// earlier rules also has the run mend the rows those rules wrote (PadegRedeclineByStoredSex).
// The marker is updated after a run.
int PadegSaveMissing(QString &marker);
QString PadegMarker(); // empty when the tables cannot be read

// Declines anew, by the sex stored, the rows of applicants whose name states no sex (Леруа
// Габриэль, a woman) and whose forms are exactly what the rules give the other sex: forms an
// earlier rule wrote by a sex it read into the name. A form corrected by hand keeps its row
// as it is. One transaction; the number of rows mended, or -1 when none could be.
int PadegRedeclineByStoredSex();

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
