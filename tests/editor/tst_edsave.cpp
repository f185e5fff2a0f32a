// The save of the record editor on a small campaign, through a plain form: the refusals of
// every kind with their messages and focus, the uniqueness scopes, what the columns can
// hold, the write by control kind, the follow-up writes and the points of an enrolment
// row, and a failed write that leaves nothing behind.
#include "common/fakeform.h"
#include "common/scriptedmessages.h"
#include "common/tempsettings.h"
#include "common/testdb.h"
#include "db/database.h"
#include "db/dbaccess.h"
#include "editor/save/cellfill.h"
#include "editor/save/edsave.h"
#include "lists/listfixture.h"
#include "base/globals.h"
#include "shell/listsource.h"
#include "shell/passcipher.h"
#include "shell/settings.h"
#include "base/sprkinds.h"

#include <QFile>
#include <QMap>
#include <QSet>
#include <QTest>

#include <functional>
#include <optional>

// Runs EdSave, the record editor's save, against a fresh test database that ListFixture fills for
// each test. FakeForm stands in for the editor's controls, and ScriptedMessages records every
// message box and gives the answer a test scripts. Each test fills a form and builds its context
// with contextOf: the kind, the id of the row being edited, the copy flag and, for enrolment rows,
// the order. It calls EdSave, then checks the outcome, the messages, where focus went and what the
// tables hold, read back with TestSql and FieldVal. The file also covers EdScoreOnLeave,
// CellFillCheck and CellFillWrite, and it forces write failures with SQLite page limits, triggers
// and moved files.
static TempSettings g_settings;

using TestSql::count;
using TestSql::run;

// Each private slot is one Qt Test case, run between init and cleanup. Each slot ending in _data
// supplies rows that QFETCH reads in the slot of the same name without the suffix.
class TstEdSave : public QObject
{
    Q_OBJECT
private:
    // A new applicant Новиков saved through f, which keeps his fields.
    static EdSaveOutcome savedNovikov(FakeForm &f, const char *regN)
    {
        // The four values set here are the ones every applicant case in this file fills before it
        // expects a save to pass. They are the registration number, the surname, ground 12 and the
        // consent tick. Only the number varies between callers, so each can keep its applicant
        // apart from the fixture's.
        f.set("Регистрационный номер", QString::fromLatin1(regN)).set("Фамилия", QStringLiteral("Новиков")).choose("Льгота", 12)
            .tick("Согласие на обработку персональных данных");
        // With no current id in the context, this is the insert of a new row. The form keeps its
        // values, so a caller can change one field and save the same applicant again under the
        // returned savedId.
        return EdSave(contextOf(f, KindAbit), f);
    }

    // Held in std::optional so that init and cleanup can build a new database for every test and
    // drop it again.
    std::optional<TestDb> m_db;
    // Held the same way, so message counts and scripted answers never carry over from one test to
    // the next.
    std::optional<ScriptedMessages> m_msg;

private slots:
    void init()
    {
        // The script is fresh for every test: count(), last() and any pending answer start empty.
        m_msg.emplace();
        // emplace returns the new TestDb, and ok() is checked here. A database that failed to open
        // then stops the test at once, instead of failing later at some unrelated query.
        QVERIFY(m_db.emplace().ok());
        QVERIFY(ListFixture::fill());
        // NoExams and the list filter globals are process-wide and outlive a test. cellFillCheck,
        // cellFillWrite and the enrolment tests change them, so they are set back to their
        // defaults before each test.
        Modes().NoExams = false;
        ListGlobals() = ListFilterGlobals{};
    }
    void cleanup()
    {
        // The database is released before the script, and both are released, so the next init
        // starts from nothing.
        m_db.reset();
        m_msg.reset();
    }

