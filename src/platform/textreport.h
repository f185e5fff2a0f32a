#pragma once

#include <QString>
#include <QStringList>

// The reports that name more people or rows than a message box can hold: a text file in the
// documents folder, which the message names so that the clerk can open it.

// The folder the reports go to. The program sets it to its documents folder as it starts;
// a test sets its own. Unset, the reports go to the per-user data folder's "Документы".
void SetReportFolder(const QString &folder);
QString ReportFolder();

struct TextReport
{
    QString path;  // where the report was written or was to be written
    QString error; // empty when written
};

// Writes "<title> <date time>.txt" (a free name) into the reports folder: the heading,
// then every line. The file is the owner's only: reports name applicants.
TextReport SaveTextReport(const QString &title, const QString &heading, const QStringList &lines);

// The first `shown` lines, then "… и еще N человек(a)." with every line in a report named in
// the text; a list that fits is given whole and no report is written.
QString LinesOrReport(const QStringList &lines, qsizetype shown, const QString &title, const QString &heading);
