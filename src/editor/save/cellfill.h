#pragma once

#include <QtGlobal>

struct DbError;

// The entrance tests of an enrolment order and the points of a row of its recommended
// list. In exam mode an applicant joins the list only after passing every test of the
// order's direction (by an exam or a certificate), unless the applicant's ground of
// enrolment is without exams; a written row carries one points row per test, its total
// and its priority.

// Check mode: true when applicant abId may join the list of order orderId; otherwise the
// warning naming the applicant has been shown. Average-score mode always passes.
bool CellFillCheck(qint64 orderId, qint64 abId);

// Write mode: rebuilds the points rows, the total (exam mode) and the priority of the list
// row rowId. False when a statement failed; the caller's transaction then undoes it all.
bool CellFillWrite(qint64 rowId, qint64 abId, DbError *error = nullptr);

// The priority of an applicant in a list: the ground's sort × 100 + the benefit's sort,
// 999 when that is 0 or cannot be formed.
int CellFillPriority(qint64 abId);
