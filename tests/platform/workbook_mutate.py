#!/usr/bin/python3
"""Rewrites a workbook package with one part spoiled, for the reader's hostile-input tests.

Usage: workbook_mutate.py SRC DST KIND [SEED]
KIND: bomb | malformed | entity | prefix (sheet and styles written with an "x:" prefix, as
      some generators do) | fuzz (random edits of one XML part, chosen by SEED) | stray (cell
      B1 moved to row 900000 inside row 1) | elements (200,000 empty elements in the sheet) |
      cells (well-formed sheet with hostile addresses, row numbers, styles, types, merges and
      column spans, chosen by SEED)
"""
import random
import re
import sys
import zipfile

FUZZ_PARTS = ["xl/worksheets/sheet1.xml", "xl/styles.xml", "xl/sharedStrings.xml",
              "xl/workbook.xml", "[Content_Types].xml", "xl/_rels/workbook.xml.rels"]
FUZZ_PIECES = [b"<", b">", b'"', b"&", b'<c r="ZZZZ9">', b'<row r="0">', b"<v>1e999</v>",
               b'<c r="A1048577"/>', b's="99999"', b"\xff\xfe", b'<c r="B2" t="s"><v>99999</v></c>']


def spoil(name, data, kind, rnd):
    if kind == "fuzz":
        data = bytearray(data)
        for _ in range(rnd.randint(1, 6)):
            if not data:
                break
            op = rnd.randint(0, 3)
            pos = rnd.randrange(len(data))
            if op == 0:
                del data[pos:pos + rnd.randint(1, 40)]
            elif op == 1:
                data[pos:pos] = rnd.choice(FUZZ_PIECES)
            elif op == 2:
                data[pos] = rnd.randrange(256)
            else:
                data = data[:pos]
        return bytes(data)
    if kind == "cells":
        return spoil_cells(name, data, rnd)
    if kind == "prefix":
        if name not in ("xl/worksheets/sheet1.xml", "xl/styles.xml"):
            return data
        data = re.sub(rb"<(/?)([A-Za-z][\w]*)", rb"<\1x:\2", data)
        return data.replace(b'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"',
                            b'xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"')
    if kind == "undeclared":
        # an entity the part never defines, in place of a text wherever it is kept
        return data.replace("Иванов".encode(), b"&xxe;")
    if name != "xl/worksheets/sheet1.xml":
        return data
    if kind == "stray":
        return data.replace(b'<c r="B1"', b'<c r="B900000"', 1)
    if kind == "elements":
        return data.replace(b"</sheetData>", b"</sheetData>" + b"<x/>" * 200000, 1)
    if kind == "bomb":
        return data.replace(b"<sheetData>", b"<sheetData>" + b" " * (40 << 20))
    if kind == "malformed":
        return data.replace(b"</sheetData>", b"</sheetDat>")
    if kind == "entity":
        data = data.replace(b"<worksheet", b'<!DOCTYPE worksheet [<!ENTITY e SYSTEM '
                            b'"file:///etc/passwd">]><worksheet', 1)
        return data.replace(b"<v>1</v>", b"<v>&e;</v>")
    if kind == "doctype":
        return data.replace(b"<worksheet", b'<!DOCTYPE worksheet [<!ENTITY e "1">]><worksheet', 1)
    raise SystemExit("unknown kind " + kind)


CELL_REFS = [b"A1", b"B1", b"ZZ9", b"XFD1048576", b"A1048576", b"XFD1", b"A2", b"C900000", b"B3",
             b"AAA7", b"A5", b"B40", b"AX1", b"C3"]


def spoil_cells(name, data, rnd):
    if name != "xl/worksheets/sheet1.xml":
        return data
    data = re.sub(rb'r="[A-Z]+\d+"', lambda m: b'r="%s"' % rnd.choice(CELL_REFS)
                  if rnd.random() < 0.003 else m.group(0), data)
    data = re.sub(rb'<row r="\d+"', lambda m: b'<row r="%d"' % rnd.choice([1, 2, 3, 40, 999999])
                  if rnd.random() < 0.02 else m.group(0), data)
    data = re.sub(rb' s="\d+"', lambda m: b' s="%d"' % rnd.choice([0, 1, 99999, 2147483647])
                  if rnd.random() < 0.003 else m.group(0), data)
    data = re.sub(rb"<c ", lambda m: b'<c t="%s" ' % rnd.choice([b"s", b"e", b"b", b"str", b"d",
                                                                 b"inlineStr", b"zz"])
                  if rnd.random() < 0.003 else m.group(0), data)
    if rnd.random() < 0.5:
        merges = b"".join(b'<mergeCell ref="%s:%s"/>' % (rnd.choice(CELL_REFS),
                                                        rnd.choice(CELL_REFS))
                          for _ in range(rnd.randint(1, 6)))
        data = data.replace(b"</sheetData>", b"</sheetData><mergeCells>%s</mergeCells>" % merges, 1)
    if rnd.random() < 0.3:
        data = data.replace(b"<sheetData>", b'<cols><col min="%d" max="%d" width="%s" style="%d"/>'
                            b'<col min="3" max="2"/><col min="16384" max="16384"/></cols>'
                            b"<sheetData>" % (rnd.randint(0, 20), rnd.randint(0, 20000),
                                              rnd.choice([b"5", b"-1", b"nan", b"1e308"]),
                                              rnd.randint(-1, 5)), 1)
    return data


def main():
    src, dst, kind = sys.argv[1:4]
    seed = int(sys.argv[4]) if len(sys.argv) > 4 else 0
    rnd = random.Random(seed)
    victim = FUZZ_PARTS[seed % len(FUZZ_PARTS)]
    with zipfile.ZipFile(src) as zin, zipfile.ZipFile(dst, "w", zipfile.ZIP_DEFLATED) as zout:
        for item in zin.infolist():
            data = zin.read(item.filename)
            if kind != "fuzz" or item.filename == victim:
                data = spoil(item.filename, data, kind, rnd)
            zout.writestr(item, data)


if __name__ == "__main__":
    main()
