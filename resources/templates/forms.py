"""The forms drawn row by row, such as the application forms, described in .tpl files of
the folder "forms": one instruction a line, rows counted as they come, so that a form
reads from top to bottom.

    columns A=4 B:I=11        column widths in characters
    row [height]              starts the next row (height in points)
    cell B:D "text" flags     a cell, merged over the columns given; flags: bold, size=N,
                              left, center, right, top, wrap, line (a line under it), box
    include file.tpl          the rows of another description, continued here
    # ...                     a comment
"""
import os
import shlex

from openpyxl.styles import Alignment, Border, Font, Side
from openpyxl.utils import column_index_from_string, get_column_letter
from openpyxl.worksheet.properties import PageSetupProperties

FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "forms")

# The forms made, by the name of their template.
FORMS = [
    "Заявление ВПО (2008 г.)",
    "Заявление ВПО (2010 г.)",
    "Заявление ВПО с выпиской из приказа",
    "Заявление ВПО (2013 г.)",
]

# The forms drawn by the program on an empty page: their templates give the page only
# (A4, orientation, fitted to the width), the program the columns and the content.
PAGES = [
    ("Карточка абитуриента", False),
    ("Расписка", False),
    ("Индивидуальная ведомость", False),
    ("Рейтинговая ведомость", True),
    ("Списки рекомендованных к зачислению", False),
    ("Печать списка", True),
    ("Экзаменационная ведомость", False),
    ("Приказ о зачислении", False),
]

THIN = Side(style="thin")
FONT = "Times New Roman"


class Form:
    def __init__(self, ws):
        self.ws = ws
        self.row = 0

    def columns(self, spec):
        first, _, last = spec.partition(":")
        return column_index_from_string(first), column_index_from_string(last or first)

    def run(self, path):
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                words = shlex.split(line, comments=True)
                if words:
                    try:
                        self.apply(words, os.path.dirname(path))
                    except (ValueError, IndexError) as e:
                        raise SystemExit("%s:%d: %s (%s)" % (path, number, line.strip(), e))

    def apply(self, words, here):
        op = words[0]
        ws = self.ws
        if op == "include":
            self.run(os.path.join(here, words[1]))
        elif op == "columns":
            for item in words[1:]:
                spec, width = item.split("=")
                c1, c2 = self.columns(spec)
                for c in range(c1, c2 + 1):
                    ws.column_dimensions[get_column_letter(c)].width = float(width)
        elif op == "row":
            self.row += 1
            if len(words) > 1:
                ws.row_dimensions[self.row].height = float(words[1])
        elif op == "cell":
            if self.row == 0:
                raise ValueError("a cell before the first row")
            c1, c2 = self.columns(words[1])
            text = words[2].replace("\\n", "\n")
            flags = words[3:]
            size = 11
            bold = False
            horizontal, vertical, wrap = None, "center", False
            line = box = False
            for flag in flags:
                if flag == "bold":
                    bold = True
                elif flag.startswith("size="):
                    size = float(flag[5:])
                elif flag in ("left", "center", "right"):
                    horizontal = flag
                elif flag == "top":
                    vertical = "top"
                elif flag == "wrap":
                    wrap = True
                elif flag == "line":
                    line = True
                elif flag == "box":
                    box = True
                else:
                    raise ValueError("unknown flag " + flag)
            if c2 > c1:
                ws.merge_cells(start_row=self.row, start_column=c1, end_row=self.row, end_column=c2)
            for c in range(c1, c2 + 1):
                cell = ws.cell(row=self.row, column=c)
                cell.font = Font(name=FONT, size=size, bold=bold)
                cell.alignment = Alignment(horizontal=horizontal, vertical=vertical, wrap_text=wrap)
                if box:
                    cell.border = Border(left=THIN if c == c1 else None, right=THIN if c == c2 else None,
                                         top=THIN, bottom=THIN)
                elif line:
                    cell.border = Border(bottom=THIN)
            if text:
                ws.cell(row=self.row, column=c1).value = text
        else:
            raise ValueError("unknown instruction " + op)


def page(ws, landscape, sides=0.5, numbered=True):
    """A4 fitted to the width. A numbered page keeps its footer inside the bottom margin, well
    above the margin's edge: the office suite gives the footer only the room between them."""
    ws.page_setup.paperSize = ws.PAPERSIZE_A4
    ws.page_setup.orientation = "landscape" if landscape else "portrait"
    ws.sheet_properties.pageSetUpPr = PageSetupProperties(fitToPage=True)
    ws.page_setup.fitToWidth = 1
    ws.page_setup.fitToHeight = 0
    ws.page_margins.left = ws.page_margins.right = sides
    ws.page_margins.top = 0.5
    ws.page_margins.header = 0.3
    ws.page_margins.bottom = 0.75 if numbered else 0.5
    ws.page_margins.footer = 0.3
    if numbered:
        ws.oddFooter.right.text = "Стр. &P из &N"


def make_forms(folder, workbook_class):
    for name, landscape in PAGES:
        wb = workbook_class()
        wb.active.title = "Лист1"
        page(wb.active, landscape)
        wb.template = True
        wb.save(os.path.join(folder, name + ".xltx"))
    for name in FORMS:
        wb = workbook_class()
        ws = wb.active
        ws.title = "Лист1"
        Form(ws).run(os.path.join(FOLDER, name + ".tpl"))
        page(ws, False, numbered=False)
        wb.template = True
        wb.save(os.path.join(folder, name + ".xltx"))
