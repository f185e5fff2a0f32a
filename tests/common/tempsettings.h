#pragma once

#include <QSettings>
#include <QTemporaryDir>

// Points the settings store of one test program at a folder of its own. Make it a global
// object: it must exist before the store is first opened.
class TempSettings
{
public:
    TempSettings() { qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit()); }

    // The folder was made (else the store would fall back to the user's own).
    bool ok() const { return m_dir.isValid(); }

    // Forgets every stored setting.
    static void clear()
    {
        QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("abitorium"), QStringLiteral("abitorium"));
        s.clear();
        s.sync();
    }

private:
    QTemporaryDir m_dir;
};
