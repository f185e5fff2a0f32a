// The editor's layout and field definitions without a window: the figures of the layout
// in twips, the field lists of every kind, the lookup by caption, the limits of the texts
// and the document fields by document type.
#include "editor/layout/edfields.h"
#include "editor/layout/edlayout.h"
#include "editor/layout/edload.h"
#include "base/sprkinds.h"

#include <QTest>

namespace {

// caption, column, control kind, list kind or most characters, check, width (-1: a check
// box or heading, whose size does not follow it)
struct ExpectedField
{
    // kind selects the list that EdFieldDefs returns, and index is the field's position in that
    // list; fieldTables reads d[index] for each row.
    int kind, index;
    const char *caption, *column;
    // ctl, list and check are compared as plain numbers with the FieldDef members of the same
    // names, and a negative width skips the width comparison.
    int ctl, list, check, width;
};

// Rows of one kind must stay together, because fieldTables_data starts a new data row only when
// the kind changes; fieldTables counts the rows of a kind and requires that count to equal the
// kind's field list size.
const ExpectedField kExpectedFields[] = {
    {1, 0, "Наименование", "Naim", FkText, 100, 2, 2},
    {1, 1, "Код", "Code", FkText, 10, 0, 1},
    {1, 2, "Сокращение", "Sokr", FkText, 20, 2, 1},
    {2, 0, "Факультет", "idFac", FkList, 1, 1, 2},
    {2, 1, "Наименование", "Naim", FkText, 100, 1, 2},
    {2, 2, "Код", "Code", FkText, 10, 1, 1},
    {2, 3, "Сокращение", "Sokr", FkText, 20, 1, 1},
    {2, 4, "Курс", "idCource", FkList, 36, 1, 2},
    {3, 0, "Наименование", "Naim", FkText, 100, 1, 2},
    {3, 1, "Код", "Code", FkText, 8, 0, 1},
    {3, 2, "Минимальный балл", "min", FkText, 20, 0, 1},
    {3, 3, "Зачетная система", "zachet", FkCheck, 0, 0, -1},
    {4, 0, "Фамилия", "Fam", FkText, 100, 1, 2},
    {4, 1, "Имя", "Name", FkText, 100, 0, 2},
    {4, 2, "Отчество", "Otch", FkText, 100, 0, 2},
    {5, 0, "Наименование", "Naim", FkText, 100, 2, 2},
    {5, 1, "Используется при зачислении", "ispzach", FkCheck, 0, 0, -1},
    {5, 2, "Примечание", "Prim", FkMemo, 200, 0, 2},
    {6, 0, "Наименование", "Naim", FkText, 100, 2, 2},
    {6, 1, "Примечание", "Prim", FkMemo, 200, 0, 2},
    {7, 0, "Наименование", "Naim", FkText, 100, 2, 2},
    {7, 1, "Сокращение", "Sokr", FkText, 20, 2, 1},
    {8, 0, "Наименование", "Naim", FkText, 100, 2, 2},
    {8, 1, "Сокращение", "Sokr", FkText, 20, 2, 1},
    {9, 0, "Наименование", "Naim", FkText, 100, 2, 2},
    {10, 0, "Наименование", "Naim", FkText, 100, 2, 2},
    {10, 1, "Сокращение", "Sokr", FkText, 20, 2, 1},
    {11, 0, "Основание зачисления", "idZachGr", FkList, 14, 1, 2},
    {11, 1, "Наименование", "Naim", FkText, 100, 2, 2},
    {12, 0, "Наименование", "Naim", FkText, 50, 2, 2},
    {14, 0, "Наименование", "Naim", FkText, 100, 2, 2},
    {14, 1, "Сокращение", "Sokr", FkText, 20, 0, 1},
    {14, 2, "Без вступительных испытаний", "withoutExam", FkCheck, 0, 0, -1},
    {14, 3, "Примечание", "Prim", FkMemo, 200, 0, 2},
    {16, 0, "Направление подготовки (специальность)", "idSpec", FkList, 2, 1, 2},
    {16, 1, "Дисциплина", "idPredm", FkList, 3, 1, 2},
    {16, 2, "Профиль подготовки", "idprof", FkList, 29, 0, 2},
    {16, 3, "Квалификация (степень)", "idstep", FkList, 22, 1, 2},
    {16, 4, "Год зачисления", "year", FkText, 4, 0, 1},
    {16, 5, "Минимальный балл", "minb", FkText, 3, 0, 1},
    {22, 0, "Наименование", "Naim", FkText, 100, 2, 2},
    {28, 0, "Квалификация (степень)", "idStep", FkList, 22, 1, 2},
    {28, 1, "Форма обучения", "idFO", FkList, 9, 1, 2},
    {28, 2, "Направление подготовки (специальность)", "idSpec", FkList, 2, 1, 2},
    {28, 3, "Профиль подготовки", "idProf", FkList, 29, 0, 2},
    {28, 4, "Вид финансирования", "idBudget", FkList, 10, 1, 2},
    {28, 5, "Дата зачисления", "datecolm", FkDate, 0, 0, 1},
    {28, 6, "Количество мест", "cmest", FkText, 20, 1, 1},
    {28, 7, "Примечание", "Prim", FkMemo, 200, 0, 2},
    {29, 0, "Направление подготовки (специальность)", "idSpec", FkList, 2, 1, 2},
    {29, 1, "Наименование", "Naim", FkText, 100, 1, 2},
    {29, 2, "Сокращение", "Sokr", FkText, 50, 0, 1},
    {30, 0, "Наименование", "Naim", FkText, 100, 2, 2},
    {30, 1, "Зачетная система", "isZ", FkCheck, 0, 0, -1},
    {38, 0, "Наименование", "CourNaim", FkText, 100, 2, 2},
    {38, 1, "Сокращение", "CourSokr", FkText, 50, 2, 1},
    {13, 0, "Полное наименование", "Name", FkMemo, 300, 1, 2},
    {13, 1, "Сокращенное название", "Sokr", FkText, 100, 0, 2},
    {13, 2, "Адрес", "Adr", FkText, 200, 0, 2},
    {13, 3, "ФИО ректора (в именительном падеже):", "", FkHeading, 0, 0, -1},
    {13, 4, "Фамилия", "FamIm", FkText, 255, 0, 2},
    {13, 5, "Имя", "ImIm", FkText, 255, 0, 2},
    {13, 6, "Отчество", "OthIm", FkText, 255, 0, 2},
    {13, 7, "ФИО ректора (в дательном падеже):", "", FkHeading, 0, 0, -1},
    {13, 8, "Фамилия", "FamDat", FkText, 255, 0, 2},
    {13, 9, "Имя", "ImDat", FkText, 255, 0, 2},
    {13, 10, "Отчество", "OthDat", FkText, 255, 0, 2},
    {13, 11, "Ответственный секретарь приемной комиссии (в именительном падеже):", "", FkHeading, 0, 0, -1},
    {13, 12, "Фамилия", "FamOtvet", FkText, 255, 0, 2},
    {13, 13, "Имя", "ImOtvet", FkText, 255, 0, 2},
    {13, 14, "Отчество", "OthOtvet", FkText, 255, 0, 2},
    {13, 15, "Свидетельство об аккредитации:", "", FkHeading, 0, 0, -1},
    {13, 16, "Серия", "sLic", FkText, 50, 0, 2},
    {13, 17, "Номер", "nLic", FkText, 10, 0, 2},
    {13, 18, "Регистрационный номер", "RegN", FkText, 20, 0, 2},
    {13, 19, "Дата выдачи", "dLic", FkDate, 0, 0, 2},
    {13, 20, "Срок действия до", "dEndLic", FkDate, 0, 0, 2},
    {13, 21, "Лицензия", "licc", FkText, 50, 0, 2},
    {13, 22, "ИНН", "INN", FkText, 20, 0, 2},
    {13, 23, "Телефон", "Tel", FkText, 20, 0, 2},
    {13, 24, "Официальный сайт", "site", FkText, 50, 0, 2},
    {13, 25, "Автоматическое обновление:", "", FkHeading, 0, 0, -1},
    {13, 26, "Сервер", "", FkText, 0, 0, 2},
    {13, 27, "Таймаут", "TaimOut", FkText, 0, 0, 2},
    {13, 28, "Авторизация для сервиса автообновления (Логин, Пароль заполняются обязательно):", "", FkHeading, 0, 0, -1},
    {13, 29, "Логин", "", FkText, 255, 0, 2},
    {13, 30, "Пароль", "", FkText, 255, 0, 2},
    {21, 0, "Регистрационный номер", "RegN", FkText, 20, 2, 1},
    {21, 1, "№ экз.листа", "nExlist", FkText, 20, 0, 1},
    {21, 2, "Дата регистрации", "dReg", FkDate, 0, 1, 1},
    {21, 3, "Данные об абитуриенте", "", FkHeading, 0, 0, -1},
    {21, 4, "Фамилия", "Fam", FkText, 100, 1, 2},
    {21, 5, "Имя", "Name", FkText, 100, 0, 2},
    {21, 6, "Отчество", "Otch", FkText, 100, 0, 2},
    {21, 7, "Дата рождения", "dBirth", FkDate, 0, 0, 1},
    {21, 8, "Место рождения", "mBirth", FkText, 100, 0, 2},
    {21, 9, "Пол", "pol", FkList, 50, 0, 2},
    {21, 10, "Гражданство", "Gr", FkText, 50, 0, 2},
    {21, 11, "Национальность", "national", FkText, 100, 0, 1},
    {21, 12, "Адрес регистрации", "AdrReg", FkMemo, 200, 0, 2},
    {21, 13, "Адрес проживания", "Adr", FkMemo, 200, 0, 2},
    {21, 14, "Телефон", "Tel", FkText, 50, 0, 2}, // 15 would cut "+7 927 111-22-33"
    {21, 15, "E-mail", "email", FkText, 100, 0, 1},
    {21, 16, "Полученное образование", "", FkHeading, 0, 0, -1},
    {21, 17, "Уровень образования", "idBZ", FkList, 8, 0, 2},
    {21, 18, "Год окончания", "yearBZ", FkCounter, 4, 0, 1},
    {21, 19, "Средний балл", "SrBall", FkText, 5, 0, 1},
    {21, 20, "Льгота", "idPriv", FkList, 11, 1, 2},
    {21, 21, "Целевой прием", "cel", FkCheck, 0, 0, -1},
    {21, 22, "Информация о работе", "", FkHeading, 0, 0, -1},
    {21, 23, "Место работы", "mWork", FkText, 100, 0, 2},
    {21, 24, "Должность", "Post", FkText, 100, 0, 2},
    {21, 25, "Труд.стаж лет", "wLet", FkText, 3, 0, 1},
    {21, 26, "Труд.стаж мес.", "wMes", FkText, 2, 0, 1},
    {21, 27, "Информация о родителях", "", FkHeading, 0, 0, -1},
    {21, 28, "ФИО мамы", "MomFIO", FkText, 100, 0, 2},
    {21, 29, "Где и кем работает мама", "MomW", FkText, 100, 0, 2},
    {21, 30, "Контактный телефон мамы", "MomTel", FkText, 100, 0, 2},
    {21, 31, "ФИО папы", "DadFIO", FkText, 100, 0, 2},
    {21, 32, "Где и кем работает папа", "DadW", FkText, 100, 0, 2},
    {21, 33, "Контактный телефон папы", "DadTel", FkText, 100, 0, 2},
    {21, 34, "Нуждается в общежитии", "Obch", FkCheck, 0, 0, -1},
    {21, 35, "С Уставом, лицензией на право осуществления образовательной деятельности, свидетельством о гос.аккредитации, Правилами приема и условиями обучения, правилами подачи апелляции ознакомлен(а)", "oznlic", FkCheck, 0, 0, -1},
    {21, 36, "", "", FkHeading, 0, 0, -1},
    {21, 37, "", "", FkHeading, 0, 0, -1},
    {21, 38, "С датой предоставления оригинала документа гос.образца об образовании ознакомлен(а)", "oznorig", FkCheck, 0, 0, -1},
    {21, 39, "ВПО получает впервые", "perv", FkCheck, 0, 0, -1},
    {21, 40, "Согласие на обработку персональных данных", "obr", FkCheck, 0, 0, -1},
    {21, 41, "Примечание", "Prim", FkMemo, 200, 0, 2},
    {21, 42, "Зачислен", "Zach", FkCheck, 0, 0, -1},
    {15, 0, "Абитуриент", "idAb", FkList, 21, 1, 2},
    {15, 1, "Наименование", "idDoc", FkList, 6, 1, 2},
    {15, 2, "Серия", "sDoc", FkText, 20, 0, 1},
    {15, 3, "Номер", "nDoc", FkText, 20, 0, 1},
    {15, 4, "Дата выдачи", "dDoc", FkDate, 0, 0, 1},
    {15, 5, "Кем выдан", "kemvid", FkMemo, 200, 0, 2},
    {15, 6, "Код подразделения", "kodpodr", FkText, 20, 0, 1},
    {15, 7, "Государство", "gosvo", FkText, 40, 0, 1},
    {15, 8, "Специальность/Профессия", "specD", FkMemo, 255, 0, 2},
    {15, 9, "Количество оценок в аттестате/дипломе", "", FkHeading, 0, 0, -1},
    {15, 10, "Пятерок", "kolvo5", FkText, 20, 0, 1},
    {15, 11, "Четверок", "kolvo4", FkText, 20, 0, 1},
    {15, 12, "Троек", "kolvo3", FkText, 20, 0, 1},
    {15, 13, "", "", FkHeading, 0, 0, -1},
    {15, 14, "Не служил", "arm", FkCheck, 0, 0, -1},
    {15, 15, "Дата призыва на военную службу", "dataprizuv", FkDate, 0, 0, 1},
    {15, 16, "Дата увольнения в запас", "datayvoln", FkDate, 0, 0, 1},
    {15, 17, "Количество", "cDoc", FkText, 20, 1, 1},
    {15, 18, "Копия", "Copy", FkCheck, 0, 0, -1},
    {15, 19, "Выдан", "Vidan", FkCheck, 0, 0, -1},
    {15, 20, "Предоставляет право на льготы", "lgota", FkCheck, 0, 0, -1},
    {15, 21, "Примечание", "Prim", FkMemo, 200, 0, 2},
    {17, 0, "Абитуриент", "idAb", FkList, 21, 1, 2},
    {17, 1, "Направление подготовки (специальность)", "idSpec", FkList, 2, 2, 2},
    {17, 2, "Профиль подготовки", "idProf", FkList, 29, 0, 2},
    {17, 3, "Квалификация (степень)", "idStep", FkList, 22, 1, 2},
    {17, 4, "Вид финансирования", "idBudget", FkList, 10, 1, 2},
    {17, 5, "Форма обучения", "idFO", FkList, 9, 1, 2},
    {18, 0, "Экзаменационная ведомость", "idVedom", FkList, 37, 1, 2},
    {18, 1, "Абитуриент", "idAb", FkList, 21, 2, 2},
    {18, 2, "№ билета (варианта)", "Bilet", FkText, 20, 0, 1},
    {18, 3, "Оценка", "Ocenka", FkText, 20, 0, 1},
    {18, 4, "Балл апелляции", "OcenkaAp", FkText, 20, 0, 1},
    {18, 5, "№ протокола апелляции", "ProtocolAp", FkText, 20, 0, 1},
    {18, 6, "Балл для зачисления", "zpoint", FkText, 20, 0, 1},
    {18, 7, "Примечание", "Prim", FkMemo, 200, 0, 2},
    {23, 0, "Абитуриент", "idAb", FkList, 21, 1, 2},
    {23, 1, "Вид свидетельства (диплома)", "idTip", FkList, 7, 1, 2},
    {23, 2, "Дисциплина", "idPredm", FkList, 3, 1, 2},
    {23, 3, "Уровень олимпиады", "UrOlimp", FkText, 1, 0, 1},
    {23, 4, "Степень диплома олимпиады", "StepDipl", FkText, 1, 0, 1},
    {23, 5, "Балл", "point", FkText, 6, 1, 1},
    {23, 6, "Балл для зачисления", "zpoint", FkText, 6, 1, 1},
    {23, 7, "Серия", "seria", FkText, 20, 0, 1},
    {23, 8, "Номер", "num", FkText, 20, 0, 1},
    {23, 9, "Дата выдачи", "date", FkDate, 0, 0, 1},
    {23, 10, "Копия", "copy", FkCheck, 0, 0, -1},
    {23, 11, "Выдано", "vidan", FkCheck, 0, 0, -1},
    {23, 12, "Примечание", "prim", FkMemo, 200, 0, 2},
    {24, 0, "Абитуриент", "idAb", FkList, 21, 1, 2},
    {24, 1, "Иностранный язык", "idInYaz", FkList, 12, 2, 2},
    {35, 0, "ФИО абитуриента", "FamAIm", FkList, 21, 2, 2},
    {35, 1, "В родительном падеже", "", FkHeading, 0, 0, -1},
    {35, 2, "Фамилия", "FamARod", FkText, 255, 0, 2},
    {35, 3, "Имя", "ImARod", FkText, 255, 0, 2},
    {35, 4, "Отчество", "OtchARod", FkText, 255, 0, 2},
    {35, 5, "В дательном падеже", "", FkHeading, 0, 0, -1},
    {35, 6, "Фамилия", "FamADat", FkText, 255, 0, 2},
    {35, 7, "Имя", "ImADat", FkText, 255, 0, 2},
    {35, 8, "Отчество", "OtchADat", FkText, 255, 0, 2},
    {27, 0, "Абитуриент", "idAb", FkList, 33, 1, 2},
    {27, 1, "Вид финансирования", "idBudget", FkList, 34, 1, 2},
    {27, 2, "Зачислен", "abitZach", FkCheck, 0, 0, -1},
    {37, 0, "Направление подготовки", "idSpec", FkList, 2, 1, 2},
};

} // namespace

