#pragma once

#include "exchange/importdefs.h"

#include <QString>
#include <QStringList>
#include <QStringView>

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

// The rows read from a sheet as the import window lists them, held compactly: a row's texts
// lie one after another in one buffer, each after its length, so that a sheet of many rows
// costs hardly more than its texts. Only the columns found on the sheet hold texts; the other
// column definitions read empty.
class ImportTable
{
public:
    ImportTable() = default;
    // sourceColumns: per column definition, its sheet column (0 when it is not on the sheet).
    explicit ImportTable(const std::vector<int> &sourceColumns);

    std::size_t size() const { return m_at.size(); }
    int columnCount() const { return int(m_slot.size()); } // the column definitions
    bool hasTexts(int column) const { return column >= 0 && column < columnCount() && m_slot[std::size_t(column)] >= 0; }
    QStringView cell(std::size_t row, int column) const;
    int sheetRow(std::size_t row) const { return m_sheetRow[row]; }
    quint32 cutCells(std::size_t row) const { return m_cut[row]; }
    // One row as the check and the append take it.
    ImportRow operator[](std::size_t row) const;
    void rowInto(std::size_t row, ImportRow &out) const;

    // texts: one per column definition (those not on the sheet are not looked at).
    void append(const QString *texts, int sheetRow, quint32 cutCells);
    // Keeps the rows whose flag is set, in their order.
    void keep(const std::vector<bool> &keep);
    // Puts the rows in the order given (every row once, by its present index).
    void reorder(const std::vector<int> &order);
    // The row order of a text sort by one column (stable).
    std::vector<int> sortedBy(int column, bool descending) const;
    // Room for rows with about this many characters of texts and lengths in all.
    void reserve(std::size_t rows, qint64 chars);
    void squeeze();
    // What the table holds in memory, in bytes.
    qint64 bytes() const;

private:
    std::vector<int> m_slot; // per column definition: its place among the stored texts, -1 none
    int m_stored = 0;
    QString m_text; // per row, for each stored text: its length (one or two characters), the text
    std::vector<quint32> m_at; // per row: where its texts begin
    std::vector<int> m_sheetRow;
    std::vector<quint32> m_cut;
};

struct ImportSheet
{
    ImportTable rows;
    int headerRow = 0;              // 0 when no cell equals a caption
    bool blank = true;              // the sheet has no used cell at all
    std::vector<int> sourceColumns; // per column definition; 0 when not found
};

// Finds the header row of the active sheet and reads every row below it, as the import
// window loads. False with the failure in error: a cell that cannot be read as text, or a
// sheet whose rows would not fit in the memory left (said before they are read).
bool ImportReadSheet(const Worksheet &sheet, const ImportKindDef &def,
                     const std::vector<ImportFieldInfo> &fields, ImportSheet *out,
                     WorkbookError *error);

// The memory a list of the sheet's rows may still take, in bytes: what the machine has free
// and what the process may still map, whichever is less. Tests put a figure of their own
// (a negative one restores the machine's).
qint64 ImportMemoryRoom();
void SetImportMemoryRoom(qint64 bytes);
// Opens the workbook read-only and reads its active sheet; the database is never touched.
bool ImportReadWorkbook(const QString &path, const ImportKindDef &def,
                        const std::vector<ImportFieldInfo> &fields, ImportSheet *out,
                        WorkbookError *error);

// What the user should know of a sheet just read, in a line or two: an empty sheet, no
// caption found, required columns missing, texts cut to their fields. Empty when all is well.
QString ImportSheetNotes(const ImportKindDef &def, const ImportSheet &sheet);
