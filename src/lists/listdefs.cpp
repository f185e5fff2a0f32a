/*
 * Describes every list window, and each detail tab of the applicants window, as a ListDef: its
 * columns, the SQL that reads its rows with and without the master filter, its sorting, and the
 * fields that name a row. The definitions are built once into two static maps keyed by kind.
 * ListDefOf and DetailDefOf look them up and fall back to one shared default definition.
 * ListRowSource chooses the statement a list reads from the window's kind, a query-result window's
 * own statement and the current filter choices. The applicants list goes through
 * ApplicantRowSource, which adds count, ID-order and position statements built on the
 * registration-number order keys.
 */
#include "lists/listdefs.h"

#include "base/sprkinds.h"
#include "db/tabledefs.h"

#include <map>

namespace {

using S = SortKind;
// col takes the alignment as an int, and these three constants are its values.
constexpr int L = 0; // left
constexpr int R = 1; // right
constexpr int C = 2; // centre

// Builds a column from UTF-8 literals. It defaults to left alignment, text sorting and plain
// cells, so most calls give only the caption, field, divisor and minimum width.
ListColumn col(const char *caption, const char *field, double divisor, int minWidth, int align = L,
               SortKind sort = S::Text, ListCellFormat format = ListCellFormat::Plain)
{
    return {QString::fromUtf8(caption), QString::fromUtf8(field), divisor, minWidth, align, sort, format};
}

// Makes a date cell, sorted by date unless the caller passes another kind. The enrolment-date and
// the two service-date columns pass S::Text.
ListColumn dateCol(const char *caption, const char *field, double divisor, int minWidth, int align,
                   SortKind sort = S::Date)
{
    return col(caption, field, divisor, minWidth, align, sort, ListCellFormat::Date);
}

// Position 0 holds an empty column, so the visible columns start at index 1, the way header clicks
// and sort columns count them. For example, nameOnly() gives two entries, with "Naim" at index 1.
QList<ListColumn> cols(std::initializer_list<ListColumn> visible)
{
    QList<ListColumn> out{ListColumn{}};
    out.append(visible);
    return out;
}

// A direction of study as one text: name, " - " and the code when there is one, two
// spaces and the course, trimmed. Jet's "&" read a missing part as empty; so does this.
QString specText(const char *spec, const char *cource)
{
    // With Naim "A", Code "B" and CourNaim "C" the text is "A - B  C". With no code the " - " is
    // left out. With no course, trim drops the two trailing spaces, giving "A - B".
    return QStringLiteral("trim(coalesce(%1.Naim,'') || CASE WHEN coalesce(%1.Code,'')='' THEN '' ELSE ' - ' END"
                          " || coalesce(%1.Code,'') || '  ' || coalesce(%2.CourNaim,''))")
        .arg(QLatin1String(spec), QLatin1String(cource));
}

// A discipline's name, marked when it is graded pass or fail.
QString predmText(const char *predm)
{
    // A missing zachet counts as 0, so no mark is added.
    return QStringLiteral("coalesce(%1.Naim,'') || CASE WHEN coalesce(%1.zachet,0)<>0"
                          " THEN ' (зачетная система)' ELSE '' END")
        .arg(QLatin1String(predm));
}

// "Да" or the other text by a stored flag; a missing flag is false.
QString flagText(const QString &field, const char *yes, const char *no)
{
    // The texts go into the SQL as literals between single quotes. Every caller passes fixed
    // words, either "Да", "Нет" or an empty string.
    return QStringLiteral("CASE WHEN coalesce(%1,0)<>0 THEN '%2' ELSE '%3' END")
        .arg(field, QString::fromUtf8(yes), QString::fromUtf8(no));
}

// A stored time of day as "H:mm:ss"; blank when there is none.
QString timeText(const char *field)
{
    // The hour is cast to a number, which drops its leading zero: a stored 09:05:00 reads
    // "9:05:00".
    return QStringLiteral("CAST(strftime('%H',%1) AS INTEGER) || strftime(':%M:%S',%1)").arg(QLatin1String(field));
}

// A score in a pass/fail discipline reads "Зачет" or "Незачет", in any other the score.
QString passFailScore(const char *predm, const char *score)
{
    // If zachet is 0 or missing, the score itself is shown. Otherwise a missing or zero score is a
    // fail: 0 gives "Незачет" and 4 gives "Зачет".
    return QStringLiteral("CASE WHEN coalesce(%1.zachet,0)=0 THEN %2"
                          " WHEN %2 IS NULL OR %2=0 THEN 'Незачет' ELSE 'Зачет' END")
        .arg(QLatin1String(predm), QLatin1String(score));
}

// ---- the applicants window ----

// A sex never given shows blank: it is neither.
const QString SexText = QStringLiteral("CASE WHEN a.pol IS NULL THEN '' WHEN a.pol<>0 THEN 'Женский' ELSE 'Мужской' END");

// This one applicant row is shared by the window's statements, ApplicantRowSource and
// ApplicantListSelect. The flags become texts in SQL (zachs, poll, obchs, kurs). The LEFT JOINs
// keep applicants who have no education level or no privilege.
QString abitSelect()
{
    return QStringLiteral("SELECT a.ID AS ID, a.RegN AS RegN, a.Fam AS Fam, a.Name AS Name, a.Otch AS Otch,"
                          " a.dReg AS dReg, a.nExlist AS nExlist, %1 AS zachs, pv.Naim AS privnaim,"
                          " a.dBirth AS dBirth, %2 AS poll, a.Gr AS Gr, a.Tel AS Tel, bz.Naim AS bznaim,"
                          " a.yearBZ AS yearBZ, a.SrBall AS SrBall, %3 AS obchs, a.Prim AS Prim,"
                          " a.national AS national, a.email AS email, %4 AS kurs"
                          " FROM Abit AS a LEFT JOIN BZ AS bz ON a.idBZ=bz.ID LEFT JOIN Priv AS pv ON a.idPriv=pv.ID")
        .arg(flagText(QStringLiteral("a.Zach"), "Да", "Нет"), SexText,
             flagText(QStringLiteral("a.Obch"), "Да", ""), flagText(QStringLiteral("a.PodgKurs"), "Да", ""));
}

// The sex filter as a condition on the female mark, compared with the bound item data.
// A sex never given is neither.
const QString SexCondition = QStringLiteral("(a.pol<>0)=?");
// The applicants are listed by registration number: ordered in memory by keys made once a
// row, which a large campaign sorts several times faster than the collation in SQL.
const QString AbitOrder = QStringLiteral("RegN");

// The applicants window sorts by column 1, the registration number, using the RegNumber kind, and
// searches by surname. Only one row can be selected at a time. rowSql takes one direction ID;
// allSql lists everyone.
ListDef abitList()
{
    ListDef d;
    d.kind = KindAbitList;
    d.columns = cols({
        col("Регистрационный номер", "RegN", 16, 100, R, S::RegNumber),
        col("Фамилия", "Fam", 11, 100),
        col("Имя", "Name", 15, 200),
        col("Отчество", "Otch", 11, 100),
        dateCol("Дата регистрации", "dReg", 13, 100, C),
        col("№ экз.листа", "nExlist", 16, 80, R),
        col("Зачислен", "zachs", 20, 100, C),
        col("Льгота", "privnaim", 8, 100),
        dateCol("Дата рождения", "dBirth", 13, 100, C),
        col("Пол", "poll", 18, 100, L, S::Number),
        col("Гражданство", "Gr", 18, 100),
        col("Телефон", "Tel", 14, 100, L, S::Number),
        col("Уровень образования", "bznaim", 8, 100),
        col("Год окончания", "yearBZ", 16, 100, L, S::Number),
        col("Средний балл", "SrBall", 16, 100, R, S::Number),
        col("Нужд. в общежитии", "obchs", 16, 100, C),
        col("Примечание", "Prim", 8, 100),
        col("Национальность", "national", 16, 100),
        col("E-mail", "email", 16, 100),
    });
    // An applicant is listed once however many applications he made to the direction.
    d.rowSql = abitSelect() + QStringLiteral(" INNER JOIN PriorSpec AS pr ON pr.idAb=a.ID WHERE pr.idSpec=?");
    d.allSql = abitSelect();
    d.searchField = QStringLiteral("Fam");
    d.sprPct = 70;
    d.sortCol = 1;
    d.multiSelect = false;
    d.filterWidth = 3000;
    return d;
}

// ---- plain reference books ----

ListDef plain(int kind, QList<ListColumn> columns, const QString &sql, bool noSort = false)
{
    // A list read by one statement with no master filter. allSql stays empty, and ListRowSource
    // reads rowSql without parameters for kinds that have no filter.
    ListDef d;
    d.kind = kind;
    d.columns = std::move(columns);
    d.rowSql = sql;
    d.noSort = noSort;
    return d;
}

// A list under a master filter: where (with one parameter) picks the master's rows, and
// "<ВСЕ>" shows every row; both in one order.
ListDef filtered(int kind, QList<ListColumn> columns, const QString &select, const QString &where,
                 const QString &order, bool noSort = false)
{
    // For privList, rowSql becomes select + " WHERE pv.idZachGr=?" + order and allSql becomes
    // select + order. So the filtered list and the "<ВСЕ>" list come in the same order.
    ListDef d = plain(kind, std::move(columns), select + where + order, noSort);
    d.allSql = select + order;
    return d;
}

// One visible column. nameAndShort adds the abbreviation and sorts both columns by the kind it is
// given.
QList<ListColumn> nameOnly() { return cols({col("Наименование", "Naim", 1.5, 100)}); }

QList<ListColumn> nameAndShort(SortKind sort)
{
    return cols({col("Наименование", "Naim", 3, 100, L, sort), col("Сокращение", "Sokr", 5, 100, L, sort)});
}

// Rows come in the stored sort order of groups and privileges, so sorting by header is off. The
// INNER JOIN leaves out any privilege that has no enrolment group.
ListDef privList()
{
    const QString select = QStringLiteral("SELECT pv.*, pv.Naim AS prnaim, zg.Naim AS zNaim"
                                          " FROM Priv AS pv INNER JOIN ZachGr AS zg ON pv.idZachGr=zg.ID");
    const QString order = QStringLiteral(" ORDER BY zg.sort, pv.sort, pv.ID");
    ListDef d = filtered(KindPriv, cols({col("Основание зачисления", "zNaim", 3, 100), col("Наименование", "prnaim", 3, 100)}),
                         select, QStringLiteral(" WHERE pv.idZachGr=?"), order, true);
    // A privilege row is named by its own name, not by its group's.
    d.nameFields = {QStringLiteral("prnaim")};
    return d;
}

// ---- lists with master filters ----

ListDef specList()
{
    // The LEFT JOINs keep directions that have no course or no faculty. Rows are ordered by
    // faculty, then by name, both under RU_NOCASE, with the ID breaking ties.
    const QString select = QStringLiteral("SELECT f.Naim AS facnaim, sp.Naim AS Naim, sp.Code AS Code, sp.Sokr AS Sokr,"
                                          " c.CourNaim AS CourNaim, sp.ID AS ID"
                                          " FROM Spec AS sp LEFT JOIN COURCE AS c ON sp.idCource=c.ID"
                                          " LEFT JOIN Fac AS f ON sp.idFac=f.ID");
    const QString order = QStringLiteral(" ORDER BY f.Naim COLLATE RU_NOCASE, sp.Naim COLLATE RU_NOCASE, sp.ID");
    ListDef d = filtered(KindSpec,
                         cols({col("Факультет", "facnaim", 4, 100), col("Наименование", "Naim", 3, 100),
                               col("Код", "Code", 8, 20), col("Сокращение", "Sokr", 8, 100),
                               col("Курс", "CourNaim", 8, 50)}),
                         select, QStringLiteral(" WHERE sp.idFac=?"), order);
    // A direction is named by its name, code and course.
    d.nameFields = {QStringLiteral("Naim"), QStringLiteral("Code"), QStringLiteral("CourNaim")};
    return d;
}

// Built with plain rather than filtered because its two statements order differently. The filtered
// list orders by t.sort; the "<ВСЕ>" list orders by direction ID first. Both lists are held in
// that order, so noSort is set.
ListDef spprList()
{
    const QString select =
        QStringLiteral("SELECT %1 AS pnaim, t.year AS year, t.minb AS minb, prr.Naim AS prnaim, st.Naim AS kvalnaim,"
                       " p.Code AS CodDis, t.ID AS ID, %2 AS SNaim, c.CourNaim AS CourNaimm"
                       " FROM SpPr AS t INNER JOIN Predm AS p ON t.idPredm=p.ID"
                       " LEFT JOIN Spec AS sp ON t.idSpec=sp.ID LEFT JOIN COURCE AS c ON sp.idCource=c.ID"
                       " LEFT JOIN Step AS st ON st.ID=t.idStep LEFT JOIN Profile AS prr ON prr.ID=t.idProf")
            .arg(predmText("p"), specText("sp", "c"));
    ListDef d = plain(KindSpPr,
                      cols({col("Направление подготовки (специальность)", "SNaim", 5, 200),
                            col("Дисциплина", "pnaim", 5, 100), col("Профиль подготовки", "prnaim", 8, 100),
                            col("Квалификация (степень)", "kvalnaim", 10, 100), col("Год зачисления", "year", 12, 100),
                            col("Минимальный балл", "minb", 12, 100, C)}),
                      select + QStringLiteral(" WHERE t.idSpec=? ORDER BY t.sort, t.ID"), true);
    d.allSql = select + QStringLiteral(" ORDER BY sp.ID, t.sort, t.ID");
    d.nameFields = {QStringLiteral("pnaim"), QStringLiteral("SNaim"), QStringLiteral("prnaim"), QStringLiteral("kvalnaim"), QStringLiteral("year")};
    return d;
}

// Unlike the filtered statement, allSql has no ORDER BY. The INNER JOIN on Spec leaves out any
// plan row that has no direction.
ListDef colmList()
{
    const QString select =
        QStringLiteral("SELECT cm.*, %1 AS special, st.Naim AS stnaim, pf.Naim AS pfnaim, fo.Naim AS fonaim,"
                       " b.Naim AS bNaim, c.CourNaim AS cournaimm"
                       " FROM Colm AS cm INNER JOIN Spec AS sp ON cm.idSpec=sp.ID LEFT JOIN Step AS st ON cm.idStep=st.ID"
                       " LEFT JOIN FO AS fo ON cm.idFO=fo.ID LEFT JOIN Budget AS b ON cm.idBudget=b.ID"
                       " LEFT JOIN Profile AS pf ON cm.idProf=pf.ID LEFT JOIN COURCE AS c ON sp.idCource=c.ID")
            .arg(specText("sp", "c"));
    ListDef d = plain(KindColm,
                      cols({col("Квалификация (степень)", "stnaim", 9, 100), col("Форма обучения", "fonaim", 11, 40),
                            col("Направление подготовки (специальность)", "special", 6, 100),
                            col("Профиль подготовки", "pfnaim", 6, 100), col("Вид финансирования", "bNaim", 8, 100),
                            dateCol("Дата зачисления", "dateColm", 11, 20, L, S::Text),
                            col("Количество мест", "cmest", 11, 20, L, S::Number), col("Примечание", "Prim", 10, 200)}),
                      select + QStringLiteral(" WHERE cm.idFO=? ORDER BY cm.idSpec, cm.ID"));
    d.allSql = select;
    d.nameFields = {QStringLiteral("special"), QStringLiteral("pfnaim"), QStringLiteral("stnaim"), QStringLiteral("fonaim"), QStringLiteral("bNaim")};
    return d;
}

// The LEFT JOINs keep profiles that have no direction. Their direction text then trims to an empty
// string.
ListDef profileList()
{
    const QString select = QStringLiteral("SELECT pf.*, %1 AS snaim FROM Profile AS pf LEFT JOIN Spec AS sp ON sp.ID=pf.idSpec"
                                          " LEFT JOIN COURCE AS c ON c.ID=sp.idCource")
                               .arg(specText("sp", "c"));
    const QString order = QStringLiteral(" ORDER BY sp.Naim COLLATE RU_NOCASE, pf.Naim COLLATE RU_NOCASE, pf.ID");
    ListDef d = filtered(KindProfile,
                         cols({col("Направление подготовки (специальность)", "snaim", 4, 100),
                               col("Наименование", "Naim", 3, 100), col("Сокращение", "Sokr", 8, 20)}),
                         select, QStringLiteral(" WHERE pf.idSpec=?"), order);
    d.nameFields = {QStringLiteral("Naim"), QStringLiteral("snaim")};
    return d;
}

// ---- documents and declined names ----

// A document is named as the office writes it: "12 от 01.07.2024, Математика".
QStringList documentLeads() { return {QString(), QStringLiteral(" от ")}; }

// Start and end times come through timeText and sort as dates. The discipline text marks pass/fail
// disciplines.
ListDef vedomList()
{
    const QString select =
        QStringLiteral("SELECT v.*, %1 AS tb, %2 AS te, %3 AS prNaim, s.Naim AS snaim, t.Naim AS tnaim,"
                       " bz.Naim AS bznaim, oc.Naim AS ocnaim"
                       " FROM Vedom AS v INNER JOIN Predm AS p ON v.idPredm=p.ID LEFT JOIN Status AS s ON v.idStatus=s.ID"
                       " LEFT JOIN TipsEx AS t ON v.idTip=t.ID LEFT JOIN BZ AS bz ON v.idBZ=bz.ID"
                       " LEFT JOIN OC AS oc ON v.idOC=oc.ID")
            .arg(timeText("v.tBegin"), timeText("v.tEnd"), predmText("p"));
    // In SQL the numbers order as text under RU_NOCASE, but the column itself sorts as a number
    // when its header is clicked.
    const QString order = QStringLiteral(" ORDER BY v.nVedom COLLATE RU_NOCASE, v.ID");
    ListDef d = filtered(KindVedom,
                    cols({col("Номер", "nVedom", 22, 100, R, S::Number), dateCol("Дата", "dVedom", 15, 100, C),
                          col("Время начала", "tb", 15, 100, C, S::Date), col("Время окончания", "te", 15, 100, C, S::Date),
                          col("Дисциплина", "prNaim", 8, 100), col("Уровень образования", "bznaim", 6, 100),
                          col("Система оценивания", "ocnaim", 10, 50), col("Форма экзамена", "tnaim", 7, 100),
                          col("Вид испытания", "snaim", 12, 100), col("Примечание", "Prim", 9, 100)}),
                    select, QStringLiteral(" WHERE v.idPredm=?"), order);
    // A sheet is named by its number, date and discipline, with the leads from documentLeads.
    d.nameFields = {QStringLiteral("nVedom"), QStringLiteral("dVedom"), QStringLiteral("prNaim")};
    d.nameLeads = documentLeads();
    return d;
}

// The direction shows as its abbreviation with the code in brackets, for example "A (B)". A
// missing code gives "A ()".
ListDef przachList()
{
    const QString select =
        QStringLiteral("SELECT pz.*, coalesce(sp.Sokr,'') || ' (' || coalesce(sp.Code,'') || ')' AS special,"
                       " st.Naim AS stnaim, fo.Naim AS fo, pf.Naim AS pfnaim, c.CourNaim AS Cournaimm"
                       " FROM PrZach AS pz INNER JOIN Spec AS sp ON pz.idSpec=sp.ID LEFT JOIN Step AS st ON pz.idStep=st.ID"
                       " LEFT JOIN FO AS fo ON pz.idFO=fo.ID LEFT JOIN Profile AS pf ON pz.idProf=pf.ID"
                       " LEFT JOIN COURCE AS c ON sp.idCource=c.ID");
    const QString order = QStringLiteral(" ORDER BY pz.prikaz COLLATE RU_NOCASE, pz.ID");
    ListDef d = filtered(KindPrZach,
                    cols({col("Номер", "prikaz", 15, 20, R, S::Number), dateCol("Дата", "dZach", 13, 100, C),
                          col("Направление подготовки (специальность)", "special", 6, 100),
                          col("Профиль подготовки", "pfnaim", 6, 100), col("Курс", "Cournaimm", 12, 50),
                          col("Форма обучения", "fo", 8, 100), col("Квалификация (степень)", "stnaim", 8, 100),
                          col("Примечание", "Prim", 8, 200)}),
                    select, QStringLiteral(" WHERE pz.idSpec=?"), order);
    d.nameFields = {QStringLiteral("prikaz"), QStringLiteral("dZach"), QStringLiteral("special"), QStringLiteral("pfnaim"),
                    QStringLiteral("fo"), QStringLiteral("stnaim")};
    d.nameLeads = documentLeads();
    return d;
}

// Only applicants that have a PADEG row are listed, because of the INNER JOIN. The statement has
// no ORDER BY, and no name fields are set.
ListDef padegList()
{
    return plain(KindPadegList,
                 cols({col("Регистрационный номер", "RegNa", 16, 100, R), col("Фамилия", "FamAIm", 10, 255),
                       col("Имя", "ImAIm", 10, 255), col("Отчество", "OtchAIm", 10, 255),
                       col("Фамилия (родительный падеж)", "FamARod", 10, 255),
                       col("Имя (родительный падеж)", "ImARod", 10, 255),
                       col("Отчество (родительный падеж)", "OtchARod", 10, 255),
                       col("Фамилия (дательный падеж)", "FamADat", 10, 255),
                       col("Имя (дательный падеж)", "ImADat", 10, 255),
                       col("Отчество (дательный падеж)", "OtchADat", 10, 255)}),
                 QStringLiteral("SELECT pd.ID AS ID, a.RegN AS RegNa, a.Fam AS FamAIm, a.Name AS ImAIm, a.Otch AS OtchAIm,"
                                " pd.idab AS idab, pd.FamARod AS FamARod, pd.ImARod AS ImARod, pd.OtchARod AS OtchARod,"
                                " pd.FamADat AS FamADat, pd.ImADat AS ImADat, pd.OtchADat AS OtchADat"
                                " FROM Abit AS a INNER JOIN PADEG AS pd ON a.ID=pd.idab"));
}

// A teacher is named by surname, name and patronymic, with a single space between them.
ListDef prepodList()
{
    ListDef d = plain(KindPrepod, cols({col("Фамилия", "Fam", 5, 100), col("Имя", "Name", 5, 100), col("Отчество", "Otch", 5, 100)}),
                      QStringLiteral("SELECT * FROM Prepod"));
    d.nameFields = {QStringLiteral("Fam"), QStringLiteral("Name"), QStringLiteral("Otch")};
    d.nameLeads = {QString(), QStringLiteral(" "), QStringLiteral(" ")};
    return d;
}

// Each definition is stored under its own kind, and a later add with the same kind replaces an
// earlier one. The order of the adds affects no lookup.
std::map<int, ListDef> buildDefs()
{
    std::map<int, ListDef> m;
    auto add = [&m](ListDef d) { m[d.kind] = std::move(d); };
    add(abitList());
    add(plain(KindFac,
              cols({col("Наименование", "Naim", 3, 100), col("Код", "Code", 10, 100), col("Сокращение", "Sokr", 10, 100)}),
              QStringLiteral("SELECT * FROM Fac")));
    add(specList());
    add(plain(KindPredm,
              cols({col("Наименование", "Naim", 4, 100), col("Код", "Code", 10, 20),
                    col("Минимальный балл", "min", 8, 50, L, S::Number), col("Зачетная система", "zachett", 8, 50)}),
              QStringLiteral("SELECT *, %1 AS zachett FROM Predm").arg(flagText(QStringLiteral("zachet"), "Да", "Нет"))));
    add(prepodList());
    add(plain(KindStatus,
              cols({col("Наименование", "Naim", 5, 50), col("Используется при зачислении", "ispzachh", 5, 15),
                    col("Примечание", "Prim", 5, 100)}),
              QStringLiteral("SELECT *, %1 AS ispzachh FROM Status AS St ORDER BY St.Naim COLLATE RU_NOCASE")
                  .arg(flagText(QStringLiteral("ispzach"), "Да", "Нет"))));
    add(plain(KindDoc, cols({col("Наименование", "Naim", 4, 100), col("Примечание", "Prim", 5, 100)}),
              QStringLiteral("SELECT * FROM Doc")));
    add(plain(KindTipsEx, nameAndShort(S::Text), QStringLiteral("SELECT * FROM TipsEx")));
    add(plain(KindBZ, nameAndShort(S::Text), QStringLiteral("SELECT * FROM BZ")));
    add(plain(KindFO, nameOnly(), QStringLiteral("SELECT * FROM FO")));
    // Budget and ZachGr keep their stored sort, so header sorting is off (noSort) for both.
    add(plain(KindBudget, nameAndShort(S::Text), QStringLiteral("SELECT * FROM Budget ORDER BY sort, ID"), true));
    add(privList());
    add(plain(KindInYaz, nameOnly(), QStringLiteral("SELECT * FROM InYaz")));
    add(plain(KindZachGr,
              cols({col("Наименование", "Naim", 4, 100), col("Сокращение", "Sokr", 6, 100),
                    col("Без вступительных испытаний", "woE", 4, 100), col("Примечание", "Prim", 4, 100)}),
              QStringLiteral("SELECT *, %1 AS woE FROM ZachGr ORDER BY sort, ID")
                  .arg(flagText(QStringLiteral("withoutExam"), "Да", "Нет")), true));
    add(spprList());
    add(vedomList());
    add(plain(KindStep, nameOnly(), QStringLiteral("SELECT * FROM Step")));
    add(przachList());
    add(colmList());
    add(profileList());
    add(plain(KindOC, cols({col("Наименование", "Naim", 1.5, 50), col("Зачетная система", "isZz", 6, 50, C)}),
              QStringLiteral("SELECT *, %1 AS isZz FROM OC").arg(flagText(QStringLiteral("isZ"), "Да", "Нет"))));
    add(padegList());
    add(plain(KindCource,
              cols({col("Наименование", "CourNaim", 5, 100), col("Сокращение", "CourSokr", 8, 50)}),
              QStringLiteral("SELECT * FROM COURCE")));
    return m;
}

// Built once, on the first lookup.
const std::map<int, ListDef> &defs()
{
    static const std::map<int, ListDef> m = buildDefs();
    return m;
}

// ---- the detail tabs ----

ListDef detail(int kind, QList<ListColumn> columns, const QString &sql)
{
    // Every detail tab sorts by its first column. Only the applications tab (KindPriorSpec) is
    // held in its stored pr.Sort order, with header sorting off.
    ListDef d;
    d.kind = kind;
    d.columns = std::move(columns);
    d.rowSql = sql;
    d.noSort = kind == KindPriorSpec;
    d.sortCol = 1;
    return d;
}

std::map<int, ListDef> buildDetails()
{
    std::map<int, ListDef> m;
    // Each tab reads the rows of one applicant only, through its single idAb=? parameter
    // (DetailRowSource).
    m[KindSdDoc] = detail(
        KindSdDoc,
        cols({col("Наименование", "Naim", 10, 200), col("Серия", "sDoc", 12, 100, R, S::Number),
              col("Номер", "nDoc", 10, 100, R, S::Number), dateCol("Дата выдачи", "dDoc", 12, 100, C),
              col("Кем выдан", "kemvid", 6, 200), col("Код подразделения", "kodpodr", 10, 100, L, S::Number),
              col("Государство", "gosvo", 10, 100, L, S::Number), col("Специальность/Профессия", "specD", 10, 200),
              col("Количество пятерок", "kolvo5", 10, 20), col("Количество четверок", "kolvo4", 10, 20),
              col("Количество троек", "kolvo3", 10, 20),
              dateCol("Дата призыва на военную службу", "dataprizuv", 10, 100, R, S::Text),
              dateCol("Дата увольнения в запас", "datayvoln", 10, 100, R, S::Text), col("Количество", "cDoc", 16, 20, R),
              col("Копия", "copii", 16, 0, C), col("Выдан", "vidano", 16, 0, C), col("Право на льготу", "lgotaa", 16, 0, C),
              col("Примечание", "Prim", 4, 200)}),
        QStringLiteral("SELECT d.Naim AS Naim, s.*, %1 AS copii, %2 AS vidano, %3 AS lgotaa"
                       " FROM SdDoc AS s INNER JOIN Doc AS d ON d.ID=s.idDoc WHERE s.idAb=?"
                       " ORDER BY d.Naim COLLATE RU_NOCASE, s.ID")
            .arg(flagText(QStringLiteral("s.Copy"), "Да", "Нет"), flagText(QStringLiteral("s.Vidan"), "Да", "Нет"),
                 flagText(QStringLiteral("s.lgota"), "Да", "Нет")));
    // The applications are ordered by pr.Sort and named by direction, profile, qualification, form
    // and financing.
    m[KindPriorSpec] = detail(
        KindPriorSpec,
        cols({col("Направление подготовки (специальность)", "specNaim", 5, 100), col("Профиль подготовки", "pfnaim", 5, 100),
              col("Квалификация (степень)", "stnaim", 6, 100), col("Вид финансирования", "bnaim", 6, 100),
              col("Форма обучения", "fonaim", 6, 100)}),
        QStringLiteral("SELECT %1 AS specNaim, b.Naim AS bnaim, fo.Naim AS fonaim, st.Naim AS stnaim, pf.Naim AS pfnaim,"
                       " pr.*, c.CourNaim AS cournaimm"
                       " FROM PriorSpec AS pr INNER JOIN Spec AS sp ON pr.idSpec=sp.ID LEFT JOIN Budget AS b ON pr.idBudget=b.ID"
                       " LEFT JOIN FO AS fo ON pr.idFO=fo.ID LEFT JOIN Step AS st ON pr.idStep=st.ID"
                       " LEFT JOIN Profile AS pf ON pr.idProf=pf.ID LEFT JOIN COURCE AS c ON sp.idCource=c.ID"
                       " WHERE pr.idAb=? ORDER BY pr.Sort, pr.ID")
            .arg(specText("sp", "c")));
    m[KindPriorSpec].nameFields = {QStringLiteral("specNaim"), QStringLiteral("pfnaim"), QStringLiteral("stnaim"), QStringLiteral("fonaim"), QStringLiteral("bnaim")};
    // The sheet column joins the sheet's number, discipline, status and form with separators. The
    // admission score goes through passFailScore, so a pass/fail discipline shows a word instead
    // of a number. The INNER JOINs leave out any exam that has no sheet or no discipline.
    m[KindExam] = detail(
        KindExam,
        cols({col("Экзаменационная ведомость", "vednaim", 5, 100), col("№ билета (варианта)", "Bilet", 10, 20, R, S::Number),
              col("Оценка", "ocenPr", 20, 20, R, S::Number), col("Балл апелляции", "OcenkaAp", 12, 20, R, S::Number),
              col("№ протокола апелляции", "ProtocolAp", 8, 20, R, S::Number),
              col("Балл для зачисления", "zpointx", 10, 20, R, S::Number), col("Примечание", "Prim", 8, 50)}),
        QStringLiteral("SELECT e.*, coalesce(v.nVedom,'') || ' ' || %1 || ' - ' || coalesce(s.Naim,'') || ' - '"
                       " || coalesce(t.Naim,'') AS vednaim, e.Ocenka AS ocenPr, %2 AS zpointx"
                       " FROM Exam AS e INNER JOIN Vedom AS v ON e.idVedom=v.ID INNER JOIN Predm AS p ON v.idPredm=p.ID"
                       " LEFT JOIN Status AS s ON v.idStatus=s.ID LEFT JOIN TipsEx AS t ON v.idTip=t.ID"
                       " LEFT JOIN OC AS oc ON oc.ID=v.idOC WHERE e.idAb=? ORDER BY p.Naim COLLATE RU_NOCASE, e.ID")
            .arg(predmText("p"), passFailScore("p", "e.zpoint")));
    m[KindYazAb] = detail(KindYazAb, cols({col("Иностранный язык", "Naim", 2, 100)}),
                          QStringLiteral("SELECT ya.*, iy.Naim AS Naim FROM YazAb AS ya INNER JOIN InYaz AS iy"
                                         " ON ya.idInYaz=iy.ID WHERE ya.idAb=? ORDER BY iy.Naim COLLATE RU_NOCASE, ya.ID"));
    // The INNER JOINs leave out certificates that have no type, no discipline or no applicant row.
    // The admission score goes through passFailScore, as it does on the exams tab.
    m[KindSvid] = detail(
        KindSvid,
        cols({col("Вид свидетельства (диплома)", "Naim", 6, 100), col("Дисциплина", "prnaim", 11, 100),
              col("Уровень олимпиады", "UrOlimp", 16, 20, R, S::Number),
              col("Степень диплома олимпиады", "StepDipl", 16, 20, R, S::Number), col("Балл", "point", 25, 20, R, S::Number),
              col("Балл для зачисления", "zzpoint", 12, 20, R, S::Number), col("Серия", "seria", 16, 20, R, S::Number),
              col("Номер", "num", 12, 20, R, S::Number), dateCol("Дата выдачи", "date", 12, 0, C),
              col("Копия", "copii", 16, 0, C), col("Выдано", "vidano", 16, 0, C), col("Примечание", "prim", 8, 100)}),
        QStringLiteral("SELECT %1 AS zzpoint, %2 AS prnaim, t.Naim AS Naim, sv.*, %3 AS copii, %4 AS vidano"
                       " FROM Svid AS sv INNER JOIN TipsEx AS t ON sv.idTip=t.ID INNER JOIN Predm AS p ON sv.idPredm=p.ID"
                       " INNER JOIN Abit AS a ON sv.idAb=a.ID WHERE sv.idAb=? ORDER BY p.Naim COLLATE RU_NOCASE, sv.ID")
            .arg(passFailScore("p", "sv.zpoint"), predmText("p"), flagText(QStringLiteral("sv.copy"), "Да", ""),
                 flagText(QStringLiteral("sv.vidan"), "Да", "")));
    m[KindSvid].nameFields = {QStringLiteral("Naim"), QStringLiteral("prnaim")};
    // A document is told by its series and number; every detail row names its applicant.
    m[KindSdDoc].nameFields = {QStringLiteral("Naim"), QStringLiteral("sDoc"), QStringLiteral("nDoc")};
    m[KindSdDoc].nameLeads = {QString(), QStringLiteral(" "), QStringLiteral(" № ")};
    // The loop runs over every entry of m, so any tab built above gets ownerNamed as well.
    for (auto &[kind, def] : m)
        def.ownerNamed = true;
    return m;
}

// One default ListDef is returned for every unknown kind. ListRowSource and DetailRowSource check
// isValid before they use a definition.
const ListDef &invalidDef()
{
    static const ListDef none;
    return none;
}

} // namespace