// The slots share no state: each one builds its field lists and layouts afresh through EdFieldDefs
// and EdComputeLayout and checks figures in twips.
class TstEdLayout : public QObject
{
    Q_OBJECT
private:
    // Builds n identical one-row text fields, each of width 2 with 10 characters, so that row and
    // column arithmetic is not disturbed by headings, memos or checks.
    static FieldDefs plainFields(int n)
    {
        FieldDefs d;
        // Captions and columns are numbered by position, so a failure points at a single field.
        for (int i = 0; i < n; ++i)
            d.push_back({QStringLiteral("Поле %1").arg(i), QStringLiteral("c%1").arg(i), FkText, 10, CheckOptional, 2});
        return d;
    }

private slots:
    // Fixes the base figures that the other cases build on: rows are 360 twips apart from a top of
    // 240, controls start at 2500, one width unit is 2200 twips, and labels start at 120.
    void faculties()
    {
        const EdLayout l = EdComputeLayout(KindFac, EdFieldDefs(KindFac));
        QCOMPARE(l.columns, 1);
        // Three rows give a frame height of 3 * 360 + 640 = 1720. The dialog is 90 wider than the
        // frame (7230) and 1210 taller (2930), and the buttons start 100 below the frame, at 1820.
        QCOMPARE(l.frame, (EdRect{0, 0, 7140, 1720}));
        QCOMPARE(l.dialogWidth, 7230);
        QCOMPARE(l.dialogHeight, 2930);
        QCOMPARE(l.buttonTop, 1820);
        // A one-row label starts 100 below its control's top (240 + 100 = 340) and is 2275 wide,
        // which ends it 105 twips before the control at 2500.
        QCOMPARE(l.fields[0].label, (EdRect{120, 340, 2275, 255}));
        QCOMPARE(l.fields[0].control, (EdRect{2500, 240, 4400, 315}));
        // Field 1 is one unit wide, half of field 0's 4400, and one row lower: 240 + 360 = 600.
        QCOMPARE(l.fields[1].control, (EdRect{2500, 600, 2200, 315}));
    }

