#!/usr/bin/python3
"""Makes the printed forms' templates (.xltx) of the folder "Шаблоны ВПО".

Each template is described below as data: its title cells, its fixed column headings, its
column widths, and its page set-up (A4, orientation, the heading rows repeated on every
printed page). The program writes the data, and the headings that depend on the data,
into a workbook made from the template.

Usage: make_templates.py OUTPUT_FOLDER
"""
import os
import sys

import openpyxl

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import forms  # noqa: E402  (the forms drawn row by row)
from openpyxl.styles import Alignment, Border, Font, Side

THIN = Side(style="thin")
MEDIUM = Side(style="medium")

# Cell entries: (cell or range, text, style). A range is merged and its text goes into its
# first cell. Styles: "inst" institution line, "title", "sub" subtitle, "label",
# "head" a column heading with a frame, "num" the column-number row under headings.
STYLES = {
    "inst": (Font(name="Times New Roman", size=12, bold=True), Alignment(horizontal="center", vertical="center", wrap_text=True)),
    "title": (Font(name="Times New Roman", size=14, bold=True), Alignment(horizontal="center", vertical="center")),
    "sub": (Font(name="Times New Roman", size=12), Alignment(horizontal="center", vertical="center")),
    "label": (Font(name="Times New Roman", size=11, bold=True), Alignment(horizontal="left", vertical="center")),
    "value": (Font(name="Times New Roman", size=11), Alignment(horizontal="left", vertical="center")),
    "head": (Font(name="Times New Roman", size=10, bold=True), Alignment(horizontal="center", vertical="center", wrap_text=True)),
    "num": (Font(name="Times New Roman", size=9, italic=True), Alignment(horizontal="center", vertical="center")),
}

REPORT_BODY_FONT = Font(name="Times New Roman", size=10)

TEMPLATES = [
    {
        "name": "Журнал регистрации",
        "landscape": False,
        "widths": {"A": 16, "B": 26, "C": 20, "D": 24},
        "cells": [
            ("A2:D2", "", "inst"),
            ("A4:D4", "ЖУРНАЛ РЕГИСТРАЦИИ", "title"),
            ("A5:D5", "заявлений поступающих", "sub"),
            ("A6", "Год поступления:", "label"), ("B6", "", "value"),
            ("A7", "Форма обучения:", "label"), ("B7", "", "value"),
            ("A8", "Направление:", "label"), ("B8:D8", "", "value"),
            ("A10", "Дата регистрации", "head"), ("B10", "Фамилия", "head"),
            ("C10", "Имя", "head"), ("D10", "Отчество", "head"),
            ("A11", "1", "num"), ("B11", "2", "num"), ("C11", "3", "num"), ("D11", "4", "num"),
        ],
        "framed": ["A10:D11"],
        "title_rows": "10:11",
        "body": "A12:D12",
    },
    {
        "name": "Журнал регистрации_все спец",
        "landscape": False,
        "widths": {"A": 13, "B": 30, "C": 18, "D": 14, "E": 18},
        "cells": [
            ("A2:E2", "", "inst"),
            ("A4:E4", "ЖУРНАЛ РЕГИСТРАЦИИ", "title"),
            ("A5:E5", "заявлений поступающих по всем направлениям подготовки", "sub"),
            ("A6:B6", "Год поступления:", "label"), ("C6", "", "value"),
            ("A7:B7", "Форма обучения:", "label"), ("C7", "", "value"),
            ("A9", "Дата регистрации", "head"), ("B9", "Направление подготовки (специальность)", "head"),
            ("C9", "Фамилия", "head"), ("D9", "Имя", "head"), ("E9", "Отчество", "head"),
            ("A10", "1", "num"), ("B10", "2", "num"), ("C10", "3", "num"), ("D10", "4", "num"), ("E10", "5", "num"),
        ],
        "framed": ["A9:E10"],
        "title_rows": "9:10",
        "body": "A11:E11",
    },
    # The document journals: the kinds of documents are columns that vary with the data,
    # so the headings (row 7) are written by the program; the template holds the titles.
    {
        "name": "Журнал учета документов",
        "landscape": True,
        "widths": {"A": 6, "B": 10, "C": 18, "D": 14, "E": 16},
        "cells": [
            ("A2:J2", "", "inst"),
            ("A3:J3", "ЖУРНАЛ УЧЕТА ДОКУМЕНТОВ", "title"),
            ("A4:J4", "принятых от поступающих", "sub"),
            ("A5:J5", "", "sub"),
        ],
        "title_rows": "7:7",
        "body": "A8:J8",
    },
    {
        "name": "Журнал учета документов_подробно",
        "landscape": True,
        "widths": {"A": 6, "B": 10, "C": 16, "D": 12, "E": 14},
        "cells": [
            ("A2:L2", "", "inst"),
            ("A3:L3", "ЖУРНАЛ УЧЕТА ДОКУМЕНТОВ", "title"),
            ("A4:L4", "принятых от поступающих (подробно)", "sub"),
            ("A5:L5", "", "sub"),
        ],
        "title_rows": "7:7",
        "body": "A8:L8",
    },
    # The admission plan: "Количество мест" spans the total (H) and the first kind of
    # financing (I); the program inserts the further kinds inside that span, which widens it
    # and pushes the entrance-tests heading (column J here) to the right of them.
    {
        "name": "План приема и вступит испытания ВПО",
        "landscape": True,
        "widths": {"A": 16, "B": 14, "C": 8, "D": 22, "E": 8, "F": 14, "G": 8, "H": 6, "I": 6, "J": 25},
        "heights": {11: 120},
        "cells": [
            ("A2:J2", "", "inst"),
            ("A4:J4", "ПЛАН ПРИЕМА И ВСТУПИТЕЛЬНЫЕ ИСПЫТАНИЯ", "title"),
            ("A6:J6", "", "sub"),
            ("E8:F8", "Форма обучения:", "label"),
            ("A10:A11", "Квалификация", "head"),
            ("B10:C11", "Факультет (отделение)", "head"),
            ("D10:E11", "Направление подготовки (специальность)", "head"),
            ("F10:G11", "Профиль", "head"),
            ("H10:I10", "Количество мест", "head"),
            ("J10:J11", "Вступительные испытания", "head"),
        ],
        "framed": ["A10:G11", "J10:J11"],
        "title_rows": "10:11",
    },
    {
        "name": "План приема ВПО",
        "landscape": True,
        "widths": {"A": 16, "B": 14, "C": 8, "D": 24, "E": 8, "F": 16, "G": 8, "H": 10, "I": 10},
        "heights": {11: 30},
        "cells": [
            ("A2", "", "inst"),
            ("A4:I4", "ПЛАН ПРИЕМА", "title"),
            ("A6", "", "sub"),
            ("E8:F8", "Форма обучения:", "label"),
            ("A10:A11", "Квалификация", "head"),
            ("B10:C11", "Факультет (отделение)", "head"),
            ("D10:E11", "Направление подготовки (специальность)", "head"),
            ("F10:G11", "Профиль", "head"),
            ("H10:I10", "Количество мест", "head"),
        ],
        "framed": ["A10:G11"],
        "title_rows": "10:11",
    },
]