// A kind not in the map gets the shared default definition instead of an exception or a null.
const ListDef &ListDefOf(int kind)
{
    const auto &m = defs();
    const auto it = m.find(kind);
    return it == m.end() ? invalidDef() : it->second;
}

// Kinds come out in ascending order, because std::map keeps its keys sorted.
QList<int> ListWindowKinds()
{
    QList<int> out;
    for (const auto &[kind, def] : defs())
        out << kind;
    return out;
}

// Kept in its own map, apart from the list windows, and built on the first call.
const ListDef &DetailDefOf(int detailKind)
{
    static const std::map<int, ListDef> m = buildDetails();
    const auto it = m.find(detailKind);
    return it == m.end() ? invalidDef() : it->second;
}

// Decides in this order. A query-result window's own statement wins. An unknown kind reads
// nothing. A kind with no filter reads rowSql without parameters. No filter choice (index below 0)
// reads nothing. The applicants window goes to ApplicantRowSource. Index 0 ("<ВСЕ>") reads allSql.
// Any other index binds the chosen ID into rowSql; for example, KindSpec with id 7 binds 7 to
// sp.idFac.
RowSource ListRowSource(int kind, const BoundSql &sql2, const FilterChoice &filter, const FilterChoice &sex)
{
    if (!sql2.isEmpty())
        return {sql2.sql, sql2.params};
    const ListDef &d = ListDefOf(kind);
    if (!d.isValid())
        return {};
    if (SprFilterKind(kind) <= 0)
        return {d.rowSql, {}};
    if (filter.index < 0)
        return {};

    if (kind == KindAbitList)
        return ApplicantRowSource(filter, sex);
    if (filter.index == 0)
        return {d.allSql, {}};
    return {d.rowSql, {filter.id}};
}