    void columnBreak()
    {
        // Twenty-four plain fields fill rows 0 to 23 of a single column; the break comes only with
        // the twenty-fifth field.
        EdLayout l = EdComputeLayout(KindFO, plainFields(24));
        QCOMPARE(l.columns, 1);
        QCOMPARE(l.fields[23].row, 23);
        QCOMPARE(l.frame.width, 7140);
        // The second column repeats the first one's offsets, shifted right by the column width of
        // 7140. The frame doubles to 14280 and its height stays at 24 * 360 + 640 = 9280.
        l = EdComputeLayout(KindFO, plainFields(25));
        QCOMPARE(l.columns, 2);
        QCOMPARE(l.fields[24].row, 0);
        QCOMPARE(l.fields[24].column, 1);
        QCOMPARE(l.fields[24].control.left, 2500 + 7140);
        QCOMPARE(l.fields[24].label.left, 120 + 7140);
        QCOMPARE(l.frame, (EdRect{0, 0, 14280, 9280}));
        // Forty fields leave 16 in the second column, fewer than the first column's 24, so neither
        // the frame width nor its height moves.
        l = EdComputeLayout(KindFO, plainFields(40));
        QCOMPARE(l.frame, (EdRect{0, 0, 14280, 9280})); // the height follows the first column alone
    }

