/*
 * Checks and saves one row of a reference editor. EdValidate and EdSave run the same chain on a
 * Checker. Control characters are dropped from text boxes first; then generic, kindRules,
 * lastChecks and columnsHold run in that order, and the first refusal warns, moves the focus and
 * stops. EdSave then asks how to take the enrolment off when an enrolled list row's «Зачислен» box
 * was cleared. Inside one transaction it takes the enrolment off and calls writeRow, which builds
 * the INSERT or UPDATE from the field definitions and runs the follow-ups: the name's declension,
 * the enrolment mark and the list row's points.
 */
#include "editor/save/edsave.h"

#include "db/database.h"
#include "db/dbaccess.h"
#include "db/examlistnum.h"
#include "db/padegfemale.h"
#include "db/planrows.h"
#include "db/tabledefs.h"
#include "db/textkeys.h"
#include "declension/padegsave.h"
#include "editor/save/cellfill.h"
#include "enrolment/entrancetests.h"
#include "enrolment/takeoff.h"
#include "platform/messages.h"
#include "base/globals.h"
#include "base/textvalues.h"
#include "shell/listsource.h"
#include "shell/passcipher.h"
#include "shell/settings.h"
#include "base/sprkinds.h"
#include "shell/valuehelpers.h"

#include <QSqlQuery>
#include <QVariant>

#include <cmath>

namespace {

// Whether another applicant holds an exam-list number (or a registration number) by the one
// rule of such numbers: 1 or 0, -1 when unread. holder receives his name.
qint64 numberHolders(bool examList, const QString &value, qint64 exceptId, QString *holder = nullptr)
{
    return examList ? ExamListTaken(Db(), value, exceptId, holder) : RegNumberTaken(Db(), value, exceptId, holder);
}

double number(const QString &text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t.toDouble();
}

// The checks share the form, the definitions and the way they refuse.
class Checker
{
public:
    // The checks of one save. Each check returns false only after it has warned, so a caller
    // chains them with && and stops at the first refusal.
    Checker(const EdSaveContext &c, EdForm &f)
        : ctx(c)
        , form(f)
        , defs(c.defs)
        , table(EdTable(c.kind))
        , editedId(EdIsNewRow(c) ? 0 : c.curId)
    {}

    bool generic();
    bool kindRules();
    bool lastChecks(qint64 *dlgSpecId);
    bool columnsHold();

