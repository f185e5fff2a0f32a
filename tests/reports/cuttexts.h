#pragma once

#include "platform/workbook.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

// The texts of a saved printout that cannot be read whole on paper, as "C7: text": a word
// wider than its cell (broken inside the word), or a text wider than its cell that does not
// wrap while a merge, a neighbour's text or a frame line stops it. The widths are judged by a rule of thumb
// of its own (a character takes about 0.7 to 0.8 of a column unit), not by the layer's.
inline QStringList CutTexts(const QString &path)
{
    QStringList cut;
    Workbook book;
    if (!book.Open(path))
        return {QStringLiteral("not opened")};
    Worksheet &s = book.ActiveSheet();
    for (int r = 1; r <= s.LastRow(); ++r)
        for (int c = 1; c <= s.LastColumn(); ++c) {
            if (s.Value(r, c).kind != CellKind::Text)
                continue;
            const CellRange span = s.MergeArea(r, c);
            if (span.row1 != r || span.col1 != c)
                continue;
            const WbCellFormat f = s.Format(r, c);
            if (f.orientation != 0)
                continue;
            double width = 0;
            for (int k = span.col1; k <= span.col2; ++k)
                width += s.ColumnWidth(k);
            const double perChar = (f.fontSize > 0 ? f.fontSize : 11) / 11.0;
            const QString text = s.Text(r, c);
            qsizetype longest = 0;
            for (const QString &w : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                longest = std::max(longest, w.size());
            // A frame line on its right stops it too: read on paper, a text running over the
            // line into the next column seems to belong to that column.
            const bool stopped = !span.isSingleCell() || s.Value(r, c + 1).kind != CellKind::Empty
                                 || !f.borderRight.isEmpty() || !s.Format(r, c + 1).borderLeft.isEmpty();
            if ((longest <= 20 && longest * 0.8 * perChar > width)
                || (!f.wrapText && stopped && text.size() * 0.7 * perChar > width))
                cut << CellAddress(r, c) + QStringLiteral(": ") + text;
        }
    return cut;
}

// What keeps a phone cell from being read, or nothing: as typed (its lines joined again), and
// either on one line drawn at 8 points or more where the reader shrinks it to its cell (its
// width judged by the layer's measure), or wrapped between numbers in a row as high as its lines.
inline QString PhoneCellUnreadable(const Worksheet &s, int row, int col, const QString &typed)
{
    const QString text = s.Text(row, col);
    if (QString(text).replace(QStringLiteral(",\n"), QStringLiteral(", ")) != typed)
        return QStringLiteral("not as typed: ") + text;
    const WbCellFormat f = s.Format(row, col);
    const double points = f.fontSize > 0 ? f.fontSize : 11;
    if (f.shrinkToFit && !f.wrapText && !text.contains(QLatin1Char('\n'))) {
        const CellRange span = s.MergeArea(row, col);
        double room = -1;
        for (int c = span.col1; c <= span.col2; ++c)
            room += s.ColumnWidth(c);
        const double drawn = points * std::min(1.0, room / TextWidthUnits(text, points, f.bold, f.fontName));
        return drawn >= 8 ? QString() : QStringLiteral("drawn at %1 points").arg(drawn, 0, 'f', 1);
    }
    if (!f.wrapText)
        return QStringLiteral("neither shrunk nor wrapped");
    const int lines = int(text.count(QLatin1Char('\n'))) + 1;
    if (s.RowHeight(row) < lines * points * 1.15)
        return QStringLiteral("%1 lines in %2 points").arg(lines).arg(s.RowHeight(row));
    return {};
}
