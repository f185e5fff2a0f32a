#include "shell/settings.h"

#include "db/dbcreate.h"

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

QString DbPath()
{
    const QString stored = GetSetting(QStringLiteral("User"), QStringLiteral("dbRaspis"));
    return stored.trimmed().isEmpty() ? DefaultDbPath() : stored;
}