    const EdSaveContext &ctx;
    EdForm &form;
    const FieldDefs &defs;
    const QString table;
    const qint64 editedId; // the row left out of duplicate checks; 0 for a new row or a copy

private:
    // Fields are found by their caption, so a caption here must match the definitions letter for
    // letter.
    int idx(const char *caption) const { return FieldIdx(defs, QString::fromUtf8(caption)); }
    // Always false, so a check can return it directly. The focus moves only to an enabled field,
    // and -1 moves it nowhere.
    bool refuse(const QString &text, int focus = -1)
    {
        MsgWarning(text);
        if (focus >= 0 && form.enabled(focus))
            form.focusField(focus);
        return false;
    }
    // A duplicate query that cannot be run must not let a duplicate through.
    bool countFailed(int focus)
    {
        return refuse(QStringLiteral("Не удалось проверить, нет ли такой же записи в справочнике. Запись не сохранена."),
                      focus);
    }
    // Rows of the kind's table matching the condition, the edited row left out.
    qint64 count(const QString &where, QVariantList params, bool *ok)
    {
        // The condition is bracketed so that an OR inside it stays under the ID exclusion. params
        // is a copy, so adding the edited ID leaves the caller's list alone.
        QString sql = QStringLiteral("SELECT ID FROM %1 WHERE (%2)").arg(table, where);
        if (editedId > 0) {
            sql += QStringLiteral(" AND ID <> ?");
            params << editedId;
        }
        return RowCount(sql, params, ok);
    }
    bool listUnique(int i);
    bool textUnique(int i);
    bool offerFreeNumber(int i, bool examList);
    bool examListFree(int i);
    bool numericChecks(int i);
    bool numberRule(int i, const char *caption, bool trimmedOnly);
    bool dateRule(int i);
    bool sexAgreesWithName();
};

// A sex chosen against the applicant's patronymic or one-sex given name is asked about
// before it is stored, when this edit chose it or changed the name: the name declines by
// what it says, whatever is chosen.
bool Checker::sexAgreesWithName()
{
    const int sex = idx("Пол");
    if (!form.hasChoice(sex))
        return true; // a blank sex is taken from the name as the row is written
    const QString name = form.text(idx("Имя")).trimmed(), otch = form.text(idx("Отчество")).trimmed();
    // SexOfName answers true for female, which matches a choice id of 1, the value chooseId sets
    // below.
    const std::optional<bool> stated = SexOfName(form.text(idx("Фамилия")), name, otch);
    const bool chosen = form.choiceId(sex) != 0;
    // When the name states no sex, or the same sex as chosen, there is nothing to ask.
    if (!stated || *stated == chosen)
        return true;
    // A sex kept against the name was answered for once: an edit that changes neither
    // leaves it alone.
    if (editedId > 0) {
        QSqlQuery q(Db());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT Name, Otch, pol FROM Abit WHERE ID = ?"));
        q.addBindValue(editedId);
        // The stored name and patronymic are unchanged and the stored sex equals the chosen one,
        // so it was asked before and is accepted. The surname is not compared.
        if (q.exec() && q.next() && q.value(0).toString().trimmed() == name && q.value(1).toString().trimmed() == otch
            && !q.value(2).isNull() && (q.value(2).toInt() != 0) == chosen)
            return true;
    }
    // The question names the patronymic when it alone tells the sex, and the given name otherwise.
    const bool byPatronymic = SexOfName(QString(), QString(), otch).has_value();
    const QString named = *stated ? QStringLiteral("Женский") : QStringLiteral("Мужской");
    const QString question = (byPatronymic ? QStringLiteral("Пол \"%1\" не соответствует отчеству \"%2\". Записать пол \"%3\"?")
                                           : QStringLiteral("Пол \"%1\" не соответствует имени \"%2\". Записать пол \"%3\"?"))
                                 .arg(form.choiceText(sex), byPatronymic ? otch : name, named);
    // Yes writes the name's sex, No keeps the chosen one, and any other answer returns to the sex
    // field and refuses the save.
    switch (MsgQuestion(question, MsgButtons::YesNoCancel, MsgAnswer::Yes)) {
    case MsgAnswer::Yes:
        form.chooseId(sex, *stated ? 1 : 0);
        return true;
    case MsgAnswer::No:
        return true;
    default:
        form.focusField(sex);
        return false;
    }
}

bool Checker::dateRule(int i)
{
    const QString t = form.dateText(i).trimmed();
    if (!form.enabled(i) || TypedDate(t).isValid())
        return true;
    // An empty date is stored empty, unless the field must hold one.
    if (t.isEmpty())
        return defs[size_t(i)].check == CheckOptional
               || refuse(QStringLiteral("Необходимо обязательно заполнить поле \"%1\".").arg(defs[size_t(i)].caption), i);
    // Text that is no date, such as a day that does not exist, is refused with the field's
    // caption.
    return refuse(NotADateText(t, defs[size_t(i)].caption), i);
}

bool Checker::listUnique(int i)
{
    const FieldDef &d = defs[size_t(i)];
    const bool newRow = ctx.newMode || EdIsNewRow(ctx);
    // Only unique-checked lists are tested, and only on a new row; an edited priority application
    // is also tested when ctx.editExisting is set. Declension rows are never tested here.
    bool tested = d.check == CheckUnique && (newRow || (ctx.kind == KindPriorSpec && ctx.editExisting));
    if (!tested || ctx.kind == KindPadeg)
        return true;
    QString where;
    QVariantList params;
    // Field 0 holds the parent choice (the applicant or the exam sheet), so these kinds test the
    // pair or group. Other kinds test the field's own column alone.
    switch (ctx.kind) {
    case KindPriorSpec:
        where = QStringLiteral("idAb = ? AND idSpec = ? AND idBudget = ? AND idFO = ? AND idStep = ? AND coalesce(idProf,0) = ?");
        params = {form.choiceId(0), form.choiceId(i), form.choiceId(idx("Вид финансирования")),
                  form.choiceId(idx("Форма обучения")), form.choiceId(idx("Квалификация (степень)")),
                  form.choiceId(idx("Профиль подготовки"))};
        break;
    case KindYazAb:
        where = QStringLiteral("idAb = ? AND idInYaz = ?");
        params = {form.choiceId(0), form.choiceId(i)};
        break;
    case KindExam:
        where = QStringLiteral("idVedom = ? AND idAb = ?");
        params = {form.choiceId(0), form.choiceId(i)};
        break;
    default:
        where = QStringLiteral("%1 = ?").arg(EdColumnName(ctx.kind, d.column));
        params = {form.choiceId(i)};
        break;
    }
    bool ok = true;
    if (count(where, params, &ok) > 0)
        return refuse(QStringLiteral("Значение \"%1\" поля \"%2\" уже имеется в другой строке справочника. Измените введенное значение.")
                          .arg(form.choiceText(i), d.caption),
                      i);
    // A count that could not run refuses too.
    return ok || countFailed(i);
}

bool Checker::textUnique(int i)
{
    const FieldDef &d = defs[size_t(i)];
    const QString value = form.text(i).trimmed();
    const QString column = EdColumnName(ctx.kind, d.column);
    // An applicant's registration number is a number: «01500» is «1500».
    const qint64 n = ctx.kind == KindAbit ? numberHolders(false, value, editedId) : CountSameText(table, column, value, editedId);
    // -1 is an unread count, which refuses rather than let a duplicate through.
    if (n < 0)
        return countFailed(i);
    if (n == 0)
        return true;
    // Other kinds are simply refused; an applicant is offered the next free registration number.
    if (ctx.kind != KindAbit)
        return refuse(QStringLiteral("Значение \"%1\" поля \"%2\" уже имеется в другой строке справочника. Измените введенное значение.")
                          .arg(value, d.caption),
                      i);
    return offerFreeNumber(i, false);
}

// A number another applicant holds (the registration number, the exam-list number): the
// next free one is offered, and checked again once it is put in.
bool Checker::offerFreeNumber(int i, bool examList)
{
    QString taken = form.text(i).trimmed();
    // At most 1000 rounds. Each round starts again from the source's next number and steps with
    // NumInc, at most 1000 times, to one that no other applicant holds.
    for (int round = 0; round < 1000; ++round) {
        QString next = examList ? EdNextExamListNum() : NextNum(KindAbit, 0);
        for (int step = 0; step < 1000; ++step) {
            if (numberHolders(examList, next, editedId) == 0)
                break;
            next = NumInc(next);
        }
        QString holder;
        // The holder is looked up for the number just refused: the typed one first, and later an
        // offered one that was taken in the meantime.
        numberHolders(examList, taken, editedId, &holder);
        const QString question
            = examList ? QStringLiteral("Такой номер экзаменационного листа уже имеется у абитуриента \"%1\". Рекомендуем Вам исправить "
                                        "номер, следующий свободный номер экзаменационного листа: %2. \"Да\" - вписать этот номер, "
                                        "\"Нет\" - исправить вручную, \"Отмена\" - вернуться к записи, не сохраняя её.")
                       : QStringLiteral("Такой регистрационный номер абитуриента уже имеется \"%1\". Рекомендуем Вам исправить номер, "
                                        "следующий регистрационный номер по порядку: %2. \"Да\" - вписать этот номер, \"Нет\" - "
                                        "исправить вручную, \"Отмена\" - вернуться к записи, не сохраняя её.");
        const MsgAnswer a = MsgQuestion(question.arg(holder, next), MsgButtons::YesNoCancel, MsgAnswer::Yes);
        // No returns to the field for a correction by hand, and Cancel refuses without moving the
        // focus. Neither puts the offered number in.
        if (a != MsgAnswer::Yes) {
            if (a == MsgAnswer::No)
                form.focusField(i);
            return false;
        }
        form.setText(i, next);
        // Another row may have taken the offered number since it was worked out.
        const qint64 again = numberHolders(examList, next, editedId);
        if (again == 0)
            return true;
        if (again < 0)
            return countFailed(i);
        // The offered number was taken in the meantime, so the next round names its holder and
        // offers another.
        taken = next;
    }
    // After 1000 rounds the save is refused with no further warning.
    return false;
}

// The exam list prints its number: two applicants never share one.
bool Checker::examListFree(int i)
{
    const QString value = form.text(i).trimmed();
    if (value.isEmpty())
        return true;
    const qint64 n = numberHolders(true, value, editedId);
    if (n < 0)
        return countFailed(i);
    // A number held by another applicant leads to the free number being offered, as for a
    // registration number.
    return n == 0 || offerFreeNumber(i, true);
}

bool Checker::numericChecks(int i)
{
    const QString t = form.text(i).trimmed();
    // Exam rows: field 2 must be a number when filled. Field 3 and the score field, for a graded
    // discipline typed into a text box, must pass IsNum's mode 2 and lie within 0..100: "100"
    // passes, "101" is refused.
    if (ctx.kind == KindExam) {
        const int score = idx("Балл для зачисления");
        if (i == 2 && !t.isEmpty() && !IsNum(t, 0))
            return refuse(QStringLiteral("Значение в поле \"%1\" должно быть числом.").arg(defs[2].caption), 2);
        if ((i == 3 || i == score) && ctx.zachetFlag == 0 && defs[size_t(i)].ctl == FkText && !t.isEmpty()) {
            if (!IsNum(t, 2))
                return refuse(QStringLiteral("Значение в поле \"%1\" должно быть целым неотрицательным числом.").arg(defs[size_t(i)].caption), i);
            const double v = number(t);
            if (v > 100 || v < 0)
                return refuse(i == 3 ? QStringLiteral("Значение в поле \"%1\" должно лежать в пределах от 0 до 100 баллов.").arg(defs[3].caption)
                                     : QStringLiteral("Значение в поле \"Балл для зачисления\" должно лежать в пределах от 0 до 100 баллов."),
                              i);
        }
    } else if (ctx.kind == KindSpPr && !t.isEmpty()) {
        // Test rows: the year must lie within 1900..9999 and the minimum within 0..100; empty
        // fields pass.
        const QString &cap = defs[size_t(i)].caption;
        if (i == idx("Год зачисления")) {
            if (!IsNum(t, 2))
                return refuse(QStringLiteral("Значение в поле \"%1\" должно быть целым числом.").arg(cap), i);
            const double v = number(t);
            if (v < 1900 || v > 9999)
                return refuse(QStringLiteral("Введите корректное значение года в поле \"%1\".").arg(cap), i);
        } else if (i == idx("Минимальный балл")) {
            if (!IsNum(t, 2))
                return refuse(QStringLiteral("Значение в поле \"%1\" должно быть целым неотрицательным числом.").arg(cap), i);
            const double v = number(t);
            if (v < 0 || v > 100)
                return refuse(QStringLiteral("Значение в поле \"%1\" должно лежать в пределах от 0 до 100 баллов.").arg(cap), i);
        }
    }
    return true;
}

bool Checker::generic()
{
    // Fields are checked in definition order, and the first refusal stops the loop, so the focus
    // lands on the earliest faulty field.
    for (size_t k = 0; k < defs.size(); ++k) {
        const int i = int(k);
        const FieldDef &d = defs[k];
        // A required or unique list needs a chosen item with visible text, and a text or memo
        // needs text beyond blanks. Unique fields are then checked against other rows.
        if (d.check == CheckRequired || d.check == CheckUnique) {
            if (d.ctl == FkList) {
                if (!form.hasChoice(i) || form.choiceText(i).trimmed().isEmpty())
                    return refuse(QStringLiteral("Необходимо обязательно выбрать строку в списке \"%1\".").arg(d.caption), i);
                if (!listUnique(i))
                    return false;
            } else if (d.ctl == FkText || d.ctl == FkMemo) {
                if (TrimBlanks(form.text(i)).isEmpty())
                    return refuse(QStringLiteral("Необходимо обязательно заполнить поле \"%1\".").arg(d.caption), i);
                if (d.check == CheckUnique && !textUnique(i))
                    return false;
            }
        }
        // A text typed into a list that is none of its items would be lost without a word.
        if (d.ctl == FkList && !form.hasChoice(i) && !form.choiceText(i).trimmed().isEmpty())
            return refuse(QStringLiteral("Значение «%1» не найдено в списке \"%2\". Выберите строку в списке или очистите поле.")
                              .arg(form.choiceText(i).trimmed(), d.caption),
                          i);
        if (d.ctl == FkDate && !dateRule(i))
            return false;
        // The exam-list number is checked on every save of an applicant, not only when the field
        // is unique.
        if (ctx.kind == KindAbit && i == idx("№ экз.листа") && !examListFree(i))
            return false;
        // numericChecks acts only for exam and test rows and passes every other field.
        if (!numericChecks(i))
            return false;
    }
    return true;
}

// "Средний балл" and the work experience: any number from 0 up.
bool Checker::numberRule(int i, const char *caption, bool trimmedOnly)
{
    const QString raw = form.text(i);
    // With trimmedOnly, a blank-only text counts as empty. Without it, only a truly empty text
    // passes here, and blanks alone are refused below as no number.
    if (trimmedOnly ? raw.trimmed().isEmpty() : raw.isEmpty())
        return true;
    const QString cap = QString::fromUtf8(caption);
    if (!IsNum(raw, 0) || raw.trimmed().isEmpty())
        return refuse(QStringLiteral("Значение поля \"%1\" должно быть числом.").arg(cap), i);
    // Zero passes; only a negative value is refused.
    if (number(raw) < 0)
        return refuse(QStringLiteral("Значение поля \"%1\" должно быть положительным числом.").arg(cap), i);
    return true;
}

bool Checker::kindRules()
{
    bool ok = true;
    switch (ctx.kind) {
    case KindSpec: {
        const int name = idx("Наименование"), course = idx("Курс");
        // Same course and same name, ignoring letter case and blanks, makes a duplicate direction.
        if (count(QStringLiteral("idCource = ? AND upper(plainblanks(Naim)) = upper(plainblanks(?))"), {form.choiceId(course), form.text(name)}, &ok) > 0)
            return refuse(QStringLiteral("Такое направление подготовки (специальность) для курса \"%1\" уже добавлено.").arg(form.choiceText(course)), name);
        return ok || countFailed(name);
    }
    case KindPredm: {
        const int name = idx("Наименование"), passFail = idx("Зачетная система"), minimum = idx("Минимальный балл");
        const bool pf = form.checked(passFail);
        // A graded and a pass/fail discipline may share a name: each is compared only with
        // disciplines of its own system.
        const QString flag = pf ? QStringLiteral("coalesce(zachet,0) <> 0") : QStringLiteral("coalesce(zachet,0) = 0");
        if (count(QStringLiteral("upper(plainblanks(Naim)) = upper(plainblanks(?)) AND %1").arg(flag), {form.text(name)}, &ok) > 0)
            return refuse(QStringLiteral("Такая дисциплина ") + (pf ? QStringLiteral("с зачетной системой ") : QString())
                              + QStringLiteral("уже добавлена."),
                          name);
        if (!ok)
            return countFailed(name);
        // A graded discipline needs a minimum of at most 100; a pass/fail one needs none.
        if (!pf) {
            const QString t = form.text(minimum).trimmed();
            if (t.isEmpty())
                return refuse(QStringLiteral("Необходимо обязательно заполнить поле \"Минимальный балл\"."), minimum);
            if (!IsNum(t, 2))
                return refuse(QStringLiteral("Значение поля \"Минимальный балл\" должно быть целым неотрицательным числом. Измените значение."), minimum);
            if (number(t) > 100)
                return refuse(QStringLiteral("Значение в поле \"Минимальный балл\" не может быть больше 100."), minimum);
        }
        return true;
    }
    case KindPrepod: {
        // The edited row itself does not count: keeping one's own name asks nothing. A name
        // typed in other letter case or with other blanks around or in it is the same person.
        if (count(QStringLiteral("upper(plainblanks(coalesce(Fam,''))) = upper(plainblanks(?))"
                                 " AND upper(plainblanks(coalesce(Name,''))) = upper(plainblanks(?))"
                                 " AND upper(plainblanks(coalesce(Otch,''))) = upper(plainblanks(?))"),
                  {form.text(0), form.text(1), form.text(2)}, &ok) > 0)
            return MsgQuestion(QStringLiteral("Экзаменатор с таким ФИО уже существует. Сохранить изменения?"), MsgButtons::YesNo,
                               MsgAnswer::Yes, MsgIcon::Information) == MsgAnswer::Yes;
        return true;
    }
    case KindSpPr: {
        const int spec = idx("Направление подготовки (специальность)"), predm = idx("Дисциплина"),
                  step = idx("Квалификация (степень)"), prof = idx("Профиль подготовки"), year = idx("Год зачисления");
        const QString y = form.text(year).trimmed();
        // An empty year is compared as 0, just as coalesce(year,0) reads a null year.
        if (count(QStringLiteral("idSpec = ? AND idPredm = ? AND coalesce(idstep,0) = ? AND coalesce(idprof,0) = ? AND coalesce(year,0) = ?"),
                  {form.choiceId(spec), form.choiceId(predm), form.choiceId(step), form.choiceId(prof), y.isEmpty() ? 0 : qint64(number(y))}, &ok) > 0)
            return refuse(QStringLiteral("Такое вступительное испытание уже внесено для такой комбинации параметров: направление подготовки "
                                         "(специальность), профиль подготовки, квалификация (степень), год зачисления."),
                          predm);
        return ok || countFailed(predm);
    }
    case KindPriorSpec: {
        const int spec = idx("Направление подготовки (специальность)"), prof = idx("Профиль подготовки");
        if (form.hasChoice(spec)) {
            // The limit is on adding: an edited application kept by its applicant adds nothing;
            // one given to another applicant adds to his.
            const qint64 ab = form.choiceId(0);
            const bool moved = editedId > 0
                               && FieldVal(QStringLiteral("SELECT idAb FROM PriorSpec WHERE ID = ?"), QStringLiteral("idAb"), {editedId})
                                          .toLongLong()
                                      != ab;
            // Three applications already held refuse a fourth. count leaves the edited row out; a
            // moved row still belongs to the old applicant, so only the new applicant's other rows
            // are counted.
            if ((editedId == 0 || moved) && count(QStringLiteral("idAb = ?"), {ab}, &ok) >= 3)
                return refuse(QStringLiteral("Абитуриент вправе подать заявление и участвовать в конкурсе одновременно не более чем по трем "
                                             "направлениям подготовки (специальностям). %1")
                                  .arg(moved ? QStringLiteral("Невозможно передать ему это заявление!")
                                             : QStringLiteral("Невозможно добавить новую запись!")));
            if (!ok)
                return countFailed(-1);
            // A direction that has profiles needs one chosen.
            if (RowCount(QStringLiteral("SELECT ID FROM Profile WHERE idSpec = ?"), {form.choiceId(spec)}) > 0 && !form.hasChoice(prof))
                return refuse(QStringLiteral("Необходимо обязательно заполнить поле \"Профиль подготовки\"."), prof);
        }
        return true;
    }
    case KindExam: {
        // Field 0 is the exam sheet and field 1 the applicant.
        const qint64 sheet = form.choiceId(0), ab = form.choiceId(1);
        QSqlQuery v(Db());
        v.prepare(QStringLiteral("SELECT v.idPredm, v.idStatus, p.Naim, coalesce(p.zachet,0), s.Naim FROM Vedom AS v"
                                 " LEFT JOIN Predm AS p ON v.idPredm = p.ID LEFT JOIN Status AS s ON v.idStatus = s.ID WHERE v.ID = ?"));
        v.addBindValue(sheet);
        // When the sheet's discipline and status are known, a duplicate is reported naming both;
        // without them only the plain check below runs.
        if (v.exec() && v.next() && !v.value(0).isNull() && !v.value(1).isNull()) {
            QString sql = QStringLiteral("SELECT e.ID FROM Exam AS e INNER JOIN Vedom AS v ON e.idVedom = v.ID WHERE e.idAb = ?"
                                         " AND e.idVedom = ? AND v.idPredm = ? AND v.idStatus = ?");
            QVariantList params{ab, sheet, v.value(0), v.value(1)};
            if (editedId > 0) {
                sql += QStringLiteral(" AND e.ID <> ?");
                params << editedId;
            }
            if (RowCount(sql, params) > 0) {
                QString discipline = v.value(2).toString();
                if (v.value(3).toLongLong() != 0)
                    discipline += QStringLiteral(" (зачетная система)");
                return refuse(QStringLiteral("Испытание по предмету \"%1\" - \"%2\" для абитуриента \"%3\" уже добавлено.")
                                  .arg(discipline, v.value(4).toString(), form.choiceText(1)),
                              1);
            }
        }
        if (count(QStringLiteral("idVedom = ? AND idAb = ?"), {sheet, ab}, &ok) > 0)
            return refuse(QStringLiteral("Этот абитуриент (строка) уже имеется в данной ведомости. Вы не можете внести его еще раз."), 1);
        return ok || countFailed(1);
    }
    case KindAbit: {
        // A missing consent asks, and only OK goes on.
        if (!form.checked(idx("Согласие на обработку персональных данных"))
            && MsgQuestion(QStringLiteral("Отсутствует согласие абитуриента на обработку его персональных данных"), MsgButtons::OkCancel,
                           MsgAnswer::Ok, MsgIcon::Warning) != MsgAnswer::Ok)
            return false;
        // Checked in this order with the sex last, so its question comes only once the numbers
        // hold.
        return numberRule(idx("Средний балл"), "Средний балл", false)
               && numberRule(idx("Труд.стаж лет"), "Труд.стаж лет", true)
               && numberRule(idx("Труд.стаж мес."), "Труд.стаж мес.", true) && sexAgreesWithName();
    }
    case KindSvid: {
        const int ab = idx("Абитуриент"), predm = idx("Дисциплина"), ball = idx("Балл"), score = idx("Балл для зачисления");
        // One certificate per applicant and discipline.
        if (count(QStringLiteral("idAb = ? AND idPredm = ?"), {form.choiceId(ab), form.choiceId(predm)}, &ok) > 0)
            return refuse(QStringLiteral("Для абитуриента \"%1\" уже добавлено свидетельство по предмету \"%2\".")
                              .arg(form.choiceText(ab), form.choiceText(predm)),
                          predm);
        if (!ok)
            return countFailed(predm);
        const QString b = form.text(ball).trimmed();
        if (!IsNum(b, 0))
            return refuse(QStringLiteral("Значение в поле \"Балл\" должно быть числом."), ball);
        if (number(b) > 100)
            return refuse(QStringLiteral("Значение в поле \"Балл\" не может быть больше 100 баллов."), ball);
        // The score field is checked only for a graded discipline shown as a text box.
        if (ctx.zachetFlag == 0 && defs[size_t(score)].ctl == FkText) {
            const QString z = form.text(score).trimmed();
            if (!IsNum(z, 2))
                return refuse(QStringLiteral("Значение в поле \"Балл для зачисления\" должно быть целым неотрицательным числом."), score);
            if (number(z) > 100)
                return refuse(QStringLiteral("Значение в поле \"Балл для зачисления\" не может быть больше 100 баллов."), score);
        }
        return true;
    }
    case KindYazAb: {
        const int lang = idx("Иностранный язык");
        if (form.hasChoice(lang) && count(QStringLiteral("idAb = ? AND idInYaz = ?"), {form.choiceId(0), form.choiceId(lang)}, &ok) > 0)
            return refuse(QStringLiteral("Этот иностранный язык (строка) уже имеется у данного абитуриента. Вы не можете внести его еще раз."), lang);
        return ok || countFailed(lang);
    }
    case KindColm: {
        const int step = idx("Квалификация (степень)"), fo = idx("Форма обучения"), spec = idx("Направление подготовки (специальность)"),
                  prof = idx("Профиль подготовки"), budget = idx("Вид финансирования"), day = idx("Дата зачисления"),
                  places = idx("Количество мест");
        // A profile is required only when the list offers any.
        if (form.listCount(prof) > 0 && !form.hasChoice(prof))
            return refuse(QStringLiteral("Необходимо обязательно выбрать строку в списке \"Профиль подготовки\"."), prof);
        const QDate date = form.date(day);
        // One row of a competition per year, and one without a date for the other years: a
        // dated row stands for its year beside the undated one, as the plan is read.
        const std::optional<int> covered
            = PlanRowCovering(Db(),
                              {form.choiceId(spec), form.choiceId(prof), form.choiceId(step), form.choiceId(fo), form.choiceId(budget)},
                              date.isValid() ? date.year() : 0, editedId, &ok);
        // An invalid date gives year 0, which is the undated row, and the message then says
        // «каждый» for the year.
        if (covered) {
            const QString profile = form.hasChoice(prof) ? QStringLiteral("профилю \"%1\", ").arg(form.choiceText(prof)) : QString();
            return refuse(QStringLiteral("Контрольные цифры на направление подготовки (специальность) \"%1\" по %2форме обучения \"%3\", "
                                         "квалификации \"%4\" на %5 год по виду финансирования \"%6\" уже добавлены.")
                              .arg(form.choiceText(spec), profile, form.choiceText(fo), form.choiceText(step),
                                   date.isValid() ? QString::number(date.year()) : QStringLiteral("каждый"), form.choiceText(budget)),
                          spec);
        }
        if (!ok)
            return countFailed(spec);
        if (!IsNum(form.text(places), 3))
            return refuse(QStringLiteral("Значение поля \"Количество мест\" должно быть целым положительным числом. Измените значение."), places);
        return true;
    }
    default:
        return true;
    }
}

bool Checker::lastChecks(qint64 *dlgSpecId)
{
    // A direction choice only hands back the chosen id.
    if (ctx.kind == KindDlgSpec) {
        *dlgSpecId = form.choiceId(0);
        return true;
    }
    if (ctx.kind == KindSetting) {
        const int issued = 19, until = 20; // "Дата выдачи" and "Срок действия до" of the accreditation
        const QDate a = form.date(issued), b = form.date(until);
        // When either date is missing the check passes; only an issue date later than the end date
        // is refused.
        if (a.isValid() && b.isValid() && a > b)
            return refuse(QStringLiteral("\"Дата выдачи\" не может быть позднее даты \"Cрок действия до\"."), issued);
        return true;
    }
    if (ctx.kind != KindSpZach)
        return true;

    // Field 2 is «Зачислен», field 0 the applicant and field 1 the financing kind, as read below.
    const int mark = 2;
    const qint64 order = ctx.parentId;
    const qint64 ab = form.choiceId(0);
    const bool enrolled = form.checked(mark);
    bool ok = true;
    // With an applicant and an order: no second row for him in this order, no enrolment while he
    // is enrolled by another order, and the order's tests must be passed.
    if (form.hasChoice(0) && order > 0) {
        if (count(QStringLiteral("idPrz = ? AND idAb = ?"), {order, ab}, &ok) > 0)
            return refuse(QStringLiteral("Этот абитуриент (строка) уже имеется в данном списке. Вы не можете внести его еще раз."), 0);
        if (!ok)
            return countFailed(0);
        if (enrolled && RowCount(QStringLiteral("SELECT ID FROM SpZach WHERE idAb = ? AND Abzach <> 0 AND idPrz <> ?"), {ab, order}) > 0)
            return refuse(QStringLiteral("Этот абитуриент (строка) уже зачислен в другом документе. Вы не можете внести его еще раз."), 0);
        if (!CellFillCheck(order, ab))
            return false;
    }
    // The order's plan as the order window and enrolment read it.
    const std::optional<OrderKey> key = ReadOrderKey(Db(), order);
    // AdmYear is set again from ReadOrderKey after CellFillCheck has set it, and is 0 without a
    // key.
    ListGlobals().AdmYear = key ? key->year : 0;
    if (!enrolled)
        return true;
    const qint64 budget = form.choiceId(1);
    // Without an order key the plan is 0, so the check below refuses any enrolment as over the
    // plan.
    const qint64 plan = key ? ReadPlan(Db(), *key).of(budget) : 0;
    // count leaves the edited row out, so re-saving an enrolled row does not count it: with a plan
    // of 10 and nine others enrolled, 9 < 10 passes.
    const qint64 already = count(QStringLiteral("idPrz = ? AND Abzach <> 0 AND idBudget = ?"), {order, budget}, &ok);
    if (already < plan) {
        // Any original education document will do, whatever order the rows come in.
        const qint64 originals = RowCount(QStringLiteral("SELECT d.ID FROM SdDoc AS d INNER JOIN Doc AS k ON d.idDoc = k.ID WHERE d.idAb = ?"
                                                         " AND (lower(k.Naim) LIKE '%аттестат%' OR lower(k.Naim) LIKE '%диплом%')"
                                                         " AND coalesce(d.Copy,0) = 0 AND coalesce(d.Vidan,0) = 0"),
                                          {ab});
        if (originals == 0)
            return refuse(QStringLiteral("Абитуриент не сдал оригинал документа об образовании. Зачисление невозможно."), 0);
        return true;
    }
    // A refused save changes nothing the clerk did not: «Зачислен» stays as he left it.
    MsgWarning(QStringLiteral("Абитуриент не может быть зачислен, так как превышена контрольная цифра приема."));
    return false;
}

// What a column can hold is checked before anything is written.
bool Checker::columnsHold()
{
    for (size_t k = 0; k < defs.size(); ++k) {
        const int i = int(k);
        const FieldDef &d = defs[k];
        // Only text-like controls with a column hold typed values to measure.
        if (d.column.isEmpty() || !(d.ctl == FkText || d.ctl == FkMemo || d.ctl == FkCounter || d.ctl == FkTextBrowse))
            continue;
        if (ctx.kind == KindPadeg && d.ctl == FkList)
            continue;
        if ((d.ctl == FkText || d.ctl == FkTextBrowse) && !form.enabled(i))
            continue; // stored as no value (a blank in a document)
        const QString t = TrimBlanks(form.text(i));
        if (t.isEmpty())
            continue;
        const int type = EdColumnType(ctx.kind, d.column);
        const int size = EdColumnSize(ctx.kind, d.column);
        switch (type) {
        case TypeText:
            // The length is counted in QString characters of the blank-trimmed text.
            if (size > 0 && t.size() > size)
                return refuse(QStringLiteral("Значение в поле \"%1\" не может быть длиннее %2 символов.").arg(d.caption).arg(size), i);
            break;
        case TypeByte:
        case TypeInteger:
        case TypeLong: {
            // A fraction passes: the write rounds it half away from zero ("12,5" is 13, "-2,5"
            // is -3). What is no number, or rounds to more than the column holds, is refused.
            if (!IsNum(t, 0))
                return refuse(QStringLiteral("Значение в поле \"%1\" должно быть числом.").arg(d.caption), i);
            const double least = type == TypeByte ? 0.0 : type == TypeInteger ? -32768.0 : -2147483648.0;
            const double most = type == TypeByte ? 255.0 : type == TypeInteger ? 32767.0 : 2147483647.0;
            // The bounds are taken by type. For Integer, "32767,4" rounds to 32767 and passes,
            // while "32767,5" rounds to 32768 and is refused.
            const double rounded = std::round(number(t));
            if (rounded < least || rounded > most)
                return refuse(QStringLiteral("Значение в поле \"%1\" должно лежать в пределах от %2 до %3.")
                                  .arg(d.caption)
                                  .arg(qint64(least))
                                  .arg(qint64(most)),
                              i);
            break;
        }
        case TypeSingle:
        case TypeDouble:
        case TypeCurrency:
            // Fractional types only need a number.
            if (!IsNum(t, 0))
                return refuse(QStringLiteral("Значение в поле \"%1\" должно быть числом.").arg(d.caption), i);
            break;
        default:
            break;
        }
    }
    return true;
}

// A NUL or another control character pasted into a box would cut or spoil the stored text:
// it is dropped from the box before anything is checked, so the box shows what is saved.
void dropControlChars(const EdSaveContext &ctx, EdForm &form)
{
    for (size_t k = 0; k < ctx.defs.size(); ++k) {
        const int ctl = ctx.defs[k].ctl;
        if (ctl != FkText && ctl != FkMemo && ctl != FkCounter && ctl != FkTextBrowse)
            continue;
        const QString t = form.text(int(k));
        const QString kept = StripControlChars(t);
        // The box is set only when something was dropped, so an untouched box is not rewritten.
        if (kept.size() != t.size())
            form.setText(int(k), kept);
    }
}

// The value a field writes into its column.
QVariant fieldValue(const EdSaveContext &ctx, EdForm &form, int i)
{
    const FieldDef &d = ctx.defs[size_t(i)];
    const int type = EdColumnType(ctx.kind, d.column);
    // Numeric columns receive typed values; other columns take the text as it is.
    const bool numeric = type == TypeByte || type == TypeInteger || type == TypeLong || type == TypeSingle || type == TypeDouble
                         || type == TypeCurrency;
    auto typed = [&](const QString &t) -> QVariant {
        if (!numeric)
            return t;
        if (type == TypeSingle || type == TypeDouble || type == TypeCurrency)
            return number(t);
        return qint64(std::llround(number(t))); // half away from zero, as the check above says
    };
    switch (d.ctl) {
    case FkText:
    case FkTextBrowse: {
        // Without a blank around it of any kind, a zero-width one pasted with it too.
        const QString t = TrimBlanks(form.text(i));
        // A disabled box stores null, whatever it shows.
        if (!form.enabled(i))
            return {};
        // Left blank stays blank: an olympiad's level and degree too, which reopened as "0".
        if (t.isEmpty())
            return {};
        return typed(t);
    }
    case FkList:
        if (!form.hasChoice(i))
            return {};
        // The sex column stores a database boolean: choice 1 is true and 0 is false.
        if (d.column == QLatin1String("pol"))
            return DbBoolValue(form.choiceId(i) != 0);
        return form.choiceId(i);
    case FkCheck:
        return DbBoolValue(form.checked(i));
    case FkDate:
    case FkTime:
        // A document's disabled date stores null; elsewhere a disabled date still stores its
        // value.
        if (ctx.kind == KindSdDoc && !form.enabled(i))
            return {};
        return DbDateValue(form.date(i));
    case FkMemo:
    case FkCounter:
    case FkFreeList: {
        const QString t = TrimBlanks(form.text(i));
        // Blank memo, counter or free-list text stores null.
        return t.isEmpty() ? QVariant() : typed(t);
    }
    default:
        return {};
    }
}

QString fioOf(EdForm &form, const FieldDefs &defs)
{
    // The parts are trimmed and joined by single spaces, then compared in writeRow with the stored
    // names.
    return QStringList{form.text(FieldIdx(defs, QStringLiteral("Фамилия"))).trimmed(),
                       form.text(FieldIdx(defs, QStringLiteral("Имя"))).trimmed(),
                       form.text(FieldIdx(defs, QStringLiteral("Отчество"))).trimmed()}
        .join(QLatin1Char(' '));
}

// The row and its follow-ups, inside the caller's transaction. False with the error on failure.
bool writeRow(const EdSaveContext &ctx, EdForm &form, qint64 *savedId, DbError *error)
{
    QSqlDatabase db = Db();
    const QString table = EdTable(ctx.kind);
    const bool newRow = EdIsNewRow(ctx);
    QString storedAbit; // an edited applicant's names and sex as stored: "Fam Name Otch pol"
    if (ctx.kind == KindAbit && !newRow)
        storedAbit = FieldVal(QStringLiteral("SELECT coalesce(Fam,'') || ' ' || coalesce(Name,'') || ' ' || coalesce(Otch,'')"
                                             " || ' ' || coalesce(pol,'-') AS f FROM Abit WHERE ID = ?"),
                              QStringLiteral("f"), {ctx.curId})
                         .toString();
    if (ctx.kind == KindAbit) {
        // A sex left blank is taken from the name when the name tells it, as entering the field
        // would have, and shown: on a new applicant, or when this edit changed his name. An
        // edit of anything else leaves the stored sex as it is.
        const int sex = FieldIdx(ctx.defs, QStringLiteral("Пол"));
        // section(' ', 0, -2) drops the last part, the sex: stored "A B C 1" leaves "A B C" to
        // compare with the form's names.
        if (sex >= 0 && !form.hasChoice(sex) && (newRow || storedAbit.section(QLatin1Char(' '), 0, -2) != fioOf(form, ctx.defs))) {
            auto part = [&](const char *caption) { return form.text(FieldIdx(ctx.defs, QString::fromUtf8(caption))); };
            if (const std::optional<bool> female = SexOfName(part("Фамилия"), part("Имя"), part("Отчество")))
                form.chooseId(sex, *female ? 1 : 0);
        }
    }
    QStringList columns;
    QVariantList values;
    // Each defined field with a column of this kind gives one column and its value, in definition
    // order; declension rows skip their lists.
    for (size_t k = 0; k < ctx.defs.size(); ++k) {
        const FieldDef &d = ctx.defs[k];
        if (d.column.isEmpty() || (ctx.kind == KindPadeg && d.ctl == FkList))
            continue;
        const QString column = EdColumnName(ctx.kind, d.column);
        if (column.isEmpty())
            continue;
        if (ctx.kind == KindAbit && column == QLatin1String("Zach"))
            continue; // enrolment sets this mark; the editor only shows it
        columns << column;
        values << fieldValue(ctx, form, int(k));
    }
    // A list row also stores its order.
    if (ctx.kind == KindSpZach) {
        columns << QStringLiteral("idPrz");
        values << ctx.parentId;
    }

    bool padegPending = false;
    if (ctx.kind == KindAbit && !newRow) {
        // The declension follows the stored sex, so a changed sex declines the name anew.
        const qsizetype pol = columns.indexOf(QStringLiteral("pol"));
        // The sex is written the way the stored string holds it, as a number or "-" for none.
        // Stored "A B C 1" against the same names and pol 1 needs no new declension.
        const QString sex = pol < 0 || values[pol].isNull() ? QStringLiteral("-") : QString::number(values[pol].toInt());
        padegPending = storedAbit != fioOf(form, ctx.defs) + QLatin1Char(' ') + sex;
    }

    // An edited row given to another applicant carries his points, not the previous one's.
    bool otherApplicant = false;
    if (ctx.kind == KindSpZach && !newRow)
        otherApplicant = FieldVal(QStringLiteral("SELECT idAb FROM SpZach WHERE ID = ?"), QStringLiteral("idAb"), {ctx.curId}).toLongLong()
                         != form.choiceId(0);

    qint64 id = ctx.curId;
    QSqlQuery w(db);
    // One placeholder per column; an update binds the row ID last, for its WHERE.
    if (newRow) {
        QStringList marks;
        for (int c = 0; c < columns.size(); ++c)
            marks << QStringLiteral("?");
        w.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    } else {
        QStringList sets;
        for (const QString &c : columns)
            sets << c + QStringLiteral(" = ?");
        w.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE ID = ?").arg(table, sets.join(QStringLiteral(", "))));
        values << ctx.curId;
    }
    for (const QVariant &v : values)
        w.addBindValue(v);
    // A failed write keeps the engine's error for the caller's warning.
    if (!w.exec()) {
        *error = ErrorOf(w);
        return false;
    }
    // A new row takes its ID from the insert and is always declined when it is an applicant. An
    // update that touched no row fails as a deleted row instead of reporting success.
    if (newRow) {
        id = w.lastInsertId().toLongLong();
        padegPending = ctx.kind == KindAbit;
        static const QList<int> sorted{KindBudget, KindPriv, KindZachGr, KindSpPr, KindPriorSpec};
        // For these kinds a new row starts with its own ID as its sort value.
        if (sorted.contains(ctx.kind) && !Exec(db, QStringLiteral("UPDATE %1 SET sort = ID WHERE ID = ?").arg(table), {id}, error))
            return false;
    } else if (w.numRowsAffected() == 0) {
        *error = {0, QStringLiteral("строка не найдена: она была удалена")};
        return false;
    }
    *savedId = id;

    // A follow-up write that fails says why: the engine's reason when it gave one, our own
    // words only when it gave none.
    auto followUpFailed = [&](const char *words) {
        if (!error->isSet())
            *error = {0, QString::fromUtf8(words)};
        return false;
    };
    // The declension is written only once the row has its ID, and only when names or sex changed.
    if (ctx.kind == KindAbit && padegPending && !PadegSave(id, error))
        return followUpFailed("не удалось записать склонение ФИО абитуриента");
    if (ctx.kind == KindSpZach) {
        // The enrolment mark is synchronised after every list write. The points are rebuilt only
        // for a new row or another applicant, so an edit that keeps the applicant keeps them.
        if (!AbitZachSync(db, error))
            return followUpFailed("не удалось обновить отметку о зачислении абитуриента");
        if ((newRow || otherApplicant) && !CellFillWrite(id, form.choiceId(0), error))
            return followUpFailed("не удалось записать баллы абитуриента");
    }
    return true;
}

} // namespace

