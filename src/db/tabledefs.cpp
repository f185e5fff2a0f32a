/*
 * Declares the database layout as data. It lists the tables present from the start with their
 * primary-key specs, the tables added later with no index, and the sets of fields appended to
 * existing tables. FinalLayout merges these into a table's full field list in that order.
 * LinkIndexes walks that layout to make an index on each link column, then adds expression and
 * partial indexes for exam-list and registration numbers and for enrolment marks. The helpers in
 * the unnamed namespace fix each field kind's type code, size and attributes.
 */
#include "db/tabledefs.h"

#include "db/examlistnum.h"

namespace {

// Each FieldSpec is built in the order name, type code, size, attributes; a counter is a Long with
// AttrCounter.
FieldSpec counter(const char *name) { return {QString::fromLatin1(name), TypeLong, 4, AttrCounter}; }
FieldSpec text(const char *name, int n) { return {QString::fromLatin1(name), TypeText, n, AttrVariable}; }
FieldSpec memo(const char *name) { return {QString::fromLatin1(name), TypeMemo, 0, AttrVariable}; }
FieldSpec lng(const char *name) { return {QString::fromLatin1(name), TypeLong, 4, AttrFixed}; }
FieldSpec byte(const char *name) { return {QString::fromLatin1(name), TypeByte, 1, AttrFixed}; }
FieldSpec boolean(const char *name) { return {QString::fromLatin1(name), TypeBoolean, 1, AttrFixed}; }
FieldSpec dbl(const char *name) { return {QString::fromLatin1(name), TypeDouble, 8, AttrFixed}; }
FieldSpec date(const char *name) { return {QString::fromLatin1(name), TypeDate, 8, AttrFixed}; }

// Appended fields carry no attributes of their own.
FieldSpec app_text(const char *name, int n) { return {QString::fromLatin1(name), TypeText, n, 0}; }
// Same type and size as lng(), but with attributes 0.
FieldSpec app_lng(const char *name) { return {QString::fromLatin1(name), TypeLong, 4, 0}; }
FieldSpec app_boolean(const char *name) { return {QString::fromLatin1(name), TypeBoolean, 1, 0}; }
FieldSpec app_date(const char *name) { return {QString::fromLatin1(name), TypeDate, 8, 0}; }

// A single index named PrimaryKey with the given spec, such as "+ID", which CreateTableSql turns
// into the key column.
TableSpec base(const char *name, const char *keySpec, std::vector<FieldSpec> fields)
{
    return {QString::fromLatin1(name), std::move(fields), {QStringLiteral("PrimaryKey")},
            {QString::fromLatin1(keySpec)}};
}

// No index at all, so CreateTableSql finds no PrimaryKey spec for these and CreateIndexSql makes
// nothing.
TableSpec later(const char *name, std::vector<FieldSpec> fields)
{
    return {QString::fromLatin1(name), std::move(fields), {}, {}};
}

} // namespace

