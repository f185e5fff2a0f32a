#include "shell/settings.h"

#include "db/dbcreate.h"

#include <QRegularExpression>
#include <QSettings>

namespace {

QSettings &store()
{
    static QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("abitorium"),
                       QStringLiteral("abitorium"));
    return s;
}

QString path(const QString &section, const QString &key) { return section + QLatin1Char('/') + key; }

} // namespace

QString GetSetting(const QString &section, const QString &key, const QString &defaultValue)
{
    const QVariant v = store().value(path(section, key));
    return v.isValid() ? v.toString() : defaultValue;
}

void SaveSetting(const QString &section, const QString &key, const QString &value)
{
    store().setValue(path(section, key), value);
    store().sync();
}

void DeleteSetting(const QString &section, const QString &key)
{
    store().remove(path(section, key));
    store().sync();
}

bool SettingIsTrue(const QString &value)
{
    const QString v = value.trimmed();
    return v == QLatin1String("1") || v == QLatin1String("-1") || v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

int SettingToInt(const QString &value, int defaultValue)
{
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    return ok ? n : defaultValue;
}

std::optional<double> SettingToNumber(const QString &value)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    const QString t = value.trimmed();
    if (!number.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

QString DbPath()
{
    const QString stored = GetSetting(QStringLiteral("User"), QStringLiteral("dbRaspis"));
    return stored.trimmed().isEmpty() ? DefaultDbPath() : stored;
}
