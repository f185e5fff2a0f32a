/*
 * Maps each reference kind number to its table, key column, title field, filter kind, numbering
 * field and captions, through one constant table indexed by kind. Every lookup checks the index
 * first and gives an empty text or 0 outside 0..SprKindCount-1; SprIdField also answers for the
 * index just past the last kind. The array's size is SprKindCount, so adding a kind needs both an
 * enum value and a row here, and one row too many does not compile.
 */
#include "base/sprkinds.h"

#include <array>

namespace {

// table and idField name the database table and its key column; the two ints are returned as they
// are by SprTitleFld and SprFilterKind; caption is the text SprShow matches against open window
// titles.
struct KindRow
{
    const char *table;
    const char *idField;
    int titleFld;
    int filterKind;
    const char *numField;
    const char *caption;
    const char *edCaption;
};

// One row per kind 0..38. Slot 22 of the numbering fields belongs to kind 21 (its second
// number, the exam-list number), not to qualifications.
constexpr std::array<KindRow, SprKindCount> Kinds{{
    {"SdDoc", "ID", 0, 2, "", "Абитуриенты", "Абитуриенты"},
    {"Fac", "ID", 0, 0, "", "Факультеты", "Факультеты"},
    {"Spec", "ID", 1, 1, "", "Направления подготовки (специальности)", "Направления подготовки (специальности)"},
    {"Predm", "ID", 0, 0, "", "Дисциплины", "Дисциплины"},
    {"Prepod", "ID", 0, 0, "", "Экзаменаторы", "Экзаменаторы"},
    {"Status", "ID", 0, 0, "", "Виды испытаний", "Виды испытаний"},
    {"Doc", "ID", 0, 0, "", "Виды документов", "Виды документов"},
    {"TipsEx", "ID", 0, 0, "", "Виды свидетельств", "Виды свидетельств"},
    {"BZ", "ID", 0, 0, "", "Уровни образования", "Уровни образования"},
    {"FO", "ID", 0, 0, "", "Формы обучения", "Формы обучения"},
    {"Budget", "ID", 0, 0, "", "Виды финансирования", "Виды финансирования"},
    {"Priv", "ID", 0, 14, "", "Виды льгот/преимуществ", "Виды льгот/преимуществ"},
    {"InYaz", "ID", 0, 0, "", "Иностранные языки", "Иностранные языки"},
    {"Setting", "ID", 0, 0, "", "Учреждение", "Учреждение"},
    {"ZachGr", "ID", 0, 0, "", "Основания зачисления", "Основания зачисления"},
    {"SdDoc", "ID", 0, 0, "", "Документы абитуриента", "Документы абитуриента"},
    {"SpPr", "ID", 0, 2, "", "Вступительные испытания", "Вступительные испытания"},
    {"PriorSpec", "ID", 0, 0, "", "Приоритет направлений", "Приоритет направлений"},
    {"Exam", "ID", 1, 0, "", "Экзаменационная ведомость", "Экзаменационная ведомость"},
    {"Vedom", "ID", 0, 3, "nVedom", "Экзаменационные ведомости", "Экзаменационные ведомости"},
    {"PrV", "ID", 0, 0, "", "Экзаменационные ведомости", ""},
    {"Abit", "ID", 0, 2, "RegN", "Абитуриенты", "Абитуриенты"},
    {"Step", "ID", 0, 0, "nExlist", "Виды квалификаций (степеней)", "Виды квалификаций (степеней)"},
    {"Svid", "ID", 0, 0, "", "Свидетельства абитуриента", "Свидетельства абитуриента"},
    {"YazAb", "ID", 0, 0, "", "Иностранные языки", "Иностранные языки"},
    {"USERS", "IDU", 0, 0, "", "Пользователи", "Пользователи"},
    {"PrZach", "ID", 0, 2, "prikaz", "Зачисление", "Зачисление"},
    {"SpZach", "ID", 0, 0, "", "Зачисление", "Зачисление"},
    {"Colm", "ID", 0, 9, "", "Контрольные цифры", "Контрольные цифры"},
    {"Profile", "ID", 0, 2, "", "Профили подготовки", "Профили подготовки"},
    {"OC", "ID", 0, 0, "", "Системы оценивания", "Системы оценивания"},
    {"", "", 0, 0, "", "Журнал учета документов", "Журнал учета документов"},
    {"", "ID", 0, 2, "", "Журнал регистрации", "Журнал регистрации"},
    {"", "ID", 0, 0, "", "Выберите", "Выберите"},
    {"", "ID", 0, 0, "", "Склонение ФИО абитуриентов", ""},
    {"Padeg", "ID", 0, 0, "", "", "Склонение ФИО абитуриента"},
    {"Vedom", "ID", 0, 0, "", "", ""},
    {"", "ID", 0, 0, "", "", ""},
    {"cource", "ID", 0, 0, "", "Курсы", "Курсы"},
}};

// Guards every lookup: negative indexes and those of SprKindCount or more fall outside the table.
bool inKinds(int i) { return i >= 0 && i < SprKindCount; }

} // namespace

// Example: SprTable(21) gives "Abit", while SprTable(-1) and SprTable(39) give an empty text.
QString SprTable(int i) { return inKinds(i) ? QString::fromUtf8(Kinds[i].table) : QString(); }

QString SprIdField(int i)
{
    // Index 39, one past kind 38, answers "id" in lower case although the table has no row for it;
    // indexes beyond that give an empty text.
    if (i == SprKindCount) // the one entry past the kinds
        return QStringLiteral("id");
    return inKinds(i) ? QString::fromUtf8(Kinds[i].idField) : QString();
}

QString SprCaption(int i) { return inKinds(i) ? QString::fromUtf8(Kinds[i].caption) : QString(); }

QString SprEdCaption(int i) { return inKinds(i) ? QString::fromUtf8(Kinds[i].edCaption) : QString(); }

// Outside the table the numeric lookups give 0, the value most rows carry, so a caller cannot tell
// a bad index from an ordinary kind.
int SprTitleFld(int i) { return inKinds(i) ? Kinds[i].titleFld : 0; }

int SprFilterKind(int i) { return inKinds(i) ? Kinds[i].filterKind : 0; }

// Only kinds 19, 21, 22 and 26 have a numbering field: "nVedom", "RegN", "nExlist" and "prikaz".
QString SprNumField(int i) { return inKinds(i) ? QString::fromUtf8(Kinds[i].numField) : QString(); }
