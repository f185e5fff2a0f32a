#pragma once

#include "reports/forms/zayavtags.h"

#include <QString>
#include <QtGlobal>

class Worksheet;

// The application form: a template's tags filled with one applicant's data.

// Rows 1..rows and columns 1..columns of the sheet that the form looks at: the last
// first-row cell among 1..100 that is filled or merged, the last filled first-column cell
// among 1..100.
struct MarkedArea
{
    int rows = 0;
    int columns = 0;
};
MarkedArea ZayavMarkedArea(const Worksheet &sheet);

struct ZayavFillResult
{
    QString regN;         // for the file name; "" when the template has no registration tag
    bool hasRegTag = false;
    int insertedRows = 0; // rows the lists added below their anchors
};

// Fills the tags and the lists of the sheet for the applicant of `data` (variant 1 … 4),
// clears the leftover tags and shows the sheet from its top.
ZayavFillResult ZayavTemplateFill(Worksheet &sheet, const ZayavData &data, int variant);

// The template of a variant, without extension ("" for a variant out of 1 … 4).
QString ZayavTemplateName(int variant);

// The whole command after the list window's checks: template, filling, save and report.
// `applicationId` is the application selected on the applications tab (variants 3, 4).
// Returns the saved path ("" when nothing was saved).
QString PrintZayav(qint64 abitId, int variant, qint64 applicationId = 0);
