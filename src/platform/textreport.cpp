/*
 * Writes lists too long for a message box to a text file, and names that file in the message. The
 * folder comes from SetReportFolder or, when that is unset, from a subfolder of the per-user data
 * location. SaveTextReport picks a free name stamped with the current time, writes the heading and
 * lines through QSaveFile, and then limits the file to its owner. LinesOrReport calls it only when
 * the list is longer than the count to be shown inline.
 */
#include "platform/textreport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

QString &reportFolder()
{
    static QString folder;
    return folder;
}

} // namespace

void SetReportFolder(const QString &folder) { reportFolder() = folder; }

QString ReportFolder()
{
    if (!reportFolder().isEmpty())
        return reportFolder();
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).filePath(QStringLiteral("Документы"));
}

TextReport SaveTextReport(const QString &title, const QString &heading, const QStringList &lines)
{
    const QString folder = ReportFolder();
    // Permissions are narrowed only when this call creates the folder; an existing folder keeps
    // its own. If mkpath fails, the write below fails and reports why.
    if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QDateTime now = QDateTime::currentDateTime();
    const QString base = title + QLatin1Char(' ') + now.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    TextReport report;
    report.path = QDir(folder).filePath(base + QStringLiteral(".txt"));
    // A clash within the same second tries "<base> (1).txt", then "<base> (2).txt", and so on
    // until a name is free.
    for (int n = 1; QFileInfo::exists(report.path); ++n)
        report.path = QDir(folder).filePath(QStringLiteral("%1 (%2).txt").arg(base).arg(n));
    QStringList text;
    if (!heading.isEmpty())
        text << heading;
    text << lines;
    QSaveFile file(report.path);
    // QSaveFile writes to a temporary file and only commit() puts it under the path, so a failure
    // leaves no partial report; path still names the intended file for the message.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.join(QLatin1Char('\n')).toUtf8() + '\n') < 0 || !file.commit()) {
        report.error = file.errorString();
        return report;
    }
    QFile::setPermissions(report.path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return report;
}

QString LinesOrReport(const QStringList &lines, qsizetype shown, const QString &title, const QString &heading)
{
    // For example, 10 lines with shown 10 come back joined and no file is written; 12 lines give
    // the first 10, the note "… и еще 2", and a report holding all 12.
    if (lines.size() <= shown)
        return lines.join(QLatin1Char('\n'));
    QString text = lines.mid(0, shown).join(QLatin1Char('\n')) + QStringLiteral("\n… и еще ")
        + QString::number(lines.size() - shown) + QStringLiteral(" человек(a).");
    const TextReport report = SaveTextReport(title, heading, lines);
    if (report.error.isEmpty())
        text += QStringLiteral("\nВсе они перечислены в отчёте: ") + QDir::toNativeSeparators(report.path);
    else
        text += QStringLiteral("\nОтчёт со всеми не удалось сохранить (%1): %2")
                    .arg(QDir::toNativeSeparators(report.path), report.error);
    return text;
}
