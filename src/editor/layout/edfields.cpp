/*
 * Holds the record editor's field definitions for each kind as data built from small constructor
 * helpers, and resolves each kind's table and columns against the table definitions. EdKindOf
 * first maps a list kind to the kind the editor works as. EdFieldDefs then gives that kind's
 * fields in display order. EdTable, EdColumnName, EdColumnType, EdColumnSize and EdTextLimit look
 * those fields' columns up in the final layout of the kind's table. The column lookups share a
 * per-thread cache of the last table's layout, so they are cheapest when calls for one kind follow
 * each other.
 */
#include "editor/layout/edfields.h"

#include "db/tabledefs.h"
#include "base/sprkinds.h"

namespace {

// Packs a caption and a column with the control kind. For a text the fourth value is its most
// characters (0 for no limit) and the last is its width in units. The helpers below fill the same
// slots with a list's kind, a memo's rows, and 1 for checks, dates and headings.
FieldDef text(const char *cap, const char *col, int len, int check, int width)
{
    return {QString::fromUtf8(cap), QString::fromUtf8(col), FkText, len, check, width};
}
// Lists default to two width units. The number after the column is the list kind the control is
// filled from, not a length.
FieldDef list(const char *cap, const char *col, int kind, int check, int width = 2)
{
    return {QString::fromUtf8(cap), QString::fromUtf8(col), FkList, kind, check, width};
}
FieldDef check(const char *cap, const char *col)
{
    return {QString::fromUtf8(cap), QString::fromUtf8(col), FkCheck, 0, CheckOptional, 1};
}
FieldDef date(const char *cap, const char *col, int check = CheckOptional, int width = 1)
{
    return {QString::fromUtf8(cap), QString::fromUtf8(col), FkDate, 0, check, width};
}
// Unlike text, the last slot here is the number of rows. The layout uses it both for the control's
// height and for the rows it skips below the memo.
FieldDef memo(const char *cap, const char *col, int len, int rows = 2, int check = CheckOptional)
{
    return {QString::fromUtf8(cap), QString::fromUtf8(col), FkMemo, len, check, rows};
}
// A heading stores nothing, so its column is empty. An empty caption gives a blank row.
FieldDef heading(const char *cap)
{
    return {QString::fromUtf8(cap), QString(), FkHeading, 0, CheckOptional, 1};
}

// Only the caption can vary: the column is always Naim, 100 characters, unique and two units wide.
// KindFO and KindStep take the default caption.
FieldDefs named(const char *len100 = "Наименование")
{
    return {text(len100, "Naim", 100, CheckUnique, 2)};
}

FieldDefs nameAndShort()
{
    return {text("Наименование", "Naim", 100, CheckUnique, 2), text("Сокращение", "Sokr", 20, CheckUnique, 1)};
}

// The applicant's fields in display order. The layout refers to some of them by position: 34 to 40
// sit beside a wide label, and 35 and 38 may wrap. Inserting or removing a field here moves those
// positions.
FieldDefs abitDefs()
{
    // The two empty headings after the statute declaration (indexes 36 and 37) keep two blank rows
    // under it, where its label reaches once the layout makes it 800 twips tall. The year of
    // graduation is written out in full because no helper makes a counter.
    return {
        text("Регистрационный номер", "RegN", 20, CheckUnique, 1),
        text("№ экз.листа", "nExlist", 20, CheckOptional, 1),
        date("Дата регистрации", "dReg", CheckRequired),
        heading("Данные об абитуриенте"),
        text("Фамилия", "Fam", 100, CheckRequired, 2),
        text("Имя", "Name", 100, CheckOptional, 2),
        text("Отчество", "Otch", 100, CheckOptional, 2),
        date("Дата рождения", "dBirth"),
        text("Место рождения", "mBirth", 100, CheckOptional, 2),
        list("Пол", "pol", 50, CheckOptional),
        text("Гражданство", "Gr", 50, CheckOptional, 2),
        text("Национальность", "national", 100, CheckOptional, 1),
        memo("Адрес регистрации", "AdrReg", 200),
        memo("Адрес проживания", "Adr", 200),
        text("Телефон", "Tel", 50, CheckOptional, 2), // its column's 50: a phone written with its blanks and dashes is longer than 15
        text("E-mail", "email", 100, CheckOptional, 1),
        heading("Полученное образование"),
        list("Уровень образования", "idBZ", 8, CheckOptional),
        {QStringLiteral("Год окончания"), QStringLiteral("yearBZ"), FkCounter, 4, CheckOptional, 1},
        text("Средний балл", "SrBall", 5, CheckOptional, 1),
        list("Льгота", "idPriv", 11, CheckRequired),
        check("Целевой прием", "cel"),
        heading("Информация о работе"),
        text("Место работы", "mWork", 100, CheckOptional, 2),
        text("Должность", "Post", 100, CheckOptional, 2),
        text("Труд.стаж лет", "wLet", 3, CheckOptional, 1),
        text("Труд.стаж мес.", "wMes", 2, CheckOptional, 1),
        heading("Информация о родителях"),
        text("ФИО мамы", "MomFIO", 100, CheckOptional, 2),
        text("Где и кем работает мама", "MomW", 100, CheckOptional, 2),
        text("Контактный телефон мамы", "MomTel", 100, CheckOptional, 2),
        text("ФИО папы", "DadFIO", 100, CheckOptional, 2),
        text("Где и кем работает папа", "DadW", 100, CheckOptional, 2),
        text("Контактный телефон папы", "DadTel", 100, CheckOptional, 2),
        check("Нуждается в общежитии", "Obch"),
        check("С Уставом, лицензией на право осуществления образовательной деятельности, свидетельством о "
              "гос.аккредитации, Правилами приема и условиями обучения, правилами подачи апелляции ознакомлен(а)",
              "oznlic"),
        heading(""),
        heading(""),
        check("С датой предоставления оригинала документа гос.образца об образовании ознакомлен(а)", "oznorig"),
        check("ВПО получает впервые", "perv"),
        check("Согласие на обработку персональных данных", "obr"),
        memo("Примечание", "Prim", 200),
        check("Зачислен", "Zach"),
    };
}

FieldDefs sdDocDefs()
{
    return {
        list("Абитуриент", "idAb", 21, CheckRequired),
        list("Наименование", "idDoc", 6, CheckRequired),
        text("Серия", "sDoc", 20, CheckOptional, 1),
        text("Номер", "nDoc", 20, CheckOptional, 1),
        date("Дата выдачи", "dDoc"),
        memo("Кем выдан", "kemvid", 200),
        text("Код подразделения", "kodpodr", 20, CheckOptional, 1),
        text("Государство", "gosvo", 40, CheckOptional, 1),
        memo("Специальность/Профессия", "specD", 255),
        heading("Количество оценок в аттестате/дипломе"),
        text("Пятерок", "kolvo5", 20, CheckOptional, 1),
        text("Четверок", "kolvo4", 20, CheckOptional, 1),
        text("Троек", "kolvo3", 20, CheckOptional, 1),
        heading(""),
        check("Не служил", "arm"),
        date("Дата призыва на военную службу", "dataprizuv"),
        date("Дата увольнения в запас", "datayvoln"),
        text("Количество", "cDoc", 20, CheckRequired, 1),
        check("Копия", "Copy"),
        check("Выдан", "Vidan"),
        check("Предоставляет право на льготы", "lgota"),
        memo("Примечание", "Prim", 200),
    };
}

// Chooses the score field by whether it belongs to an exam sheet row and whether the test is
// pass/fail. On a sheet the score may stay empty, as a text of up to 20 characters. Elsewhere it
// is required, and a text takes at most 6. With zachetFlag non-zero, both cases use the list of
// kind 51 instead.
FieldDef scoreField(int kind, int zachetFlag)
{
    if (kind == KindExam && zachetFlag != 0)
        return list("Балл для зачисления", "zpoint", 51, CheckOptional, 1);
    if (kind == KindExam)
        return text("Балл для зачисления", "zpoint", 20, CheckOptional, 1);
    if (zachetFlag != 0)
        return list("Балл для зачисления", "zpoint", 51, CheckRequired, 1);
    return text("Балл для зачисления", "zpoint", 6, CheckRequired, 1);
}

// The institution's settings get the wider settings layout in EdComputeLayout. Server, login and
// password have no column, so they are not part of the stored row. The timeout's own limit of 0
// leaves EdTextLimit to take the column's size.
FieldDefs settingDefs()
{
    return {
        memo("Полное наименование", "Name", 300, 2, CheckRequired),
        text("Сокращенное название", "Sokr", 100, CheckOptional, 2),
        text("Адрес", "Adr", 200, CheckOptional, 2),
        heading("ФИО ректора (в именительном падеже):"),
        text("Фамилия", "FamIm", 255, CheckOptional, 2),
        text("Имя", "ImIm", 255, CheckOptional, 2),
        text("Отчество", "OthIm", 255, CheckOptional, 2),
        heading("ФИО ректора (в дательном падеже):"),
        text("Фамилия", "FamDat", 255, CheckOptional, 2),
        text("Имя", "ImDat", 255, CheckOptional, 2),
        text("Отчество", "OthDat", 255, CheckOptional, 2),
        heading("Ответственный секретарь приемной комиссии (в именительном падеже):"),
        text("Фамилия", "FamOtvet", 255, CheckOptional, 2),
        text("Имя", "ImOtvet", 255, CheckOptional, 2),
        text("Отчество", "OthOtvet", 255, CheckOptional, 2),
        heading("Свидетельство об аккредитации:"),
        text("Серия", "sLic", 50, CheckOptional, 2),
        text("Номер", "nLic", 10, CheckOptional, 2),
        text("Регистрационный номер", "RegN", 20, CheckOptional, 2),
        date("Дата выдачи", "dLic", CheckOptional, 2),
        date("Срок действия до", "dEndLic", CheckOptional, 2),
        text("Лицензия", "licc", 50, CheckOptional, 2),
        text("ИНН", "INN", 20, CheckOptional, 2),
        text("Телефон", "Tel", 20, CheckOptional, 2),
        text("Официальный сайт", "site", 50, CheckOptional, 2),
        heading("Автоматическое обновление:"),
        text("Сервер", "", 0, CheckOptional, 2),
        text("Таймаут", "TaimOut", 0, CheckOptional, 2),
        heading("Авторизация для сервиса автообновления (Логин, Пароль заполняются обязательно):"),
        text("Логин", "", 255, CheckOptional, 2),
        text("Пароль", "", 255, CheckOptional, 2),
    };
}

} // namespace

