#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The built-in definition of the database file. Type codes, sizes and attribute values are
// those the file format has always used; the SQLite mapping lives in sqltypes.h.

enum FieldType : int {
    TypeBoolean = 1,
    TypeByte = 2,
    TypeInteger = 3,
    TypeLong = 4,
    TypeCurrency = 5,
    TypeSingle = 6,
    TypeDouble = 7,
    TypeDate = 8,
    TypeBinary = 9,
    TypeText = 10,
    TypeLongBinary = 11,
    TypeMemo = 12,
};

enum FieldAttribute : int {
    AttrFixed = 1,
    AttrVariable = 2,
    AttrAutoIncrement = 16,
    AttrCounter = AttrFixed | AttrAutoIncrement, // 17, the key of every table
};

struct FieldSpec
{
    QString name;
    int type = 0;
    int size = 0;
    int attributes = 0;
};

struct TableSpec
{
    QString name;
    std::vector<FieldSpec> fields;
    QStringList indexNames; // base tables: "PrimaryKey"
    QStringList indexSpecs; // base tables: "+ID" ("+IDU" in USERS)
};

struct AppendedFieldSet
{
    QString table;
    std::vector<FieldSpec> fields; // attributes 0: plain fields as the engine makes them
};

const std::vector<TableSpec> &BaseTables();
const std::vector<TableSpec> &LaterTables();
const std::vector<AppendedFieldSet> &AppendedFields();
const FieldSpec &PadegKey();

// The full final layout of one table: its defined fields followed by the appended ones
// (PADEG with its widened key last). nullptr for an unknown table; names ignore case.
std::vector<FieldSpec> FinalLayout(const QString &table);

// A secondary index on a link field ("id" + table): deletions, detail lists, enrolment and
// reports look rows up by these. The structure check compares no indexes, so they change
// what a query costs, never what it finds.
struct LinkIndex
{
    QString name; // "ix_<table>_<field>": SQLite index names are global to the file
    QString table;
    QString field;
    QString keys = {}; // an index on expressions of the field; empty: on the field itself
    QString where = {}; // a partial index: the rows it holds; empty: every row
};
std::vector<LinkIndex> LinkIndexes();

// The applicants' registration numbers in the applicants window's order, over the column
// reference given: digits alone first, by value (length without leading zeros, then the
// digits), every other text after them; the index of the same expressions gives the
// window's first rows without reading the others.
QStringList RegNumberOrderKeys(const QString &column);

// An exam-list number as a number: the next number for a new card is the highest's next,
// found by the index on this expression (its text must stay the same in both places).
QString ExamListNumberKey();
