#pragma once

#include "reports/figures/reporttable.h"

#include <QDate>

// The reports of the reports menu, each read by a few set-based queries and laid out as a
// table with headings and totals. Additive totals are the sums of the rows above them;
// averages and shares are computed from the totals' own sums, halves away from zero.

// The reports of one intake take its year: the applicants registered in it, the plan of that
// year (or of none).

// Applications and competition per form of study and direction, by kind of financing:
// places of the plan, applications, applications per place.
ReportTable ColZayvReport(const QDate &asOf, int year);
// State-exam certificates (kind 1) of the applicants registered in the year, per discipline
// (one, or all when predmId is 0): number, average, lowest, highest, below the minimum, bands.
ReportTable EgeReport(const QDate &asOf, int year, qint64 predmId);
// Entrance tests per discipline from the exam sheets: sheets, entries, results, average,
// lowest, highest, below the minimum.
ReportTable RezIspReport(const QDate &asOf, int year);
// Enrolled by the orders of the year per form of study and direction against the year's plan,
// by kind of financing.
ReportTable ItogiReport(const QDate &asOf, int year);
// Applicants of each direction ranked by the certificate's average.
ReportTable ReitingReport(const QDate &asOf, int year);
// Applicants per direction by sex.
ReportTable PolReport(const QDate &asOf, int year);
// Applicants per direction by age on the day of registration.
ReportTable VozrastReport(const QDate &asOf, int year);
