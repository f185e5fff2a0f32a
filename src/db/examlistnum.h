#pragma once

#include <QSqlDatabase>
#include <QString>

// Exam-list and registration numbers: when two are the same number, who holds one, and the
// next exam-list number to offer. The card and the import decide by these alone.

// Two numbers are the same when their keys are equal: the blanks around them (a tab, a
// no-break space and every other blank too) and the zeros they begin with dropped, a blank
// inside them the ordinary space («00217» is «217», «000» is «0»), letters of either case alike
// («12а» is «12А»), Ё as Е, and a Latin letter that is drawn as a Cyrillic one taken as that
// one («301a» is «301а»), as the printed lists cannot tell them apart. Empty for a blank.
QString ExamListKey(const QString &number);

// The keys of the index by which the numbers the same as a number are found: its leading
// number, its trailing number and its length without the zeros in front, which the rule
// leaves alike. Made of SQLite's own functions only, so that the index reads alike in every
// program that opens the file.
QString ExamListIndexKeys();

// The applicant, other than exceptId (none when 0), whose number is the same as number: his
// ID, 0 when nobody holds it or it is blank, -1 when it could not be read. holder receives
// his surname, name and patronymic. Found through the index on the key.
qint64 ExamListHolder(QSqlDatabase db, const QString &number, qint64 exceptId = 0, QString *holder = nullptr);
// Whether an applicant other than exceptId holds the number: 1 (a row numbered 0 too), 0 when
// nobody does, -1 when it could not be read; holder receives his name.
int ExamListTaken(QSqlDatabase db, const QString &number, qint64 exceptId = 0, QString *holder = nullptr);

// Registration numbers are the same by the same rule: «01500» is «1500», « 217 » is «217».
inline QString RegNumberKey(const QString &number) { return ExamListKey(number); }
QString RegNumberIndexKeys();
int RegNumberTaken(QSqlDatabase db, const QString &number, qint64 exceptId = 0, QString *holder = nullptr);

// The number offered next: the one after the highest number written in digits alone, as
// many digits as it has (zeros in front kept); "1" when there is none.
QString ExamListNext(QSqlDatabase db);

// The registration number offered next: the one after the newest written in digits alone
// (zeros in front kept), whatever letters numbers added since hold («А12» does not make it
// «А13»), stepped past numbers already held; with no number in digits alone, the one after
// the newest applicant's.
QString RegNumberNext(QSqlDatabase db);
