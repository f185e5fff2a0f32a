#pragma once

#include "enrolment/placement.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The printouts over the exam sheets, the enrolment orders, a list window and an open
// document. Each saves into "Документы" under the first free name, reports and shows its
// file; each returns the saved path, "" when nothing was saved.

// The rating (summary) sheet: each competition with entrance tests ranked as enrolment
// ranks it, those who cannot be enrolled apart with the reason.
QString PrintSummarySheet();
// The recommended lists of every enrolment order, one block per order.
QString PrintZachLists();
// A row's mark on the recommended lists, by what the placement of the year does with it (as
// it greys a row beyond the plan in the order's window): «зачислен(а)» or «рекомендован(а)»
// within the plan; beyond it «не прошел(ла) по конкурсу», or «нет мест по виду
// финансирования» where the kind has no places (places: the plan of its kind, below 0 for
// none); a row passed over or placed on another priority says why (why: the placement's words).
QString ListMark(Placed placed, const QString &why, qint64 places);
// A list as a window shows it: its caption, headings and rows.
QString PrintListTable(const QString &caption, const QStringList &headers, const QList<QStringList> &rows);
// The enrolment order: the operative words, the enrolled by kind of financing in the order
// enrolment took them, and the signatories.
QString PrintOrderForm(qint64 orderId);
// The open document of the document window: an exam sheet (19) or an enrolment order (26).
QString PrintDocumentForm(int docKind, qint64 docId);
