#pragma once

#include "base/textvalues.h" // TrimBlanks: every cell is read without the blanks around it

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <vector>

// The import format: the columns a workbook may bring for each kind that can be imported,
// and the target fields' types and sizes as the working file declares them.

// An expected workbook column. Flag: 0 optional, 1 required, 2 required and unique.
enum ImportColFlag : int { ImportOptional = 0, ImportRequired = 1, ImportUnique = 2 };

struct ImportColumn
{
    QString caption;      // the header cell's text, matched exactly after trimming blanks
    double widthDivisor;  // the list column is as wide as the list divided by this
    int alignment;        // 0 left, 2 centred
    QString field;        // the target field
    QString lookupTable;  // a reference column: the row whose lookupField equals the text
    QString lookupField;  //   gives the target field its ID
    int flag;

    bool isReference() const { return !lookupTable.isEmpty() && !lookupField.isEmpty(); }
};

struct ImportKindDef
{
    int kind = 0;  // the kind imported (applicants are kind 21)
    QString table; // the target table
    std::vector<ImportColumn> columns;
};

// The kind imported from a list window of kind tipSpr (the applicants window 0 imports
// applicants, 21); nullptr when that window offers no import.
const ImportKindDef *ImportKindFor(int tipSpr);
// Every kind that can be imported, in the order of the list windows.
const std::vector<ImportKindDef> &ImportKinds();

// The type code (db/tabledefs.h) and, for a text field, its size in characters.
struct ImportFieldInfo
{
    int type = 0;
    int size = 0;
    bool isText() const;   // text of a bounded size
    bool isNumber() const;
    bool isDate() const;
    bool isBoolean() const;
};

// Read from the open working file; a field it cannot tell falls back to the built-in
// definition of the table.
std::vector<ImportFieldInfo> ImportFieldInfos(QSqlDatabase db, const ImportKindDef &def);
