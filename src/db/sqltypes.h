#pragma once

#include "db/tabledefs.h"

#include <QString>

// How the field types of the definition are declared in SQLite, and read back. The
// declared types keep SQLite's column affinity right: text stays text ('0017' is not 17).
//
//   Boolean BOOLEAN DEFAULT 0 | Byte TINYINT | Long INTEGER | Double DOUBLE
//   Date DATETIME | Text(n) VARCHAR(n) | Memo TEXT | key INTEGER PRIMARY KEY AUTOINCREMENT

QString SqlColumnDeclaration(const FieldSpec &field, bool primaryKey);
// The declared type alone, as a column of that field is made.
QString SqlColumnType(const FieldSpec &field);

struct FieldProps
{
    int type = 0;
    int size = 0;
    int attributes = 0;
};

// Reads a column's declared type back as type code, size and attributes; autoIncrementKey
// is true for the INTEGER PRIMARY KEY AUTOINCREMENT column of the table.
FieldProps FieldPropsFromDeclared(const QString &declaredType, bool autoIncrementKey);

// Identifiers are quoted so that names such as "Copy", "date" or "sort" never clash with
// SQL words.
QString QuoteIdent(const QString &name);

// The CREATE TABLE statement of a definition (the primary key inside it) and the CREATE
// INDEX statements of its other indexes.
QString CreateTableSql(const TableSpec &table);
QStringList CreateIndexSql(const TableSpec &table);
