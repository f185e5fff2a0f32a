#!/usr/bin/python3
"""Prints the values of a workbook's active sheet as openpyxl reads them, one row a line:
the row number, a tab, and the row's cells joined by tabs (empty cells as ""; a backslash,
a line break and a tab inside a cell written as \\, \n and \t).
Merged ranges follow on lines "merged<TAB>A1:B2", print titles on "titles<TAB>..." (rows) and
"titlecols<TAB>..." (columns), manual page breaks on "breaks<TAB>..." (the rows after them), the page set-up on "page<TAB>orientation<TAB>scale<TAB>fitted<TAB>fitToHeight<TAB>pageOrder".

Usage: readback.py FILE
"""
import sys

import openpyxl


def text(v):
    if v is None:
        return ""
    if isinstance(v, float) and v.is_integer():
        return str(int(v))
    return str(v).replace("\\", "\\\\").replace("\n", "\\n").replace("\t", "\\t")


def main(path):
    wb = openpyxl.load_workbook(path)
    ws = wb.active
    out = []
    for r in range(1, ws.max_row + 1):
        cells = [text(ws.cell(row=r, column=c).value) for c in range(1, ws.max_column + 1)]
        while cells and cells[-1] == "":
            cells.pop()
        if cells:
            out.append(str(r) + "\t" + "\t".join(cells))
    for m in ws.merged_cells.ranges:
        out.append("merged\t" + str(m))
    if ws.print_title_rows:
        out.append("titles\t" + ws.print_title_rows.replace("$", ""))
    if ws.print_title_cols:
        out.append("titlecols\t" + ws.print_title_cols.replace("$", ""))
    breaks = sorted(b.id + 1 for b in ws.row_breaks.brk)
    if breaks:
        out.append("breaks\t" + "\t".join(str(b) for b in breaks))
    fit = ws.sheet_properties.pageSetUpPr.fitToPage if ws.sheet_properties.pageSetUpPr else False
    out.append("page\t%s\t%s\t%s\t%s\t%s" % (ws.page_setup.orientation, ws.page_setup.scale, int(bool(fit)),
                                              ws.page_setup.fitToHeight, ws.page_setup.pageOrder or "downThenOver"))
    out.append("paper\t" + str(ws.page_setup.paperSize))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
