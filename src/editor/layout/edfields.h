#pragma once

#include <QString>

#include <vector>

// The record editor's field definitions: for every kind the ordered list of its fields,
// from which the dialog builds one label and one control each, and which the save reads
// for its checks and its write. Data, not code: the dialog is the same for every kind.

enum FieldKind : int {
    FkText = 0,
    FkList = 1,
    FkCheck = 2,
    FkDate = 3,
    FkMemo = 4,
    FkPassword = 5,
    FkTime = 6,
    FkFreeList = 7,
    FkCounter = 8,
    FkTextBrowse = 9,
    FkHeading = 10,
    FkOption = 13,
};

enum FldCheck : int {
    CheckOptional = 0,
    CheckRequired = 1,
    CheckUnique = 2, // required and unique
};

struct FieldDef
{
    QString caption; // the label, and the key by which the editor finds the field
    QString column;  // the column shown and written; empty for headings and unstored fields
    int ctl = FkText;
    int list = 0;    // list kind of a list; most characters of a text (0: no limit)
    int check = CheckOptional;
    int width = 1;   // width units; rows of a multi-line text
};

using FieldDefs = std::vector<FieldDef>;

// The kind the editor works as: an enrolment order's rows are 27, declined names 35,
// exam sheets' rows 18.
int EdKindOf(int tipSpr);

// The definitions of a kind; zachetFlag chooses the form of the score field of kinds 18
// and 23 (0 a text, otherwise the pass/fail list). Empty for a kind the editor lacks.
FieldDefs EdFieldDefs(int edKind, int zachetFlag = 0);

// The index of the first field whose caption equals the text, ignoring letter case; 0
// when none does (the callers then work on field 0, as they always have).
int FieldIdx(const FieldDefs &defs, const QString &caption);

// The table the kind's rows live in, spelled as the file spells it ("" for none).
QString EdTable(int edKind);

// The most characters a text field takes: its own limit, never more than the column holds,
// so that a value that cannot be stored cannot be typed either. 0 is no limit.
int EdTextLimit(int edKind, const FieldDef &def);

// The column's name as the table spells it (column names are matched ignoring case);
// empty when the table has no such column.
QString EdColumnName(int edKind, const QString &column);

// The column's type (tabledefs FieldType) and size; 0 when unknown.
int EdColumnType(int edKind, const QString &column);
int EdColumnSize(int edKind, const QString &column);

// The fixed address of the update service shown in the institution's "Сервер".
QString EdUpdateServer();
