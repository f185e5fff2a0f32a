// Builds a spreadsheet template (.xltx) from its readable description (.tpl): one line per
// instruction, rows counted as they come, so that a form reads top to bottom.
//
//   columns A=4 B:I=11        column widths in characters
//   row [height]              starts the next row (height in points)
//   cell B:D "text" flags     a cell, merged over the columns given; flags: bold, size=N,
//                             left, center, right, top, wrap, line (a line under it), box
//   include file.tpl          the rows of another description, continued here
//   # …                       a comment
//
// Usage: maketemplate <description.tpl> <output.xltx>

#include "platform/workbook.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QTextStream>

#include <zip.h>

#include <cstdio>

namespace {

// Fills one worksheet from description lines. It is one builder for the whole run, so an included
// file carries on with the same row count. `error` keeps the message of the failed line.
struct Builder
{
    // The active sheet of the workbook in main, held by reference: that workbook must outlive the
    // builder.
    Worksheet &sheet;
    // The 1-based number of the current row; it is 0 until the first "row" instruction, and "cell"
    // is refused while it is 0.
    int row = 0;
    QString error;

    // Splits a line at whitespace outside quotes. Quotes group text with its spaces, and \n inside
    // them becomes a line break; any other backslash is kept as it is. `cell B:D "Form 1" bold`
    // gives cell, B:D, Form 1, bold. A quote inside a token joins it: a"b c" gives "ab c". A
    // missing closing quote takes the rest of the line.
    static QStringList tokens(const QString &line)
    {
        QStringList out;
        QString cur;
        bool quoted = false, any = false;
        for (int i = 0; i < line.size(); ++i) {
            const QChar c = line.at(i);
            if (quoted) {
                if (c == QLatin1Char('"')) {
                    quoted = false;
                } else if (c == QLatin1Char('\\') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('n')) {
                    cur += QLatin1Char('\n');
                    ++i;
                } else {
                    cur += c;
                }
            } else if (c == QLatin1Char('"')) {
                // Setting `any` at an opening quote keeps "" as an empty token, so `cell A ""`
                // still has its three tokens.
                quoted = any = true;
            } else if (c.isSpace()) {
                if (any)
                    out << cur;
                cur.clear();
                any = false;
            } else {
                cur += c;
                any = true;
            }
        }
        if (any)
            out << cur;
        return out;
    }

    // Reads column letters as a base-26 number with A=1: Z gives 26, and AA gives 1*26+1 = 27. An
    // empty string gives 0, which columns() rejects.
    static int column(const QString &letters)
    {
        int c = 0;
        for (const QChar ch : letters)
            c = c * 26 + (ch.toUpper().unicode() - 'A' + 1);
        return c;
    }

    // "B:I" gives 2 and 9, and a single "C" gives 3 and 3. With more than one colon, only the
    // first and last parts count. A zero start or a reversed range is refused.
    static bool columns(const QString &spec, int *c1, int *c2)
    {
        const QStringList parts = spec.split(QLatin1Char(':'));
        *c1 = column(parts.first());
        *c2 = parts.size() > 1 ? column(parts.last()) : *c1;
        return *c1 > 0 && *c2 >= *c1;
    }

    // Stops at the first line that fails. When that line is in an included file, the inner message
    // is overwritten on the way out, so the error names the outermost include line. Include paths
    // are resolved against the folder of the file that names them.
    bool run(const QString &path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            error = QStringLiteral("cannot read %1").arg(path);
            return false;
        }
        QTextStream in(&f);
        int lineNo = 0;
        while (!in.atEnd()) {
            const QString line = in.readLine();
            ++lineNo;
            const QStringList t = tokens(line);
            // A comment must begin the first token. A "#" after a cell's flags is read as an
            // unknown flag and fails the line.
            if (t.isEmpty() || t.first().startsWith(QLatin1Char('#')))
                continue;
            if (!apply(t, QFileInfo(path).dir())) {
                error = QStringLiteral("%1:%2: %3").arg(path).arg(lineNo).arg(line);
                return false;
            }
        }
        return true;
    }