    // A multi-line text closing the first column lengthens it.
    void memoLastInFirstColumn()
    {
        // Twenty-three plain fields fill rows 0 to 22, so the memo lands on row 23 as the last
        // field before the break.
        FieldDefs d = plainFields(23);
        d.push_back({QStringLiteral("Примечание"), QStringLiteral("Prim"), FkMemo, 200, CheckOptional, 3});
        d.push_back({QStringLiteral("Ещё"), QStringLiteral("x"), FkText, 10, CheckOptional, 1});
        const EdLayout l = EdComputeLayout(KindFO, d);
        QCOMPARE(l.fields[23].row, 23);
        // The memo control keeps the usual top of 23 * 360 + 240 and grows by two extra rows of
        // 360. Its label starts only 30 below that top and ends level with the control, unlike the
        // 100-twip drop of a one-row label.
        QCOMPARE(l.fields[23].control, (EdRect{2500, 23 * 360 + 240, 4400, 2 * 360 + 315}));
        QCOMPARE(l.fields[23].label, (EdRect{120, 23 * 360 + 270, 2275, 2 * 360 + 315 - 30}));
        QCOMPARE(l.fields[24].column, 1);
        QCOMPARE(l.fields[24].row, 0);
        // firstColumnRows counts rows, not fields: 23 one-row fields plus a three-row memo give
        // 26, and the frame height of 26 * 360 + 640 follows from it.
        QCOMPARE(l.firstColumnRows, 26);
        QCOMPARE(l.frame.height, 26 * 360 + 640);
    }

