#pragma once

#include <QString>

// The application title: main window caption, message box title, About window title.
inline QString MainCaption() { return QStringLiteral("Абиториум"); }

struct AppVersion
{
    int major;
    int minor;
    int revision;

    // Versions compare as one number, major * 1,000,000 + minor * 1,000 + revision.
    constexpr long long number() const { return major * 1000000LL + minor * 1000LL + revision; }
    QString text() const
    {
        return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(revision);
    }
};

inline constexpr AppVersion ProgramVersion{ABITORIUM_VERSION_MAJOR, ABITORIUM_VERSION_MINOR,
                                           ABITORIUM_VERSION_REVISION};