    // One refusal per row: the first failing check shows its message, moves the focus
    // and writes nothing.
    void refusals()
    {
        // This year-less SpPr row for direction 2 and discipline 1 is the row the "test
        // combination" case collides with.
        QVERIFY(run(QStringLiteral("INSERT INTO SpPr (ID, idSpec, idPredm, idstep, year) VALUES (10, 2, 1, 1, NULL)")));
        // This row gives applicant 1 an application to direction 2. With what the fixture already
        // holds, the "fourth application" case then goes over the limit of three.
        QVERIFY(run(QStringLiteral("INSERT INTO PriorSpec (ID, Sort, idSpec, idAb, idBudget, idFO, idStep) VALUES (9, 9, 2, 1, 1, 1, 1)")));
        // Exam row 2 puts applicant 2 in sheet 1. The "edited row meets another row of its sheet"
        // case edits this row into applicant 1, who already sits in that sheet.
        QVERIFY(run(QStringLiteral("INSERT INTO Exam (ID, idVedom, idAb) VALUES (2, 1, 2)")));
        // One row of the refusal table: the kind of record, the id of the row being edited (0 for
        // a new row), how to fill the form, the single warning expected and the control index that
        // must take focus.
        struct Case
        {
            const char *name;
            int kind;
            qint64 curId;
            std::function<void(FakeForm &)> fill;
            QString message;
            int focus; // -1: no focus change
        };
        // This is the common tail of the generic uniqueness message. The cases built on it expect
        // the value quoted trimmed but in the case it was typed in, so " экономический " appears
        // as "экономический".
        const QString taken = QStringLiteral("уже имеется в другой строке справочника. Измените введенное значение.");
        // Every case gets its own FakeForm, and the table's row count is taken just before its
        // save. The database is shared by all cases, which works because each case is expected to
        // write nothing.
        const QList<Case> cases{
            {"required text", KindFac, 0, [](FakeForm &f) { f.set("Наименование", QStringLiteral("   ")); },
             QStringLiteral("Необходимо обязательно заполнить поле \"Наименование\"."), 0},
            {"unique name in any case", KindFac, 0,
             [](FakeForm &f) { f.set("Наименование", QStringLiteral(" экономический ")).set("Сокращение", QStringLiteral("X")); },
             QStringLiteral("Значение \"экономический\" поля \"Наименование\" ") + taken, 0},
            {"copy meets its template", KindFac, 1,
             [](FakeForm &f) { f.set("Наименование", QStringLiteral("Экономический")).set("Сокращение", QStringLiteral("Z")); },
             QStringLiteral("Значение \"Экономический\" поля \"Наименование\" ") + taken, 0},
            {"required list", KindSpec, 0, [](FakeForm &f) { f.set("Наименование", QStringLiteral("Новая")); },
             QStringLiteral("Необходимо обязательно выбрать строку в списке \"Факультет\"."), 0},
            {"direction per course", KindSpec, 0,
             [](FakeForm &f) {
                 // Faculty, code and course match an existing direction, and the name differs from
                 // it only in letter case. The message quotes the course's shown text, so choose
                 // passes it as well.
                 f.choose("Факультет", 2).set("Наименование", QStringLiteral("экономика")).set("Код", QStringLiteral("1"))
                     .set("Сокращение", QStringLiteral("Э")).choose("Курс", 1, QStringLiteral("1 курс"));
             },
             QStringLiteral("Такое направление подготовки (специальность) для курса \"1 курс\" уже добавлено."), 1},
            {"graded discipline twice", KindPredm, 0,
             [](FakeForm &f) { f.set("Наименование", QStringLiteral("математика")).set("Минимальный балл", QStringLiteral("40")); },
             QStringLiteral("Такая дисциплина уже добавлена."), 0},
            {"pass/fail discipline twice", KindPredm, 0,
             [](FakeForm &f) { f.set("Наименование", QStringLiteral("Иностранный язык")).tick("Зачетная система"); },
             QStringLiteral("Такая дисциплина с зачетной системой уже добавлена."), 0},
            {"minimum missing", KindPredm, 0, [](FakeForm &f) { f.set("Наименование", QStringLiteral("Астрономия")); },
             QStringLiteral("Необходимо обязательно заполнить поле \"Минимальный балл\"."), 2},
            {"minimum fraction", KindPredm, 0,
             [](FakeForm &f) { f.set("Наименование", QStringLiteral("Астрономия")).set("Минимальный балл", QStringLiteral("5,5")); },
             QStringLiteral("Значение поля \"Минимальный балл\" должно быть целым неотрицательным числом. Измените значение."), 2},
            {"minimum above 100", KindPredm, 0,
             [](FakeForm &f) { f.set("Наименование", QStringLiteral("Астрономия")).set("Минимальный балл", QStringLiteral("101")); },
             QStringLiteral("Значение в поле \"Минимальный балл\" не может быть больше 100."), 2},
            {"test year too early", KindSpPr, 0,
             [](FakeForm &f) {
                 // The three required lists are satisfied, so the year 1899 is the first check
                 // that fails, and focus goes to control 4, the admission year.
                 f.choose("Направление подготовки (специальность)", 2).choose("Дисциплина", 3).choose("Квалификация (степень)", 1)
                     .set("Год зачисления", QStringLiteral("1899"));
             },
             QStringLiteral("Введите корректное значение года в поле \"Год зачисления\"."), 4},
            {"test year fraction", KindSpPr, 0,
             [](FakeForm &f) {
                 // "2023,5" parses as a number but not as a whole one, so the refusal names the
                 // fraction rather than the range.
                 f.choose("Направление подготовки (специальность)", 2).choose("Дисциплина", 3).choose("Квалификация (степень)", 1)
                     .set("Год зачисления", QStringLiteral("2023,5"));
             },
             QStringLiteral("Значение в поле \"Год зачисления\" должно быть целым числом."), 4},
            {"test minimum", KindSpPr, 0,
             [](FakeForm &f) {
                 // The minimum of a test is range-checked from 0 to 100. A value of 101 is refused
                 // with focus on control 5.
                 f.choose("Направление подготовки (специальность)", 2).choose("Дисциплина", 3).choose("Квалификация (степень)", 1)
                     .set("Минимальный балл", QStringLiteral("101"));
             },
             QStringLiteral("Значение в поле \"Минимальный балл\" должно лежать в пределах от 0 до 100 баллов."), 5},
            {"a text that is no item", KindSpPr, 0,
             [](FakeForm &f) {
                 // shown sets a text without choosing an item, so the control displays text that
                 // matches no entry of its list. The message quotes that text trimmed and focuses
                 // the profile control.
                 f.choose("Направление подготовки (специальность)", 2).choose("Дисциплина", 3).choose("Квалификация (степень)", 1)
                     .shown[f.at("Профиль подготовки")] = QStringLiteral(" Финансы и кредит ");
             },
             QStringLiteral("Значение «Финансы и кредит» не найдено в списке \"Профиль подготовки\". Выберите строку в списке "
                            "или очистите поле."),
             2},
            {"test combination", KindSpPr, 0,
             [](FakeForm &f) {
                 // Direction 2, discipline 1, qualification 1, no profile and no year match the
                 // SpPr row inserted above with a NULL year. The combination is therefore already
                 // taken.
                 f.choose("Направление подготовки (специальность)", 2).choose("Дисциплина", 1).choose("Квалификация (степень)", 1);
             },
             QStringLiteral("Такое вступительное испытание уже внесено для такой комбинации параметров: направление подготовки "
                            "(специальность), профиль подготовки, квалификация (степень), год зачисления."),
             1},
            {"same application", KindPriorSpec, 0,
             [](FakeForm &f) {
                 // Applicant 2's application is expected to duplicate one the fixture holds. The
                 // message quotes the direction's shown text, "Экономика".
                 f.choose("Абитуриент", 2).choose("Направление подготовки (специальность)", 1, QStringLiteral("Экономика"))
                     .choose("Квалификация (степень)", 1).choose("Вид финансирования", 1).choose("Форма обучения", 2);
             },
             QStringLiteral("Значение \"Экономика\" поля \"Направление подготовки (специальность)\" ") + taken, 1},
            {"fourth application", KindPriorSpec, 0,
             [](FakeForm &f) {
                 // Applicant 1 now holds three applications. A fourth brings the limit message,
                 // which moves focus nowhere, hence -1.
                 f.choose("Абитуриент", 1).choose("Направление подготовки (специальность)", 3).choose("Квалификация (степень)", 1)
                     .choose("Вид финансирования", 1).choose("Форма обучения", 2);
             },
             QStringLiteral("Абитуриент вправе подать заявление и участвовать в конкурсе одновременно не более чем по трем "
                            "направлениям подготовки (специальностям). Невозможно добавить новую запись!"),
             -1},
            {"profile of a direction with profiles", KindPriorSpec, 0,
             [](FakeForm &f) {
                 // Direction 1 has profiles, so an application to it without a profile is refused,
                 // with focus on the profile control (index 2).
                 f.choose("Абитуриент", 3).choose("Направление подготовки (специальность)", 1).choose("Квалификация (степень)", 1)
                     .choose("Вид финансирования", 1).choose("Форма обучения", 2);
             },
             QStringLiteral("Необходимо обязательно заполнить поле \"Профиль подготовки\"."), 2},
            {"applicant twice in a sheet", KindExam, 0,
             [](FakeForm &f) { f.choose("Экзаменационная ведомость", 1).choose("Абитуриент", 1, QStringLiteral("Иванов")); },
             QStringLiteral("Значение \"Иванов\" поля \"Абитуриент\" ") + taken, 1},
            {"edited row meets another row of its sheet", KindExam, 2,
             [](FakeForm &f) { f.choose("Экзаменационная ведомость", 1).choose("Абитуриент", 1, QStringLiteral("Иванов")); },
             QString(), -2},
            {"ticket number", KindExam, 0,
             [](FakeForm &f) { f.choose("Экзаменационная ведомость", 1).choose("Абитуриент", 3).set("№ билета (варианта)", QStringLiteral("12a")); },
             QStringLiteral("Значение в поле \"№ билета (варианта)\" должно быть числом."), 2},
            {"mark above 100", KindExam, 0,
             [](FakeForm &f) { f.choose("Экзаменационная ведомость", 1).choose("Абитуриент", 3).set("Оценка", QStringLiteral("101")); },
             QStringLiteral("Значение в поле \"Оценка\" должно лежать в пределах от 0 до 100 баллов."), 3},
            {"mark fraction", KindExam, 0,
             [](FakeForm &f) { f.choose("Экзаменационная ведомость", 1).choose("Абитуриент", 3).set("Оценка", QStringLiteral("99,5")); },
             QStringLiteral("Значение в поле \"Оценка\" должно быть целым неотрицательным числом."), 3},
            {"score above 100", KindExam, 0,
             [](FakeForm &f) { f.choose("Экзаменационная ведомость", 1).choose("Абитуриент", 3).set("Балл для зачисления", QStringLiteral("120")); },
             QStringLiteral("Значение в поле \"Балл для зачисления\" должно лежать в пределах от 0 до 100 баллов."), 6},
            {"average score negative", KindAbit, 0,
             [](FakeForm &f) {
                 f.set("Регистрационный номер", QStringLiteral("500")).set("Фамилия", QStringLiteral("Новиков")).choose("Льгота", 12)
                     .tick("Согласие на обработку персональных данных").set("Средний балл", QStringLiteral("-1"));
             },
             QStringLiteral("Значение поля \"Средний балл\" должно быть положительным числом."), 19},
            {"average score of blanks", KindAbit, 0,
             [](FakeForm &f) {
                 f.set("Регистрационный номер", QStringLiteral("500")).set("Фамилия", QStringLiteral("Новиков")).choose("Льгота", 12)
                     .tick("Согласие на обработку персональных данных").set("Средний балл", QStringLiteral("  "));
             },
             QStringLiteral("Значение поля \"Средний балл\" должно быть числом."), 19},
            {"experience in months", KindAbit, 0,
             [](FakeForm &f) {
                 f.set("Регистрационный номер", QStringLiteral("500")).set("Фамилия", QStringLiteral("Новиков")).choose("Льгота", 12)
                     .tick("Согласие на обработку персональных данных").set("Труд.стаж мес.", QStringLiteral("x"));
             },
             QStringLiteral("Значение поля \"Труд.стаж мес.\" должно быть числом."), 26},
            {"certificate per discipline", KindSvid, 0,
             [](FakeForm &f) {
                 // Иванов already has a certificate in Математика, so the per-discipline rule
                 // speaks before any points are checked.
                 f.choose("Абитуриент", 1, QStringLiteral("Иванов")).choose("Вид свидетельства (диплома)", 2)
                     .choose("Дисциплина", 1, QStringLiteral("Математика")).set("Балл", QStringLiteral("50"))
                     .set("Балл для зачисления", QStringLiteral("50"));
             },
             QStringLiteral("Для абитуриента \"Иванов\" уже добавлено свидетельство по предмету \"Математика\"."), 2},
            {"certificate points", KindSvid, 0,
             [](FakeForm &f) {
                 // 101 in Балл is above the cap of 100, and focus goes to control 5.
                 f.choose("Абитуриент", 2).choose("Вид свидетельства (диплома)", 1).choose("Дисциплина", 1)
                     .set("Балл", QStringLiteral("101")).set("Балл для зачисления", QStringLiteral("50"));
             },
             QStringLiteral("Значение в поле \"Балл\" не может быть больше 100 баллов."), 5},
            {"certificate score fraction", KindSvid, 0,
             [](FakeForm &f) {
                 // The -5 in Балл is not what this case is refused for. The expected failure is
                 // the 5,5 in the score for enrolment, which must be a whole number, with focus 6.
                 f.choose("Абитуриент", 2).choose("Вид свидетельства (диплома)", 1).choose("Дисциплина", 1)
                     .set("Балл", QStringLiteral("-5")).set("Балл для зачисления", QStringLiteral("5,5"));
             },
             QStringLiteral("Значение в поле \"Балл для зачисления\" должно быть целым неотрицательным числом."), 6},
            {"language twice", KindYazAb, 0,
             [](FakeForm &f) { f.choose("Абитуриент", 1).choose("Иностранный язык", 3, QStringLiteral("Немецкий")); },
             QStringLiteral("Значение \"Немецкий\" поля \"Иностранный язык\" ") + taken, 1},
            {"edited language meets another row", KindYazAb, 2,
             [](FakeForm &f) { f.choose("Абитуриент", 1).choose("Иностранный язык", 3, QStringLiteral("Немецкий")); },
             QStringLiteral("Этот иностранный язык (строка) уже имеется у данного абитуриента. Вы не можете внести его еще раз."), 1},
            {"plan profile", KindColm, 0,
             [](FakeForm &f) {
                 f.choose("Квалификация (степень)", 1).choose("Форма обучения", 2).choose("Направление подготовки (специальность)", 1)
                     .choose("Вид финансирования", 1).set("Количество мест", QStringLiteral("5"));
                 // counts[3] = 1 gives control 3, the profile list, one item. A profile then
                 // becomes required for this direction, though none is chosen.
                 f.counts[3] = 1;
             },
             QStringLiteral("Необходимо обязательно выбрать строку в списке \"Профиль подготовки\"."), 3},
            {"plan twice in a year", KindColm, 0,
             [](FakeForm &f) {
                 // Every choice repeats a plan row the fixture holds. The message is built from
                 // the shown texts passed to choose, so each choose carries the text to be quoted.
                 f.choose("Квалификация (степень)", 1, QStringLiteral("Бакалавр")).choose("Форма обучения", 2, QStringLiteral("Очная"))
                     .choose("Направление подготовки (специальность)", 1, QStringLiteral("Экономика"))
                     .choose("Профиль подготовки", 1, QStringLiteral("Финансы")).choose("Вид финансирования", 1, QStringLiteral("Бюджет"))
                     .set("Количество мест", QStringLiteral("5"));
             },
             QStringLiteral("Контрольные цифры на направление подготовки (специальность) \"Экономика\" по профилю \"Финансы\", форме "
                            "обучения \"Очная\", квалификации \"Бакалавр\" на 2024 год по виду финансирования \"Бюджет\" уже добавлены."),
             2},
            {"places", KindColm, 0,
             [](FakeForm &f) {
                 // The number of places must be a positive whole number, so 0 is refused like a
                 // fraction would be.
                 f.choose("Квалификация (степень)", 1).choose("Форма обучения", 1).choose("Направление подготовки (специальность)", 2)
                     .choose("Вид финансирования", 1).set("Количество мест", QStringLiteral("0"));
             },
             QStringLiteral("Значение поля \"Количество мест\" должно быть целым положительным числом. Измените значение."), 6},
            {"accreditation dates", KindSetting, 0,
             [](FakeForm &f) {
                 // texts[0] fills the full name, so the required-name check passes and the date
                 // order is the first thing to fail.
                 f.texts[0] = QStringLiteral("Институт");
                 // The issue date is one day after the expiry date, which is the order the check
                 // forbids. Focus goes to the issue date, control 19.
                 f.dates[19] = QDate(2024, 5, 2);
                 f.dates[20] = QDate(2024, 5, 1);
             },
             QStringLiteral("\"Дата выдачи\" не может быть позднее даты \"Cрок действия до\"."), 19},
            // A day that does not exist is refused by name, not turned into another day.
            {"31st of February", KindAbit, 0,
             [](FakeForm &f) {
                 f.set("Регистрационный номер", QStringLiteral("500")).set("Фамилия", QStringLiteral("Новиков")).choose("Льгота", 12)
                     .tick("Согласие на обработку персональных данных");
                 // typedDates holds the text as the clerk typed it. 31.02.2024 names no day, so
                 // the save refuses it by name instead of turning it into a day in March.
                 f.typedDates[f.at("Дата рождения")] = QStringLiteral("31.02.2024");
             },
             QStringLiteral("Значение \"31.02.2024\" в поле \"Дата рождения\" не является датой. Введите существующую дату в виде "
                            "ДД.ММ.ГГГГ (год с 1900 по 2099)."),
             7},
            {"year 1", KindSdDoc, 0,
             [](FakeForm &f) {
                 f.choose("Абитуриент", 1).choose("Наименование", 5).set("Количество", QStringLiteral("1"));
                 // Year 0001 lies outside the 1900 to 2099 range the message states, so even a
                 // well-formed date is refused.
                 f.typedDates[f.at("Дата выдачи")] = QStringLiteral("01.01.0001");
             },
             QStringLiteral("Значение \"01.01.0001\" в поле \"Дата выдачи\" не является датой. Введите существующую дату в виде "
                            "ДД.ММ.ГГГГ (год с 1900 по 2099)."),
             4},
            {"institution without its name", KindSetting, 0, [](FakeForm &f) { f.texts[0] = QStringLiteral("  "); },
             QStringLiteral("Необходимо обязательно заполнить поле \"Полное наименование\"."), 0},
            {"direction dialog", KindDlgSpec, 0, [](FakeForm &) {},
             QStringLiteral("Необходимо обязательно выбрать строку в списке \"Направление подготовки\"."), 0},
            // What a column cannot hold is refused, not dropped.
            {"too long for the column", KindFac, 0,
             [](FakeForm &f) { f.set("Наименование", QString(60, QChar(0x424))).set("Сокращение", QStringLiteral("Ф")); },
             QStringLiteral("Значение в поле \"Наименование\" не может быть длиннее 50 символов."), 0},
            {"not a number for the column", KindSdDoc, 0,
             [](FakeForm &f) { f.choose("Абитуриент", 1).choose("Наименование", 5).set("Количество", QStringLiteral("два")); },
             QStringLiteral("Значение в поле \"Количество\" должно быть числом."), 17},
            {"more than the column holds", KindSdDoc, 0,
             [](FakeForm &f) { f.choose("Абитуриент", 1).choose("Наименование", 5).set("Количество", QStringLiteral("2147483647,5")); },
             QStringLiteral("Значение в поле \"Количество\" должно лежать в пределах от -2147483648 до 2147483647."), 17},
        };
        // Each case is independent, and a failed QVERIFY2 names the case through c.name.
        for (const Case &c : cases) {
            FakeForm f(c.kind);
            c.fill(f);
            // The script is cleared after the form is filled, so count() below sees only what this
            // save showed.
            m_msg->clear();
            // KindDlgSpec writes no table of its own, so Fac is counted for it. The count only has
            // to show that nothing was written.
            const qint64 before = count(QStringLiteral("SELECT * FROM %1").arg(c.kind == KindDlgSpec ? QStringLiteral("Fac") : EdTable(c.kind)));
            // The copy flag is set only when a case edits an existing row and its name starts with
            // "copy". Only "copy meets its template" qualifies: it saves a copy of faculty 1 under
            // that row's own name, which must count as taken.
            const EdSaveOutcome out = EdSave(contextOf(f, c.kind, c.curId, c.curId > 0 && QByteArray(c.name).startsWith("copy")), f);
            // A focus of -2 marks the case whose refusal comes from the Exam kind's own rule, not
            // from the generic check. Only the result and the text are checked for it, not the
            // count or the focus.
            if (c.focus == -2) { // not refused here
                QVERIFY2(out.result == EdSaveResult::Refused, c.name); // the kind rule about the sheet
                QCOMPARE(m_msg->last(), QStringLiteral("Испытание по предмету \"Математика\" - \"Основное\" для абитуриента \"Иванов\" уже добавлено."));
                continue;
            }
            QVERIFY2(out.result == EdSaveResult::Refused, c.name);
            // Exactly one message is expected, because the first failing check ends the save.
            QVERIFY2(m_msg->count() == 1, c.name);
            QCOMPARE(m_msg->last(), c.message);
            QCOMPARE(m_msg->shown().last().icon, MsgIcon::Warning);
            // The control that took focus is compared with the expected index. For -1 the index
            // must still be FakeForm's initial value.
            QCOMPARE(f.focused, c.focus);
            // The same count as before the save shows the refusal wrote nothing.
            QCOMPARE(count(QStringLiteral("SELECT * FROM %1").arg(c.kind == KindDlgSpec ? QStringLiteral("Fac") : EdTable(c.kind))), before);
        }
    }

