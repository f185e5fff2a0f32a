#pragma once

#include <QMap>
#include <QProcess>
#include <QStringList>

// What openpyxl, an independent reader run with Debian's python, sees in a saved workbook:
// the rows of the active sheet by number (cells as text), and "merged", "titles", "paper".
struct ReadBack
{
    QMap<int, QStringList> rows;
    QStringList merged;
    QString titles;
    QString titleColumns;
    QList<int> breaks; // manual page breaks: the rows starting a page
    QStringList page; // orientation, scale, fitted to the width (0/1), pages high (0: as many as needed), page order
    QString paper;
    bool ok = false;

    QString cell(int row, int col) const
    {
        const QStringList r = rows.value(row);
        return col - 1 < r.size() ? r.at(col - 1) : QString();
    }

    static QStringList unescaped(const QStringList &cells)
    {
        QStringList out;
        for (const QString &c : cells) {
            QString t;
            for (qsizetype i = 0; i < c.size(); ++i) {
                if (c.at(i) == QLatin1Char('\\') && i + 1 < c.size()) {
                    const QChar n = c.at(++i);
                    t += n == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : n == QLatin1Char('t') ? QChar(QLatin1Char('\t')) : n;
                } else {
                    t += c.at(i);
                }
            }
            out << t;
        }
        return out;
    }

    static ReadBack of(const QString &path)
    {
        ReadBack rb;
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(READBACK_SCRIPT), path});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return rb;
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &line : lines) {
            QStringList parts = line.split(QLatin1Char('\t'));
            const QString head = parts.takeFirst();
            if (head == QLatin1String("merged"))
                rb.merged << parts.value(0);
            else if (head == QLatin1String("titles"))
                rb.titles = parts.value(0);
            else if (head == QLatin1String("titlecols"))
                rb.titleColumns = parts.value(0);
            else if (head == QLatin1String("breaks"))
                for (const QString &b : parts)
                    rb.breaks << b.toInt();
            else if (head == QLatin1String("page"))
                rb.page = parts;
            else if (head == QLatin1String("paper"))
                rb.paper = parts.value(0);
            else
                rb.rows.insert(head.toInt(), unescaped(parts));
        }
        rb.ok = true;
        return rb;
    }
};
