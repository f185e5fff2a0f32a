#pragma once

#include <QString>

#include <optional>

// The settings store: sections "Setting", "User" and "Settings" of the application
// "abitorium", values kept as texts ("1", "True") exactly as they are written.
QString GetSetting(const QString &section, const QString &key, const QString &defaultValue = QString());
void SaveSetting(const QString &section, const QString &key, const QString &value);
void DeleteSetting(const QString &section, const QString &key);

// Truth values and numbers are parsed by hand from their stored texts.
bool SettingIsTrue(const QString &value); // "1", "True", "-1" (any case)
int SettingToInt(const QString &value, int defaultValue = 0);
// A number: an optional sign, digits and a fraction after a point or a comma, blanks
// around allowed; nothing for any other text.
std::optional<double> SettingToNumber(const QString &value);

// The path of the working database file ("dbRaspis" of "User"), the default when unset.
QString DbPath();
