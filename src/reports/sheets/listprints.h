#pragma once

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
// A list as a window shows it: its caption, headings and rows.
QString PrintListTable(const QString &caption, const QStringList &headers, const QList<QStringList> &rows);
// The enrolment order: the operative words, the enrolled by kind of financing in the order
// enrolment took them, and the signatories.
QString PrintOrderForm(qint64 orderId);
// The open document of the document window: an exam sheet (19) or an enrolment order (26).
QString PrintDocumentForm(int docKind, qint64 docId);
