#include "reports/common/pagebreaks.h"

#include "platform/progress.h"
#include "platform/workbook.h"

#include <algorithm>
#include <unordered_map>

namespace {

// A block's caption, its tables' lead-ins and the lines between stand centred over its tables,
// not over the whole sheet: a competition of fewer columns than the others keeps its title
// over its own table.
void CaptionsOverTheirTables(Worksheet &sheet, const std::vector<PagedBlock> &blocks)
{
    std::unordered_map<int, CellRange> lineOf; // a row's one merge across from its first column
    for (const CellRange &m : sheet.MergedRanges())
        if (m.row1 == m.row2 && m.col1 == 1)
            lineOf.emplace(m.row1, m);
    for (const PagedBlock &b : blocks) {
        int widest = 0;
        for (const PagedTable &t : b.tables)
            if (const QList<int> columns = sheet.ValueColumns(t.heading); !columns.isEmpty())
                widest = std::max(widest, sheet.MergeArea(t.heading, columns.last()).col2);
        auto narrow = [&](int row) {
            const auto at = lineOf.find(row);
            if (widest <= 1 || at == lineOf.end() || at->second.col2 <= widest)
                return;
            sheet.UnMerge(at->second);
            sheet.Merge(CellRange(row, 1, row, widest));
        };
        // Its caption, its lead-ins and the lines said between (no rows of its tables).
        for (int row = b.first; row <= b.last; ++row)
            if (std::none_of(b.tables.begin(), b.tables.end(), [&](const PagedTable &t) { return row >= t.heading && row <= t.last; }))
                narrow(row);
    }
}

} // namespace

void BreakIntoPages(Worksheet &sheet, const std::vector<PagedBlock> &blocks)
{
    CaptionsOverTheirTables(sheet, blocks);
    sheet.MakeLegible();
    // A table's row set taller than its texts (a heading's height guessed for more lines than
    // they take) goes to the height of its lines.
    for (const RowOffItsText &off : sheet.RowsOffTheirText())
        if (!off.cut && std::any_of(blocks.begin(), blocks.end(), [&](const PagedBlock &b) {
                return std::any_of(b.tables.begin(), b.tables.end(), [&](const PagedTable &t) { return off.row >= t.heading && off.row <= t.last; });
            }))
            sheet.SetRowHeight(off.row, off.linesHeight());
    const PageLayout page = sheet.Page();
    // A margin for the office program's own row heights.
    const double room = sheet.PageHeightPoints(page.landscape) * 100.0 / std::max(1, sheet.PrintScale()) * 0.9;
    auto height = [&](int row) {
        const double h = sheet.RowHeight(row);
        return h > 0 ? h : 15.0;
    };
    auto heights = [&](int from, int to) {
        double h = 0;
        for (int r = from; r <= to; ++r)
            h += height(r);
        return h;
    };
    // The sheet's print title rows head every page after the first too.
    const double titles = page.firstTitleRow > 0 ? heights(page.firstTitleRow, page.lastTitleRow) : 0;
    // Planned on the rows as written, the copies put in at the end all at once: a break lands
    // where its row ends up, every copy above it in.
    std::vector<Worksheet::RowCopy> copies;
    std::vector<int> breaks;
    double used = 0;
    auto breakBefore = [&](int row) {
        breaks.push_back(row + int(copies.size()));
        used = titles;
    };
    const int lastRow = sheet.LastRow();
    std::size_t b = 0;
    for (int row = 1; row <= lastRow; ++row) {
        ProgressStep();
        while (b < blocks.size() && blocks[b].last < row)
            ++b;
        const PagedBlock *block = b < blocks.size() && row >= blocks[b].first ? &blocks[b] : nullptr;
        const PagedTable *table = nullptr;
        if (block)
            for (const PagedTable &t : block->tables)
                if (row >= t.first && row <= t.last)
                    table = &t;
        // What must go onto this page with the row: a caption or a lead-in keeps the heading
        // and the first row under it.
        double need = height(row);
        if (block && row == block->first) {
            if (block->newPage && used > titles)
                breakBefore(row);
            const PagedTable *first = block->tables.empty() ? nullptr : &block->tables.front();
            need = heights(row, first ? std::min(first->last, first->heading + 1) : block->last);
        } else if (table && row == table->first) {
            need = heights(row, std::min(table->last, table->heading + 1));
        }
        // What no page holds whole goes as it comes, from where it stands.
        if (need > room - titles)
            need = height(row);
        if (used <= titles || used + need <= room) {
            used += height(row);
            continue;
        }
        // An empty row between lists, or between a list's tables, does not begin a page: the
        // next one does, under the copies that say whose it is.
        if (!table && sheet.ValueColumns(row).isEmpty())
            continue;
        // A table's last row does not go over alone: the one before it goes with it, as
        // long as two rows stay under the heading; so does a block's without tables.
        const bool keepsLast = table ? row == table->last && row - 1 > table->heading + 1
                                     : block && block->tables.empty() && row == block->last && row > block->first;
        const int at = keepsLast ? row - 1 : row;
        breakBefore(at);
        if (block && at >= block->first + block->captionRows)
            for (int c = block->first; c < block->first + block->captionRows; ++c) {
                copies.push_back({c, at});
                used += height(c);
            }
        if (table && at > table->heading)
            for (int c = table->first; c <= table->heading; ++c) {
                copies.push_back({c, at});
                used += height(c);
            }
        used += heights(at, row);
    }
    sheet.CopyInsertRows(copies);
    sheet.AddPageBreaks(breaks);
    sheet.SplitMergesAtPageBreaks();
}
