#pragma once

#include "reports/figures/planreport.h"

class Worksheet;

// The admission plan of one intake year and form of study: asks the year and the form of
// study, then writes the plan on its template (with the entrance tests in exam mode),
// saves and shows it.
void ColmPlanReport();

// The plan's rows and tests for year Y and form of study F, read by two queries.
std::vector<PlanRecord> ReadPlanRecords(int year, qint64 foId);
std::vector<PlanTestRecord> ReadPlanTests();

// Fills the sheet made from the plan's template: header, financing columns, body, borders.
void WritePlanSheet(Worksheet &sheet, const PlanLayout &plan, const std::vector<PlanTestRecord> &tests, int year,
                    const QString &foName, bool exams);