const std::vector<TableSpec> &BaseTables()
{
    // The function-local static is built once, on the first call, and its order is the order
    // tables are listed in.
    static const std::vector<TableSpec> tables{
        base("Fac", "+ID", {counter("ID"), text("Naim", 50), text("Code", 10), text("Sokr", 10)}),
        base("Spec", "+ID", {counter("ID"), text("Naim", 100), text("Code", 10), text("Sokr", 20), lng("idFac")}),
        base("Predm", "+ID", {counter("ID"), text("Naim", 100), text("Code", 8)}),
        base("Prepod", "+ID", {counter("ID"), text("Fam", 100), text("Name", 100), text("Otch", 100)}),
        base("Status", "+ID", {counter("ID"), text("Naim", 50), memo("Prim")}),
        base("Doc", "+ID", {counter("ID"), text("Naim", 100), memo("Prim")}),
        base("TipsEx", "+ID", {counter("ID"), text("Naim", 100), text("Sokr", 20)}),
        base("BZ", "+ID", {counter("ID"), text("Naim", 100), text("Sokr", 20)}),
        base("FO", "+ID", {counter("ID"), text("Naim", 100)}),
        base("Budget", "+ID", {counter("ID"), text("Naim", 100), text("Sokr", 20), lng("sort")}),
        base("Priv", "+ID", {counter("ID"), text("Naim", 100), lng("idZachGr"), lng("sort")}),
        base("InYaz", "+ID", {counter("ID"), text("Naim", 100)}),
        base("Setting", "+ID", {counter("ID"), text("Name", 255), text("Sokr", 100), memo("Adr"), text("Rukov", 200), text("Otvet", 200), text("Zam", 200), text("RegN", 20), text("nLic", 10), date("dLic"), text("INN", 20), text("Tel", 20), text("site", 50), boolean("Fil"), text("sLic", 10), date("dEndLic")}),
        base("ZachGr", "+ID", {counter("ID"), text("Naim", 100), text("Sokr", 20), memo("Prim"), lng("sort")}),
        base("SdDoc", "+ID", {counter("ID"), lng("idAb"), lng("idDoc"), text("sDoc", 20), text("nDoc", 20), lng("cDoc"), date("dDoc"), text("kemvid", 255), boolean("Copy"), boolean("Vidan"), memo("Prim")}),
        base("SpPr", "+ID", {counter("ID"), lng("idSpec"), lng("idPredm")}),
        base("PriorSpec", "+ID", {counter("ID"), lng("Sort"), lng("idSpec"), lng("idAb"), lng("idBudget"), lng("idFO"), lng("idStep"), lng("idProf")}),
        base("Exam", "+ID", {counter("ID"), text("Ocenka", 20), dbl("zpoint"), lng("Bilet"), text("ProtocolAp", 20), text("OcenkaAp", 20), lng("idVedom"), lng("idAb"), memo("Prim")}),
        base("Vedom", "+ID", {counter("ID"), text("nVedom", 20), date("dVedom"), date("tBegin"), date("tEnd"), lng("idBZ"), lng("idStatus"), lng("idPredm"), lng("idTip"), memo("Prim"), lng("idOC")}),
        base("PrV", "+ID", {counter("ID"), lng("idVedom"), lng("idPrepod")}),
        base("Abit", "+ID", {counter("ID"), text("RegN", 20), date("dReg"), text("Fam", 100), text("Name", 100), text("Otch", 100), date("dBirth"), memo("mBirth"), text("Gr", 50), memo("AdrReg"), memo("Adr"), text("Tel", 50), lng("idBZ"), lng("yearBZ"), dbl("SrBall"), boolean("Obch"), boolean("cel"), boolean("Zach"), date("dZach"), boolean("PodgKurs"), text("mWork", 100), text("Post", 50), lng("wLet"), lng("wMes"), text("MomFIO", 200), text("DadFIO", 200), memo("MomW"), memo("DadW"), lng("idPriv"), memo("Prim"), text("nExlist", 20), boolean("perv"), boolean("oznorig"), boolean("oznlic"), boolean("obr")}),
        base("Step", "+ID", {counter("ID"), text("Naim", 100)}),
        base("Svid", "+ID", {counter("ID"), text("num", 20), text("seria", 10), date("date"), boolean("copy"), boolean("vidan"), lng("StepDipl"), lng("UrOlimp"), dbl("point"), dbl("zpoint"), lng("idPredm"), lng("idAb"), lng("idTip"), memo("Prim")}),
        base("YazAb", "+ID", {counter("ID"), lng("idAb"), lng("idInYaz")}),
        base("USERS", "+IDU", {counter("IDU"), text("NAIM", 50), byte("ROLE"), text("PSSW", 15), memo("MEMO")}),
        base("PrZach", "+ID", {counter("ID"), text("prikaz", 20), date("dZach"), lng("idFO"), lng("idStep"), lng("idSpec"), memo("Prim"), lng("idProf")}),
        base("SpZach", "+ID", {counter("ID"), lng("idAb"), lng("idPrz"), lng("idBudget"), dbl("Itogo"), lng("sort"), lng("ballprof")}),
        base("Colm", "+ID", {counter("ID"), lng("idSpec"), lng("idFO"), lng("idBudget"), lng("idStep"), lng("cmest"), memo("Prim"), lng("idProf")}),
        base("Profile", "+ID", {counter("ID"), lng("idSpec"), text("Naim", 100), text("Sokr", 50)}),
        base("OC", "+ID", {counter("ID"), text("Naim", 50)}),
    };
    return tables;
}