    void applicant()
    {
        // The applicant list has 43 fields; the test requires fields 0 to 21 in the first column
        // and 22 to 42 in the second.
        const FieldDefs d = EdFieldDefs(KindAbit);
        QCOMPARE(int(d.size()), 43);
        const EdLayout l = EdComputeLayout(KindAbit, d);
        for (int i = 0; i <= 21; ++i)
            QCOMPARE(l.fields[size_t(i)].column, 0);
        // Field 21 ends on row 23, the last of a 24-row column, because earlier fields take more
        // than one row between them.
        QCOMPARE(l.fields[21].row, 23);
        for (int i = 22; i <= 42; ++i)
            QCOMPARE(l.fields[size_t(i)].column, 1);
        QCOMPARE(l.fields[22].row, 0);
        // 14370 is two columns of 7140 plus the dialog's 90. The height is the 24-row frame plus
        // the 1210 the dialog adds, as in the faculties case.
        QCOMPARE(l.dialogWidth, 14370);
        QCOMPARE(l.dialogHeight, 24 * 360 + 640 + 1210);
        // The declarations stand beside a wide label.
        QCOMPARE(l.fields[34].control.left, 6700 + 7140);
        // The label width is the control's left offset minus 225, the same rule that gives 2275 =
        // 2500 - 225 for an ordinary label.
        QCOMPARE(l.fields[34].label.width, 6700 - 225);
        // The counter leaves room for its buttons.
        QCOMPARE(l.fields[18].control.width, 2200 - 255);
        // A one-unit counter gives up 255 of its 2200 twips to the up-down buttons, which begin
        // where the shortened control ends: 2500 + 1945 = 4445.
        QCOMPARE(l.fields[18].upDown.left, 2500 + 2200 - 255);
    }

