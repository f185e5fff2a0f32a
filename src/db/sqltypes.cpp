/*
 * Turns table definitions into SQLite DDL and reads declared column types back into type codes,
 * sizes and attributes. indexKeyList parses an index spec into a quoted key list. CreateTableSql
 * uses it to find the primary-key fields, and CreateIndexSql uses it for the other indexes.
 * SqlColumnDeclaration builds on SqlColumnType and QuoteIdent. FieldPropsFromDeclared maps the
 * other way, so the type words SqlColumnType writes read back as their own type codes.
 */
#include "db/sqltypes.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Terms are separated by ';', and blank ones, as after a closing ';', are skipped. Example:
// "+ID;-dVedom" gives "ID", "dVedom" DESC. When fields is given, the bare names are appended to it
// in order.
QString indexKeyList(const QString &spec, QStringList *fields)
{
    QStringList keys;
    for (QString term : spec.split(QLatin1Char(';'))) {
        if (term.trimmed().isEmpty())
            continue;
        // Any '-' anywhere in the term marks it descending, and every '+' and '-' is removed from
        // the name.
        const bool desc = term.contains(QLatin1Char('-'));
        term.remove(QLatin1Char('-'));
        term.remove(QLatin1Char('+'));
        term = term.trimmed();
        if (fields)
            *fields << term;
        keys << QuoteIdent(term) + (desc ? QStringLiteral(" DESC") : QString());
    }
    return keys.join(QStringLiteral(", "));
}

} // namespace

