#include "reports/forms/zayavform.h"

#include "platform/messages.h"
#include "platform/status.h"
#include "platform/workbook.h"
#include "reports/common/printout.h"

#include <QHash>

#include <algorithm>
#include <cmath>


namespace {

constexpr int AreaLimit = 100;

// The tags whose values are figures (a day, a year): written as typed, they become numbers.
// Every other value is the applicant's own text, "643" or "770001" included, and stays text.
const QStringList FigureTags{QStringLiteral("ЧИСЛО"), QStringLiteral("ГОД"), QStringLiteral("ГОДОКОНЧ")};

// A text as the spreadsheet shows it, a leading apostrophe being the mark of text.
void writeText(Worksheet &sheet, int row, int col, const QString &value)
{
    if (value.isEmpty())
        sheet.ClearContents(CellRange(row, col));
    else
        sheet.SetText(row, col, value.startsWith(QLatin1Char('\'')) ? value.mid(1) : value);
}

// A cell a list may write into: empty or a tag, and not covered by a merge that begins in
// another row or holds text of the template (a label merged over several columns).
bool freeCell(const Worksheet &sheet, int row, int col)
{
    const CellRange m = sheet.MergeArea(row, col);
    if (m.row1 != row)
        return false;
    const QString t = sheet.Text(m.row1, m.col1);
    return t.trimmed().isEmpty() || !TagName(t).isEmpty();
}

// Rows that the filling inserts move everything below them down: the anchors and the
// marked area follow.
struct RowTracker
{
    Worksheet &sheet;
    MarkedArea &area;
    QHash<ZayavAnchor, int> &rows;
    int inserted = 0;

    void shiftFrom(int row, int by)
    {
        for (auto it = rows.begin(); it != rows.end(); ++it)
            if (it.value() >= row)
                it.value() += by;
        if (area.rows >= row)
            area.rows += by;
        inserted += by;
    }
    void copyInsert(int row)
    {
        sheet.CopyInsertRow(row);
        shiftFrom(row + 1, 1);
    }
    // A copy of row `from` goes in at `at`.
    void copyInsert(int from, int at)
    {
        sheet.CopyInsertRow(from, at);
        shiftFrom(at, 1);
    }
    void deleteRow(int row)
    {
        sheet.DeleteRow(row);
        shiftFrom(row + 1, -1);
    }
};

// A text wider than its cell (merged area) wraps; the row takes the height of its lines when
// the sheet is made legible, measured in the cell's face at its final width.
void FitText(Worksheet &sheet, int row, int col)
{
    const QString text = sheet.Text(row, col);
    if (text.trimmed().isEmpty() || sheet.Value(row, col).kind != CellKind::Text)
        return;
    const CellRange area = sheet.MergeArea(row, col);
    if (area.row1 != area.row2)
        return;
    double width = 0;
    for (int c = area.col1; c <= area.col2; ++c)
        width += sheet.ColumnWidth(c);
    const WbCellFormat f = sheet.Format(row, col);
    if (!f.shrinkToFit && TextWidthUnits(text, f.fontSize > 0 ? f.fontSize : 11, f.bold, f.fontName) > width)
        sheet.SetWrapText(area);
}

} // namespace

MarkedArea ZayavMarkedArea(const Worksheet &sheet)
{
    MarkedArea a;
    for (int c = 1; c <= AreaLimit; ++c)
        if (!sheet.Text(1, c).isEmpty() || sheet.MergeCells(1, c))
            a.columns = c;
    for (int r = 1; r <= AreaLimit; ++r)
        if (!sheet.Text(r, 1).isEmpty())
            a.rows = r;
    return a;
}

QString ZayavTemplateName(int variant)
{
    switch (variant) {
    case 1: return QStringLiteral("Заявление ВПО (2008 г.)");
    case 2: return QStringLiteral("Заявление ВПО (2010 г.)");
    case 3: return QStringLiteral("Заявление ВПО с выпиской из приказа");
    case 4: return QStringLiteral("Заявление ВПО (2013 г.)");
    default: return {};
    }
}

