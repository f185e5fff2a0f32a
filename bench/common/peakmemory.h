#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The peak resident memory of this process image (VmHWM), in KiB: unlike getrusage's figure
// it does not carry over what the parent held before the program was started.
inline long PeakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}
