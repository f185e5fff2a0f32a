#include "reports/figures/reportproduce.h"

#include "base/globals.h"
#include "reports/common/reportseams.h"
#include "reports/figures/colmreport.h"
#include "reports/figures/reportfigures.h"

void ProduceColZayvReport() { ProduceReportTable(ColZayvReport(QDate::currentDate())); }

void ProduceEgeReport()
{
    Hand().ChoiceOk = false;
    Hand().DlgOk = false;
    Modes().YearMode = 1;
    Modes().ReportTitle = QStringLiteral("Отчет по свидетельствам ЕГЭ");
    if (!ReportDialogs().askYear())
        return;
    const int year = Modes().PrintYear.toInt();
    qint64 predmId = 0;
    bool all = false;
    if (!ReportDialogs().chooseOne(3, &predmId, &all) || (predmId == 0 && !all))
        return;
    ProduceReportTable(EgeReport(year, all ? 0 : predmId), year);
}

void ProduceRezIspReport() { ProduceReportTable(RezIspReport(QDate::currentDate())); }
void ProduceItogiReport() { ProduceReportTable(ItogiReport(QDate::currentDate())); }
void ProduceColmReport() { ColmPlanReport(); }
void ProduceReitingReport() { ProduceReportTable(ReitingReport(QDate::currentDate())); }
void ProducePolReport() { ProduceReportTable(PolReport(QDate::currentDate())); }
void ProduceVozrastReport() { ProduceReportTable(VozrastReport(QDate::currentDate())); }