    // False for an unknown instruction or wrong arguments. "include" with anything other than
    // exactly one argument is unknown too.
    bool apply(const QStringList &t, const QDir &here)
    {
        const QString &op = t.first();
        if (op == u"include" && t.size() == 2)
            return run(here.filePath(t.at(1)));
        if (op == u"columns") {
            for (int i = 1; i < t.size(); ++i) {
                const QStringList kv = t.at(i).split(QLatin1Char('='));
                int c1, c2;
                if (kv.size() != 2 || !columns(kv.first(), &c1, &c2))
                    return false;
                for (int c = c1; c <= c2; ++c)
                    sheet.SetColumnWidth(c, kv.last().toDouble());
            }
            return true;
        }
        if (op == u"row") {
            // The row number advances even without a height, so an empty "row" leaves a blank row.
            ++row;
            if (t.size() > 1)
                sheet.SetRowHeight(row, t.at(1).toDouble());
            return true;
        }
        // The text goes only to the first column of the range. An empty text leaves the cell
        // unwritten, but the merge and flags still apply to the whole range.
        if (op == u"cell" && t.size() >= 3 && row > 0) {
            int c1, c2;
            if (!columns(t.at(1), &c1, &c2))
                return false;
            const CellRange r(row, c1, row, c2);
            if (!t.at(2).isEmpty())
                sheet.SetText(row, c1, t.at(2));
            if (c2 > c1)
                sheet.Merge(r);
            // Centred before the flags are read, so a later "top" overrides it.
            sheet.SetVerticalAlignment(r, xlVAlignCenter);
            // Flags apply in order; one unknown flag fails the whole line, after the earlier ones
            // are already set.
            for (int i = 3; i < t.size(); ++i) {
                const QString &flag = t.at(i);
                if (flag == u"bold")
                    sheet.SetBold(r);
                else if (flag.startsWith(u"size="))
                    sheet.SetFontSize(r, flag.mid(5).toDouble());
                else if (flag == u"left")
                    sheet.SetHorizontalAlignment(r, xlHAlignLeft);
                else if (flag == u"center")
                    sheet.SetHorizontalAlignment(r, xlHAlignCenter);
                else if (flag == u"right")
                    sheet.SetHorizontalAlignment(r, xlHAlignRight);
                else if (flag == u"top")
                    sheet.SetVerticalAlignment(r, xlVAlignTop);
                else if (flag == u"wrap")
                    sheet.SetWrapText(r);
                else if (flag == u"line")
                    sheet.SetBorder(r, xlEdgeBottom, xlContinuous, xlThin);
                else if (flag == u"box")
                    sheet.SetBorders(r, {{xlEdgeLeft, xlContinuous}, {xlEdgeTop, xlContinuous},
                                         {xlEdgeBottom, xlContinuous}, {xlEdgeRight, xlContinuous}});
                else
                    return false;
            }
            return true;
        }
        return false;
    }
};

// The package is saved as a workbook; a template says so in its content types.
bool markAsTemplate(const QString &path)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), 0, &err);
    if (!z)
        return false;
    // The package's content-types part: changing the main part's type there is what turns the
    // saved workbook into a template.
    const char *name = "[Content_Types].xml";
    zip_stat_t st;
    zip_stat_init(&st);
    bool ok = zip_stat(z, name, 0, &st) == 0;
    QByteArray data;
    if (ok) {
        data.resize(qsizetype(st.size));
        zip_file_t *f = zip_fopen(z, name, 0);
        // A short read counts as failure, so a truncated part is never written back.
        ok = f && zip_fread(f, data.data(), st.size) == zip_int64_t(st.size);
        if (f)
            zip_fclose(f);
    }
    if (ok) {
        // If the workbook type is not found, the data is written back unchanged.
        data.replace("spreadsheetml.sheet.main+xml", "spreadsheetml.template.main+xml");
        // libzip reads the buffer only when zip_close writes the archive (freep is 0), so the
        // bytes must stay alive until then.
        static QByteArray keep;
        keep = data;
        zip_source_t *src = zip_source_buffer(z, keep.constData(), zip_uint64_t(keep.size()), 0);
        ok = src && zip_file_add(z, name, src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) >= 0;
    }
    // zip_close writes the changes. When it fails, zip_discard frees the handle.
    if (zip_close(z) != 0) {
        zip_discard(z);
        return false;
    }
    return ok;
}

} // namespace

// Exit code 2 is for wrong arguments, 1 for a bad description or a failed write, and 0 for
// success.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: maketemplate <description.tpl> <output.xltx>\n");
        return 2;
    }
    Workbook book;
    book.AddBlank();
    Builder b{book.ActiveSheet()};
    if (!b.run(args.at(1))) {
        std::fprintf(stderr, "maketemplate: %s\n", qPrintable(b.error));
        return 1;
    }
    // Saves the template with A1 selected.
    book.ActiveSheet().Select(1, 1);
    const QString out = args.at(2);
    // Works on a temporary file, so an existing output is replaced only after both the save and
    // the marking succeed.
    const QString temp = out + QStringLiteral(".part.xlsx");
    QFile::remove(temp);
    if (!book.SaveAs(temp) || !markAsTemplate(temp)) {
        std::fprintf(stderr, "maketemplate: cannot write %s: %s\n", qPrintable(out),
                     qPrintable(book.LastError().description));
        return 1;
    }
    // Removes the old output first, because QFile::rename does not overwrite an existing file.
    QFile::remove(out);
    return QFile::rename(temp, out) ? 0 : 1;
}