    // Editing a row keeps its own unique values; a changed-back application passes.
    void ownRowPasses()
    {
        FakeForm f(KindFac);
        // Faculty 1 is saved under the name it already holds. The uniqueness check has to leave
        // out the row being edited, or its own name would count as taken.
        f.set("Наименование", QStringLiteral("Экономический")).set("Сокращение", QStringLiteral("ЭФ"));
        QCOMPARE(EdSave(contextOf(f, KindFac, 1), f).result, EdSaveResult::Saved);
        FakeForm a(KindPriorSpec);
        a.choose("Абитуриент", 3).choose("Направление подготовки (специальность)", 2).choose("Квалификация (степень)", 1)
            .choose("Вид финансирования", 1).choose("Форма обучения", 2);
        // Row 5 is applicant 3's application, edited here to direction 2. It is checked against
        // the other rows only, and saves.
        QCOMPARE(EdSave(contextOf(a, KindPriorSpec, 5), a).result, EdSaveResult::Saved);
        // Another form of study is another application.
        a.choose("Форма обучения", 1);
        // It is saved, because the form of study is part of what makes an application unique.
        QCOMPARE(EdSave(contextOf(a, KindPriorSpec, 0), a).result, EdSaveResult::Saved);
        // No message at all shows that none of the three saves asked anything.
        QCOMPARE(m_msg->count(), 0);
    }

    // A second examiner of the same full name asks first, whatever the letter case and the
    // blanks around the parts; "Нет" keeps the dialog, "Да" saves.
    void examinerOfTheSameName_data()
    {
        QTest::addColumn<QString>("fam");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("otch");
        QTest::addColumn<bool>("asks");
        // Rows that ask differ from the stored examiner only in letter case and surrounding
        // blanks, so the comparison trims and folds case before matching.
        QTest::newRow("exact") << "Яковлев" << "Яков" << "Яковлевич" << true;
        QTest::newRow("capitals") << "ЯКОВЛЕВ" << "Яков" << "Яковлевич" << true;
        QTest::newRow("small letters and blanks") << " яковлев " << "ЯКОВ" << "яковлевич  " << true;
        // A different patronymic is a different full name, so the save goes through without a
        // question.
        QTest::newRow("another patronymic") << "Яковлев" << "Яков" << "Петрович" << false;
    }
    void examinerOfTheSameName()
    {
        QFETCH(QString, fam);
        QFETCH(QString, name);
        QFETCH(QString, otch);
        QFETCH(bool, asks);
        // The stored examiner that every row compares against.
        QVERIFY(run(QStringLiteral("INSERT INTO Prepod (Fam, Name, Otch) VALUES ('Яковлев', 'Яков', 'Яковлевич')")));
        FakeForm f(KindPrepod);
        f.set("Фамилия", fam).set("Имя", name).set("Отчество", otch);
        // "Нет" is scripted, so when the question comes the save is expected to stop and return
        // something other than Saved.
        m_msg->answer(MsgAnswer::No);
        const EdSaveOutcome out = EdSave(contextOf(f, KindPrepod), f);
        // Saved exactly when no question was asked.
        QCOMPARE(out.result == EdSaveResult::Saved, !asks);
        QCOMPARE(m_msg->count(), asks ? 1 : 0);
        if (asks)
            QCOMPARE(m_msg->last(), QStringLiteral("Экзаменатор с таким ФИО уже существует. Сохранить изменения?"));
    }

    // A duplicate check that cannot be run refuses the save instead of letting it pass.
    void failedUniquenessQueryRefuses()
    {
        // Renaming Sokr makes the duplicate check, which reads that column, fail as a query. The
        // save must then refuse instead of taking the failure as "no duplicate".
        QVERIFY(run(QStringLiteral("ALTER TABLE Fac RENAME COLUMN Sokr TO Sokr2")));
        FakeForm f(KindFac);
        f.set("Наименование", QStringLiteral("Новый")).set("Сокращение", QStringLiteral("Н"));
        QCOMPARE(EdSave(contextOf(f, KindFac), f).result, EdSaveResult::Refused);
        QCOMPARE(m_msg->last(), QStringLiteral("Не удалось проверить, нет ли такой же записи в справочнике. Запись не сохранена."));
        // The refusal moves focus to control 2, and the Naim lookup below shows no row was
        // written.
        QCOMPARE(f.focused, 2);
        QCOMPARE(count(QStringLiteral("SELECT * FROM Fac WHERE Naim = 'Новый'")), 0);
    }

    // A context with dirty cleared returns Unchanged even though the form is empty. No
    // required-field check runs, and faculty 1 stays as it was.
    void unchangedWritesNothing()
    {
        FakeForm f(KindFac);
        EdSaveContext c = contextOf(f, KindFac, 1);
        c.dirty = false;
        const EdSaveOutcome out = EdSave(c, f);
        QCOMPARE(out.result, EdSaveResult::Unchanged);
        QCOMPARE(count(QStringLiteral("SELECT * FROM Fac WHERE Naim = 'Экономический'")), 1);
    }