    void institution()
    {
        // Thirty-one fields split so that field 14 closes the first column on row 15 and field 15
        // opens the second column at row 0.
        const FieldDefs d = EdFieldDefs(KindSetting);
        QCOMPARE(int(d.size()), 31);
        const EdLayout l = EdComputeLayout(KindSetting, d);
        QCOMPARE(l.fields[14].column, 0);
        QCOMPARE(l.fields[14].row, 15);
        QCOMPARE(l.fields[15].column, 1);
        QCOMPARE(l.fields[15].row, 0);
        // This frame is wider than two plain columns; the test states its width as 2 * 2700 + 2500
        // + 240 + 7940 = 16080.
        QCOMPARE(l.frame.width, 2 * 2700 + 2500 + 240 + 7940);
        QCOMPARE(l.frame.height, 16 * 360 + 640);
        // Here a two-unit control is 5400 twips, not the 4400 seen in the faculties case.
        QCOMPARE(l.fields[1].control.width, 5400);
        QCOMPARE(l.fields[19].control.width, 5400); // dates are two units wide too
        QCOMPARE(l.fields[3].label.width, 7900);    // a heading spans its column
    }

    void twoLineLabels()
    {
        // The measure gives 9000 twips to any caption longer than 20 characters and 1000 to every
        // other caption, so only long captions overflow one line.
        const auto wide = [](const QString &c) { return c.size() > 20 ? 9000 : 1000; };
        EdLayout l = EdComputeLayout(KindSpPr, EdFieldDefs(KindSpPr), wide);
        QVERIFY(l.fields[0].twoLine);
        // A two-line label starts 120 higher than a one-row label, at 220, and is 435 tall instead
        // of 255.
        QCOMPARE(l.fields[0].label, (EdRect{120, 340 - 120, 2275, 435}));
        QVERIFY(!l.fields[1].twoLine);
        // The applicant changes only its two long declarations.
        l = EdComputeLayout(KindAbit, EdFieldDefs(KindAbit), wide);
        QVERIFY(!l.fields[28].twoLine);
        QVERIFY(l.fields[35].twoLine);
        // The first declaration needs 800 twips, while the second needs only the ordinary two-line
        // height of 435. Field 40 stays on one line whatever the measure returns.
        QCOMPARE(l.fields[35].label.height, 800);
        QCOMPARE(l.fields[38].label.height, 435);
        QVERIFY(!l.fields[40].twoLine);
    }