// Only three kinds are redirected; every other kind is edited as itself.
int EdKindOf(int tipSpr)
{
    switch (tipSpr) {
    case KindVedom:
        return KindExam;
    case KindPrZach:
        return KindSpZach;
    case KindPadegList:
        return KindPadeg;
    default:
        return tipSpr;
    }
}

// Builds a fresh vector on each call. zachetFlag only matters for KindExam and KindSvid, through
// scoreField. A kind without a case here yields an empty list.
FieldDefs EdFieldDefs(int kind, int zachetFlag)
{
    switch (kind) {
    case KindFac:
        return {text("Наименование", "Naim", 100, CheckUnique, 2), text("Код", "Code", 10, CheckOptional, 1),
                text("Сокращение", "Sokr", 20, CheckUnique, 1)};
    case KindSpec:
        return {list("Факультет", "idFac", 1, CheckRequired), text("Наименование", "Naim", 100, CheckRequired, 2),
                text("Код", "Code", 10, CheckRequired, 1), text("Сокращение", "Sokr", 20, CheckRequired, 1),
                list("Курс", "idCource", 36, CheckRequired)};
    case KindPredm:
        return {text("Наименование", "Naim", 100, CheckRequired, 2), text("Код", "Code", 8, CheckOptional, 1),
                text("Минимальный балл", "min", 20, CheckOptional, 1), check("Зачетная система", "zachet")};
    case KindPrepod:
        return {text("Фамилия", "Fam", 100, CheckRequired, 2), text("Имя", "Name", 100, CheckOptional, 2),
                text("Отчество", "Otch", 100, CheckOptional, 2)};
    case KindStatus:
        return {text("Наименование", "Naim", 100, CheckUnique, 2), check("Используется при зачислении", "ispzach"),
                memo("Примечание", "Prim", 200)};
    case KindDoc:
        return {text("Наименование", "Naim", 100, CheckUnique, 2), memo("Примечание", "Prim", 200)};
    case KindTipsEx:
    case KindBZ:
    case KindBudget:
        return nameAndShort();
    case KindFO:
    case KindStep:
        return named();
    case KindPriv:
        return {list("Основание зачисления", "idZachGr", 14, CheckRequired),
                text("Наименование", "Naim", 100, CheckUnique, 2)};
    case KindInYaz:
        return {text("Наименование", "Naim", 50, CheckUnique, 2)};
    case KindSetting:
        return settingDefs();
    case KindZachGr:
        return {text("Наименование", "Naim", 100, CheckUnique, 2), text("Сокращение", "Sokr", 20, CheckOptional, 1),
                check("Без вступительных испытаний", "withoutExam"), memo("Примечание", "Prim", 200)};
    case KindSdDoc:
        return sdDocDefs();
    case KindSpPr:
        return {list("Направление подготовки (специальность)", "idSpec", 2, CheckRequired),
                list("Дисциплина", "idPredm", 3, CheckRequired),
                list("Профиль подготовки", "idprof", 29, CheckOptional),
                list("Квалификация (степень)", "idstep", 22, CheckRequired),
                text("Год зачисления", "year", 4, CheckOptional, 1),
                text("Минимальный балл", "minb", 3, CheckOptional, 1)};
    case KindPriorSpec:
        return {list("Абитуриент", "idAb", 21, CheckRequired),
                list("Направление подготовки (специальность)", "idSpec", 2, CheckUnique),
                list("Профиль подготовки", "idProf", 29, CheckOptional),
                list("Квалификация (степень)", "idStep", 22, CheckRequired),
                list("Вид финансирования", "idBudget", 10, CheckRequired),
                list("Форма обучения", "idFO", 9, CheckRequired)};
    case KindExam:
        return {list("Экзаменационная ведомость", "idVedom", 37, CheckRequired),
                list("Абитуриент", "idAb", 21, CheckUnique),
                text("№ билета (варианта)", "Bilet", 20, CheckOptional, 1),
                text("Оценка", "Ocenka", 20, CheckOptional, 1),
                text("Балл апелляции", "OcenkaAp", 20, CheckOptional, 1),
                text("№ протокола апелляции", "ProtocolAp", 20, CheckOptional, 1),
                scoreField(KindExam, zachetFlag),
                memo("Примечание", "Prim", 200)};
    case KindAbit:
        return abitDefs();
    case KindSvid:
        return {list("Абитуриент", "idAb", 21, CheckRequired),
                list("Вид свидетельства (диплома)", "idTip", 7, CheckRequired),
                list("Дисциплина", "idPredm", 3, CheckRequired),
                text("Уровень олимпиады", "UrOlimp", 1, CheckOptional, 1),
                text("Степень диплома олимпиады", "StepDipl", 1, CheckOptional, 1),
                text("Балл", "point", 6, CheckRequired, 1),
                scoreField(KindSvid, zachetFlag),
                text("Серия", "seria", 20, CheckOptional, 1),
                text("Номер", "num", 20, CheckOptional, 1),
                date("Дата выдачи", "date"),
                check("Копия", "copy"),
                check("Выдано", "vidan"),
                memo("Примечание", "prim", 200)};
    case KindYazAb:
        return {list("Абитуриент", "idAb", 21, CheckRequired), list("Иностранный язык", "idInYaz", 12, CheckUnique)};
    // abitZach is not a column of SpZach. EdLoadRecord reads Abzach under that name, and
    // columnSpec maps it back, so the field reaches the Abzach column both ways.
    case KindSpZach:
        return {list("Абитуриент", "idAb", 33, CheckRequired), list("Вид финансирования", "idBudget", 34, CheckRequired),
                check("Зачислен", "abitZach")};
    case KindColm:
        return {list("Квалификация (степень)", "idStep", 22, CheckRequired),
                list("Форма обучения", "idFO", 9, CheckRequired),
                list("Направление подготовки (специальность)", "idSpec", 2, CheckRequired),
                list("Профиль подготовки", "idProf", 29, CheckOptional),
                list("Вид финансирования", "idBudget", 10, CheckRequired),
                date("Дата зачисления", "datecolm", CheckOptional), // undated: every year
                text("Количество мест", "cmest", 20, CheckRequired, 1),
                memo("Примечание", "Prim", 200)};
    case KindProfile:
        return {list("Направление подготовки (специальность)", "idSpec", 2, CheckRequired),
                text("Наименование", "Naim", 100, CheckRequired, 2), text("Сокращение", "Sokr", 50, CheckOptional, 1)};
    case KindOC:
        return {text("Наименование", "Naim", 100, CheckUnique, 2), check("Зачетная система", "isZ")};
    case KindPadeg:
        return {list("ФИО абитуриента", "FamAIm", 21, CheckUnique),
                heading("В родительном падеже"),
                text("Фамилия", "FamARod", 255, CheckOptional, 2),
                text("Имя", "ImARod", 255, CheckOptional, 2),
                text("Отчество", "OtchARod", 255, CheckOptional, 2),
                heading("В дательном падеже"),
                text("Фамилия", "FamADat", 255, CheckOptional, 2),
                text("Имя", "ImADat", 255, CheckOptional, 2),
                text("Отчество", "OtchADat", 255, CheckOptional, 2)};
    case KindDlgSpec:
        return {list("Направление подготовки", "idSpec", 2, CheckRequired)};
    case KindCource:
        return {text("Наименование", "CourNaim", 100, CheckUnique, 2), text("Сокращение", "CourSokr", 50, CheckUnique, 1)};
    default:
        return {};
    }
}

