#include "shell/workmodes.h"

#include "shell/globals.h"
#include "shell/settings.h"

#include <QRegularExpression>

#include <limits>

namespace {

const QString SectionSetting = QStringLiteral("Setting");

std::optional<double> parseNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    const QString t = text.trimmed();
    if (!number.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

} // namespace

int ReadModeNumber(const QString &key, int defaultValue)
{
    const QString text = GetSetting(SectionSetting, key, QString::number(defaultValue)).trimmed();
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < std::numeric_limits<qint16>::min() || v > std::numeric_limits<qint16>::max())
        return defaultValue;
    return v;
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
    if (const auto n = parseNumber(t))
        return *n != 0.0;
    return std::nullopt;
}

ExamMenus ExamMenuVisibility(bool noExams)
{
    return {!noExams, !noExams, !noExams, !noExams, noExams};
}
