/*
 * Describes how each reference book, and the applicant list, maps onto table columns for import.
 * Each column has a caption, a field, a width and a flag, and optionally a lookup table and lookup
 * field for id references. The kinds are built once and kept for the life of the program, and each
 * one's table name is filled in from its kind. ImportFieldInfos then gives each listed column a
 * type and size. It reads these from the open database's declared columns when it can, and
 * otherwise from the built-in table layout.
 */
#include "exchange/importdefs.h"

#include "db/database.h"
#include "db/sqltypes.h"
#include "db/tabledefs.h"
#include "base/sprkinds.h"

namespace {

// Width fractions of the list: 1/4, 1/6, ... are kept as their divisors.
constexpr double Quarter = 4, Sixth = 6, Third = 3, Half = 2, Eighth = 8, TwoThirds = 1.5;

// A column with no lookup table; the value is stored as given.
ImportColumn plain(const char *caption, const char *field, int flag, double width)
{
    return {QString::fromUtf8(caption), width, 0, QString::fromUtf8(field), {}, {}, flag};
}

// A column holding an id into another table; lookup names the field of that table whose text
// stands for the id.
ImportColumn ref(const char *caption, const char *field, const char *table, const char *lookup,
                 int flag, double width)
{
    return {QString::fromUtf8(caption), width, 0, QString::fromUtf8(field),
            QString::fromUtf8(table), QString::fromUtf8(lookup), flag};
}

std::vector<ImportKindDef> build()
{
    // Applicant columns all take a quarter of the list's width; dates of birth take a sixth.
    const double W = Quarter;
    ImportColumn birth = plain("Дата рождения", "dBirth", 0, Sixth);
    birth.alignment = 2;
    std::vector<ImportKindDef> kinds = {
        {KindAbit, QString(),
         {plain("Регистрационный номер", "RegN", 2, W), plain("Дата регистрации", "dReg", 0, W),
          plain("№ экз.листа", "nExlist", 2, W), ref("Льгота", "idPriv", "Priv", "Naim", 0, W),
          plain("Фамилия", "Fam", 1, W), plain("Имя", "Name", 0, W), plain("Отчество", "Otch", 0, W),
          plain("Пол", "pol", 0, W), birth, plain("Место рождения", "mBirth", 0, W),
          plain("Гражданство", "Gr", 0, W), plain("Адрес регистрации", "AdrReg", 0, W),
          plain("Адрес проживания", "Adr", 0, W), plain("Телефон", "Tel", 0, W),
          ref("Уровень образования", "idBZ", "BZ", "Naim", 0, W),
          plain("Год окончания", "yearBZ", 0, W), plain("Средний балл", "SrBall", 0, W),
          plain("ФИО мамы", "MomFIO", 0, W), plain("Где и кем работает мама", "MomW", 0, W),
          plain("Контактный телефон мамы", "Momtel", 0, W), plain("ФИО папы", "DadFIO", 0, W),
          plain("Где и кем работает папа", "DadW", 0, W),
          plain("Контактный телефон папы", "Dadtel", 0, W), plain("Примечание", "Prim", 0, W)}},
        {KindFac, QString(),
         {plain("Наименование", "Naim", 2, Third), plain("Код", "Code", 0, Third),
          plain("Сокращение", "Sokr", 2, Third)}},
        {KindSpec, QString(),
         {ref("Факультет", "idFac", "Fac", "Naim", 1, W), plain("Наименование", "Naim", 1, W),
          plain("Код", "Code", 1, W), plain("Сокращение", "Sokr", 1, W),
          ref("Курс", "idCource", "COURCE", "CourNaim", 1, W)}},
        {KindPredm, QString(),
         {plain("Наименование", "Naim", 2, Third), plain("Код", "Code", 0, Third),
          plain("Минимальный балл", "min", 0, Third)}},
        {KindPrepod, QString(),
         {plain("Фамилия", "Fam", 1, Third), plain("Имя", "Name", 0, Third),
          plain("Отчество", "Otch", 0, Third)}},
        {KindStatus, QString(), {plain("Наименование", "Naim", 2, Half), plain("Примечание", "Prim", 0, Half)}},
        {KindDoc, QString(), {plain("Наименование", "Naim", 2, Half), plain("Примечание", "Prim", 0, Half)}},
        {KindTipsEx, QString(), {plain("Наименование", "Naim", 2, Half), plain("Сокращение", "Sokr", 2, Half)}},
        {KindBZ, QString(), {plain("Наименование", "Naim", 2, Half), plain("Сокращение", "Sokr", 2, Half)}},
        {KindFO, QString(), {plain("Наименование", "Naim", 2, TwoThirds)}},
        {KindBudget, QString(), {plain("Наименование", "Naim", 2, Half), plain("Сокращение", "Sokr", 2, Half)}},
        {KindPriv, QString(),
         {ref("Основание зачисления", "idZachGr", "ZachGr", "Naim", 1, TwoThirds),
          plain("Наименование", "Naim", 2, TwoThirds)}},
        {KindInYaz, QString(), {plain("Наименование", "Naim", 2, TwoThirds)}},
        {KindZachGr, QString(),
         {plain("Наименование", "Naim", 2, Third), plain("Сокращение", "Sokr", 0, Third),
          plain("Примечание", "Prim", 0, Third)}},
        {KindStep, QString(), {plain("Наименование", "Naim", 2, TwoThirds)}},
        {KindProfile, QString(),
         {ref("Направление подготовки (специальность)", "idSpec", "Spec", "Naim", 1, W),
          plain("Наименование", "Naim", 1, Eighth), plain("Сокращение", "Sokr", 0, Eighth)}},
        {KindOC, QString(), {plain("Наименование", "Naim", 2, TwoThirds)}},
    };
    // The table is filled in after the list is built, so each kind's table always matches its
    // kind.
    for (ImportKindDef &k : kinds)
        k.table = SprTable(k.kind);
    return kinds;
}

} // namespace