int FieldIdx(const FieldDefs &defs, const QString &caption)
{
    // Compared in place: the editor looks fields up by caption on every change of a list.
    for (size_t i = 0; i < defs.size(); ++i)
        if (defs[i].caption.compare(caption, Qt::CaseInsensitive) == 0)
            return int(i);
    return 0;
}

// Resolves SprTable's name to the spelling of the table definitions, ignoring case and trying
// BaseTables before LaterTables; the first match wins. Example: a name "spzach" found as "SpZach"
// returns "SpZach". A name in neither list comes back as SprTable gave it.
QString EdTable(int kind)
{
    const QString t = SprTable(kind);
    // An empty name means the kind has no table; it is passed on unchanged for callers to test.
    if (t.isEmpty())
        return t;
    for (const auto &spec : BaseTables())
        if (spec.name.compare(t, Qt::CaseInsensitive) == 0)
            return spec.name;
    for (const auto &spec : LaterTables())
        if (spec.name.compare(t, Qt::CaseInsensitive) == 0)
            return spec.name;
    return t;
}

namespace {

// Returns the spec of a column in the kind's table, matched ignoring case. It returns null for an
// empty column name or one the table lacks.
const FieldSpec *columnSpec(int kind, const QString &column)
{
    if (column.isEmpty())
        return nullptr;
    // An enrolment row's mark is Abzach under a second name.
    const QString name = (kind == KindSpZach && column.compare(QLatin1String("abitZach"), Qt::CaseInsensitive) == 0)
                             ? QStringLiteral("Abzach")
                             : column;
    // Caches the last table's final layout per thread, so a run of lookups for one kind reads
    // FinalLayout once, though EdTable still runs on every call. The returned pointer points into
    // this cache. It stays valid only until the same thread asks about a column of another table.
    static thread_local QString lastTable;
    static thread_local std::vector<FieldSpec> lastFields;
    const QString table = EdTable(kind);
    if (table != lastTable) {
        lastTable = table;
        lastFields = FinalLayout(table);
    }
    for (const FieldSpec &f : lastFields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

} // namespace

// Gives the table's own spelling. For KindSpZach, "abitZach" therefore comes back as the table
// spells Abzach.
QString EdColumnName(int kind, const QString &column)
{
    const FieldSpec *f = columnSpec(kind, column);
    return f ? f->name : QString();
}

int EdColumnType(int kind, const QString &column)
{
    const FieldSpec *f = columnSpec(kind, column);
    return f ? f->type : 0;
}

int EdColumnSize(int kind, const QString &column)
{
    const FieldSpec *f = columnSpec(kind, column);
    return f ? f->size : 0;
}

// Starts from the definition's own limit and lowers it to the column's size only for a text column
// with a positive size; an own limit of 0 means none, so the column's size then applies. Example:
// own 100 and column 50 give 50; own 0 and column 20 give 20; own 20 and column 50 keep 20. A
// non-text or unknown column keeps the own limit.
int EdTextLimit(int kind, const FieldDef &def)
{
    int limit = def.list;
    const FieldSpec *f = columnSpec(kind, def.column);
    if (f && f->type == TypeText && f->size > 0 && (limit == 0 || limit > f->size))
        limit = f->size;
    return limit;
}

// Returns the same fixed text on every call. The settings' "Сервер" field has no column in which
// to store another value.
QString EdUpdateServer() { return QStringLiteral("https://update.abitorium.ru/service"); }
