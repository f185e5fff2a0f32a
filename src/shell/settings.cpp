/*
 * Keeps the settings in one INI file in the user's scope, each value addressed as section/key, and
 * parses stored texts into truth values and numbers. Each save or delete writes the file at once
 * through syncPrivately, which creates the file owner-only before its first write and restricts
 * its folder.
 */
#include "shell/settings.h"

#include "db/dbcreate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

namespace {

QSettings &store()
{
    // Built on first use and shared by every call; QSettings holds writes until sync.
    static QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("abitorium"),
                       QStringLiteral("abitorium"));
    return s;
}

QString path(const QString &section, const QString &key) { return section + QLatin1Char('/') + key; }

// The file holds the password hash and the update account: its owner alone reads it.
void syncPrivately()
{
    // Made private before its first write, so the text is never readable by others.
    const QString file = store().fileName();
    const QString folder = QFileInfo(file).absolutePath();
    if (!QFileInfo::exists(file)) {
        QDir().mkpath(folder);
        QFile f(file);
        if (f.open(QIODevice::WriteOnly))
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    // Its folder as well: the umask would leave it open to others' reading of its names.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // After sync the owner-only permissions are set again on the file it wrote.
    store().sync();
    QFile::setPermissions(store().fileName(), QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

QString GetSetting(const QString &section, const QString &key, const QString &defaultValue)
{
    const QVariant v = store().value(path(section, key));
    // A key stored with an empty value returns empty, not the default.
    return v.isValid() ? v.toString() : defaultValue;
}

void SaveSetting(const QString &section, const QString &key, const QString &value)
{
    store().setValue(path(section, key), value);
    syncPrivately();
}

void DeleteSetting(const QString &section, const QString &key)
{
    store().remove(path(section, key));
    syncPrivately();
}

bool SettingIsTrue(const QString &value)
{
    const QString v = value.trimmed();
    // Any other text, "0", "yes" or the empty text among them, is false.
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
    // Digits are required on at least one side of the separator: "1,5", "-.5" and "3." pass, while
    // "1e3", "1 000" and "," do not.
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
    // A blank stored path counts as unset.
    return stored.trimmed().isEmpty() ? DefaultDbPath() : stored;
}