ZayavFillResult ZayavTemplateFill(Worksheet &sheet, const ZayavData &data, int variant)
{
    ZayavFillResult result;
    QList<QPair<int, int>> written; // text cells of the tag pass, fitted once all are in
    MarkedArea area = ZayavMarkedArea(sheet);
    const MarkedArea original = area;
    QHash<ZayavAnchor, int> anchorRow, anchorCol;

    for (int r = 1; r <= area.rows; ++r)
        for (int c = 1; c <= area.columns; ++c) {
            const QString tag = TagName(sheet.Text(r, c)).toUpper();
            if (tag.isEmpty())
                continue;
            const TagValue v = ZayavTagValue(data, tag, variant);
            switch (v.kind) {
            case TagValue::Text:
                if (FigureTags.contains(tag))
                    sheet.SetValue(r, c, v.text);
                else
                    writeText(sheet, r, c, v.text);
                if (tag == u"ТЕЛЕФОН")
                    KeepOnOneLine(sheet, sheet.MergeArea(r, c));
                written.append({r, c});
                break;
            case TagValue::Date: sheet.SetDate(r, c, v.date); break;
            case TagValue::Number: sheet.SetNumber(r, c, v.number); break;
            case TagValue::Anchor:
                anchorRow.insert(v.anchor, r);
                anchorCol.insert(v.anchor, c);
                break;
            case TagValue::Unknown: break;
            }
            if (tag == u"РЕГНОМЕР") {
                result.hasRegTag = true;
                result.regN = data.abit.value(QStringLiteral("RegN")).toString().trimmed();
            }
        }

    // Text too long for its cell (a second phone, a long issuer) wraps onto more lines
    // instead of being cut; the heights move with their rows when the lists insert some.
    for (auto [r, c] : written)
        FitText(sheet, r, c);

    RowTracker rows{sheet, area, anchorRow};
    auto col = [&](ZayavAnchor a) { return anchorCol.value(a, 0); };
    auto put = [&](int row, ZayavAnchor a, const QString &value) {
        if (col(a) > 0) {
            // The points are the list's only figure.
            if (a == ZayavAnchor::Ball)
                sheet.SetValue(row, col(a), value);
            else
                writeText(sheet, row, col(a), value);
            FitText(sheet, row, col(a));
        }
    };
    const int width = std::max(area.columns, 1);
    auto rowFree = [&](int row, std::initializer_list<ZayavAnchor> cols) {
        for (ZayavAnchor a : cols)
            if (col(a) > 0 && !freeCell(sheet, row, col(a)))
                return false;
        for (int c = 1; c <= width; ++c)
            if (!freeCell(sheet, row, c))
                return false;
        return true;
    };

    // Entrance tests, one subject per row; a row that holds something else of the
    // template gets a copy of the row above inserted before it.
    if (variant != 1 && anchorRow.contains(ZayavAnchor::Vstup)) {
        for (int i = 0; i < data.tests.size(); ++i) {
            const int r = anchorRow.value(ZayavAnchor::Vstup) + i;
            if (i > 0 && !rowFree(r, {ZayavAnchor::Vstup})) {
                rows.copyInsert(r - 1);
                sheet.ClearContents(CellRange(r, 1, r, width));
            }
            put(r, ZayavAnchor::Vstup, data.tests.at(i));
        }
    }

    // Applications, every second row from the anchor; when the template has no free row
    // left, the last application row is copied in so that nothing below is overwritten.
    if (anchorRow.contains(ZayavAnchor::Napr)) {
        const std::initializer_list<ZayavAnchor> listCols{ZayavAnchor::Napr, ZayavAnchor::VidFin, ZayavAnchor::FormaObuch};
        for (int k = 0; k < data.applications.size(); ++k) {
            const int r = anchorRow.value(ZayavAnchor::Napr) + 2 * k;
            if (k > 0 && !rowFree(r, listCols)) {
                // The spacer row and the application row go in below the last ones, each
                // with its own height and lines.
                rows.copyInsert(r - 2, r - 1);
                const int spacer = k >= 2 ? anchorRow.value(ZayavAnchor::Napr) + 1
                                          : rowFree(r, listCols) ? r : r - 1;
                rows.copyInsert(spacer, r - 1);
                sheet.ClearContents(CellRange(r - 1, 1, r, width));
            }
            const ZayavApplication &app = data.applications.at(k);
            put(r, ZayavAnchor::Napr, ApplicationDirectionCell(app));
            put(r, ZayavAnchor::VidFin, app.budget);
            put(r, ZayavAnchor::FormaObuch, app.form);
        }
    }

    // Certificates: each one in a copy of the template row inserted above it; the
    // template row goes when at least one was written.
    if (anchorRow.contains(ZayavAnchor::Predm)) {
        int cur = anchorRow.value(ZayavAnchor::Predm);
        for (const ZayavCertificate &cert : data.certificates) {
            rows.copyInsert(cur);
            put(cur, ZayavAnchor::Predm, cert.subject);
            put(cur, ZayavAnchor::Ball, PointText(cert.point));
            // The points in one format, as the card prints them, whoever's they are.
            if (col(ZayavAnchor::Ball) > 0 && !cert.point.isNull())
                sheet.SetNumberFormat(sheet.MergeArea(cur, col(ZayavAnchor::Ball)), PointFormat());
            put(cur, ZayavAnchor::FormaIsp, cert.kind);
            put(cur, ZayavAnchor::Olimp, CertificateOlympiadCell(cert));
            put(cur, ZayavAnchor::DannyeDok, CertificateDataCell(cert));
            ++cur;
            anchorRow[ZayavAnchor::Predm] = cur;
        }
        if (!data.certificates.isEmpty())
            rows.deleteRow(cur);
    }

    // Leftover tags, in the area as it stands after the lists moved the rows below them.
    for (int r = 1; r <= area.rows; ++r)
        for (int c = 1; c <= area.columns; ++c)
            if (!TagName(sheet.Text(r, c)).isEmpty())
                sheet.SetValue(r, c, QStringLiteral(" "));

    sheet.SmallScroll(original.rows);
    sheet.Select(1, 1);
    result.insertedRows = rows.inserted;
    return result;
}

QString PrintZayav(qint64 abitId, int variant, qint64 applicationId)
{
    const QString name = ZayavTemplateName(variant);
    if (name.isEmpty())
        return {};
    SetStatusText(QStringLiteral("Идет создание печатной формы Заявления..."));
    Workbook book;
    if (!StartFormPrintout(book, name, QStringLiteral("Шаблон заявления не найден!")))
        return {};
    const ZayavData data = LoadZayavData(abitId, applicationId);
    const ZayavFillResult fill = ZayavTemplateFill(book.ActiveSheet(), data, variant);
    return FinishFormPrintout(book, name + QStringLiteral(" №") + fill.regN,
                              PrintoutTexts{QStringLiteral("Печатная форма заявления")});
}