const std::vector<TableSpec> &LaterTables()
{
    // PADEG's byte IDAb must stay second, because FinalLayout removes the field at that position.
    static const std::vector<TableSpec> tables{
        later("PADEG", {counter("ID"), byte("IDAb"), text("FamAIm", 255), text("ImAIm", 255), text("OtchAIm", 255), text("FamARod", 255), text("ImARod", 255), text("OtchARod", 255), text("FamADat", 255), text("ImADat", 255), text("OtchADat", 255)}),
        later("COURCE", {counter("ID"), text("CourNaim", 100), text("CourSokr", 50)}),
        later("SPZACHBALLS", {counter("ID"), lng("IDPredm"), lng("IdSpZach"), lng("zp"), lng("sort")}),
        later("PRNAPR", {counter("ID"), lng("idVedom"), lng("idSpec")}),
        // An enrolment an order lost after it was made, on the day it was lost: moved to the
        // order and kind named, or (none named) cancelled by the office. Zapret: the office's
        // cancellation stands, and no enrolment by that order takes the applicant until the
        // clerk lifts it.
        later("OtmZach", {counter("ID"), lng("idAb"), lng("idPrz"), lng("idBudget"), date("dOtm"), lng("idPrzTo"),
                          lng("idBudgetTo"), boolean("Zapret")}),
    };
    return tables;
}

const std::vector<AppendedFieldSet> &AppendedFields()
{
    // One table may have several sets, as Setting has. They are appended in list order, so a new
    // set for a table goes after its existing ones and its fields become the last columns.
    static const std::vector<AppendedFieldSet> sets{
        {QStringLiteral("Setting"), {app_text("licc", 50), app_lng("appMajor"), app_lng("appMinor"), app_lng("appRevision"), app_text("FamIm", 255), app_text("ImIm", 255), app_text("OthIm", 255), app_text("FamDat", 255), app_text("ImDat", 255), app_text("OthDat", 255), app_text("FamOtvet", 255), app_text("ImOtvet", 255), app_text("OthOtvet", 255), app_lng("TaimOut")}},
        // The edition of the declension rules the file's rows were brought to, with its
        // applicants and rows as they stood then.
        {QStringLiteral("Setting"), {app_text("padegMark", 100)}},
        {QStringLiteral("Status"), {app_boolean("ispzach")}},
        {QStringLiteral("Predm"), {app_lng("min"), app_boolean("zachet")}},
        {QStringLiteral("Abit"), {app_boolean("pol"), app_text("Momtel", 255), app_text("Dadtel", 255), app_text("email", 255), app_text("national", 255)}},
        {QStringLiteral("SdDoc"), {app_text("kodpodr", 20), app_text("gosvo", 40), app_text("specD", 255), app_lng("kolvo5"), app_lng("kolvo4"), app_lng("kolvo3"), app_boolean("lgota"), app_date("dataprizuv"), app_date("datayvoln"), app_boolean("arm")}},
        // Perevod: 1 the clerk declined to move the row's applicant here from his enrolment;
        // 2 the row's enrolment was cancelled by his move to a priority he prefers.
        {QStringLiteral("SpZach"), {app_boolean("Abzach"), app_lng("Perevod")}},
        {QStringLiteral("Spec"), {app_lng("idCource")}},
        {QStringLiteral("OC"), {app_boolean("isZ")}},
        {QStringLiteral("Colm"), {app_date("dateColm")}},
        {QStringLiteral("SpPr"), {app_lng("idprof"), app_lng("idstep"), app_lng("year"), app_lng("minb"), app_lng("sort")}},
        {QStringLiteral("ZachGr"), {app_boolean("withoutExam")}},
        // The day the order's recommended list was built: its points are of that day.
        {QStringLiteral("PrZach"), {app_date("dSpis")}},
    };
    return sets;
}

// The Long key that FinalLayout puts last in PADEG in place of the byte IDAb.
const FieldSpec &PadegKey()
{
    static const FieldSpec key{QStringLiteral("idab"), TypeLong, 4, AttrFixed};
    return key;
}