QString EdNextExamListNum()
{
    // Starts from ExamListNext and steps with NumInc, at most 1000 times, past numbers another
    // applicant holds. An exceptId of 0 excludes no row, and an unread count (-1) stops the
    // stepping.
    QString next = ExamListNext(Db());
    for (int step = 0; step < 1000 && numberHolders(true, next, 0) > 0; ++step)
        next = NumInc(next);
    return next;
}

bool EdValidate(const EdSaveContext &ctx, EdForm &form)
{
    // The same chain as EdSave, without writing. The chosen direction id is discarded, and
    // columnsHold runs even for a direction choice.
    dropControlChars(ctx, form);
    Checker c(ctx, form);
    qint64 spec = 0;
    return c.generic() && c.kindRules() && c.lastChecks(&spec) && c.columnsHold();
}

EdSaveOutcome EdSave(const EdSaveContext &ctx, EdForm &form)
{
    EdSaveOutcome out;
    out.savedId = ctx.curId;
    // The applicant to select after the save: field 0 of documents, applications, certificates and
    // languages, and field 1 of exam rows.
    auto selAb = [&] {
        switch (ctx.kind) {
        case KindSdDoc:
        case KindPriorSpec:
        case KindSvid:
        case KindYazAb:
            out.selAbId = form.choiceId(0);
            break;
        case KindExam:
            out.selAbId = form.choiceId(1);
            break;
        default:
            break;
        }
    };
    // An unchanged form skips every check and write.
    if (!ctx.dirty) {
        out.result = EdSaveResult::Unchanged;
        selAb();
        return out;
    }
    dropControlChars(ctx, form);
    Checker c(ctx, form);
    // A refusal returns the outcome with savedId still curId and no result set here.
    if (!c.generic() || !c.kindRules() || !c.lastChecks(&out.dlgSpecId))
        return out;
    if (ctx.kind == KindDlgSpec) {
        out.result = EdSaveResult::Chosen;
        return out;
    }
    // Capacities are checked only for rows that will be written.
    if (!c.columnsHold())
        return out;
    // «Зачислен» unticked on an enrolled row: the enrolment taken off the order sticks.
    std::vector<TakenOffRow> takenOff;
    TakeOffWay way = TakeOffWay::Keep;
    // Only a stored enrolled row, not a copy, whose box was cleared. Yes chooses
    // TakeOffWay::Withdraw and No chooses TakeOffWay::Keep, while Cancel, the default, leaves
    // before anything is written.
    if (ctx.kind == KindSpZach && ctx.curId > 0 && !ctx.copyMode && !form.checked(2)) {
        takenOff = EnrolledRows(Db(), {ctx.curId});
        if (!takenOff.empty()) {
            const MsgAnswer a = MsgQuestion(TakeOffQuestion(QStringLiteral("Снять отметку «Зачислен»?"), takenOff, false),
                                            MsgButtons::YesNoCancel, MsgAnswer::Cancel, MsgIcon::Warning);
            if (a == MsgAnswer::Cancel)
                return out;
            way = a == MsgAnswer::Yes ? TakeOffWay::Withdraw : TakeOffWay::Keep;
        }
    }

    DbError error;
    qint64 id = 0;
    {
        // Everything from the take-off to the points rows commits or rolls back together.
        DbTransaction tx(Db());
        // Taken off first: the cancellation is noted of the row as it was enrolled.
        bool ok = tx.isActive() && TakeOff(Db(), takenOff, way, false, &error) && writeRow(ctx, form, &id, &error);
        // A transaction that never started reports its own error when nothing else set one.
        if (!tx.isActive() && !ok && !error.isSet())
            error = tx.error();
        // A failed commit counts as a failed save.
        if (ok && !tx.commit()) {
            ok = false;
            error = tx.error();
        }
        if (!ok) {
            tx.rollback();
            // The clerk answered «Нет», or was told why not: the card stays open as it was.
            if (DbDeclined(error))
                return out;
            if (!error.isSet())
                error = {0, QStringLiteral("не удалось записать строку")};
            // The reason always ends with a full stop before it is shown.
            QString reason = DbReason(Db(), error);
            if (!reason.endsWith(QLatin1Char('.')))
                reason += QLatin1Char('.');
            // A refusal of the file or the disk is no matter of the data in the reference.
            MsgWarning(QStringLiteral("Возникла ошибка при сохранении данных. ")
                       + (DbFailureIsFileFault(error) ? QString() : QStringLiteral("Проверьте, изменились ли данные в справочнике. "))
                       + QStringLiteral("Ошибка: ") + reason);
            return out;
        }
    }
    // Settings also go to the settings store, after the commit: the login always, the password
    // only when it is not kept, and then encrypted.
    if (ctx.kind == KindSetting) {
        SaveSetting(QStringLiteral("Settings"), QStringLiteral("Логин"), form.text(FieldIdx(ctx.defs, QStringLiteral("Логин"))));
        if (!ctx.keepPassword)
            SaveSetting(QStringLiteral("Settings"), QStringLiteral("Пароль"),
                        PassEncrypt(form.text(FieldIdx(ctx.defs, QStringLiteral("Пароль")))));
    }
    out.savedId = id;
    out.result = EdSaveResult::Saved;
    selAb();
    return out;
}

// Decides the score text to put in on leaving the mark field, or nullopt to leave the score as it
// is. The score follows the mark while it is empty or still equals s.given.
std::optional<QString> EdScoreOnLeave(const EdScoreLeave &s)
{
    const QString t = s.text.trimmed(), score = s.score.trimmed();
    const bool follows = score.isEmpty() || score == s.given.trimmed();
    if (s.appeal && t.isEmpty()) {
        // The appeal withdrawn: the score it gave goes back to the mark.
        if (follows && IsNum(s.mark.trimmed(), 2))
            return s.mark;
        return std::nullopt;
    }
    // A mark that fails IsNum's mode 2 changes nothing. With no appeal, a score of "70" equal to a
    // given "70" and an empty appealScore, a mark of "75" returns "75".
    if (!IsNum(t, 2))
        return std::nullopt;
    // An appeal decides the score: a mark corrected after it leaves the score alone.
    if (s.appeal || (follows && s.appealScore.trimmed().isEmpty()))
        return s.text;
    // A score typed by hand is kept: a score of "80" against a given "70" returns nothing.
    return std::nullopt;
}