QString QuoteIdent(const QString &name)
{
    QString n = name;
    // Embedded quotes are doubled: a"b becomes "a""b".
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QString SqlColumnType(const FieldSpec &f)
{
    switch (f.type) {
    case TypeBoolean: return QStringLiteral("BOOLEAN DEFAULT 0");
    case TypeByte: return QStringLiteral("TINYINT");
    case TypeInteger: return QStringLiteral("SMALLINT");
    case TypeLong: return QStringLiteral("INTEGER");
    case TypeSingle: return QStringLiteral("FLOAT");
    case TypeDouble: return QStringLiteral("DOUBLE");
    case TypeDate: return QStringLiteral("DATETIME");
    // SQLite does not enforce the length; it is kept so that FieldPropsFromDeclared reads it back
    // as the field's size.
    case TypeText: return QStringLiteral("VARCHAR(%1)").arg(f.size);
    case TypeLongBinary: return QStringLiteral("BLOB");
    // Any other type code, Memo among them, is declared TEXT.
    default: return QStringLiteral("TEXT");
    }
}

QString SqlColumnDeclaration(const FieldSpec &f, bool primaryKey)
{
    QString decl = QuoteIdent(f.name) + QLatin1Char(' ');
    // The field's own type and the primaryKey flag are ignored here, so the key is declared
    // exactly once.
    if ((f.attributes & AttrAutoIncrement) != 0) // SQLite has autoincrement on the key only
        return decl + QLatin1String("INTEGER PRIMARY KEY AUTOINCREMENT");
    decl += SqlColumnType(f);
    if (primaryKey)
        decl += QLatin1String(" PRIMARY KEY");
    return decl;
}

FieldProps FieldPropsFromDeclared(const QString &declaredType, bool autoIncrementKey)
{
    // The autoincrement column reads as a Long counter whatever words its declared type holds.
    if (autoIncrementKey)
        return {TypeLong, 4, AttrCounter};

    // Captures the type words and the first number in parentheses; a second number is accepted and
    // dropped. Example: " varchar ( 40 ) " gives VARCHAR and 40, "DOUBLE   PRECISION" simplifies
    // to DOUBLE PRECISION, and "NUMERIC(10,2) NOT NULL" does not match at all.
    static const QRegularExpression re(
        QStringLiteral("^\\s*([A-Za-z][A-Za-z0-9_ ]*?)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*\\d+\\s*)?\\))?\\s*$"));
    const auto m = re.match(declaredType);
    const QString word = m.hasMatch() ? m.captured(1).simplified().toUpper() : QString();
    const QString len = m.hasMatch() ? m.captured(2) : QString();

    auto fixed = [](int type, int size) { return FieldProps{type, size, AttrFixed}; };
    if (word == QLatin1String("BOOLEAN") || word == QLatin1String("BOOL") || word == QLatin1String("BIT")
        || word == QLatin1String("YESNO"))
        return fixed(TypeBoolean, 1);
    if (word == QLatin1String("TINYINT") || word == QLatin1String("BYTE"))
        return fixed(TypeByte, 1);
    if (word == QLatin1String("SMALLINT") || word == QLatin1String("SHORT"))
        return fixed(TypeInteger, 2);
    if (word == QLatin1String("INTEGER") || word == QLatin1String("INT") || word == QLatin1String("LONG")
        || word == QLatin1String("MEDIUMINT"))
        return fixed(TypeLong, 4);
    if (word == QLatin1String("FLOAT") || word == QLatin1String("SINGLE"))
        return fixed(TypeSingle, 4);
    if (word == QLatin1String("DOUBLE") || word == QLatin1String("DOUBLE PRECISION") || word == QLatin1String("REAL"))
        return fixed(TypeDouble, 8);
    if (word == QLatin1String("DATETIME") || word == QLatin1String("DATE") || word == QLatin1String("TIMESTAMP"))
        return fixed(TypeDate, 8);
    // TEXT with a length is a sized text field, while bare TEXT falls to Memo below; a sized type
    // written with no length gets 255.
    if (word == QLatin1String("VARCHAR") || word == QLatin1String("NVARCHAR") || word == QLatin1String("CHAR")
        || word == QLatin1String("NCHAR") || word == QLatin1String("STRING")
        || word == QLatin1String("CHARACTER VARYING") || (word == QLatin1String("TEXT") && !len.isEmpty()))
        return {TypeText, len.isEmpty() ? 255 : len.toInt(), AttrVariable};
    if (word == QLatin1String("TEXT") || word == QLatin1String("MEMO") || word == QLatin1String("CLOB")
        || word == QLatin1String("LONGTEXT"))
        return {TypeMemo, 0, AttrVariable};
    if (word == QLatin1String("BLOB") || word == QLatin1String("LONGBINARY"))
        return {TypeLongBinary, 0, AttrVariable};
    return {0, 0, 0}; // no declared type or an unknown one: matches no definition
}

QString CreateTableSql(const TableSpec &t)
{
    // The primary key becomes part of the column (SQLite's rowid key); other indexes are
    // created apart by CreateIndexSql.
    QStringList pkFields;
    // Every index whose name contains PrimaryKey adds its fields, so pkFields gathers the whole
    // key.
    for (int i = 0; i < t.indexNames.size(); ++i)
        if (t.indexNames[i].contains(QLatin1String("PrimaryKey")))
            indexKeyList(t.indexSpecs.value(i), &pkFields);
    QStringList cols;
    for (const auto &f : t.fields) {
        // A one-field key is marked on its own column, with the names compared case-insensitively.
        const bool pk = pkFields.size() == 1 && pkFields.first().compare(f.name, Qt::CaseInsensitive) == 0;
        // An autoincrement column already declares PRIMARY KEY in SqlColumnDeclaration, so the
        // flag is not passed to it.
        cols << SqlColumnDeclaration(f, pk && (f.attributes & AttrAutoIncrement) == 0);
    }
    // A key of several fields becomes a table constraint after the columns.
    if (pkFields.size() > 1) {
        QStringList quoted;
        for (const auto &p : pkFields)
            quoted << QuoteIdent(p);
        cols << QStringLiteral("PRIMARY KEY (%1)").arg(quoted.join(QStringLiteral(", ")));
    }
    // A definition with no fields yields an empty statement.
    if (cols.isEmpty())
        return {};
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(QuoteIdent(t.name), cols.join(QStringLiteral(", ")));
}

QStringList CreateIndexSql(const TableSpec &t)
{
    QStringList out;
    for (int i = 0; i < t.indexNames.size(); ++i) {
        // These are made inside CREATE TABLE, so they are skipped here.
        if (t.indexNames[i].contains(QLatin1String("PrimaryKey")))
            continue;
        const QString keys = indexKeyList(t.indexSpecs.value(i), nullptr);
        // Example: table Abit with index ByFam gives an index named "Abit_ByFam". A spec with no
        // terms makes no index.
        if (!keys.isEmpty()) // index names are global in SQLite: qualify them by table
            out << QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                       .arg(QuoteIdent(t.name + QLatin1Char('_') + t.indexNames[i]), QuoteIdent(t.name), keys);
    }
    return out;
}