    // No caption runs into another: a two-line label moves the rows below it down, and the
    // frame grows with them.
    void labelsKeepClear_data()
    {
        QTest::addColumn<int>("kind");
        // Kinds 19, 26 and 34 are absent here, because kinds_data maps them onto 18, 27 and 35,
        // which are listed.
        for (int kind : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 21, 22, 23, 24, 27, 28, 29, 30, 35, 37, 38})
            QTest::addRow("kind %d", kind) << kind;
    }
    void labelsKeepClear()
    {
        QFETCH(int, kind);
        const auto wide = [](const QString &c) { return c.size() > 20 ? 9000 : 1000; };
        const FieldDefs d = EdFieldDefs(kind);
        const EdLayout l = EdComputeLayout(kind, d, wide);
        // Each unordered pair is checked once, with b starting after a.
        for (size_t a = 0; a < d.size(); ++a)
            for (size_t b = a + 1; b < d.size(); ++b) {
                const EdRect &p = l.fields[a].label, &q = l.fields[b].label;
                // Blank captions are skipped, so empty headings may share space. Labels in
                // different columns never collide, so only same-column pairs are checked.
                if (d[a].caption.isEmpty() || d[b].caption.isEmpty() || l.fields[a].column != l.fields[b].column)
                    continue;
                // Two labels are clear when one ends at or before the other's top, so touching
                // edges pass.
                QVERIFY2(p.top + p.height <= q.top || q.top + q.height <= p.top,
                         qPrintable(d[a].caption + QStringLiteral(" / ") + d[b].caption));
            }
        // If a label or control ended below the frame, rows would have moved down without the
        // frame height following them.
        for (const EdFieldPlace &p : l.fields)
            QVERIFY(p.label.top + p.label.height <= l.frame.height && p.control.top + p.control.height <= l.frame.height);
    }

    // Which kind the editor works as, and that every stored field names a column its table has.
    void kinds_data()
    {
        QTest::addColumn<int>("tip");
        QTest::addColumn<int>("edKind");
        // Each tip runs the editor of the same number, except 19, 26 and 34, which open 18, 27 and
        // 35.
        const int tips[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 22, 23, 24, 26, 28, 29, 30, 34, 37, 38};
        for (int tip : tips)
            QTest::addRow("kind %d", tip) << tip << (tip == 19 ? 18 : tip == 26 ? 27 : tip == 34 ? 35 : tip);
    }
    void kinds()
    {
        QFETCH(int, tip);
        QFETCH(int, edKind);
        QCOMPARE(EdKindOf(tip), edKind);
        const FieldDefs d = EdFieldDefs(edKind);
        QVERIFY(!d.empty());
        for (const FieldDef &f : d) {
            // Fields with no column are exempt, and so are every field of KindDlgSpec and the list
            // fields of KindPadeg. Every other column must resolve through EdColumnName to a
            // non-empty name.
            if (!f.column.isEmpty() && edKind != KindDlgSpec && !(edKind == KindPadeg && f.ctl == FkList))
                QVERIFY2(!EdColumnName(edKind, f.column).isEmpty(), qPrintable(f.column));
        }
    }

    // Every field of every kind, flag by flag: a wrong check or limit shows here by name.
    void fieldTables_data()
    {
        QTest::addColumn<int>("kind");
        // last starts at -1, which no kind uses, so the first table row always opens a data row. A
        // kind split into two groups would produce the same row name twice.
        int last = -1;
        for (const ExpectedField &e : kExpectedFields)
            if (e.kind != last)
                QTest::addRow("kind %d", last = e.kind) << e.kind;
    }
    void fieldTables()
    {
        QFETCH(int, kind);
        const FieldDefs d = EdFieldDefs(kind); // the score field in its graded form
        // n counts the table rows for this kind; the final comparison catches any field that the
        // table does not describe.
        int n = 0;
        for (const ExpectedField &e : kExpectedFields) {
            if (e.kind != kind)
                continue;
            ++n;
            // The size check comes before d is indexed, so a wrong index fails with the caption
            // instead of reading past the list.
            QVERIFY2(size_t(e.index) < d.size(), e.caption);
            const FieldDef &f = d[size_t(e.index)];
            // Index and caption together name the failing field in every message below.
            const QByteArray where = QByteArray::number(e.index) + " " + e.caption;
            QVERIFY2(f.caption == QString::fromUtf8(e.caption), where);
            QVERIFY2(f.column == QString::fromUtf8(e.column), where);
            QVERIFY2(f.ctl == e.ctl, where);
            QVERIFY2(f.list == e.list, where);
            QVERIFY2(f.check == e.check, where);
            // Checks and headings carry -1 in the table, so their width is never compared.
            QVERIFY2(e.width < 0 || f.width == e.width, where);
        }
        QCOMPARE(int(d.size()), n);
    }

    void fieldIdx()
    {
        const FieldDefs d = EdFieldDefs(KindExam);
        // Letter case is ignored: the lowercase caption still finds field 6.
        QCOMPARE(FieldIdx(d, QStringLiteral("балл для зачисления")), 6);
        // " Балл" is not a whole caption of this list, and the lookup gives 0.
        QCOMPARE(FieldIdx(d, QStringLiteral(" Балл")), 0);
        QCOMPARE(FieldIdx(EdFieldDefs(KindPadeg), QStringLiteral("Фамилия")), 2);
        // The earliest match wins: "Отчество" appears again later in the institution list, yet 6
        // is returned.
        QCOMPARE(FieldIdx(EdFieldDefs(KindSetting), QStringLiteral("Отчество")), 6);
    }

    // A text never takes more than its column holds.
    void textLimits_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("limit");
        // The faculty name declares 100 in its field list but is limited to 50, so the limit can
        // fall below the field's own figure.
        QTest::newRow("faculty name") << 1 << "Наименование" << 50;
        QTest::newRow("faculty short") << 1 << "Сокращение" << 10;
        QTest::newRow("language") << 12 << "Наименование" << 50;
        QTest::newRow("state") << 15 << "Государство" << 40;
        QTest::newRow("speciality") << 15 << "Специальность/Профессия" << 255;
        QTest::newRow("post") << 21 << "Должность" << 50;
        QTest::newRow("phone") << 21 << "Телефон" << 50;
        QTest::newRow("institution series") << 13 << "Серия" << 10;
        // The full name declares 300 and is held to 255.
        QTest::newRow("institution name") << 13 << "Полное наименование" << 255;
        QTest::newRow("certificate series") << 23 << "Серия" << 10;
        // The timeout gets a limit of 0, the same figure its field definition carries.
        QTest::newRow("timeout") << 13 << "Таймаут" << 0;
        QTest::newRow("memo") << 21 << "Адрес регистрации" << 200;
        QTest::newRow("kind of test") << 5 << "Наименование" << 50;
    }
    void textLimits()
    {
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QFETCH(int, limit);
        const FieldDefs d = EdFieldDefs(kind);
        // The field is found by its caption, so every caption in the rows above must appear in its
        // kind's list.
        QCOMPARE(EdTextLimit(kind, d[size_t(FieldIdx(d, caption))]), limit);
    }

    void scoreFieldForms()
    {
        // The second argument selects the form of field 6: form 0 keeps it a text with 20, and
        // form 1 turns it into a list with 51.
        QCOMPARE(EdFieldDefs(KindExam, 0)[6].ctl, int(FkText));
        QCOMPARE(EdFieldDefs(KindExam, 0)[6].list, 20);
        QCOMPARE(EdFieldDefs(KindExam, 1)[6].ctl, int(FkList));
        QCOMPARE(EdFieldDefs(KindExam, 1)[6].list, 51);
        // The other kind keeps its own figure of 6 in form 0, matching the expected table.
        QCOMPARE(EdFieldDefs(KindSvid, 0)[6].list, 6);
    }

    void docTypes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("on"); // k kodpodr, g gosvo, s specD, m marks, a arm, d dates follow arm
        QTest::newRow("none") << "" << "";
        QTest::newRow("passport") << "Паспорт" << "k";
        // "Военный билет" switches on the service check and the dates that follow it, while the
        // certificate from the military office switches on nothing.
        QTest::newRow("military") << "Военный билет" << "ad";
        QTest::newRow("military office") << "Справка из военкомата для в/с" << "";
        QTest::newRow("diploma") << "Диплом ВПО" << "gsm";
        QTest::newRow("certificate") << "Аттестат об образовании" << "m";
        QTest::newRow("10th form") << "Справка за 10 класс" << "m";
        QTest::newRow("art school") << "Свидетельство художественной школы" << "m";
        QTest::newRow("work book") << "Трудовая книжка" << "";
        // Capitals match like lower case. "Военный паспорт" counts as a passport, not a military
        // book, and a name with both diploma and certificate gets only the marks, without the
        // diploma's state and speciality.
        QTest::newRow("capitals") << "ПАСПОРТ РФ" << "k";
        QTest::newRow("diploma and certificate") << "Диплом и аттестат" << "m";
        QTest::newRow("military passport") << "Военный паспорт" << "k";
    }
    void docTypes()
    {
        QFETCH(QString, name);
        QFETCH(QString, on);
        // Every flag is compared, so each row also proves that all unlisted letters stay off.
        const DocTypeFields f = EdDocTypeFields(name);
        QCOMPARE(f.kodpodr, on.contains(QLatin1Char('k')));
        QCOMPARE(f.gosvo, on.contains(QLatin1Char('g')));
        QCOMPARE(f.specD, on.contains(QLatin1Char('s')));
        QCOMPARE(f.marks, on.contains(QLatin1Char('m')));
        QCOMPARE(f.arm, on.contains(QLatin1Char('a')));
        QCOMPARE(f.military, on.contains(QLatin1Char('d')));
    }

    void wholeOrZero()
    {
        // A comma is the decimal separator and halves go to the even neighbour: 2,5 gives 2 and
        // 3,5 gives 4.
        QCOMPARE(EdWholeOrZero(QStringLiteral("2,5")), 2);
        QCOMPARE(EdWholeOrZero(QStringLiteral("3,5")), 4);
        // Empty text gives 0, and so does a number as large as 40000.
        QCOMPARE(EdWholeOrZero(QStringLiteral("")), 0);
        QCOMPARE(EdWholeOrZero(QStringLiteral("40000")), 0);
        QCOMPARE(EdWholeOrZero(QStringLiteral("55")), 55);
    }
};

// QTEST_MAIN creates the application and runs every private slot in the order they are declared.
// Each slot with a _data twin runs once per data row.
QTEST_MAIN(TstEdLayout)
#include "tst_edlayout.moc"
