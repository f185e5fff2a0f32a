#pragma once

#include "db/database.h"
#include "documents/docplan.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QtGlobal>

// The header of a document (Vedom or PrZach) as data: one entry per field, from which the
// window builds its controls and the save writes the row back.

enum HdrCtlKind { HdrText = 0, HdrCombo = 1, HdrDate = 3, HdrTime = 6 };
enum HdrCheckKind { HdrOptional = 0, HdrRequired = 1, HdrUnique = 2 };

struct HdrField
{
    QString caption;
    int width = 2;   // in units of 3200 twips
    int ctl = HdrText;
    QString name;    // the column of the header row
    int list = 0;    // a combo's list kind, a text box's maximum length
    int check = HdrOptional;
};

// The fields of kind 19 (exam sheet) or 26 (enrolment order), in header order.
const QList<HdrField> &HeaderDef(int docKind);
// The position of the field with the caption (letter case ignored); -1 when the kind has none.
int FieldIndex(int docKind, const QString &caption);

QString DocTable(int docKind); // "Vedom" or "PrZach"

// Writes the header row: values in header order (text or Null, a row ID or Null, a stored
// date), then the note. id 0 adds a row. On success the row's ID; 0 and the engine's
// error when the write failed (nothing is then stored).
qint64 WriteHeader(int docKind, qint64 id, const QVariantList &values, const QVariant &prim, DbError *error);

// Another order (not exceptId; 0: every order) with the same direction, profile,
// qualification, form of study and year.
bool OrderDuplicate(const PlanKey &key, qint64 exceptId);
bool OrderHasList(qint64 orderId);
// The applications an order's list can draw on (applicants registered in its year).
qint64 OrderApplications(const PlanKey &key);

// The copy of an exam sheet's lists onto the new sheet to: its result rows (without the
// score for enrolment and the note), its examiners, its directions. One transaction each.
bool CopySheetResults(qint64 from, qint64 to, DbError *error = nullptr);
bool CopySheetExaminers(qint64 from, qint64 to, DbError *error = nullptr);
bool CopySheetDirections(qint64 from, qint64 to, DbError *error = nullptr);

// Deletes rows of a document (Exam or SpZach rows by ID; an order's rows with their
// points) in one transaction. An applicant of a deleted order row keeps the enrolment mark
// while another row enrols him. Returns the number deleted, -1 on failure (nothing deleted).
int DeleteDocRows(int docKind, const QList<qint64> &rowIds, DbError *error = nullptr);
// Every row of the document; the same rules.
bool DeleteAllDocRows(int docKind, qint64 docId, DbError *error = nullptr);
// Removes an order's list before it is built again: the rows, their points, and the
// enrolment marks that only this order gave.
bool ClearOrderList(qint64 orderId, DbError *error = nullptr);
