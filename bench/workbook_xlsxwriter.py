#!/usr/bin/python3
"""Writes the benchmark sheet with python3-xlsxwriter and prints the seconds it took.

Usage: workbook_xlsxwriter.py OUT ROWS
The cells are the same as bench_workbook writes (see WriteWithLayer there); the package is
deflated at level 1 and the file is flushed to the disk, as the workbook layer does.
"""
import datetime
import os
import sys
import time
import zipfile

import xlsxwriter

_compressor = zipfile._get_compressor


def _level_one(compress_type, compresslevel=None):
    return _compressor(compress_type, 1 if compresslevel is None else compresslevel)


zipfile._get_compressor = _level_one

NAMES = ["Иван", "Пётр", "Анна", "Мария", "Сергей", "Ольга", "Дмитрий", "Елена", "Алексей",
         "Наталья"]
PATRONYMICS = ["Иванович", "Петрович", "Сергеевна", "Алексеевна", "Дмитриевич", "Олегович",
               "Андреевна", "Николаевич", "Павловна", "Юрьевич"]


def main():
    out, rows = sys.argv[1], int(sys.argv[2])
    start = time.perf_counter()
    wb = xlsxwriter.Workbook(out)
    ws = wb.add_worksheet("Лист1")
    date_fmt = wb.add_format({"num_format": "dd.mm.yyyy"})
    base = datetime.date(2000, 1, 1)
    for r in range(1, rows + 1):
        i = r - 1
        ws.write_number(i, 0, r)
        ws.write_string(i, 1, "Иванов-%d" % r)
        ws.write_string(i, 2, NAMES[r % 10])
        ws.write_string(i, 3, PATRONYMICS[r % 10])
        ws.write_datetime(i, 4, base + datetime.timedelta(days=r % 3650), date_fmt)
        ws.write_number(i, 5, r * 1.5)
        ws.write_string(i, 6, "Бюджет" if r % 3 else "Договор")
        ws.write_number(i, 7, r % 100)
        ws.write_string(i, 8, "Примечание %d" % (r % 1000))
        ws.write_datetime(i, 9, base + datetime.timedelta(days=(r * 7) % 3650), date_fmt)
    wb.close()
    fd = os.open(out, os.O_RDONLY)
    os.fsync(fd)
    os.close(fd)
    print("%.6f" % (time.perf_counter() - start))


if __name__ == "__main__":
    main()
