#!/usr/bin/python3
"""Prints what openpyxl, an independent reader, sees in a workbook, as JSON.

Usage: openpyxl_dump.py FILE
"""
import datetime
import json
import re
import sys
import zipfile

import openpyxl


def side(s):
    return s.style or "" if s is not None else ""


def cell_info(c):
    v = c.value
    if isinstance(v, (datetime.datetime, datetime.date, datetime.time)):
        v = v.isoformat()
    info = {"v": v, "t": c.data_type, "fmt": c.number_format}
    f = c.font
    info["bold"] = bool(f.b)
    info["size"] = float(f.sz) if f.sz is not None else None
    a = c.alignment
    info["h"] = a.horizontal or ""
    info["va"] = a.vertical or ""
    info["rot"] = int(a.textRotation or 0)
    info["wrap"] = bool(a.wrapText)
    b = c.border
    info["b"] = [side(b.left), side(b.right), side(b.top), side(b.bottom)]
    info["diag"] = [bool(b.diagonalUp), bool(b.diagonalDown), side(b.diagonal)]
    return info


def main(path):
    out = {}
    with zipfile.ZipFile(path) as z:
        ct = z.read("[Content_Types].xml").decode("utf-8")
        m = re.search(r'PartName="/xl/workbook.xml" ContentType="([^"]+)"', ct)
        out["main_type"] = m.group(1) if m else ""
        styles = z.read("xl/styles.xml").decode("utf-8")
        for tag in ("cellXfs", "fonts", "borders"):
            m = re.search(r"<%s[^>]*>(.*?)</%s>" % (tag, tag), styles, re.S)
            inner = m.group(1) if m else ""
            child = {"cellXfs": "xf", "fonts": "font", "borders": "border"}[tag]
            out[tag] = len(re.findall(r"<%s[ />]" % child, inner))
        out["parts"] = sorted(z.namelist())
    wb = openpyxl.load_workbook(path)
    ws = wb.active
    out["sheets"] = wb.sheetnames
    out["active"] = ws.title
    cells = {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is None and not c.has_style:
                continue
            cells[c.coordinate] = cell_info(c)
    out["cells"] = cells
    out["merges"] = sorted(str(r) for r in ws.merged_cells.ranges)
    out["widths"] = {k: v.width for k, v in ws.column_dimensions.items()
                     if v.customWidth or v.width != 13}
    # Spans of columns (min..max) as the file holds them.
    out["colspans"] = sorted([v.min, v.max, v.width] for v in ws.column_dimensions.values()
                             if v.min is not None)
    out["heights"] = {str(k): v.height for k, v in ws.row_dimensions.items()
                      if v.height is not None}
    area = ws.print_area
    out["print_area"] = ",".join(area) if isinstance(area, (list, tuple)) else (area or "")
    out["print_titles"] = ws.print_title_rows
    out["print_title_cols"] = ws.print_title_cols
    out["scale"] = ws.page_setup.scale
    pr = ws.sheet_properties.pageSetUpPr
    out["fit_to_page"] = bool(pr.fitToPage) if pr is not None else False
    out["orientation"] = ws.page_setup.orientation
    out["fit_width"] = ws.page_setup.fitToWidth
    out["page_order"] = ws.page_setup.pageOrder or "downThenOver"
    out["margin_left"] = ws.page_margins.left
    out["footer"] = ws.oddFooter.center.text
    out["top_left"] = ws.sheet_view.topLeftCell
    sel = ws.sheet_view.selection
    out["selection"] = [sel[0].activeCell, sel[0].sqref] if sel else []
    out["dimension"] = ws.dimensions
    # Manual page breaks, by the row each follows, and the count the file declares.
    out["row_breaks"] = sorted(b.id for b in ws.row_breaks.brk)
    with zipfile.ZipFile(path) as z:
        part = [n for n in z.namelist() if n.startswith("xl/worksheets/sheet")]
        m = re.search(r'<rowBreaks[^>]*\bcount="(\d+)"', z.read(sorted(part)[0]).decode("utf-8")) if part else None
        out["row_breaks_count"] = int(m.group(1)) if m else 0
    others = {}
    for name in wb.sheetnames:
        if name == ws.title:
            continue
        others[name] = {c.coordinate: c.value for row in wb[name].iter_rows() for c in row
                        if c.value is not None}
    out["others"] = others
    print(json.dumps(out, ensure_ascii=False, default=str))


if __name__ == "__main__":
    main(sys.argv[1])
