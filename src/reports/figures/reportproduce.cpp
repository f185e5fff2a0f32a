#include "reports/figures/reportproduce.h"

#include "base/globals.h"
#include "platform/progress.h"
#include "reports/common/reportseams.h"
#include "reports/figures/colmreport.h"
#include "reports/figures/reportfigures.h"

namespace {

const QString ReportProgressText = QStringLiteral("Идет создание печатной формы Отчета...");

// The intake a report covers, asked in the year dialog under the report's title; 0 when the
// clerk cancels. A file of several campaigns is never counted whole.
int askReportYear(const QString &title)
{
    Hand().ChoiceOk = false;
    Hand().DlgOk = false;
    Modes().YearMode = 1;
    Modes().ReportTitle = title;
    if (!ReportDialogs().askYear())
        return 0;
    return Modes().PrintYear.toInt();
}

// A report of one intake: asked its year, built and saved under a name that says the year.
void produceForYear(const QString &title, ReportTable (*report)(const QDate &, int))
{
    const int year = askReportYear(title);
    if (year == 0)
        return;
    ReportTable table;
    {
        // A large campaign's figures take seconds: the window is seen to work meanwhile.
        const WorkProgress progress(ReportProgressText);
        table = report(QDate::currentDate(), year);
    }
    ProduceReportTable(table, year);
}

} // namespace

void ProduceColZayvReport() { produceForYear(QStringLiteral("Количество заявлений и конкурс"), ColZayvReport); }

void ProduceEgeReport()
{
    const int year = askReportYear(QStringLiteral("Отчет по свидетельствам ЕГЭ"));
    if (year == 0)
        return;
    qint64 predmId = 0;
    bool all = false;
    if (!ReportDialogs().chooseOne(3, &predmId, &all) || (predmId == 0 && !all))
        return;
    ReportTable table;
    {
        const WorkProgress progress(ReportProgressText);
        table = EgeReport(QDate::currentDate(), year, all ? 0 : predmId);
    }
    ProduceReportTable(table, year);
}

void ProduceRezIspReport() { produceForYear(QStringLiteral("Результаты вступительных испытаний"), RezIspReport); }
void ProduceItogiReport() { produceForYear(QStringLiteral("Итоги приема"), ItogiReport); }
void ProduceColmReport() { ColmPlanReport(); }
void ProduceReitingReport() { produceForYear(QStringLiteral("Рейтинг по аттестату"), ReitingReport); }
void ProducePolReport() { produceForYear(QStringLiteral("Отчет по половому признаку"), PolReport); }
void ProduceVozrastReport() { produceForYear(QStringLiteral("Отчет по возрастному признаку"), VozrastReport); }
