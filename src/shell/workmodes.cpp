/*
 * Reads the stored working modes of section "Setting" into the shared Modes(), resets the shared
 * state for start-up, and turns stored texts and modes into values the main window uses. Start-up
 * and activation read the same keys, but activation treats a stored 0 application form as 3.
 */
#include "shell/workmodes.h"

#include "base/globals.h"
#include "shell/settings.h"

#include <limits>

namespace {

const QString SectionSetting = QStringLiteral("Setting");

} // namespace

int ReadModeNumber(const QString &key, int defaultValue)
{
    // The default goes both to GetSetting and to SettingToInt; a value outside the 16-bit range,
    // such as 40000, also gives the default.
    const int v = SettingToInt(GetSetting(SectionSetting, key, QString::number(defaultValue)), defaultValue);
    return v < std::numeric_limits<qint16>::min() || v > std::numeric_limits<qint16>::max() ? defaultValue : v;
}

void ReadStartupModes()
{
    Modes().NoExams = ReadModeNumber(QStringLiteral("Галка2"), 0) != 0;
    Modes().ZayavForm = ReadModeNumber(QStringLiteral("Заявление"), 3);
    Modes().RaspForm = ReadModeNumber(QStringLiteral("Расписка"), 0);
}

void ReadActivationModes()
{
    Modes().NoExams = ReadModeNumber(QStringLiteral("Галка2"), 0) != 0;
    const int form = ReadModeNumber(QStringLiteral("Заявление"), 3);
    // Unlike ReadStartupModes, a stored 0 becomes 3 here, while RaspForm is not read again.
    Modes().ZayavForm = form == 0 ? 3 : form;
}

void InitSharedState()
{
    AppModes &m = Modes();
    m.ReportTitle = QStringLiteral("Выберите");
    m.YearMode = 0;
    m.ParamMode = 0;
    m.VedomDocOpen = false;
    m.QueryCount = 0;
    m.QuerySqls.clear();
    m.PrintYear = QStringLiteral("0");
    m.AllPredm = false;
    m.PeriodAsked = false;
    m.JurnBrief = 0;
    m.AutoComplete = true;
    Hand().NewMode = false;
    Hand().EditExisting = false;
}

std::optional<bool> ParseTruth(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // Any number counts, so "0.0" reads false and "-1" reads true.
    if (const auto n = SettingToNumber(t))
        return *n != 0.0;
    return std::nullopt;
}

ExamMenus ExamMenuVisibility(bool noExams)
{
    // In field order: the four exam items are shown when exams are on, and the plan-only item only
    // when they are off.
    return {!noExams, !noExams, !noExams, !noExams, noExams};
}
