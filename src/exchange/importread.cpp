#include "exchange/importread.h"

#include "base/textvalues.h"
#include "platform/workbook.h"

#include <QHash>

bool ImportReadSheet(const Worksheet &sheet, const ImportKindDef &def,
                     const std::vector<ImportFieldInfo> &fields, ImportSheet *out,
                     WorkbookError *error)
{
    *out = ImportSheet();
    const int columns = int(def.columns.size());
    out->sourceColumns.assign(std::size_t(columns), 0);
    out->blank = sheet.NextValueRow(0) == 0;

    QHash<QString, std::vector<int>> byCaption; // a caption may serve several definitions
    for (int i = 0; i < columns; ++i)
        byCaption[def.columns[std::size_t(i)].caption].push_back(i);

    // Only rows and cells that hold something are read: a stray cell far down or far right
    // neither makes a million rows of the list nor a million cells to look at.
    QString text;
    for (int r = sheet.NextValueRow(0); r > 0 && out->headerRow == 0; r = sheet.NextValueRow(r))
        for (int c : sheet.ValueColumns(r)) {
            if (!sheet.Text(r, c, &text, error))
                return false;
            const auto it = byCaption.constFind(TrimBlanks(text));
            if (it == byCaption.constEnd())
                continue;
            for (int i : *it)
                out->sourceColumns[std::size_t(i)] = c; // the rightmost wins
            out->headerRow = r;
        }

    for (int r = sheet.NextValueRow(out->headerRow); r > 0; r = sheet.NextValueRow(r)) {
        ImportRow row;
        row.sheetRow = r;
        row.cells.reserve(columns);
        bool any = false;
        for (int i = 0; i < columns; ++i) {
            const int c = out->sourceColumns[std::size_t(i)];
            text.clear();
            if (c > 0 && !sheet.Text(r, c, &text, error))
                return false;
            text = StripControlChars(text); // a NUL read from "_x0000_" is no surname
            const ImportFieldInfo &f = fields[std::size_t(i)];
            if (f.isText() && f.size > 0 && text.size() > f.size) {
                text.truncate(f.size);
                row.cutCells |= 1u << i;
            }
            any = any || !TrimBlanks(text).isEmpty();
            row.cells.append(text);
        }
        if (any)
            out->rows.push_back(std::move(row));
    }
    return true;
}

bool ImportReadWorkbook(const QString &path, const ImportKindDef &def,
                        const std::vector<ImportFieldInfo> &fields, ImportSheet *out,
                        WorkbookError *error)
{
    Workbook book;
    if (!book.Open(path)) {
        if (error)
            *error = book.LastError();
        return false;
    }
    return ImportReadSheet(book.ActiveSheet(), def, fields, out, error);
}

QString ImportSheetNotes(const ImportKindDef &def, const ImportSheet &sheet)
{
    QStringList notes;
    QStringList all, missing;
    for (std::size_t i = 0; i < def.columns.size(); ++i) {
        const QString caption = QStringLiteral("«%1»").arg(def.columns[i].caption);
        if (!all.contains(caption))
            all << caption;
        if (def.columns[i].flag != ImportOptional && sheet.sourceColumns[i] == 0 && !missing.contains(caption))
            missing << caption;
    }
    if (sheet.blank) {
        notes << QStringLiteral("Лист книги пуст.");
    } else if (sheet.headerRow == 0) {
        notes << QStringLiteral("На листе нет ни одного заголовка столбцов; ожидаются: %1.")
                     .arg(all.join(QLatin1String(", ")));
    } else if (!missing.isEmpty()) {
        notes << QStringLiteral("На листе нет обязательных столбцов: %1 — без них ни одна строка "
                                "не будет добавлена.")
                     .arg(missing.join(QLatin1String(", ")));
    }
    int cut = 0;
    for (const ImportRow &row : sheet.rows)
        for (quint32 m = row.cutCells; m; m &= m - 1)
            ++cut;
    if (cut > 0)
        notes << QStringLiteral("Тексты длиннее своих полей обрезаны: %1.").arg(cut);
    return notes.join(QLatin1Char(' '));
}