// Conditions and parameters are collected in the same order, so each ? meets its own value. For
// example, direction 7, a sex choice with a non-zero id and no onlyId give " WHERE a.ID IN (…) AND
// (a.pol<>0)=?" with the parameters 7 and 1.
RowSource ApplicantRowSource(const FilterChoice &filter, const FilterChoice &sex, qint64 onlyId)
{
    if (filter.index < 0)
        return {};
    // The sex filter narrows either statement; "<ВСЕ>" or no choice adds nothing. An
    // applicant listed once however many applications he made for the direction.
    QStringList where;
    QVariantList params;
    if (filter.index > 0) {
        where << QStringLiteral("a.ID IN (SELECT idAb FROM PriorSpec WHERE idSpec=?)");
        params << filter.id;
    }
    // Index 0 adds nothing. A non-zero id binds 1, which picks applicants whose pol is set and
    // non-zero. Id 0 binds 0, which picks pol 0. A NULL pol compares as NULL, so it matches
    // neither choice.
    if (sex.index >= 1) {
        where << SexCondition;
        params << (sex.id != 0 ? 1 : 0);
    }
    // onlyId narrows the statement to one applicant while keeping the filters. An empty result
    // then means the filters leave him out.
    if (onlyId > 0) {
        where << QStringLiteral("a.ID=?");
        params << onlyId;
    }
    const QString conditions = where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    // orderKind RegNumber matches the sort kind of the registration-number column.
    RowSource source{abitSelect() + conditions, params, AbitOrder};
    source.orderKind = SortKind::RegNumber;
    // The order the index on these expressions gives; a number's texts of equal value, and
    // the other texts, put in order as the collation puts them.
    const QString keys = RegNumberOrderKeys(QStringLiteral("a.RegN")).join(QStringLiteral(", "));
    // The SQL order ends with the collated text and then the ID, so rows with equal keys still
    // come in one fixed order.
    source.sqlOrder = keys + QStringLiteral(", coalesce(a.RegN, '') COLLATE RU_NOCASE, a.ID");
    // A source for one applicant needs no count, ID order or position, so it returns before those
    // are built.
    if (onlyId > 0)
        return source;
    // The count needs none of the select's joins, because every condition touches only Abit's own
    // fields.
    source.countSql = QStringLiteral("SELECT count(*) FROM Abit AS a") + conditions;
    // The index's own order, with no sorting of its texts by the collation.
    source.idOrderSql = QStringLiteral("SELECT a.ID AS ID, a.RegN AS RegN FROM Abit AS a") + conditions
                        + QStringLiteral(" ORDER BY ") + keys + QStringLiteral(", a.RegN, a.ID");
    // own builds the same keys on the unaliased RegN for the inner select of one applicant. Three
    // of them are read, one each for k1, k2 and k3, and these are compared as a row value with the
    // keys of each listed applicant.
    const QStringList own = RegNumberOrderKeys(QStringLiteral("RegN"));
    // For the bound ID it returns two numbers. The first is how many filtered applicants come
    // before it in the list's order: keys, then collated RegN, then ID. The second is 1 or 0, for
    // whether the applicant passes the filters itself. For example, three rows ahead of a listed
    // applicant give 3 and 1. An unknown ID leaves me empty, and coalesce makes both numbers 0.
    source.positionSql =
        QStringLiteral("SELECT coalesce(sum((%2) < (me.k1, me.k2, me.k3) OR ((%2) = (me.k1, me.k2, me.k3)"
                       " AND (coalesce(a.RegN, '') < me.r COLLATE RU_NOCASE"
                       " OR (coalesce(a.RegN, '') = me.r COLLATE RU_NOCASE AND a.ID < me.i)))), 0),"
                       " coalesce(sum(a.ID = me.i), 0)"
                       " FROM (SELECT %1 AS k1, %3 AS k2, %4 AS k3, coalesce(RegN, '') AS r, ID AS i FROM Abit WHERE ID=?) AS me"
                       " CROSS JOIN Abit AS a")
            .arg(own.at(0), keys, own.at(1), own.at(2))
        + conditions;
    return source;
}

// Returns the applicant select with no conditions, for callers that add their own.
QString ApplicantListSelect() { return abitSelect(); }

// An unknown detail kind reads nothing. Otherwise the applicant's ID fills the statement's single
// parameter.
RowSource DetailRowSource(int detailKind, qint64 applicantId)
{
    const ListDef &d = DetailDefOf(detailKind);
    if (!d.isValid())
        return {};
    return {d.rowSql, {applicantId}};
}