// Built again on each call from FinalLayout, so appended fields get their indexes too.
std::vector<LinkIndex> LinkIndexes()
{
    std::vector<LinkIndex> out;
    auto add = [&](const QString &table) {
        for (const FieldSpec &f : FinalLayout(table)) {
            // A link is a Long whose name is longer than two characters, starts with "id" in any
            // case and has a letter third. Example: idAb in Exam gives ix_Exam_idAb, IDU in USERS
            // qualifies, and ID does not.
            const bool link = f.name.size() > 2 && f.name.startsWith(QLatin1String("id"), Qt::CaseInsensitive)
                              && f.name.at(2).isLetter() && f.type == TypeLong;
            if (link)
                out.push_back({QStringLiteral("ix_%1_%2").arg(table, f.name), table, f.name});
        }
    };
    for (const auto &t : BaseTables())
        add(t.name);
    for (const auto &t : LaterTables())
        add(t.name);
    // Orders by the trimmed number's integer value, then by its length and text, so " 007" and "7"
    // share a value but still sort apart.
    out.push_back({QStringLiteral("ix_Abit_nExlistNum"), QStringLiteral("Abit"), QStringLiteral("nExlist"),
                   ExamListNumberKey() + QStringLiteral(", length(trim(nExlist)), trim(nExlist)")});
    // The numbers the same as an exam-list number are among the few this index finds.
    out.push_back({QStringLiteral("ix_Abit_nExlistKey"), QStringLiteral("Abit"), QStringLiteral("nExlist"), ExamListIndexKeys()});
    out.push_back({QStringLiteral("ix_Abit_RegNKey"), QStringLiteral("Abit"), QStringLiteral("RegN"), RegNumberIndexKeys()});
    // The three keys of RegNumberOrderKeys, then RegN itself, which orders the rows those keys
    // leave equal.
    out.push_back({QStringLiteral("ix_Abit_RegNOrder"), QStringLiteral("Abit"), QStringLiteral("RegN"),
                   RegNumberOrderKeys(QStringLiteral("RegN")).join(QStringLiteral(", ")) + QStringLiteral(", RegN")});
    // Whether an applicant is still enrolled by another order, asked when a list row goes:
    // the enrolled rows alone, so that the question does not read every list of the year.
    out.push_back({QStringLiteral("ix_SpZach_enrolled"), QStringLiteral("SpZach"), QStringLiteral("idAb"), {},
                   QStringLiteral("Abzach<>0")});
    // The applicants marked enrolled, whose marks are put right by the lists' enrolled rows.
    out.push_back({QStringLiteral("ix_Abit_marked"), QStringLiteral("Abit"), QStringLiteral("Zach"), {},
                   QStringLiteral("Zach IS NOT 0")});
    return out;
}

QStringList RegNumberOrderKeys(const QString &column)
{
    // True only for a non-empty value made wholly of digits: "0012" passes, while "12a" and "" do
    // not.
    const QString digits = QStringLiteral("(%1 GLOB '[0-9]*' AND NOT %1 GLOB '*[^0-9]*')").arg(column);
    // All-digit values come first. They are ordered by their digit count without leading zeros,
    // then by those digits as text, which gives numeric order without a cast. Example: "9" comes
    // before "0012" (1 against 2 digits), and "000" comes first with length 0. Every other value
    // gets equal keys after them.
    return {QStringLiteral("CASE WHEN %1 THEN 0 ELSE 1 END").arg(digits),
            QStringLiteral("CASE WHEN %1 THEN length(ltrim(%2, '0')) ELSE 0 END").arg(digits, column),
            QStringLiteral("CASE WHEN %1 THEN ltrim(%2, '0') ELSE '' END").arg(digits, column)};
}

// SQLite's cast reads a leading integer prefix and gives 0 when there is none: "12a" reads 12,
// "abc" reads 0.
QString ExamListNumberKey() { return QStringLiteral("CAST(trim(nExlist) AS INTEGER)"); }

std::vector<FieldSpec> FinalLayout(const QString &table)
{
    std::vector<FieldSpec> fields;
    // Table names are matched case-insensitively; a table found nowhere gives an empty list.
    for (const auto &t : BaseTables())
        if (t.name.compare(table, Qt::CaseInsensitive) == 0)
            fields = t.fields;
    for (const auto &t : LaterTables())
        if (t.name.compare(table, Qt::CaseInsensitive) == 0) {
            // A name found among the later tables replaces any base fields gathered above.
            fields = t.fields;
            if (t.name == QLatin1String("PADEG")) {
                // Removes the byte IDAb, second in the list, and adds the Long idab at the end.
                fields.erase(fields.begin() + 1); // the one-byte key is replaced by idab, last
                fields.push_back(PadegKey());
            }
        }
    // Every set naming the table is appended in AppendedFields' order, after the base or later
    // fields.
    for (const auto &set : AppendedFields())
        if (set.table.compare(table, Qt::CaseInsensitive) == 0)
            fields.insert(fields.end(), set.fields.begin(), set.fields.end());
    return fields;
}