    // The registration number: "Да" puts in a number that is free, checked again; "Нет"
    // leaves the box; "Отмена" does not save the duplicate.
    void registrationNumber_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("number");
        // "Да" writes the suggested 14 into control 0 and saves. "Нет" and "Отмена" keep the typed
        // 9 and do not save.
        QTest::newRow("yes") << int(MsgAnswer::Yes) << true << "14";
        QTest::newRow("no") << int(MsgAnswer::No) << false << "9";
        QTest::newRow("cancel") << int(MsgAnswer::Cancel) << false << "9";
    }
    void registrationNumber()
    {
        QFETCH(int, answer);
        QFETCH(bool, saved);
        QFETCH(QString, number);
        // The applicant added last holds 12; 13 has been taken by hand since.
        QVERIFY(run(QStringLiteral("INSERT INTO Abit (ID, RegN, Fam) VALUES (5, '13', 'Ранний')")));
        QVERIFY(run(QStringLiteral("UPDATE Abit SET ID = 0 WHERE ID = 5")));
        FakeForm f(KindAbit);
        f.set("Регистрационный номер", QStringLiteral("9")).set("Фамилия", QStringLiteral("Новиков")).choose("Льгота", 12)
            .tick("Согласие на обработку персональных данных");
        m_msg->answer(MsgAnswer(answer));
        const EdSaveOutcome out = EdSave(contextOf(f, KindAbit), f);
        QCOMPARE(out.result == EdSaveResult::Saved, saved);
        // first() is the duplicate question whatever comes after it. With "Да" a second check of
        // 14 can follow, and it must find 14 free.
        QVERIFY2(m_msg->texts().first().startsWith(QStringLiteral("Такой регистрационный номер абитуриента уже имеется \"Иванов Иван Иванович\". "
                                                                  "Рекомендуем Вам исправить номер, следующий регистрационный номер по порядку: 14.")),
                 qPrintable(m_msg->texts().first()));
        // Control 0 is the registration number. It reads 14 only when the suggestion was taken.
        QCOMPARE(f.text(0), number);
        // Exactly one applicant holds 9 after every answer: the fixture's Иванов. Новиков was
        // either written under 14 or not written at all.
        QCOMPARE(count(QStringLiteral("SELECT * FROM Abit WHERE RegN = '9'")), 1);
        // "Нет" sends focus back to the number so the clerk can correct it.
        if (answer == int(MsgAnswer::No))
            QCOMPARE(f.focused, 0);
    }

    // A registration number is a number: written with zeros in front, blanks around, letters
    // of another case or Latin letters drawn as Cyrillic ones it is the number another
    // applicant holds, and the question names him.
    void registrationNumberAsNumber_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        // The numbers compare as text after normalising. Blanks and leading zeros are dropped, and
        // letter case and Latin letters that look Cyrillic are folded together.
        QTest::newRow("1500 beside 01500") << "01500" << "1500" << true;
        QTest::newRow("0125 beside 125") << "125" << "0125" << true;
        QTest::newRow("blanks around") << "217" << " 217 " << true;
        QTest::newRow("held with blanks and zeros") << " 00217 " << "217" << true;
        QTest::newRow("letter case") << "12а" << "12А" << true;
        QTest::newRow("Latin for Cyrillic") << "А12" << "A12" << true;
        QTest::newRow("Latin small for Cyrillic capital") << "Э-0301К" << "э-0301k" << true;
        // Only leading zeros are ignored. A zero at the end or inside changes the number, so 15000
        // is not 1500 and А-12 is not А-012.
        QTest::newRow("zeros at the end count") << "1500" << "15000" << false;
        QTest::newRow("zeros inside count") << "А-012" << "А-12" << false;
        QTest::newRow("another letter") << "12Б" << "12В" << false;
    }
    void registrationNumberAsNumber()
    {
        QFETCH(QString, held);
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        // The held number is bound as a parameter, so the blanks and zeros of " 00217 " reach the
        // row unchanged.
        QVERIFY(run(QStringLiteral("INSERT INTO Abit (ID, RegN, Fam, Name, Otch) VALUES (20, ?, 'Смирнова', 'Ольга', 'Петровна')"), {held}));
        FakeForm f(KindAbit);
        f.set("Регистрационный номер", typed).set("Фамилия", QStringLiteral("Новиков")).choose("Льгота", 12)
            .tick("Согласие на обработку персональных данных");
        // "Нет" is scripted so a taken number ends the save without a suggestion being written.
        m_msg->answer(MsgAnswer::No);
        const EdSaveResult result = EdSave(contextOf(f, KindAbit), f).result;
        QCOMPARE(result == EdSaveResult::Saved, !taken);
        QCOMPARE(m_msg->count(), taken ? 1 : 0);
        if (taken) {
            // The question must name the other holder in full, surname, given name and patronymic,
            // as the Abit row above stores them.
            QVERIFY2(m_msg->last().startsWith(QStringLiteral("Такой регистрационный номер абитуриента уже имеется \"Смирнова Ольга Петровна\".")),
                     qPrintable(m_msg->last()));
            QCOMPARE(f.focused, 0);
        }
        // His own number, however written, is no other's.
        QVERIFY(run(QStringLiteral("DELETE FROM Abit WHERE Fam = 'Новиков'")));
        m_msg->clear();
        FakeForm own(KindAbit);
        own.set("Регистрационный номер", typed).set("Фамилия", QStringLiteral("Смирнова")).choose("Льгота", 12)
            .tick("Согласие на обработку персональных данных");
        // Applicant 20 is edited with the same typed spelling of his own number. His own row must
        // be left out of the check, so the save passes without a question.
        QCOMPARE(EdSave(contextOf(own, KindAbit, 20), own).result, EdSaveResult::Saved);
        QCOMPARE(m_msg->count(), 0);
    }

    // A row without a date holds for every year: the card takes no second row of a
    // competition for a year a row already covers, whichever of the two has the date.
    void planRowCoveringAYear_data()
    {
        QTest::addColumn<QVariant>("stored"); // the date of the competition's row in the file
        QTest::addColumn<QDate>("typed");     // the date of the new row; invalid: none
        QTest::addColumn<QString>("year");    // the year the refusal names; empty: saved
        // A dated row stands for its year beside the undated one, as the plan is read.
        QTest::newRow("dated beside every year") << QVariant() << QDate(2024, 7, 1) << "";
        QTest::newRow("every year beside dated") << QVariant(QStringLiteral("2024-07-01")) << QDate() << "";
        QTest::newRow("every year beside last year's") << QVariant(QStringLiteral("2023-07-01")) << QDate() << "";
        // Two undated rows both cover every year. The refusal then names "каждый" (every) instead
        // of a year.
        QTest::newRow("every year twice") << QVariant() << QDate() << "каждый";
        // A date of blank text counts as no date, so this behaves like two undated rows.
        QTest::newRow("blank text is every year") << QVariant(QStringLiteral("  ")) << QDate() << "каждый";
        // The blank-text row covers every year, but a dated row beside it is still taken, just as
        // beside a NULL date.
        QTest::newRow("dated beside blank text") << QVariant(QStringLiteral("  ")) << QDate(2024, 8, 1) << "";
        // Both rows are dated in 2024, so they cover the same year, and 2024 is what the message
        // names.
        QTest::newRow("dated twice") << QVariant(QStringLiteral("2024-06-01")) << QDate(2024, 8, 1) << "2024";
        // Dated rows for 2023 and 2024 cover different years, so the second is saved.
        QTest::newRow("dated in another year") << QVariant(QStringLiteral("2023-07-01")) << QDate(2024, 7, 1) << "";
    }
    void planRowCoveringAYear()
    {
        QFETCH(QVariant, stored);
        QFETCH(QDate, typed);
        QFETCH(QString, year);
        // Row 3 of the fixture, Юриспруденция for everyone by budget, takes the date of the case.
        QVERIFY(run(QStringLiteral("UPDATE Colm SET dateColm = ? WHERE ID = 3"), {stored}));
        FakeForm f(KindColm);
        f.choose("Квалификация (степень)", 1, QStringLiteral("Бакалавр")).choose("Форма обучения", 2, QStringLiteral("Очная"))
            .choose("Направление подготовки (специальность)", 2, QStringLiteral("Юриспруденция"))
            .choose("Вид финансирования", 1, QStringLiteral("Бюджет")).set("Количество мест", QStringLiteral("23"));
        // An invalid QDate leaves the date control empty, which the save takes as no date.
        f.dates[f.at("Дата зачисления")] = typed;
        const EdSaveResult result = EdSave(contextOf(f, KindColm), f).result;
        QCOMPARE(result == EdSaveResult::Saved, year.isEmpty());
        if (!year.isEmpty()) {
            QCOMPARE(m_msg->last(), QStringLiteral("Контрольные цифры на направление подготовки (специальность) \"Юриспруденция\" по форме "
                                                   "обучения \"Очная\", квалификации \"Бакалавр\" на %1 год по виду финансирования "
                                                   "\"Бюджет\" уже добавлены.")
                                        .arg(year));
            // Still a single Colm row for direction 2 proves the refused save wrote nothing.
            QCOMPARE(count(QStringLiteral("SELECT * FROM Colm WHERE idSpec = 2")), 1);
        }
        // The row itself, its date changed, is no second row.
        m_msg->clear();
        if (!year.isEmpty())
            QCOMPARE(EdSave(contextOf(f, KindColm, 3), f).result, EdSaveResult::Saved);
        QCOMPARE(m_msg->count(), 0);
    }

    // The write by control kind.
    void writeByControlKind()
    {
        FakeForm s(KindSvid);
        // Балл is given as 70,5 and must keep its fraction. Серия carries blanks to be trimmed,
        // and Копия is ticked.
        s.choose("Абитуриент", 2).choose("Вид свидетельства (диплома)", 1).choose("Дисциплина", 1).set("Балл", QStringLiteral("70,5"))
            .set("Балл для зачисления", QStringLiteral("70")).set("Серия", QStringLiteral("  AB ")).tick("Копия");
        EdSaveOutcome out = EdSave(contextOf(s, KindSvid), s);
        QCOMPARE(out.result, EdSaveResult::Saved);
        // selAbId reports the applicant chosen on the form, here 2.
        QCOMPARE(out.selAbId, qint64(2));
        // An olympiad's level and degree left blank stay blank.
        QVERIFY(FieldVal(QStringLiteral("SELECT UrOlimp FROM Svid WHERE ID = ?"), QStringLiteral("UrOlimp"), {out.savedId}).isNull());
        QVERIFY(FieldVal(QStringLiteral("SELECT StepDipl FROM Svid WHERE ID = ?"), QStringLiteral("StepDipl"), {out.savedId}).isNull());
        QCOMPARE(FieldVal(QStringLiteral("SELECT point FROM Svid WHERE ID = ?"), QStringLiteral("point"), {out.savedId}).toDouble(), 70.5);
        // "  AB " is written as "AB", so text controls are trimmed before the write.
        QCOMPARE(FieldVal(QStringLiteral("SELECT seria FROM Svid WHERE ID = ?"), QStringLiteral("seria"), {out.savedId}).toString(), QStringLiteral("AB"));
        QVERIFY(FieldVal(QStringLiteral("SELECT num FROM Svid WHERE ID = ?"), QStringLiteral("num"), {out.savedId}).isNull());
        // A ticked box is written as 1.
        QCOMPARE(FieldVal(QStringLiteral("SELECT copy FROM Svid WHERE ID = ?"), QStringLiteral("copy"), {out.savedId}).toInt(), 1);
        // No date is set in this test, yet the row is expected to hold 2024-07-01 in ISO form.
        QCOMPARE(FieldVal(QStringLiteral("SELECT date FROM Svid WHERE ID = ?"), QStringLiteral("date"), {out.savedId}).toString(),
                 QStringLiteral("2024-07-01"));

        // A document: a disabled text, a disabled date and an empty count are no value.
        FakeForm d(KindSdDoc);
        d.choose("Абитуриент", 3).choose("Наименование", 5).set("Количество", QStringLiteral("2")).set("Кем выдан", QStringLiteral("   "));
        // Disabled controls are written as NULL even when they hold a value. Государство is filled
        // after being disabled to show it.
        d.disabled << d.at("Государство") << d.at("Дата призыва на военную службу") << d.at("Пятерок");
        d.set("Государство", QStringLiteral("РФ"));
        out = EdSave(contextOf(d, KindSdDoc), d);
        QCOMPARE(out.result, EdSaveResult::Saved);
        QVERIFY(FieldVal(QStringLiteral("SELECT gosvo FROM SdDoc WHERE ID = ?"), QStringLiteral("gosvo"), {out.savedId}).isNull());
        QVERIFY(FieldVal(QStringLiteral("SELECT sDoc FROM SdDoc WHERE ID = ?"), QStringLiteral("sDoc"), {out.savedId}).isNull());
        QVERIFY(FieldVal(QStringLiteral("SELECT kolvo5 FROM SdDoc WHERE ID = ?"), QStringLiteral("kolvo5"), {out.savedId}).isNull());
        QVERIFY(FieldVal(QStringLiteral("SELECT dataprizuv FROM SdDoc WHERE ID = ?"), QStringLiteral("dataprizuv"), {out.savedId}).isNull());
        // Кем выдан held only blanks, and that is written as NULL, not as an empty string.
        QVERIFY(FieldVal(QStringLiteral("SELECT kemvid FROM SdDoc WHERE ID = ?"), QStringLiteral("kemvid"), {out.savedId}).isNull());
        // The count 2 is written as a number.
        QCOMPARE(FieldVal(QStringLiteral("SELECT cDoc FROM SdDoc WHERE ID = ?"), QStringLiteral("cDoc"), {out.savedId}).toInt(), 2);

        // A new kind of financing takes its own key as its place in the order.
        FakeForm b(KindBudget);
        b.set("Наименование", QStringLiteral("Грант")).set("Сокращение", QStringLiteral("Г"));
        out = EdSave(contextOf(b, KindBudget), b);
        // A new financing kind's sort equals its own new ID, so it sorts after every earlier kind.
        QCOMPARE(FieldVal(QStringLiteral("SELECT sort FROM Budget WHERE ID = ?"), QStringLiteral("sort"), {out.savedId}).toLongLong(), out.savedId);

        // The declined name's applicant is not written.
        FakeForm p(KindPadeg);
        // PADEG row 1 is edited with applicant 3 chosen in the list and a new genitive surname.
        p.choose("ФИО абитуриента", 3).set("Фамилия", QStringLiteral("Иванова2"));
        out = EdSave(contextOf(p, KindPadeg, 1), p);
        QCOMPARE(out.result, EdSaveResult::Saved);
        // The applicant's name form and idab are left as they were, because only the declined
        // forms are written from this card.
        QCOMPARE(FieldVal(QStringLiteral("SELECT FamAIm FROM PADEG WHERE ID = 1"), QStringLiteral("FamAIm")).toString(), QStringLiteral("Иванов"));
        QCOMPARE(FieldVal(QStringLiteral("SELECT idab FROM PADEG WHERE ID = 1"), QStringLiteral("idab")).toInt(), 1);
        QCOMPARE(FieldVal(QStringLiteral("SELECT FamARod FROM PADEG WHERE ID = 1"), QStringLiteral("FamARod")).toString(), QStringLiteral("Иванова2"));
    }

    // A fraction in a whole-number column is written rounded half away from zero.
    void fractionsRounded_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        // Rounding is half away from zero: 12,5 gives 13, 12.4 gives 12 and -2,5 gives -3. A comma
        // and a dot both work as the decimal sign.
        QTest::newRow("12,5") << "12,5" << 13;
        QTest::newRow("12.4") << "12.4" << 12;
        QTest::newRow("-2,5") << "-2,5" << -3;
        // 2147483646,5 rounds up to 2147483647, the largest 32-bit int, so it still fits. One more
        // half is refused in the refusal table.
        QTest::newRow("2147483646,5") << "2147483646,5" << 2147483647;
    }
    void fractionsRounded()
    {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        FakeForm e(KindExam);
        // The ticket number is a whole-number column, so the typed fraction is rounded on the
        // write, not refused.
        e.choose("Экзаменационная ведомость", 1).choose("Абитуриент", 3).set("№ билета (варианта)", typed);
        EdSaveOutcome out = EdSave(contextOf(e, KindExam), e);
        QCOMPARE(out.result, EdSaveResult::Saved);
        QCOMPARE(FieldVal(QStringLiteral("SELECT Bilet FROM Exam WHERE ID = ?"), QStringLiteral("Bilet"), {out.savedId}).toLongLong(),
                 qint64(stored));
        FakeForm a(KindAbit);
        a.set("Регистрационный номер", QStringLiteral("500")).set("Фамилия", QStringLiteral("Новиков")).choose("Льгота", 12)
            .tick("Согласие на обработку персональных данных").set("Труд.стаж лет", QStringLiteral("1.5"))
            .set("Труд.стаж мес.", QStringLiteral("2,5"));
        out = EdSave(contextOf(a, KindAbit), a);
        QCOMPARE(out.result, EdSaveResult::Saved);
        // Work experience rounds the same way: 1.5 years is written as 2 and 2,5 months as 3.
        QCOMPARE(FieldVal(QStringLiteral("SELECT wLet FROM Abit WHERE ID = ?"), QStringLiteral("wLet"), {out.savedId}).toInt(), 2);
        QCOMPARE(FieldVal(QStringLiteral("SELECT wMes FROM Abit WHERE ID = ?"), QStringLiteral("wMes"), {out.savedId}).toInt(), 3);
    }

    // A new applicant gets its declined names; an edit that only adds blanks does not.
    void applicantDeclension()
    {
        FakeForm f(KindAbit);
        f.set("Регистрационный номер", QStringLiteral("500")).set("Фамилия", QStringLiteral("Смирнова")).set("Имя", QStringLiteral("Ольга"))
            .set("Отчество", QStringLiteral("Петровна")).choose("Льгота", 12).choose("Пол", 1).tick("Согласие на обработку персональных данных");
        const EdSaveOutcome out = EdSave(contextOf(f, KindAbit), f);
        QCOMPARE(out.result, EdSaveResult::Saved);
        // The new applicant gets PADEG forms at once, and the genitive of Смирнова is Смирновой.
        QCOMPARE(FieldVal(QStringLiteral("SELECT FamARod FROM PADEG WHERE idab = ?"), QStringLiteral("FamARod"), {out.savedId}).toString(),
                 QStringLiteral("Смирновой"));
        QCOMPARE(FieldVal(QStringLiteral("SELECT pol FROM Abit WHERE ID = ?"), QStringLiteral("pol"), {out.savedId}).toInt(), 1);
        // A hand-made genitive stands in for a clerk's correction, and it must survive an edit
        // that does not really change the name.
        QVERIFY(run(QStringLiteral("UPDATE PADEG SET FamARod = 'вручную' WHERE idab = ?"), {out.savedId}));
        // Only blanks are added around the surname. After trimming the name is unchanged, so the
        // forms are not declined again.
        f.set("Фамилия", QStringLiteral(" Смирнова "));
        QCOMPARE(EdSave(contextOf(f, KindAbit, out.savedId), f).result, EdSaveResult::Saved);
        QCOMPARE(FieldVal(QStringLiteral("SELECT FamARod FROM PADEG WHERE idab = ?"), QStringLiteral("FamARod"), {out.savedId}).toString(),
                 QStringLiteral("вручную"));
        // Without the consent the question comes; Cancel keeps the editor open.
        f.tick("Согласие на обработку персональных данных", false);
        m_msg->clear();
        // "Отмена" gives Refused, so the editor stays open and the question is the last message.
        m_msg->answer(MsgAnswer::Cancel);
        QCOMPARE(EdSave(contextOf(f, KindAbit, out.savedId), f).result, EdSaveResult::Refused);
        QCOMPARE(m_msg->last(), QStringLiteral("Отсутствует согласие абитуриента на обработку его персональных данных"));
    }

    // A sex never given stays blank on a save that leaves the name as it was (a phone
    // changed): the card stored what it showed. A name changed gives the sex it tells, and
    // the card shows it.
    void blankSexKeptUnlessTheNameChanged()
    {
        // The row is inserted directly with pol left NULL, as a card that never had a sex chosen.
        QVERIFY(run(QStringLiteral("INSERT INTO Abit (ID, RegN, Fam, Name, Otch, idPriv, obr) "
                                   "VALUES (70, '700', 'Орлова', 'Анна', 'Петровна', 12, 1)")));
        FakeForm f(KindAbit);
        f.set("Регистрационный номер", QStringLiteral("700")).set("Фамилия", QStringLiteral("Орлова")).set("Имя", QStringLiteral("Анна"))
            .set("Отчество", QStringLiteral("Петровна")).choose("Льгота", 12).tick("Согласие на обработку персональных данных")
            .set("Телефон", QStringLiteral("8-900-000-0001"));
        // Only the phone differs from the stored row, so pol is written as it stood, NULL, instead
        // of being guessed from the name.
        QCOMPARE(EdSave(contextOf(f, KindAbit, 70), f).result, EdSaveResult::Saved);
        QCOMPARE(FieldVal(QStringLiteral("SELECT Tel FROM Abit WHERE ID = 70"), QStringLiteral("Tel")).toString(), QStringLiteral("8-900-000-0001"));
        QVERIFY(FieldVal(QStringLiteral("SELECT pol FROM Abit WHERE ID = 70"), QStringLiteral("pol")).isNull());
        // The form still shows no choice in Пол, matching what was stored.
        QVERIFY(!f.hasChoice(f.at("Пол")));
        QCOMPARE(m_msg->count(), 0);
        // A patronymic ending as a woman's is a name change, so the sex it implies is stored, 1,
        // and chosen on the form.
        f.set("Отчество", QStringLiteral("Сергеевна"));
        QCOMPARE(EdSave(contextOf(f, KindAbit, 70), f).result, EdSaveResult::Saved);
        QCOMPARE(FieldVal(QStringLiteral("SELECT pol FROM Abit WHERE ID = 70"), QStringLiteral("pol")).toInt(), 1);
        QVERIFY(f.hasChoice(f.at("Пол")));
        // The form's Пол now holds id 1, the value just written.
        QCOMPARE(f.choiceId(f.at("Пол")), qint64(1));
    }

    // The declension follows the sex stored: a sex changed alone declines the name anew.
    void changedSexDeclinesAnew()
    {
        FakeForm f(KindAbit);
        // Pol 0 is chosen, and this name declines by that choice: Нгуена Лана Нгуену.
        f.set("Регистрационный номер", QStringLiteral("501")).set("Фамилия", QStringLiteral("Нгуен")).set("Имя", QStringLiteral("Тхи"))
            .set("Отчество", QStringLiteral("Лан")).choose("Льгота", 12).choose("Пол", 0).tick("Согласие на обработку персональных данных");
        const EdSaveOutcome out = EdSave(contextOf(f, KindAbit), f);
        QCOMPARE(out.result, EdSaveResult::Saved);
        // Three forms are joined into one string so a single comparison covers the genitive
        // surname, the genitive patronymic and the dative surname.
        const QString forms = QStringLiteral("SELECT FamARod || ' ' || OtchARod || ' ' || FamADat AS f FROM PADEG WHERE idab = ?");
        QCOMPARE(FieldVal(forms, QStringLiteral("f"), {out.savedId}).toString(), QStringLiteral("Нгуена Лана Нгуену"));
        // Only the sex changes. The declension still has to follow it, and with pol 1 these forms
        // stay undeclined.
        f.choose("Пол", 1);
        m_msg->clear();
        QCOMPARE(EdSave(contextOf(f, KindAbit, out.savedId), f).result, EdSaveResult::Saved);
        QCOMPARE(FieldVal(forms, QStringLiteral("f"), {out.savedId}).toString(), QStringLiteral("Нгуен Лан Нгуен"));
    }

    // A sex chosen against the patronymic or a one-sex given name is asked about before the
    // save: «Да» stores the name's, «Нет» the chosen one, «Отмена» goes back to «Пол»; the
    // name declines by what it says either way.
    void sexAgainstTheNameIsAsked_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("otch");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("stored"); // pol and the genitive; "" when nothing was written
        const QString byOtch = QStringLiteral("Пол \"Мужской\" не соответствует отчеству \"Андреевна\". Записать пол \"Женский\"?");
        // "Да" stores pol 1 as the patronymic says. "Нет" keeps the chosen 0. Either way the forms
        // decline as a woman's.
        QTest::newRow("patronymic, yes") << "Ника" << "Андреевна" << int(MsgAnswer::Yes) << byOtch << "1 Ёлкиной Ники Андреевны";
        QTest::newRow("patronymic, no") << "Ника" << "Андреевна" << int(MsgAnswer::No) << byOtch << "0 Ёлкиной Ники Андреевны";
        // "Отмена" writes nothing and sends focus back to Пол, which the empty stored value stands
        // for.
        QTest::newRow("patronymic, cancel") << "Ника" << "Андреевна" << int(MsgAnswer::Cancel) << byOtch << "";
        QTest::newRow("one-sex name, yes") << "Ирина" << "" << int(MsgAnswer::Yes)
                                           << "Пол \"Мужской\" не соответствует имени \"Ирина\". Записать пол \"Женский\"?"
                                           << "1 Ёлкиной Ирины";
        // An answer of -1 scripts no answer, since no question is expected. Pol 0 is stored and
        // the name declines as a man's: Ёлкины Ники.
        QTest::newRow("a name of either sex: no question") << "Ника" << "" << -1 << "" << "0 Ёлкины Ники"; // the sex chosen decides
    }
    void sexAgainstTheNameIsAsked()
    {
        QFETCH(QString, name);
        QFETCH(QString, otch);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(QString, stored);
        FakeForm f(KindAbit);
        f.set("Регистрационный номер", QStringLiteral("502")).set("Фамилия", QStringLiteral("Ёлкина")).set("Имя", name).set("Отчество", otch)
            .choose("Льгота", 12).choose("Пол", 0, QStringLiteral("Мужской")).tick("Согласие на обработку персональных данных");
        m_msg->clear();
        // Only the rows that expect a question script an answer.
        if (answer >= 0)
            m_msg->answer(MsgAnswer(answer));
        const EdSaveOutcome out = EdSave(contextOf(f, KindAbit), f);
        // The question list must match exactly: one question when expected and none otherwise.
        QCOMPARE(m_msg->texts(), question.isEmpty() ? QStringList() : QStringList{question});
        QCOMPARE(out.result, stored.isEmpty() ? EdSaveResult::Refused : EdSaveResult::Saved);
        if (stored.isEmpty()) {
            QCOMPARE(f.focused, f.at("Пол"));
            QCOMPARE(count(QStringLiteral("SELECT * FROM Abit WHERE RegN = '502'")), 0);
            return;
        }
        // pol and the genitive forms are read in one string. coalesce lets an applicant without a
        // patronymic still yield a value, and trim drops the trailing blank.
        QCOMPARE(FieldVal(QStringLiteral("SELECT a.pol || ' ' || trim(p.FamARod || ' ' || p.ImARod || ' ' || coalesce(p.OtchARod, ''))"
                                         " AS f FROM Abit a JOIN PADEG p ON p.idab = a.ID WHERE a.ID = ?"),
                          QStringLiteral("f"), {out.savedId})
                     .toString(),
                 stored);
    }

    // A name borne by women and men alike is not questioned: the sex chosen is stored and
    // the name declines by it.
    void nameOfEitherSexIsNotQuestioned_data()
    {
        QTest::addColumn<QString>("fam");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("pol");
        QTest::addColumn<QString>("stored");
        // The same given name declines by the sex chosen: Габриэли for a woman and Габриэля for a
        // man. No question comes either way.
        QTest::newRow("Леруа Габриэль, a woman") << "Леруа" << "Габриэль" << 1 << "1 Леруа Габриэли";
        QTest::newRow("Леруа Габриэль, a man") << "Леруа" << "Габриэль" << 0 << "0 Леруа Габриэля";
        QTest::newRow("Коэн Даниэль, a woman") << "Коэн" << "Даниэль" << 1 << "1 Коэн Даниэли";
        // Ян stays undeclined for a woman and becomes Яна for a man.
        QTest::newRow("Ли Ян, a woman") << "Ли" << "Ян" << 1 << "1 Ли Ян";
        QTest::newRow("Ли Ян, a man") << "Ли" << "Ян" << 0 << "0 Ли Яна";
    }
    void nameOfEitherSexIsNotQuestioned()
    {
        QFETCH(QString, fam);
        QFETCH(QString, name);
        QFETCH(int, pol);
        QFETCH(QString, stored);
        FakeForm f(KindAbit);
        f.set("Регистрационный номер", QStringLiteral("503")).set("Фамилия", fam).set("Имя", name)
            .choose("Льгота", 12).choose("Пол", pol, pol ? QStringLiteral("Женский") : QStringLiteral("Мужской"))
            .tick("Согласие на обработку персональных данных");
        m_msg->clear();
        const EdSaveOutcome out = EdSave(contextOf(f, KindAbit), f);
        QCOMPARE(out.result, EdSaveResult::Saved);
        QCOMPARE(FieldVal(QStringLiteral("SELECT a.pol || ' ' || trim(p.FamARod || ' ' || p.ImARod) AS f"
                                         " FROM Abit a JOIN PADEG p ON p.idab = a.ID WHERE a.ID = ?"),
                          QStringLiteral("f"), {out.savedId})
                     .toString(),
                 stored);
    }

    // A sex the office kept against the patronymic is asked about again only when this edit
    // changes the sex or the name: a phone changed alone saves without a word and keeps it.
    void keptSexIsAskedOnlyWhenChanged_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("pol"); // the sex chosen in this edit
        QTest::addColumn<bool>("asked");
        QTest::newRow("phone") << "Телефон" << "+7 900 000-00-00" << 1 << false;
        // A changed surname is not a change of the sex-bearing name parts, so no question comes.
        QTest::newRow("surname") << "Фамилия" << "Никитина" << 1 << false;
        // A new given name brings the question back, because the kept sex (1, female) now stands
        // against a name that changed.
        QTest::newRow("given name") << "Имя" << "Артемий" << 1 << true;
        QTest::newRow("patronymic") << "Отчество" << "Андреевич " << 1 << false; // the same, blanks aside
        // A different patronymic is a real change, so the question comes.
        QTest::newRow("patronymic retyped") << "Отчество" << "Алексеевич" << 1 << true;
        // The sex is moved to 0, the one the patronymic implies. It no longer conflicts with the
        // name, so no question comes.
        QTest::newRow("sex") << "Телефон" << "" << 0 << false; // chosen as the patronymic says
    }
    void keptSexIsAskedOnlyWhenChanged()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(int, pol);
        QFETCH(bool, asked);
        // Applicant 1 becomes a man by his name while pol 1 (female) is stored, as if the office
        // kept that sex against the patronymic.
        QVERIFY(run(QStringLiteral("UPDATE Abit SET Fam = 'Никитин', Name = 'Артём', Otch = 'Андреевич', pol = 1 WHERE ID = 1")));
        FakeForm f(KindAbit);
        f.set("Регистрационный номер", FieldVal(QStringLiteral("SELECT RegN FROM Abit WHERE ID = 1"), QStringLiteral("RegN")).toString())
            .set("Фамилия", QStringLiteral("Никитин")).set("Имя", QStringLiteral("Артём")).set("Отчество", QStringLiteral("Андреевич"))
            .choose("Льгота", 12).choose("Пол", 1, QStringLiteral("Женский")).tick("Согласие на обработку персональных данных");
        // qPrintable turns the field name from the row into the control label, and the sex is then
        // set to the row's choice.
        f.set(qPrintable(field), typed).choose("Пол", pol, pol ? QStringLiteral("Женский") : QStringLiteral("Мужской"));
        m_msg->clear();
        // "Нет" keeps the chosen sex whenever the question comes, so pol afterwards must equal the
        // chosen one in every row.
        m_msg->answer(MsgAnswer::No);
        QCOMPARE(EdSave(contextOf(f, KindAbit, 1), f).result, EdSaveResult::Saved);
        // Questions about sex are picked out by the word Пол, so other messages would not be
        // counted.
        QCOMPARE(m_msg->texts().filter(QStringLiteral("Пол")).size(), asked ? 1 : 0);
        QCOMPARE(FieldVal(QStringLiteral("SELECT pol FROM Abit WHERE ID = 1"), QStringLiteral("pol")).toInt(), pol);

        // The sex changed in an edit is asked about, even back to the one kept before.
        QVERIFY(run(QStringLiteral("UPDATE Abit SET pol = 0, Name = 'Артём', Otch = 'Андреевич' WHERE ID = 1")));
        f.set("Имя", QStringLiteral("Артём")).set("Отчество", QStringLiteral("Андреевич")).choose("Пол", 1, QStringLiteral("Женский"));
        m_msg->clear();
        m_msg->answer(MsgAnswer::No);
        QCOMPARE(EdSave(contextOf(f, KindAbit, 1), f).result, EdSaveResult::Saved);
        QCOMPARE(m_msg->texts().filter(QStringLiteral("Пол")),
                 QStringList{QStringLiteral("Пол \"Женский\" не соответствует отчеству \"Андреевич\". Записать пол \"Мужской\"?")});
    }

    // The score of a graded exam result as a mark field is left: it follows the mark until
    // set apart, an appeal replaces it, and an appeal cleared gives it back to the mark.
    void scoreOnLeave_data()
    {
        QTest::addColumn<bool>("appeal");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("appealScore");
        QTest::addColumn<QString>("score");
        QTest::addColumn<QString>("result"); // "=" the score stays
        // An empty score takes the mark. Once a score differs from the mark it was given, it is
        // "set apart" and stays.
        QTest::newRow("mark into an empty score") << false << "70" << "" << "70" << "" << "" << "70";
        QTest::newRow("mark corrected, score following") << false << "72" << "70" << "72" << "" << "70" << "72";
        QTest::newRow("mark corrected, score set apart") << false << "72" << "70" << "72" << "" << "75" << "=";
        QTest::newRow("mark corrected under an appeal") << false << "72" << "70" << "72" << "85" << "85" << "=";
        // A mark that is not a number leaves the score as it was.
        QTest::newRow("mark not a number") << false << "неявка" << "70" << "неявка" << "" << "70" << "=";
        QTest::newRow("appeal given") << true << "85" << "" << "70" << "85" << "70" << "85";
        // An appeal score replaces the score even when it had been set apart.
        QTest::newRow("appeal replaces a score set apart") << true << "85" << "" << "70" << "85" << "75" << "85";
        QTest::newRow("appeal cleared") << true << "" << "85" << "70" << "" << "85" << "70";
        // An appeal cleared to blanks counts as cleared. The score " 85 " matches the given 85
        // after trimming, so it returns to the mark, 72.
        QTest::newRow("appeal cleared, blanks") << true << "  " << "85" << "72" << "  " << "85 " << "72";
        QTest::newRow("appeal cleared, score set apart") << true << "" << "85" << "70" << "" << "90" << "=";
        // With no mark to return to, the score stays when the appeal is cleared.
        QTest::newRow("appeal cleared, no mark") << true << "" << "85" << "" << "" << "85" << "=";
        QTest::newRow("no appeal left empty") << true << "" << "" << "70" << "" << "70" << "=";
        // An appeal score that is not a number changes nothing.
        QTest::newRow("appeal not a number") << true << "x" << "85" << "70" << "x" << "85" << "=";
    }
    void scoreOnLeave()
    {
        QFETCH(bool, appeal);
        QFETCH(QString, text);
        QFETCH(QString, given);
        QFETCH(QString, mark);
        QFETCH(QString, appealScore);
        QFETCH(QString, score);
        QFETCH(QString, result);
        // The struct fields follow the column order of the data: appeal, typed text, value when
        // given, mark, appeal score, score. No value means the score stays, and it is compared as
        // "=".
        const std::optional<QString> now = EdScoreOnLeave({appeal, text, given, mark, appealScore, score});
        QCOMPARE(now.value_or(QStringLiteral("=")), result);
    }

    // A failed write leaves nothing behind: the applicant's row goes with its declined names.
    void failedWriteLeavesNothing()
    {
        // The trigger aborts every insert into PADEG. The applicant's row goes in first and the
        // declined names after it, so the save fails between the two writes.
        QVERIFY(run(QStringLiteral("CREATE TRIGGER nopadeg BEFORE INSERT ON PADEG BEGIN SELECT RAISE(ABORT, 'нет места'); END")));
        // The row count taken before the save.
        const qint64 before = count(QStringLiteral("SELECT * FROM Abit"));
        FakeForm f(KindAbit);
        f.set("Регистрационный номер", QStringLiteral("500")).set("Фамилия", QStringLiteral("Новиков")).choose("Льгота", 12)
            .tick("Согласие на обработку персональных данных");
        const EdSaveOutcome out = EdSave(contextOf(f, KindAbit), f);
        QCOMPARE(out.result, EdSaveResult::Refused);
        // The message begins with the fixed error text. The engine's reason follows it and is not
        // compared.
        QVERIFY(m_msg->last().startsWith(QStringLiteral("Возникла ошибка при сохранении данных. Проверьте, изменились ли данные в справочнике. Ошибка: ")));
        // The same count after the save shows the Abit insert was rolled back with the failed
        // PADEG insert.
        QCOMPARE(count(QStringLiteral("SELECT * FROM Abit")), before);
    }

    // A full disk is said in Russian, naming the file, not in the engine's English.
    void fullDiskIsSaidInRussian()
    {
        // The limit is set to the current page count, so any write that needs a new page fails as
        // a full database.
        const qint64 pages = FieldVal(QStringLiteral("PRAGMA page_count"), QStringLiteral("page_count")).toLongLong();
        QVERIFY(run(QStringLiteral("PRAGMA max_page_count=%1").arg(pages)));
        FakeForm f(KindAbit);
        // The long note is there to make the new row need new pages.
        f.set("Регистрационный номер", QStringLiteral("501")).set("Фамилия", QStringLiteral("Новиков")).set("Примечание", QString(20000, QChar(0x0416))).choose("Льгота", 12)
            .tick("Согласие на обработку персональных данных");
        const EdSaveOutcome out = EdSave(contextOf(f, KindAbit), f);
        // The limit is lifted before any QCOMPARE. A failing comparison returns from the test,
        // which would skip this line.
        QVERIFY(run(QStringLiteral("PRAGMA max_page_count=1000000")));
        QCOMPARE(out.result, EdSaveResult::Refused);
        // The message names the database file by its path and carries no SQLite English text.
        QCOMPARE(m_msg->last(), QStringLiteral("Возникла ошибка при сохранении данных. Ошибка: на диске не хватает места "
                                               "для файла «%1».")
                                    .arg(m_db->path()));
    }

    // A follow-up write that fails on a full disk says the disk, once, with one full stop:
    // the declined names of an applicant whose name changed as well as his own row.
    void followUpFailureSaysItsReason_data()
    {
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("phone");
        QTest::newRow("name changed") << "Новикова" << QString();
        QTest::newRow("phone changed") << "Новиков" << "+7 900 000-00-00";
    }
    void followUpFailureSaysItsReason()
    {
        QFETCH(QString, surname);
        QFETCH(QString, phone);
        FakeForm f(KindAbit);
        // The applicant is saved first, before any trigger or limit is in place.
        const EdSaveOutcome made = savedNovikov(f, "502");
        QCOMPARE(made.result, EdSaveResult::Saved);
        // The disk fills as the declined names are written, or as the row itself is.
        QVERIFY(run(QStringLiteral("CREATE TABLE ballast(b)")));
        // Each trigger inserts a large random blob into ballast: before a PADEG update, a PADEG
        // insert, or a change of Tel. Whichever write the edit makes first is the one that fills
        // the allowance.
        for (const char *on : {"UPDATE ON PADEG", "INSERT ON PADEG", "UPDATE OF Tel ON Abit WHEN NEW.Tel IS NOT OLD.Tel"})
            QVERIFY(run(QStringLiteral("CREATE TRIGGER \"full %1\" BEFORE %2 BEGIN INSERT INTO ballast VALUES (randomblob(400000)); END")
                            .arg(QString::fromLatin1(on).left(15), QLatin1String(on))));
        const qint64 pages = FieldVal(QStringLiteral("PRAGMA page_count"), QStringLiteral("page_count")).toLongLong();
        // Only twenty pages above the current size are allowed, which the ballast insert is
        // expected to outgrow.
        QVERIFY(run(QStringLiteral("PRAGMA max_page_count=%1").arg(pages + 20)));
        f.set("Фамилия", surname).set("Телефон", phone);
        m_msg->clear();
        const EdSaveOutcome out = EdSave(contextOf(f, KindAbit, made.savedId), f);
        // The limit is lifted again before any comparison can return.
        QVERIFY(run(QStringLiteral("PRAGMA max_page_count=1000000")));
        QCOMPARE(out.result, EdSaveResult::Refused);
        // (The declined forms a new surname changes are asked about before they are written.)
        QCOMPARE(m_msg->texts().filter(QStringLiteral("Ошибка")).size(), 1);
        // The disk message is the last one shown, and only one message contains "Ошибка". The
        // reason is therefore not repeated, and the text ends with a single full stop.
        QCOMPARE(m_msg->last(), QStringLiteral("Возникла ошибка при сохранении данных. Ошибка: на диске не хватает места "
                                               "для файла «%1».")
                                    .arg(m_db->path()));
        // The surname is still Новиков, so the applicant's own row rolled back with the failed
        // follow-up write.
        QCOMPARE(FieldVal(QStringLiteral("SELECT Fam FROM Abit WHERE ID = ?"), QStringLiteral("Fam"), {made.savedId}).toString(),
                 QStringLiteral("Новиков"));
    }

    // The working file moved away (copied to a flash drive and deleted, renamed) while the
    // program runs: SQLite would go on writing into the file no longer at its path. Every
    // later write is refused, saying where the file was, and nothing is reported saved.
    void movedWorkingFileRefusesWrites_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("moved") << false;
        QTest::newRow("deleted") << true;
    }
    void movedWorkingFileRefusesWrites()
    {
        QFETCH(bool, deleted);
        FakeForm f(KindAbit);
        const EdSaveOutcome made = savedNovikov(f, "503");
        QCOMPARE(made.result, EdSaveResult::Saved);
        // The sibling path the file is renamed to, in the "moved" case.
        const QString moved = m_db->path() + QStringLiteral(".на флешке");
        // The open database file is removed or renamed under the running connection.
        QVERIFY(deleted ? QFile::remove(m_db->path()) : QFile::rename(m_db->path(), moved));
        // The full reason ends with a full stop. The message for a refused save appends it after
        // the fixed error prefix.
        const QString reason = QStringLiteral("рабочий файл базы данных «%1» перемещён или удалён во время работы программы, "
                                              "изменения в него не записываются; верните файл на место и запустите программу "
                                              "заново.").arg(m_db->path());
        // The save is tried twice to show that every later write is refused, not just the first.
        for (const char *surname : {"Новикова", "Петров"}) {
            f.set("Фамилия", QString::fromUtf8(surname));
            m_msg->clear();
            QCOMPARE(EdSave(contextOf(f, KindAbit, made.savedId), f).result, EdSaveResult::Refused);
            // The whole message list is compared, so this one message is all the clerk sees.
            QCOMPARE(m_msg->texts(), QStringList{QStringLiteral("Возникла ошибка при сохранении данных. Ошибка: ") + reason});
        }
        // A write outside any transaction of ours is refused as well.
        DbError e;
        // Exec on Db() goes around EdSave and its transaction, and it must fail the same way.
        QVERIFY(!Exec(Db(), QStringLiteral("UPDATE Abit SET Tel = '1' WHERE ID = ?"), {made.savedId}, &e));
        // DbReason gives the reason without its closing full stop, so chopped(1) drops it from the
        // expected text.
        QCOMPARE(DbReason(e), reason.chopped(1));
        // The surname read back is still Новиков, so neither refused save reached the row.
        QCOMPARE(FieldVal(QStringLiteral("SELECT Fam FROM Abit WHERE ID = ?"), QStringLiteral("Fam"), {made.savedId}).toString(),
                 QStringLiteral("Новиков"));
        // The connection is closed before the file is put back.
        DbClose();
        if (!deleted)
            QVERIFY(QFile::rename(moved, m_db->path()));
    }

    // The update account: the login as typed, the password enciphered; both only after the row is written.
    void institutionSettings()
    {
        FakeForm f(KindSetting);
        // The full name is filled so the required check passes and the settings writes are
        // reached.
        f.texts[0] = QStringLiteral("Институт");
        f.set("Логин", QStringLiteral(" admin ")).set("Пароль", QStringLiteral("секрет")).set("Таймаут", QStringLiteral("30"));
        const EdSaveOutcome out = EdSave(contextOf(f, KindSetting), f);
        QCOMPARE(out.result, EdSaveResult::Saved);
        // The login is stored exactly as typed, blanks included.
        QCOMPARE(GetSetting(QStringLiteral("Settings"), QStringLiteral("Логин")), QStringLiteral(" admin "));
        const QString stored = GetSetting(QStringLiteral("Settings"), QStringLiteral("Пароль"));
        // The stored password must not contain the plain text.
        QVERIFY(!stored.contains(QStringLiteral("секрет")));
        // PassDecrypt must turn the stored password back into the typed one.
        QCOMPARE(PassDecrypt(stored), QStringLiteral("секрет"));
        // The timeout text "30" is written to the Setting row as the number 30.
        QCOMPARE(FieldVal(QStringLiteral("SELECT TaimOut FROM Setting WHERE ID = ?"), QStringLiteral("TaimOut"), {out.savedId}).toInt(), 30);
    }

    // IDs above 32,767 and above 2^31 are kept whole.
    void wideIds()
    {
        // The id 5000000000 does not fit in 32 bits, so any narrowing on the way would change it.
        QVERIFY(run(QStringLiteral("INSERT INTO Abit (ID, RegN, Fam) VALUES (5000000000, '77', 'Широкий')")));
        FakeForm f(KindYazAb);
        f.choose("Абитуриент", 5000000000LL).choose("Иностранный язык", 2);
        const EdSaveOutcome out = EdSave(contextOf(f, KindYazAb), f);
        QCOMPARE(out.result, EdSaveResult::Saved);
        // Both selAbId and the idAb column must read back the full 64-bit value.
        QCOMPARE(out.selAbId, qint64(5000000000LL));
        QCOMPARE(FieldVal(QStringLiteral("SELECT idAb FROM YazAb WHERE ID = ?"), QStringLiteral("idAb"), {out.savedId}).toLongLong(),
                 qint64(5000000000LL));
    }

    // An enrolment row: once per list, not enrolled elsewhere, within the plan and with an
    // original; the applicant's mark follows every order.
    void enrolmentRow()
    {
        // The admission year the enrolment rules read for this test. init resets it before the
        // next one.
        ListGlobals().AdmYear = 2024;
        // Applicant 1 passes the tests of order 1 (direction 1): Математика by a certificate of
        // 80, Иностранный язык (pass/fail) by none: give one.
        QVERIFY(run(QStringLiteral("UPDATE Svid SET zpoint = -1 WHERE ID = 2")));
        // SpPr row 4 tests a discipline the fixture no longer has, so it would otherwise be
        // required of every applicant.
        QVERIFY(run(QStringLiteral("DELETE FROM SpPr WHERE ID = 4"))); // a test of a discipline that is gone
        // Every test is moved to qualification 1 and profile 1, so order 1's tests apply to
        // applicant 1's application.
        QVERIFY(run(QStringLiteral("UPDATE SpPr SET idstep = 1, idprof = 1")));
        // The lambda builds a fresh enrolment form for applicant ab with financing 1 and Зачислен
        // ticked as given.
        auto row = [](qint64 ab, bool enrolled) {
            FakeForm f(KindSpZach);
            f.choose("Абитуриент", ab, QStringLiteral("Иванов")).choose("Вид финансирования", 1).tick("Зачислен", enrolled);
            return f;
        };
        // The only education document of applicant 1 that is an original is the certificate (row 2).
        FakeForm f = row(1, true);
        // The fifth argument to contextOf is the order the list belongs to, here order 1.
        EdSaveOutcome out = EdSave(contextOf(f, KindSpZach, 0, false, 1), f);
        QCOMPARE(out.result, EdSaveResult::Saved);
        // Abzach and idPrz on the row show the tick and the order that were written.
        QCOMPARE(FieldVal(QStringLiteral("SELECT Abzach FROM SpZach WHERE ID = ?"), QStringLiteral("Abzach"), {out.savedId}).toInt(), 1);
        QCOMPARE(FieldVal(QStringLiteral("SELECT idPrz FROM SpZach WHERE ID = ?"), QStringLiteral("idPrz"), {out.savedId}).toInt(), 1);
        // Enrolling on a row sets the applicant's Zach mark as well.
        QCOMPARE(FieldVal(QStringLiteral("SELECT Zach FROM Abit WHERE ID = 1"), QStringLiteral("Zach")).toInt(), 1);
        // Points: Математика 80 from the certificate, Иностранный язык passed (-1); priority 2*100+12.
        QCOMPARE(count(QStringLiteral("SELECT * FROM SPZACHBALLS WHERE IdSpZach = ?"), {out.savedId}), 2);
        // Itogo is 80: the passed pass/fail test, written as -1, is not added to the points.
        QCOMPARE(FieldVal(QStringLiteral("SELECT Itogo FROM SpZach WHERE ID = ?"), QStringLiteral("Itogo"), {out.savedId}).toDouble(), 80.0);
        // The sort written for this row is 312.
        QCOMPARE(FieldVal(QStringLiteral("SELECT sort FROM SpZach WHERE ID = ?"), QStringLiteral("sort"), {out.savedId}).toInt(), 312);
        // Discipline 4's points row holds -1, the passed mark.
        QCOMPARE(FieldVal(QStringLiteral("SELECT zp FROM SPZACHBALLS WHERE IdSpZach = ? AND IDPredm = 4"), QStringLiteral("zp"), {out.savedId}).toInt(), -1);

        // Once per list.
        m_msg->clear();
        f = row(1, false);
        // The same applicant on order 1's list a second time is refused, even with Зачислен
        // unticked.
        QCOMPARE(EdSave(contextOf(f, KindSpZach, 0, false, 1), f).result, EdSaveResult::Refused);
        QCOMPARE(m_msg->last(), QStringLiteral("Этот абитуриент (строка) уже имеется в данном списке. Вы не можете внести его еще раз."));

        // The mark follows every order: clearing it in another order's row keeps the applicant enrolled.
        QVERIFY(run(QStringLiteral("INSERT INTO SpZach (ID, idAb, idPrz, idBudget, Abzach) VALUES (50, 1, 3, 1, 0)")));
        f = row(1, false);
        // Saving row 50 unticked does not clear Zach while the row on order 1 still enrols him.
        QCOMPARE(EdSave(contextOf(f, KindSpZach, 50, false, 3), f).result, EdSaveResult::Saved);
        QCOMPARE(FieldVal(QStringLiteral("SELECT Zach FROM Abit WHERE ID = 1"), QStringLiteral("Zach")).toInt(), 1);
        // Enrolled elsewhere: ticking is refused.
        m_msg->clear();
        f = row(1, true);
        // Ticking row 50 is refused, because the applicant is already enrolled by order 1.
        QCOMPARE(EdSave(contextOf(f, KindSpZach, 50, false, 3), f).result, EdSaveResult::Refused);
        QCOMPARE(m_msg->last(), QStringLiteral("Этот абитуриент (строка) уже зачислен в другом документе. Вы не можете внести его еще раз."));
    }

    // «Зачислен» unticked on an enrolled row asks what follows: «Отмена» saves nothing,
    // «Нет» keeps the cancellation standing (no build and no enrolment takes her there again),
    // «Да» withdraws her applications to the direction with the enrolment, the row kept and
    // the cancellation standing as well.
    void untickingEnrolledAsks()
    {
        // The same year and test setup as enrolmentRow, so applicant 1 can be enrolled by order 1.
        ListGlobals().AdmYear = 2024;
        QVERIFY(run(QStringLiteral("UPDATE Svid SET zpoint = -1 WHERE ID = 2")));
        QVERIFY(run(QStringLiteral("DELETE FROM SpPr WHERE ID = 4")));
        QVERIFY(run(QStringLiteral("UPDATE SpPr SET idstep = 1, idprof = 1")));
        auto row = [](bool enrolled) {
            FakeForm f(KindSpZach);
            f.choose("Абитуриент", 1, QStringLiteral("Иванов")).choose("Вид финансирования", 1).tick("Зачислен", enrolled);
            return f;
        };
        FakeForm f = row(true);
        const EdSaveOutcome out = EdSave(contextOf(f, KindSpZach, 0, false, 1), f);
        QCOMPARE(out.result, EdSaveResult::Saved);
        const qint64 id = out.savedId;
        // state() packs the row's Abzach, the count of standing cancellations for applicant 1
        // under order 1, the applicant's Zach and his applications to direction 1 into one string.
        // A single comparison then covers every effect.
        const auto state = [&] {
            return FieldVal(QStringLiteral("SELECT Abzach||':'||(SELECT COUNT(*) FROM OtmZach WHERE Zapret<>0 AND idAb=1 AND idPrz=1) "
                                           "AS s FROM SpZach WHERE ID = ?"),
                            QStringLiteral("s"), {id})
                       .toString()
                + QStringLiteral(" zach ") + FieldVal(QStringLiteral("SELECT Zach FROM Abit WHERE ID = 1"), QStringLiteral("Zach")).toString()
                + QStringLiteral(" applications ") + QString::number(count(QStringLiteral("SELECT * FROM PriorSpec WHERE idAb = 1 AND idSpec = 1")));
        };
        // The number of applications before any answer. "Отмена" and "Нет" must leave this many.
        const QString applied = QString::number(count(QStringLiteral("SELECT * FROM PriorSpec WHERE idAb = 1 AND idSpec = 1")));
        // "Отмена" leaves everything, 1:0 with zach 1. "Нет" unticks, records one standing
        // cancellation and clears zach. "Да" does the same and also removes the applications to
        // the direction.
        for (const auto &[answer, after] : {std::pair{MsgAnswer::Cancel, QStringLiteral("1:0 zach 1 applications ") + applied},
                                            std::pair{MsgAnswer::No, QStringLiteral("0:1 zach 0 applications ") + applied},
                                            std::pair{MsgAnswer::Yes, QStringLiteral("0:1 zach 0 applications 0")}}) {
            // Each round first restores the enrolled state and removes cancellations, so every
            // answer starts from the same point.
            QVERIFY(run(QStringLiteral("DELETE FROM OtmZach")));
            QVERIFY(run(QStringLiteral("UPDATE SpZach SET Abzach = 1, Perevod = NULL WHERE ID = ?"), {id}));
            QVERIFY(run(QStringLiteral("UPDATE Abit SET Zach = 1 WHERE ID = 1")));
            m_msg->clear();
            m_msg->answer(answer);
            f = row(false);
            QCOMPARE(EdSave(contextOf(f, KindSpZach, id, false, 1), f).result,
                     answer == MsgAnswer::Cancel ? EdSaveResult::Refused : EdSaveResult::Saved);
            // One message per round: the question is the only one.
            QCOMPARE(m_msg->count(), 1);
            QVERIFY2(m_msg->last().startsWith(QStringLiteral("Снять отметку «Зачислен»?\nЗачислен по этому приказу и потеряет зачисление:\n"
                                                             "Иванов ")),
                     qPrintable(m_msg->last()));
            // The question's default button is "Отмена", so a bare Enter saves nothing.
            QCOMPARE(m_msg->shown().first().defaultButton, MsgAnswer::Cancel);
            QCOMPARE(state(), after);
        }
    }

    // A row with Зачислен ticked needs an original education document and a free place in the
    // plan. Here the original arrives after a copy, and a plan of one place takes only one
    // applicant.
    void enrolmentOriginalAndPlan()
    {
        // Moving every test to qualification 5 leaves order 1 with no tests, so only the document
        // and the plan decide.
        QVERIFY(run(QStringLiteral("UPDATE SpPr SET idstep = 5"))); // no tests for the order
        // Plan row 1 is cut to a single place.
        QVERIFY(run(QStringLiteral("UPDATE Colm SET cmest = 1 WHERE ID = 1")));
        // Application 3 gets profile 1, so it matches the order's key.
        QVERIFY(run(QStringLiteral("UPDATE PriorSpec SET idProf = 1 WHERE ID = 3"))); // his application of the order's key
        // Applicant 2 has no education document: refused.
        FakeForm f(KindSpZach);
        f.choose("Абитуриент", 2).choose("Вид финансирования", 1).tick("Зачислен");
        QCOMPARE(EdSave(contextOf(f, KindSpZach, 0, false, 1), f).result, EdSaveResult::Refused);
        QCOMPARE(m_msg->last(), QStringLiteral("Абитуриент не сдал оригинал документа об образовании. Зачисление невозможно."));
        // A copy first and an original later: the original decides.
        QVERIFY(run(QStringLiteral("INSERT INTO SdDoc (ID, idAb, idDoc, Copy) VALUES (20, 2, 1, 1), (21, 2, 7, 0)")));
        // Applicant 2 takes the only place of plan row 1.
        QCOMPARE(EdSave(contextOf(f, KindSpZach, 0, false, 1), f).result, EdSaveResult::Saved);
        // The plan of one place is filled: the next is refused, its mark as the clerk left it.
        FakeForm g(KindSpZach);
        g.choose("Абитуриент", 1).choose("Вид финансирования", 1).tick("Зачислен");
        m_msg->clear();
        QCOMPARE(EdSave(contextOf(g, KindSpZach, 0, false, 1), g).result, EdSaveResult::Refused);
        QCOMPARE(m_msg->last(), QStringLiteral("Абитуриент не может быть зачислен, так как превышена контрольная цифра приема."));
        // The refused form keeps Зачислен ticked on control 2, so the clerk's choice is not
        // undone.
        QVERIFY(g.checked(2));
    }

    // The row card enrols nobody whose cancellation by the order stands, on any row or kind:
    // the save is refused, naming why; once the clerk deleted her marked row it is taken.
    void cardRefusesWhereCancellationStands()
    {
        QVERIFY(run(QStringLiteral("UPDATE SpPr SET idstep = 5"))); // no tests for the order
        QVERIFY(run(QStringLiteral("UPDATE PriorSpec SET idProf = 1 WHERE ID = 3")));
        QVERIFY(run(QStringLiteral("INSERT INTO SdDoc (ID, idAb, idDoc, Copy) VALUES (21, 2, 7, 0)")));
        // A standing cancellation (Zapret 1) of applicant 2 under order 1 with financing 1.
        QVERIFY(run(QStringLiteral("INSERT INTO OtmZach (idAb, idPrz, idBudget, Zapret) VALUES (2, 1, 1, 1)")));
        FakeForm f(KindSpZach);
        f.choose("Абитуриент", 2).choose("Вид финансирования", 1).tick("Зачислен");
        QCOMPARE(EdSave(contextOf(f, KindSpZach, 0, false, 1), f).result, EdSaveResult::Refused);
        // The refusal must name the cancellation. Only that part of the text is checked.
        QVERIFY2(m_msg->last().contains(QStringLiteral("зачисление по этому приказу отменено приемной комиссией")), qPrintable(m_msg->last()));
        // No SpZach row was written for applicant 2.
        QCOMPARE(count(QStringLiteral("SELECT * FROM SpZach WHERE idAb = 2")), 0);
        // With Zapret cleared the cancellation no longer stands, and the same form saves.
        QVERIFY(run(QStringLiteral("UPDATE OtmZach SET Zapret = 0")));
        QCOMPARE(EdSave(contextOf(f, KindSpZach, 0, false, 1), f).result, EdSaveResult::Saved);
    }

    // A plan figure whose date is empty holds for every year, Null and blank text alike.
    void enrolmentPlanWithABlankDate_data()
    {
        QTest::addColumn<QVariant>("date");
        QTest::newRow("none") << QVariant();
        QTest::newRow("empty text") << QVariant(QStringLiteral(""));
        QTest::newRow("blanks") << QVariant(QStringLiteral("   "));
    }
    void enrolmentPlanWithABlankDate()
    {
        QFETCH(QVariant, date);
        QVERIFY(run(QStringLiteral("UPDATE SpPr SET idstep = 5"))); // no tests for the order
        // Plan row 1 has one place and the case's empty date. The save must treat it as a plan for
        // every year and find the free place.
        QVERIFY(run(QStringLiteral("UPDATE Colm SET cmest = 1, dateColm = ? WHERE ID = 1"), {date}));
        QVERIFY(run(QStringLiteral("UPDATE PriorSpec SET idProf = 1 WHERE ID = 3")));
        QVERIFY(run(QStringLiteral("INSERT INTO SdDoc (ID, idAb, idDoc, Copy) VALUES (21, 2, 7, 0)")));
        FakeForm f(KindSpZach);
        f.choose("Абитуриент", 2).choose("Вид финансирования", 1).tick("Зачислен");
        QCOMPARE(EdSave(contextOf(f, KindSpZach, 0, false, 1), f).result, EdSaveResult::Saved);
        // The save passes without a single message.
        QCOMPARE(m_msg->count(), 0);
    }

    // The entrance tests: the check refuses an applicant who has not passed them.
    void cellFillCheck()
    {
        // SpPr row 4 tests a discipline that is gone. It is removed so that it is not required of
        // anyone.
        QVERIFY(run(QStringLiteral("DELETE FROM SpPr WHERE ID = 4"))); // a test of a discipline that is gone
        // Every test is moved to qualification 1 and profile 1, so order 1's tests apply.
        QVERIFY(run(QStringLiteral("UPDATE SpPr SET idstep = 1, idprof = 1")));
        // Applicant 2 has nothing: refused with the applicant named.
        QVERIFY(!CellFillCheck(1, 2));
        QCOMPARE(m_msg->last(), QStringLiteral("Абитуриент 10 иванова Анна Ивановна не прошел испытания успешно. Добавление его в список невозможно."));
        // Below the test's minimum of 40 in Математика.
        QVERIFY(run(QStringLiteral("INSERT INTO Svid (ID, idAb, idPredm, zpoint) VALUES (30, 2, 1, 39), (31, 2, 4, -1)")));
        QVERIFY(!CellFillCheck(1, 2));
        // An exam of exactly 40 meets the minimum. The larger result counts, so the applicant now
        // passes.
        QVERIFY(run(QStringLiteral("INSERT INTO Exam (ID, idVedom, idAb, zpoint) VALUES (30, 1, 2, 40)")));
        QVERIFY(CellFillCheck(1, 2));
        // After the check the admission year reads 2024, although init reset the globals.
        QCOMPARE(ListGlobals().AdmYear, 2024);
        // A ground without exams, and average-score mode, pass without results.
        QVERIFY(CellFillCheck(1, 2));
        // Applicant 3 is given ground 9, under which he passes with no results at all.
        QVERIFY(run(QStringLiteral("UPDATE Abit SET idPriv = 9 WHERE ID = 3")));
        QVERIFY(CellFillCheck(1, 3));
        // In average-score mode, applicant 4 passes with no results either.
        Modes().NoExams = true;
        QVERIFY(CellFillCheck(1, 4));
    }

    // CellFillWrite runs once in exam mode and once in average-score mode.
    void cellFillWrite_data()
    {
        QTest::addColumn<bool>("noExams");
        QTest::newRow("exams") << false;
        QTest::newRow("average score") << true;
    }
    void cellFillWrite()
    {
        QFETCH(bool, noExams);
        Modes().NoExams = noExams;
        QVERIFY(run(QStringLiteral("DELETE FROM SpPr WHERE ID = 4"))); // a test of a discipline that is gone
        QVERIFY(run(QStringLiteral("UPDATE SpPr SET idstep = 1, idprof = 1")));
        // Exam 90 against certificate 80: the larger counts; a failed pass/fail test lowers the total by 111.
        QVERIFY(run(QStringLiteral("INSERT INTO Exam (ID, idVedom, idAb, zpoint) VALUES (31, 1, 1, 90)")));
        // Row 60 starts with Itogo 5 and sort 0, so a rewrite is visible in both.
        QVERIFY(run(QStringLiteral("INSERT INTO SpZach (ID, idAb, idPrz, idBudget, Itogo, sort) VALUES (60, 1, 1, 1, 5, 0)")));
        // A stale points row for discipline 9 that the write must replace.
        QVERIFY(run(QStringLiteral("INSERT INTO SPZACHBALLS (IdSpZach, IDPredm, zp, sort) VALUES (60, 9, 1, 60)")));
        QVERIFY(CellFillWrite(60, 1));
        // The sort is rewritten to 312 in both modes.
        QCOMPARE(FieldVal(QStringLiteral("SELECT sort FROM SpZach WHERE ID = 60"), QStringLiteral("sort")).toInt(), 312);
        if (noExams) {
            // In average-score mode the points rows are cleared and Itogo keeps the 5 it had.
            QCOMPARE(count(QStringLiteral("SELECT * FROM SPZACHBALLS WHERE IdSpZach = 60")), 0);
            QCOMPARE(FieldVal(QStringLiteral("SELECT Itogo FROM SpZach WHERE ID = 60"), QStringLiteral("Itogo")).toDouble(), 5.0);
            return;
        }
        QCOMPARE(FieldVal(QStringLiteral("SELECT zp FROM SPZACHBALLS WHERE IdSpZach = 60 AND IDPredm = 1"), QStringLiteral("zp")).toInt(), 90);
        // A failed pass/fail result is written as -111 and lowers the total.
        QCOMPARE(FieldVal(QStringLiteral("SELECT zp FROM SPZACHBALLS WHERE IdSpZach = 60 AND IDPredm = 4"), QStringLiteral("zp")).toInt(), -111);
        // Itogo is 90 minus 111, which gives -21.
        QCOMPARE(FieldVal(QStringLiteral("SELECT Itogo FROM SpZach WHERE ID = 60"), QStringLiteral("Itogo")).toDouble(), 90.0 - 111.0);
        // Written again, the same rows.
        QVERIFY(CellFillWrite(60, 1));
        // A second write still leaves two points rows. The rows are replaced, not added, and the
        // stale row for discipline 9 is gone.
        QCOMPARE(count(QStringLiteral("SELECT * FROM SPZACHBALLS WHERE IdSpZach = 60")), 2);
    }

    // The direction dialog saves no row. It reports the choice as Chosen with dlgSpecId.
    void directionDialog()
    {
        FakeForm f(KindDlgSpec);
        // Item id 0, shown as "<ВСЕ>", is a valid choice and gives dlgSpecId 0 instead of the
        // refusal for an empty list.
        f.choose("Направление подготовки", 0, QStringLiteral("<ВСЕ>"));
        EdSaveOutcome out = EdSave(contextOf(f, KindDlgSpec), f);
        QCOMPARE(out.result, EdSaveResult::Chosen);
        QCOMPARE(out.dlgSpecId, qint64(0));
        // A real direction passes its own id through.
        f.choose("Направление подготовки", 2, QStringLiteral("Юриспруденция"));
        out = EdSave(contextOf(f, KindDlgSpec), f);
        QCOMPARE(out.dlgSpecId, qint64(2));
    }
};

// QTEST_MAIN makes a main that creates the application object and runs every private slot of
// TstEdSave.
QTEST_MAIN(TstEdSave)
#include "tst_edsave.moc"
