/*
 * Gates each report command before its report is produced. The tables the report reads are counted
 * in the given order, and the first one that is empty, or whose count fails, stops the command
 * with that table's message. A Yes/No question follows, and only a Yes calls the report's
 * producing function. A PrintoutReads object is held for the whole of each command, from the first
 * count to the end of production. The plan and rating commands vary their checks with the working
 * mode.
 */
#include "reports/figures/reportcommands.h"

#include "base/globals.h"
#include "db/dbaccess.h"
#include "platform/messages.h"
#include "platform/status.h"
#include "reports/common/xlhelpers.h"
#include "reports/figures/reportproduce.h"

#include <initializer_list>

namespace {

// Pairs a table whose row count is taken with the warning shown when that table has no rows.
struct Check
{
    const char *table;
    const char *message;
};

const Check SpPrEmpty{"SpPr", "Справочник \"Вступительные испытания\" пуст. Заполните справочник, после чего можно будет распечатать отчет."};
const Check AbitEmpty{"Abit", "Справочник \"Абитуриенты\" пуст. Заполните справочник, после чего можно будет распечатать отчет."};
const Check PriorSpecEmpty{"PriorSpec", "Справочник \"Абитуриенты: Специальности\" пуст. Заполните справочник, после чего можно будет распечатать отчет."};
const Check SvidEmpty{"Svid", "Справочник \"Абитуриенты: Свидетельства\" пуст. Заполните справочник, после чего можно будет распечатать отчет."};
const Check VedomEmpty{"Vedom", "Журнал документа \"Экзаменационные ведомости\" пуст. Заполните журнал документа, после чего можно будет распечатать отчет."};
const Check ExamEmpty{"Exam", "Документы \"Экзаменационные ведомости\" не заполнены. Заполните документ(ы), после чего можно будет распечатать отчет."};
const Check SpZachEmpty{"SpZach", "Список зачисленных пуст. Заполните документ(ы) зачисления, после чего можно будет распечатать отчет."};

// False after the refusal of the first empty table; a count that fails counts as empty,
// unless the file could not be read: that is said as it is.
bool tablesFilled(std::initializer_list<Check> checks)
{
    for (const Check &c : checks) {
        bool ok = false;
        if (RowCount(QString::fromUtf8(c.table), {}, &ok) < 1 || !ok) {
            if (!PrintoutReadFailed())
                MsgWarning(QString::fromUtf8(c.message));
            return false;
        }
    }
    return true;
}

// Yes is the preselected button; any answer other than Yes counts as a refusal.
bool confirmed(const QString &question)
{
    if (MsgQuestion(question, MsgButtons::YesNo, MsgAnswer::Yes) == MsgAnswer::Yes)
        return true;
    SetStatusText(QStringLiteral("Готово."));
    return false;
}

// The checks come before the question, so a missing table is reported without asking; the && stops
// at the first step that fails.
void run(std::initializer_list<Check> checks, const QString &question, void (*produce)())
{
    // Lives until produce returns, so it spans the counts, the question and the production.
    const PrintoutReads reads;
    if (tablesFilled(checks) && confirmed(question))
        produce();
}

} // namespace

void ReportColZayv()
{
    run({SpPrEmpty, AbitEmpty, PriorSpecEmpty}, QStringLiteral("Печатать отчет \"Количество заявлений и конкурс\"?"),
        ProduceColZayvReport);
}

void ReportEGE()
{
    run({AbitEmpty, SvidEmpty}, QStringLiteral("Печатать \"Отчет по свидетельствам ЕГЭ\"?"), ProduceEgeReport);
}

void ReportRezIsp()
{
    run({AbitEmpty, VedomEmpty, ExamEmpty}, QStringLiteral("Печатать отчет \"Результаты вступительных испытаний\"?"),
        ProduceRezIspReport);
}

void ReportItogi()
{
    run({AbitEmpty, SpZachEmpty, PriorSpecEmpty}, QStringLiteral("Печатать отчет \"Итоги приема\"?"),
        ProduceItogiReport);
}

void ReportColm()
{
    const PrintoutReads reads;
    // Without exams the plan report needs no entrance tests, so no table is checked and only the
    // question is asked.
    if (Modes().NoExams) {
        if (confirmed(QStringLiteral("Печатать отчет \"План приема\"?")))
            ProduceColmReport();
        return;
    }
    // In exam mode the question comes first and the entrance tests are checked after it.
    if (confirmed(QStringLiteral("Печатать отчет \"План приема и вступительные испытания\"?")) && tablesFilled({SpPrEmpty}))
        ProduceColmReport();
}

void ReportReiting()
{
    const PrintoutReads reads;
    // In exam mode the entrance tests are checked first, in addition to the two applicant tables
    // that run then checks; without exams only those two are checked.
    if (!Modes().NoExams && !tablesFilled({SpPrEmpty}))
        return;
    run({AbitEmpty, PriorSpecEmpty}, QStringLiteral("Печатать отчет \"Рейтинг по аттестату\"?"), ProduceReitingReport);
}

void ReportPol()
{
    run({SpPrEmpty, AbitEmpty, PriorSpecEmpty}, QStringLiteral("Печатать отчет \"Отчет по половому признаку\"?"),
        ProducePolReport);
}

void ReportVozrast()
{
    run({SpPrEmpty, AbitEmpty, PriorSpecEmpty}, QStringLiteral("Печатать отчет \"Отчет по возрастному признаку\"?"),
        ProduceVozrastReport);
}
