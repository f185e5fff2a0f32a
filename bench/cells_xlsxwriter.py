#!/usr/bin/python3
"""Writes the cells of a printout with python3-xlsxwriter and prints the seconds it took.

Usage: cells_xlsxwriter.py OUT CELLS
CELLS holds one cell a line: row<TAB>column<TAB>kind<TAB>value, kind "n" a number, "d" a
date (yyyy-mm-dd), "s" a text (line breaks written as \\n). Only the writing is timed.
"""
import datetime
import sys
import time

import xlsxwriter


def main():
    out, cells_path = sys.argv[1], sys.argv[2]
    cells = []
    with open(cells_path, encoding="utf-8") as f:
        for line in f:
            r, c, kind, value = line.rstrip("\n").split("\t", 3)
            r, c = int(r) - 1, int(c) - 1
            if kind == "n":
                cells.append((r, c, kind, float(value)))
            elif kind == "d":
                cells.append((r, c, kind, datetime.date.fromisoformat(value)))
            else:
                cells.append((r, c, kind, value.replace("\\n", "\n")))
    start = time.perf_counter()
    wb = xlsxwriter.Workbook(out)
    ws = wb.add_worksheet("Лист1")
    date_fmt = wb.add_format({"num_format": "dd.mm.yyyy"})
    for r, c, kind, value in cells:
        if kind == "n":
            ws.write_number(r, c, value)
        elif kind == "d":
            ws.write_datetime(r, c, value, date_fmt)
        else:
            ws.write_string(r, c, value)
    wb.close()
    print("%.6f" % (time.perf_counter() - start))


if __name__ == "__main__":
    main()
