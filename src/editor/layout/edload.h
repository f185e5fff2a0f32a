#pragma once

#include <QSqlRecord>
#include <QString>
#include <QtGlobal>

#include <optional>

// What the record editor reads while it opens: the row itself, and the lookups behind the
// defaults of a new row and the rules between fields.

// The row of the kind's table with key id (an enrolment row also gives its Abzach as
// abitZach); nullopt when there is none or it cannot be read.
std::optional<QSqlRecord> EdLoadRecord(int edKind, qint64 id);

// A column of a loaded row by name, ignoring letter case; an invalid value when absent.
QVariant EdRecordValue(const QSqlRecord &rec, const QString &column);

// The kind of benefit that means "no benefit" (its name contains "нет льгот"); 0 if none.
qint64 EdNoBenefitId();

// Whether the discipline is graded pass or fail: of the discipline itself (kind 23) or of
// the exam sheet's discipline (kind 18).
bool EdPassFailOfPredm(qint64 predmId);
bool EdPassFailOfVedom(qint64 vedomId);

// The kind of financing of an applicant's first application (by priority) to a direction.
qint64 EdFinancingOf(qint64 abId, qint64 specId);

// The intake year a new entrance test starts with: the latest year of the direction's tests
// (of all tests for none), or this year when that is later or none names a year.
int EdNewTestYear(qint64 specId, int thisYear);

// Which of the document fields a document type carries.
struct DocTypeFields
{
    bool kodpodr = false;  // "Код подразделения"
    bool gosvo = false;    // "Государство"
    bool specD = false;    // "Специальность/Профессия"
    bool marks = false;    // "Пятерок", "Четверок", "Троек"
    bool arm = false;      // "Не служил"
    bool military = false; // the service dates follow "Не служил"
};
DocTypeFields EdDocTypeFields(const QString &typeName);

// A text read as a whole number the old way (to the nearest, halves to even), 0 when it is
// empty, not a number or outside the 16-bit range.
int EdWholeOrZero(const QString &text);
