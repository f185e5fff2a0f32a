#pragma once

#include "exchange/importdefs.h"

#include <QString>
#include <QStringList>

#include <vector>

class Worksheet;
struct WorkbookError;

// A row of the workbook as the import window lists it: one text per column definition.
struct ImportRow
{
    QStringList cells;
    int sheetRow = 0;    // the workbook row it came from
    quint32 cutCells = 0; // bit i: column i was longer than its field and was cut
};

struct ImportSheet
{
    std::vector<ImportRow> rows;
    int headerRow = 0;              // 0 when no cell equals a caption
    bool blank = true;              // the sheet has no used cell at all
    std::vector<int> sourceColumns; // per column definition; 0 when not found
};

// Finds the header row of the active sheet and reads every row below it, as the import
// window loads. False with the failure (a cell that cannot be read as text) in error.
bool ImportReadSheet(const Worksheet &sheet, const ImportKindDef &def,
                     const std::vector<ImportFieldInfo> &fields, ImportSheet *out,
                     WorkbookError *error);
// Opens the workbook read-only and reads its active sheet; the database is never touched.
bool ImportReadWorkbook(const QString &path, const ImportKindDef &def,
                        const std::vector<ImportFieldInfo> &fields, ImportSheet *out,
                        WorkbookError *error);

// What the user should know of a sheet just read, in a line or two: an empty sheet, no
// caption found, required columns missing, texts cut to their fields. Empty when all is well.
QString ImportSheetNotes(const ImportKindDef &def, const ImportSheet &sheet);