# The reports of the reports menu share one layout: the institution (row 2), the title
# (row 4), the subtitle the program writes (row 5: year, discipline, date), the column
# headings from row 7 written by the program (their columns vary with the data).
REPORTS = [
    ("Количество заявлений и конкурс", "КОЛИЧЕСТВО ЗАЯВЛЕНИЙ И КОНКУРС", True),
    ("Отчет по свидетельствам ЕГЭ", "ОТЧЕТ ПО СВИДЕТЕЛЬСТВАМ ЕГЭ", False),
    ("Результаты вступительных испытаний", "РЕЗУЛЬТАТЫ ВСТУПИТЕЛЬНЫХ ИСПЫТАНИЙ", True),
    ("Итоги приема", "ИТОГИ ПРИЕМА", True),
    ("Рейтинг по аттестату", "РЕЙТИНГ ПО СРЕДНЕМУ БАЛЛУ АТТЕСТАТА", False),
    ("Отчет по половому признаку", "СОСТАВ ПОСТУПАЮЩИХ ПО ПОЛУ", True),
    ("Отчет по возрастному признаку", "СОСТАВ ПОСТУПАЮЩИХ ПО ВОЗРАСТУ", True),
]
for name, title, landscape in REPORTS:
    TEMPLATES.append({
        "name": name,
        "landscape": landscape,
        "widths": {"A": 6},
        "cells": [("A2:H2", "", "inst"), ("A4:H4", title, "title"), ("A5:H5", "", "sub")],
        "title_rows": "7:8",
        "body": "A9:H9",
    })


def frame(ws, ref):
    rows = list(ws[ref])
    for r, row in enumerate(rows):
        for c, cell in enumerate(row):
            cell.border = Border(
                left=MEDIUM if c == 0 else THIN,
                right=MEDIUM if c == len(row) - 1 else THIN,
                top=MEDIUM if r == 0 else THIN,
                bottom=MEDIUM if r == len(rows) - 1 else THIN)


def make(form, folder):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Лист1"
    for col, width in form["widths"].items():
        ws.column_dimensions[col].width = width
    for row, height in form.get("heights", {}).items():
        ws.row_dimensions[row].height = height
    if "body" in form:
        for row in ws[form["body"]]:
            for cell in row:
                cell.font = REPORT_BODY_FONT
    for ref, text, style in form["cells"]:
        first = ref.split(":")[0]
        if ":" in ref:
            ws.merge_cells(ref)
        font, alignment = STYLES[style]
        cells = [c for row in ws[ref] for c in row] if ":" in ref else [ws[ref]]
        for c in cells:
            c.font = font
            c.alignment = alignment
        if text:
            ws[first] = int(text) if text.isdigit() else text
    for ref in form.get("framed", []):
        frame(ws, ref)
    forms.page(ws, form["landscape"], sides=0.4)
    ws.print_options.horizontalCentered = True
    # Absolute rows ("$9:$10"): the form other spreadsheet programs read the repeated rows in.
    first, last = form["title_rows"].split(":")
    ws.print_title_rows = "$%s:$%s" % (first, last)
    wb.template = True
    wb.save(os.path.join(folder, form["name"] + ".xltx"))


def main(folder):
    os.makedirs(folder, exist_ok=True)
    for form in TEMPLATES:
        make(form, folder)
    forms.make_forms(folder, openpyxl.Workbook)


if __name__ == "__main__":
    main(sys.argv[1])