const std::vector<ImportKindDef> &ImportKinds()
{
    // Built on the first call. The vector is never changed afterwards, so the pointers returned by
    // ImportKindFor stay valid.
    static const std::vector<ImportKindDef> kinds = build();
    return kinds;
}

const ImportKindDef *ImportKindFor(int tipSpr)
{
    // The applicant list imports with the applicant's own definition. Any other unknown kind
    // returns nullptr.
    const int kind = tipSpr == KindAbitList ? int(KindAbit) : tipSpr;
    for (const ImportKindDef &k : ImportKinds())
        if (k.kind == kind)
            return &k;
    return nullptr;
}

bool ImportFieldInfo::isText() const { return type == TypeText; }
bool ImportFieldInfo::isNumber() const
{
    // Byte, integer, long, currency, single and double all count as numbers.
    return type == TypeByte || type == TypeInteger || type == TypeLong || type == TypeCurrency
           || type == TypeSingle || type == TypeDouble;
}
bool ImportFieldInfo::isDate() const { return type == TypeDate; }
bool ImportFieldInfo::isBoolean() const { return type == TypeBoolean; }

std::vector<ImportFieldInfo> ImportFieldInfos(QSqlDatabase db, const ImportKindDef &def)
{
    const std::vector<FieldSpec> builtIn = FinalLayout(def.table);
    std::optional<std::vector<ColumnInfo>> columns;
    // A closed database skips the live lookup, and every column falls back to the built-in layout.
    if (db.isOpen())
        columns = TableColumns(db, def.table);
    std::vector<ImportFieldInfo> out;
    for (const ImportColumn &c : def.columns) {
        ImportFieldInfo info;
        const ColumnInfo *col = columns ? FindColumn(*columns, c.field) : nullptr;
        if (col) {
            const FieldProps p = FieldPropsFromDeclared(col->declaredType, col->autoIncrementKey);
            info.type = p.type;
            info.size = p.size;
        }
        // A type of 0 means the live column gave nothing. The name match ignores case, and if
        // several entries match, the last one wins; with no match the type stays 0.
        if (info.type == 0)
            for (const FieldSpec &f : builtIn)
                if (f.name.compare(c.field, Qt::CaseInsensitive) == 0) {
                    info.type = f.type;
                    info.size = f.size;
                }
        // One entry is pushed for every defined column, in order, so entry i describes
        // def.columns[i].
        out.push_back(info);
    }
    return out;
}
